// fakeqq.exe: a test client that shows QQ's windows as the receiving program
// expects them. Started as QQ.exe:
//   fakeqq.exe SCRIPT --out DIR [--hold-ms N] [--receive-folder DIR] [--box-unreadable]
//              [--kill-at KIND@CHAT,... [--kill-typing-units N]]   (kill_points.h)
// Given one of the probes of fakeqq/probes.h instead, it looks at the desktop
// for the stage script and ends.
#include <windows.h>
// After windows.h:
#include <ole2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fakeqq/journal.h"
#include "fakeqq/probes.h"
#include "fakeqq/qq_world.h"
#include "fakeqq/script.h"

namespace {

using namespace fakeqq;

class OleSession {
 public:
  OleSession() : ok_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleSession() {
    if (ok_) OleUninitialize();
  }
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;

 private:
  bool ok_;
};

int runClient(const std::vector<std::wstring>& args) {
  std::wstring script, out = L".", receive = L"C:\\users\\Public\\Documents\\Tencent Files", killAt;
  int typingUnits = 10;
  DWORD holdMs = 0;
  bool boxReadable = true;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    if (args[i] == L"--out" && more)
      out = args[++i];
    else if (args[i] == L"--hold-ms" && more)
      holdMs = static_cast<DWORD>(std::stoul(args[++i]));
    else if (args[i] == L"--receive-folder" && more)
      receive = args[++i];
    else if (args[i] == L"--box-unreadable")
      boxReadable = false;
    else if (args[i] == L"--kill-at" && more)
      killAt = args[++i];
    else if (args[i] == L"--kill-typing-units" && more)
      typingUnits = std::stoi(args[++i]);
    else
      script = args[i];
  }
  OleSession ole;  // an apartment for the accessibility objects and the folder dialog
  Journal journal(out, holdMs);
  KillPoints kills(journal, killAt, typingUnits);
  QqWorld world(journal, kills, readScript(script), receive, boxReadable);
  world.start();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv, argv + argc);
  if (const auto probed = runProbe(args)) return *probed;
  if (args.size() < 2) {
    std::fprintf(stderr,
                 "usage: fakeqq SCRIPT --out DIR [--hold-ms N] [--receive-folder DIR] [--box-unreadable]\n"
                 "              [--kill-at KIND@CHAT,... [--kill-typing-units N]]\n");
    return 2;
  }
  try {
    return runClient(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fakeqq: %s\n", e.what());
    return 1;
  }
}
