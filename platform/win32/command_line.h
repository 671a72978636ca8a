// Command lines of the processes the program starts: each argument quoted so
// that the started program's C runtime and CommandLineToArgvW give it back
// unchanged, whatever it holds (spaces, quotes, backslashes). No shell is
// involved anywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fetchora::win32 {

// `argument` as one argument of a command line: as it is when it needs no
// quotes, else in double quotes, with a backslash before each quote it holds
// and the backslashes that precede a quote (its own or the closing one)
// doubled.
std::wstring QuoteArgument(std::wstring_view argument);

// The arguments quoted one by one and joined with spaces; the first is the
// program's path.
std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments);

// A command line split as the system splits it (CommandLineToArgvW).
std::vector<std::wstring> SplitCommandLine(const wchar_t* commandLine);

}  // namespace fetchora::win32
