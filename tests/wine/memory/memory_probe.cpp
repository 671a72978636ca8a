// memory-probe: the working set of running programs as Windows tells it
// (GetProcessMemoryInfo), sampled for the memory stage, and the libraries a
// program has loaded.
//
//   memory-probe watch PHASE_FILE OUT_FILE IMAGE...
//   memory-probe modules IMAGE
//
// watch: every 200 ms it reads the first word of PHASE_FILE (the stage's
// current phase) and appends one line per IMAGE to OUT_FILE:
//   MS PHASE IMAGE PID WORKING_SET PEAK_WORKING_SET PAGEFILE_USAGE HELPERS
// MS since the probe started, sizes in bytes; PagefileUsage stands for the
// private bytes (Wine leaves PrivateUsage 0 for another process). PID 0 and
// sizes 0 while no process of that image runs or it cannot be read. A
// program's processes of its own image that it started (its fetch
// processes) are not it: the figures are those of the one that no process
// of the image started; HELPERS counts the others. It ends when the phase is
// "stop", or after an hour.
//
// modules: the file names of the libraries that process has loaded, one a
// line, lower case.
#include <windows.h>
// After windows.h:
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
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
  int helpers = 0;
  PROCESS_MEMORY_COUNTERS counters{};
};

struct Found {
  DWORD pid = 0;
  int helpers = 0;
};

// The running process of image `image` (any case) that no process of the
// same image started, and how many of them it did start.
Found findProcess(const std::wstring& image) {
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return {};
  std::vector<PROCESSENTRY32W> matches;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry))
    if (_wcsicmp(entry.szExeFile, image.c_str()) == 0) matches.push_back(entry);
  const auto isMatch = [&matches](DWORD pid) {
    return std::any_of(matches.begin(), matches.end(),
                       [pid](const PROCESSENTRY32W& m) { return m.th32ProcessID == pid; });
  };
  Found found;
  for (const PROCESSENTRY32W& m : matches)
    if (!isMatch(m.th32ParentProcessID)) {
      found.pid = m.th32ProcessID;
      break;
    }
  for (const PROCESSENTRY32W& m : matches) found.helpers += m.th32ParentProcessID == found.pid ? 1 : 0;
  return found;
}

Sample sample(const std::wstring& image) {
  Sample s;
  const Found found = findProcess(image);
  const DWORD pid = found.pid;
  s.helpers = found.helpers;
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
          << s.counters.PagefileUsage << ' ' << s.helpers << '\n';
    }
    out.flush();
    Sleep(200);
  }
  return 0;
}

int modules(const std::wstring& image) {
  const DWORD pid = findProcess(image).pid;
  UniqueHandle process(pid ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid) : nullptr);
  if (!process) {
    std::fprintf(stderr, "memory-probe: no process of %s\n", toUtf8(image).c_str());
    return 1;
  }
  std::vector<HMODULE> loaded(1024);
  DWORD bytes = 0;
  if (!EnumProcessModulesEx(process.get(), loaded.data(), static_cast<DWORD>(loaded.size() * sizeof(HMODULE)),
                            &bytes, LIST_MODULES_ALL)) {
    std::fprintf(stderr, "memory-probe: cannot list the modules of %s\n", toUtf8(image).c_str());
    return 1;
  }
  loaded.resize(std::min<std::size_t>(loaded.size(), bytes / sizeof(HMODULE)));
  for (HMODULE module : loaded) {
    wchar_t name[MAX_PATH] = {};
    if (!GetModuleBaseNameW(process.get(), module, name, MAX_PATH)) continue;
    std::printf("%s\n", toUtf8(CharLowerW(name)).c_str());
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"modules") return modules(argv[2]);
  if (argc < 5 || std::wstring(argv[1]) != L"watch") {
    std::fprintf(stderr, "usage: memory-probe watch PHASE_FILE OUT_FILE IMAGE... | modules IMAGE\n");
    return 2;
  }
  return watch(argv[2], argv[3], std::vector<std::wstring>(argv + 4, argv + argc));
}
