// Exercises the Windows platform on a real (or Wine) desktop and prints
// "N passed, N failed". Exit code 0 when nothing failed.
#include <cstdio>
#include <string>

#include "acc_server.h"
#include "smoke_groups.h"

int main(int argc, char** argv) {
  using namespace fetchora::win32;
  if (const auto fetched = smoke::runFetchProcess()) return *fetched;
  if (argc > 1 && std::string(argv[1]) == smoke::kAccServerArg) return smoke::runAccServer();
  std::setvbuf(stdout, nullptr, _IONBF, 0);  // every line shows, even if a step hangs
  Win32Platform os;
  smoke::Checks c;
  c.group("clock", [&] { smoke::checkClock(os, c); });
  c.group("threads", [&] { smoke::checkThreads(os, c); });
  c.group("input", [&] { smoke::checkInput(os, c); });
  c.group("files", [&] { smoke::checkFiles(os, c); });
  c.group("registry", [&] { smoke::checkRegistry(os, c); });
  c.group("windows", [&] { smoke::checkWindows(os, c); });
  c.group("system", [&] { smoke::checkSystem(os, c); });
  c.group("accessibility", [&] { smoke::checkAccessibility(os, c); });
  c.group("dialogs", [&] { smoke::checkDialogs(os, c); });
  c.group("http", [&] { smoke::checkHttpClient(os, c); });
  c.group("fetch process", [&] { smoke::checkFetchProcess(os, c); });
  c.group("handles", [&] { smoke::checkHandles(os, c); });
  std::printf("%d passed, %d failed\n", c.passed(), c.failed());
  return c.failed() == 0 ? 0 : 1;
}
