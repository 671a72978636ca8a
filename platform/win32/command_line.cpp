#include "platform/win32/command_line.h"

#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "platform/win32/handles.h"

namespace fetchora::win32 {

std::wstring QuoteArgument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; others
    // stand for themselves.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // The closing quote follows: the backslashes before it are doubled.
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (const std::wstring& argument : arguments) {
    if (!line.empty()) line += L' ';
    line += QuoteArgument(argument);
  }
  return line;
}

std::vector<std::wstring> SplitCommandLine(const wchar_t* commandLine) {
  int count = 0;
  LocalMemory memory(CommandLineToArgvW(commandLine, &count));
  if (!memory) return {};
  wchar_t** argv = static_cast<wchar_t**>(memory.get());
  return std::vector<std::wstring>(argv, argv + count);
}

}  // namespace fetchora::win32
