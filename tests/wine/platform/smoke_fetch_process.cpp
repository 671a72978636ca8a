// The fetch process behind Win32Http: the command line that carries hostile
// addresses intact, and a fetch process that hangs or ends without an
// outcome. The smoke program is its own fetch process, as the program is.
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include <cstring>
#include <vector>

#include "platform/win32/child_process.h"
#include "platform/win32/command_line.h"
#include "platform/win32/fetch_child.h"
#include "platform/win32/handles.h"
#include "platform/win32/utf.h"
#include "smoke_groups.h"

namespace fetchora::win32::smoke {

namespace {

// Stand-ins for the fetch process: one that answers with the address it
// was given, one that never ends, one that ends without an outcome.
constexpr const wchar_t* kEchoSwitch = L"--smoke-echo";
// A process started with this switch sleeps until its parent ends it.
constexpr const wchar_t* kHangSwitch = L"--smoke-hang";
constexpr const wchar_t* kFailSwitch = L"--smoke-fail";
// checkHangAndFailure looks for this number inside the error text, "ended with code 9", so both
// must change together.
constexpr int kFailExitCode = 9;

// Each address holds something that breaks careless quoting: spaces, quotes, backslashes before a
// quote or at the end, shell characters, or text that looks like a switch. By the usual Windows
// rules a\"b has to travel as a\\\"b: the backslash is doubled and one more escapes the quote.
const std::vector<std::string>& hostileAddresses() {
  static const std::vector<std::string> addresses{
      "http://127.0.0.1:1/a b",
      "http://127.0.0.1:1/\"quoted\" \"",
      "http://127.0.0.1:1/a\\\"b",
      "http://127.0.0.1:1/end\\",
      "http://127.0.0.1:1/end\\\\\"",
      "http://127.0.0.1:1/x\\\\\\ y\\\\",
      "http://127.0.0.1:1/?a=1&b=2|c>d^e%PATH%;f`g'h",
      "http://127.0.0.1:1/中文\t tab",
      " --fetch \"http://127.0.0.1:1/\" 1 1 x y",
  };
  return addresses;
}

// Processes of this program's image that this process started.
int ownChildren() {
  // The match is on the parent process id alone, so any child still running counts, whatever
  // program it is.
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry))
    count += entry.th32ParentProcessID == GetCurrentProcessId() ? 1 : 0;
  return count;
}

void checkQuoting(Checks& c) {
  std::vector<std::wstring> all{L"C:\\Program Files\\Fetchora\\Fetchora.exe", L"", L"\\\\", L"a\\b c\\"};
  for (const std::string& address : hostileAddresses()) all.push_back(toWide(address));
  bool sameApart = true;
  // Starts at 1 because entry 0 stands in the program's place, where Windows parses by other
  // rules. Each of the other 12 entries is paired with it and must survive joining and splitting.
  for (std::size_t i = 1; i < all.size(); ++i)
    sameApart = sameApart && SplitCommandLine(JoinCommandLine({all[0], all[i]}).c_str()) ==
                                 std::vector<std::wstring>{all[0], all[i]};
  c.expect("fetch process: each hostile argument comes back as it went", sameApart);
  // One long line also tests the borders between neighbours, where a trailing backslash could
  // swallow the closing quote and merge two arguments.
  c.expect("fetch process: all of them on one command line come back as they went",
           SplitCommandLine(JoinCommandLine(all).c_str()) == all);
}

void checkEcho(Checks& c) {
  Win32Http echo(OwnImagePath(), kEchoSwitch);
  bool intact = true;
  for (const std::string& address : hostileAddresses()) {
    const platform::HttpResponse r = echo.get(address, 5000);
    // The echo process sends its address back as the body, so equality proves that the address
    // survived the command line and the body the way back.
    intact = intact && r.status == 200 && r.body == address && r.cookies == "echo=1";
  }
  c.expect("fetch process: hostile addresses reach the process intact", intact);
  try {
    // The body would be the 35-byte address, well above the limit of 5.
    echo.getLimited("http://127.0.0.1:1/longer-than-five", 5000, 5, [](std::string_view) {});
    c.expect("fetch process: a body above the limit throws HttpTooLarge", false);
  } catch (const platform::HttpTooLarge&) {
    c.expect("fetch process: a body above the limit throws HttpTooLarge", true);
  }
}

void checkHangAndFailure(Checks& c) {
  Win32Http hang(OwnImagePath(), kHangSwitch);
  const DWORD start = GetTickCount();
  try {
    hang.get("http://127.0.0.1:1/", 500);
    c.expect("fetch process: one that hangs times out", false);
  } catch (const platform::HttpError& e) {
    // Unsigned subtraction stays right even if the tick count wraps to 0 between the two readings.
    const DWORD waited = GetTickCount() - start;
    // The lower bound shows that the full 500 ms were granted; the upper one adds the start
    // allowance and 3 s for a slow machine.
    c.expect("fetch process: one that hangs times out after the time-out and the start allowance",
             std::strstr(e.what(), "no answer in time") != nullptr && waited >= 500 &&
                 waited < 500 + Win32Http::kStartAllowanceMs + 3000);
    // A hung process would sleep forever, so a count of 0 shows that the time-out also ended it.
    c.expect("fetch process: one that hangs is ended", ownChildren() == 0);
  }
  Win32Http fail(OwnImagePath(), kFailSwitch);
  try {
    fail.get("http://127.0.0.1:1/", 5000);
    c.expect("fetch process: one that ends without an outcome throws", false);
  } catch (const platform::HttpError& e) {
    c.expect("fetch process: one that ends without an outcome throws with its exit code",
             std::strstr(e.what(), "ended with code 9") != nullptr);
  }
}

}  // namespace

std::optional<int> runFetchProcess() {
  if (auto code = RunFetchIfAsked()) return code;
  if (auto code = RunFetchIfAsked(kEchoSwitch, [](const std::string& url, std::uint32_t, std::uint64_t,
                                                  const platform::HttpBodySink& sink) {
        // The sink gets the address as the body; the status and cookie are fixed values that
        // checkEcho compares.
        sink(url);
        platform::HttpResponse r;
        r.status = 200;
        r.cookies = "echo=1";
        return r;
      }))
    return code;
  const std::vector<std::wstring> argv = SplitCommandLine(GetCommandLineW());
  // The size test keeps a plain start without arguments from reading past the end.
  if (argv.size() > 1 && argv[1] == kHangSwitch) Sleep(INFINITE);
  if (argv.size() > 1 && argv[1] == kFailSwitch) return kFailExitCode;
  return std::nullopt;
}

void checkFetchProcess(Win32Platform&, Checks& c) {
  checkQuoting(c);
  checkEcho(c);
  checkHangAndFailure(c);
}

}  // namespace fetchora::win32::smoke
