/*
 * Runs the test server's accept loop on a background thread. The constructor binds and listens
 * before it starts that thread, and the destructor stops it before closing the socket. For each
 * connection the loop reads the request head, looks its target up in the table filled by serve(),
 * waits out the page's delay and sends the reply. The table and the request log are shared with
 * the test's thread under one mutex.
 */
#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace fetchora::online::testing {

namespace {

// An idle loop wakes this often to look at stopping_, which bounds how long the destructor's join
// waits for it.
constexpr int kPollMs = 50;
// Keeps a peer that never sends the empty line from growing the buffer without end.
constexpr std::size_t kMaxRequestHead = 16384;

void SendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection closed
    // by the client into an error return; a SIGPIPE would end the whole test program.
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// The request's head, up to the empty line; empty when the peer went away.
std::string ReadHead(int fd) {
  std::string head;
  char chunk[1024];
  // The search covers all that was read so far, so an empty line split between two chunks is still
  // found.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return {};
    const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
    if (n <= 0) return {};
    head.append(chunk, static_cast<std::size_t>(n));
  }
  return head;
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) throw std::runtime_error("no socket for the test server");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads it back for base_.
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  // The destructor does not run when a constructor throws, so a failure here must close the
  // listener itself.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listener_);
    throw std::runtime_error("the test server cannot listen on 127.0.0.1");
  }
  base_ = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  thread_ = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer() {
  // The thread polls listener_ until it ends, so the socket may be closed only after the join.
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

void LocalHttpServer::serve(const std::string& target, Page page) {
  std::lock_guard lock(mutex_);
  pages_[target] = std::move(page);
}

std::vector<std::string> LocalHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalHttpServer::run() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    answer(connection);
    ::close(connection);
  }
}

void LocalHttpServer::answer(int connection) {
  const std::string head = ReadHead(connection);
  const std::size_t start = head.find(' ');
  // In "GET /slow HTTP/1.1" the spaces are at 3 and 9, so the target is the 5 characters from 4.
  // An empty head has no space, and the connection closes without a reply.
  const std::size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
  if (end == std::string::npos) return;
  const std::string target = head.substr(start + 1, end - start - 1);
  Page page{404, "not found", {}, 0};
  {
    std::lock_guard lock(mutex_);
    // Logged before the reply goes out, so a client that has its answer finds the request in
    // requests().
    requests_.push_back(target);
    // The page is copied, so the lock is not held during the delay and serve() can replace the
    // entry meanwhile.
    if (auto it = pages_.find(target); it != pages_.end()) page = it->second;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(page.delayMs);
  // Sleeping in short steps lets the destructor cut a long delay short.
  while (!stopping_ && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::string reply = "HTTP/1.1 " + std::to_string(page.status) +
                      " X\r\nContent-Length: " + std::to_string(page.body.size()) +
                      "\r\nContent-Type: text/html\r\nConnection: close\r\n";
  if (!page.setCookie.empty()) reply += "Set-Cookie: " + page.setCookie + "\r\n";
  reply += "\r\n" + page.body;
  SendAll(connection, reply);
}

}  // namespace fetchora::online::testing
