/*
 * Holds text keys in the order they were added, behind one lock that each method takes for its
 * whole run.
 */
#include "core/ignore_list.h"

#include <algorithm>

#include "core/text.h"

namespace fetchora::core {

std::string IgnoreKey(platform::Hwnd h, std::int32_t width) {
  return std::to_string(h) + std::to_string(width);
}

IgnoreList::IgnoreList(platform::IThreads& threads) : lock_(threads.createLock()) {}

bool IgnoreList::contains(const std::string& key) {
  std::lock_guard lk(*lock_);
  return std::any_of(keys_.begin(), keys_.end(), [&](const std::string& k) { return SameText(k, key); });
}

bool IgnoreList::addUnique(const std::string& key) {
  std::lock_guard lk(*lock_);
  // Search and insertion share one lock hold, so of two threads adding the same key only one gets
  // true.
  if (std::any_of(keys_.begin(), keys_.end(), [&](const std::string& k) { return SameText(k, key); }))
    return false;
  keys_.push_back(key);
  return true;
}

void IgnoreList::clear() {
  std::lock_guard lk(*lock_);
  keys_.clear();
}

std::vector<std::string> IgnoreList::snapshot() {
  // The caller gets a copy it can walk without the lock.
  std::lock_guard lk(*lock_);
  return keys_;
}

}  // namespace fetchora::core
