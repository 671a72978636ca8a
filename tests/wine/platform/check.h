// A tiny harness for the smoke program: named checks, counted and printed.
#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <string>

namespace fetchora::win32::smoke {

class Checks {
 public:
  void expect(const std::string& name, bool ok) {
    ++(ok ? passed_ : failed_);
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", name.c_str());
  }
  // Runs a group; an exception out of it counts as one failure.
  void group(const std::string& name, const std::function<void()>& body) {
    try {
      body();
    } catch (const std::exception& e) {
      expect(name + " threw: " + e.what(), false);
    }
  }
  int passed() const { return passed_; }
  int failed() const { return failed_; }

 private:
  int passed_ = 0;
  int failed_ = 0;
};

}  // namespace fetchora::win32::smoke
