// NotHasFileList: ignore keys of windows known to show no file panel.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/threads.h"
#include "platform/types.h"

namespace fetchora::core {

// The key of a window: its handle in decimal directly followed by its width.
std::string IgnoreKey(platform::Hwnd h, std::int32_t width);

class IgnoreList {
 public:
  explicit IgnoreList(platform::IThreads& threads);
  // Keys compare as whole texts without regard to letter case.
  bool contains(const std::string& key);
  // Adds the key unless it is there; true when it was added.
  bool addUnique(const std::string& key);
  void clear();
  std::vector<std::string> snapshot();

 private:
  std::unique_ptr<platform::ILock> lock_;
  std::vector<std::string> keys_;
};

}  // namespace fetchora::core
