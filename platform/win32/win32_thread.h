// A started thread with a message queue from its first instruction.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/threads.h"
#include "platform/win32/handles.h"

namespace fetchora::win32 {

class Win32Thread : public platform::IThread {
 public:
  // Starts the thread and returns once its message queue exists; throws
  // Win32Error when the thread cannot be started.
  static std::shared_ptr<Win32Thread> start(const std::string& name, std::function<void()> body);

  platform::ThreadId id() const override { return id_; }
  void join() override;
  bool finished() const override;

 private:
  Win32Thread(UniqueHandle handle, platform::ThreadId id) : handle_(std::move(handle)), id_(id) {}

  UniqueHandle handle_;
  platform::ThreadId id_;
};

}  // namespace fetchora::win32
