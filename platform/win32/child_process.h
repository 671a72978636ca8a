// A process the program starts for a piece of work and waits for: hidden,
// inheriting no handle, and in a job of its own that ends it when its owner
// goes (the program included, however it ends).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/handles.h"

namespace fetchora::win32 {

class ChildProcess {
 public:
  // Starts `program` with `arguments` (after the program's own path),
  // quoted one by one; throws Win32Error when it cannot be started.
  ChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments);
  // A process still running is ended.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Whether it ended within `timeoutMs`.
  bool wait(DWORD timeoutMs) const;
  // Ends it and waits (briefly) until it has.
  void kill();
  // Its exit code once it ended (STILL_ACTIVE before).
  DWORD exitCode() const;

 private:
  UniqueHandle job_;
  UniqueHandle process_;
};

// The path of the running program's own image.
std::wstring OwnImagePath();

}  // namespace fetchora::win32
