// memory-probe: the working set of running programs as Windows tells it
// (GetProcessMemoryInfo), sampled for the memory stage.
//
//   memory-probe watch PHASE_FILE OUT_FILE IMAGE...
//
// Every 200 ms it reads the first word of PHASE_FILE (the stage's current
// phase) and appends one line per IMAGE to OUT_FILE:
//   MS PHASE IMAGE PID WORKING_SET PEAK_WORKING_SET PAGEFILE_USAGE
// MS since the probe started, sizes in bytes; PagefileUsage stands for the
// private bytes (Wine leaves PrivateUsage 0 for another process). PID 0 and
// sizes 0 while no process of that image runs or it cannot be read. It ends
// when the phase is "stop", or after an hour.
#include <windows.h>
// After windows.h:
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/utf.h"

namespace {

using fetchora::win32::toUtf8;
using fetchora::win32::UniqueHandle;

struct Sample {
  DWORD pid = 0;
  PROCESS_MEMORY_COUNTERS counters{};
};

// The first running process whose image name is `image` (any case).
DWORD findProcess(const std::wstring& image) {
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry))
    if (_wcsicmp(entry.szExeFile, image.c_str()) == 0) return entry.th32ProcessID;
  return 0;
}

Sample sample(const std::wstring& image) {
  Sample s;
  const DWORD pid = findProcess(image);
  if (!pid) return s;
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  if (!process) return s;
  s.counters.cb = sizeof(s.counters);
  if (!GetProcessMemoryInfo(process.get(), &s.counters, sizeof(s.counters))) return Sample{};
  s.pid = pid;
  return s;
}

std::string phaseOf(const std::wstring& file) {
  std::ifstream in{std::filesystem::path(file)};
  std::string word;
  in >> word;
  return word.empty() ? "-" : word;
}

int watch(const std::wstring& phaseFile, const std::wstring& outFile,
          const std::vector<std::wstring>& images) {
  std::ofstream out(std::filesystem::path(outFile), std::ios::binary | std::ios::app);
  if (!out) {
    std::fprintf(stderr, "memory-probe: cannot write %s\n", toUtf8(outFile).c_str());
    return 1;
  }
  const DWORD start = GetTickCount();
  for (std::string phase = phaseOf(phaseFile); phase != "stop" && GetTickCount() - start < 3600 * 1000;
       phase = phaseOf(phaseFile)) {
    for (const std::wstring& image : images) {
      const Sample s = sample(image);
      out << GetTickCount() - start << ' ' << phase << ' ' << toUtf8(image) << ' ' << s.pid << ' '
          << s.counters.WorkingSetSize << ' ' << s.counters.PeakWorkingSetSize << ' '
          << s.counters.PagefileUsage << '\n';
    }
    out.flush();
    Sleep(200);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5 || std::wstring(argv[1]) != L"watch") {
    std::fprintf(stderr, "usage: memory-probe watch PHASE_FILE OUT_FILE IMAGE...\n");
    return 2;
  }
  return watch(argv[2], argv[3], std::vector<std::wstring>(argv + 4, argv + argc));
}
