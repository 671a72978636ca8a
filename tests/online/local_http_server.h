// A small HTTP server on 127.0.0.1 for the tests: it answers GET requests
// from a table of targets on a thread of its own, one connection at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fetchora::online::testing {

class LocalHttpServer {
 public:
  struct Page {
    int status = 200;
    std::string body;
    std::string setCookie;  // one Set-Cookie header when not empty
    std::uint32_t delayMs = 0;
  };

  // Listens on an ephemeral port; throws when it cannot.
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // "http://127.0.0.1:<port>"
  const std::string& base() const { return base_; }
  // Serves `page` at `target` (path and query); other targets get 404.
  void serve(const std::string& target, Page page);
  // The targets asked for, in order.
  std::vector<std::string> requests() const;

 private:
  void run();
  void answer(int connection);

  int listener_ = -1;
  std::string base_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;  // guards pages_ and requests_
  std::map<std::string, Page> pages_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace fetchora::online::testing
