// A loaded library and a named mutex.
#pragma once

#include "platform/system.h"
#include "platform/win32/handles.h"

namespace fetchora::win32 {

// Unloads the library when it goes.
class Win32Module : public platform::IModule {
 public:
  explicit Win32Module(UniqueLibrary library) : library_(std::move(library)) {}
  bool hasEntry(const std::string& name) override;
  bool call(const std::string& name) override;
  bool callWithU32(const std::string& name, std::uint32_t value) override;

 private:
  template <typename Fn>
  Fn entry(const std::string& name);

  UniqueLibrary library_;
};

// A mutex that other processes find by name; closed when it goes.
class Win32NamedMutex : public platform::INamedMutex {
 public:
  // A mutex that could not be created makes every wait fail.
  explicit Win32NamedMutex(UniqueHandle mutex) : mutex_(std::move(mutex)) {}
  std::uint32_t wait(std::uint32_t timeoutMs) override;

 private:
  UniqueHandle mutex_;
};

}  // namespace fetchora::win32
