#include "platform/win32/child_process.h"

#include "platform/win32/command_line.h"
#include "platform/win32/win32_error.h"

namespace fetchora::win32 {

namespace {

// How long an ended process may take to be gone.
constexpr DWORD kKillWaitMs = 5000;

// A job whose processes end when its last handle closes; none when the
// system refuses one (the process then runs without it).
UniqueHandle killOnCloseJob() {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return {};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)))
    return {};
  return job;
}

}  // namespace

ChildProcess::ChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments) {
  std::vector<std::wstring> all{program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  // CreateProcessW may write into the command line.
  std::wstring commandLine = JoinCommandLine(all);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEOFFFEEDBACK;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  // Suspended until it is in its job, so that nothing it does escapes it.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                      &startup, &info))
    throwLastError("CreateProcessW");
  process_.reset(info.hProcess);
  const UniqueHandle thread(info.hThread);
  job_ = killOnCloseJob();
  if (job_ && !AssignProcessToJobObject(job_.get(), process_.get())) job_.reset();
  if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    const DWORD code = GetLastError();
    kill();
    throw Win32Error("ResumeThread", code);
  }
}

ChildProcess::~ChildProcess() {
  if (!wait(0)) kill();
}

bool ChildProcess::wait(DWORD timeoutMs) const {
  return WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0;
}

void ChildProcess::kill() {
  TerminateProcess(process_.get(), 1);
  wait(kKillWaitMs);
}

DWORD ChildProcess::exitCode() const {
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

std::wstring OwnImagePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) throwLastError("GetModuleFileNameW");
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace fetchora::win32
