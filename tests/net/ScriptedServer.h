#pragma once
// A real HTTP server on loopback, scripted by the test: it answers each request it reads with
// the next reply of its script and records what it received.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/LoopbackListener.h"

namespace tv::test {

struct Reply {
  std::string bytes;   // written as they are
  bool close = false;  // close the connection after writing
  bool silent = false; // write nothing and keep the connection open until the server stops
  bool deaf = false;    // read nothing at all (not even the request) until the server stops
  int dripMs = 0;       // write one byte every dripMs, then keep the connection open
};

struct Received {
  std::string head;  // request line and headers, up to and including the empty line
  std::string body;
  int connection = 0;  // which accepted connection (1, 2, ...)
};

class ScriptedServer {
 public:
  explicit ScriptedServer(int backlog = 8) {
    const LoopbackListener l = ListenOnLoopback(backlog);
    fd_ = l.fd;
    port_ = l.port;
  }
  ~ScriptedServer() { Stop(); }

  std::uint16_t port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  void Script(std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    for (auto& r : replies) script_.push_back(std::move(r));
  }

  void Start() {
    thread_ = std::thread([this] { Loop(); });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::vector<Received> Requests() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  int Connections() const { return connections_; }

 private:
  bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (!stop_) {
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  // Reads one request (head plus a Content-Length body); nullopt when the client closed.
  std::optional<Received> ReadRequest(int fd, std::string& pending) {
    Received r;
    for (;;) {
      const auto end = pending.find("\r\n\r\n");
      if (end != std::string::npos) {
        r.head = pending.substr(0, end + 4);
        pending.erase(0, end + 4);
        break;
      }
      if (!WaitReadable(fd)) return std::nullopt;
      char buf[65536];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return std::nullopt;
      pending.append(buf, static_cast<std::size_t>(n));
    }
    std::size_t length = 0;
    const auto cl = r.head.find("Content-Length: ");
    if (cl != std::string::npos) length = std::stoull(r.head.substr(cl + 16));
    while (pending.size() < length) {
      if (!WaitReadable(fd)) return std::nullopt;
      char buf[65536];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      pending.append(buf, static_cast<std::size_t>(n));
    }
    r.body = pending.substr(0, length);
    pending.erase(0, std::min(length, pending.size()));
    return r;
  }

  void Loop() {
    while (!stop_) {
      if (!WaitReadable(fd_)) return;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      const int number = ++connections_;
      {
        std::lock_guard lock(mutex_);
        if (!script_.empty() && script_.front().deaf) {
          script_.pop_front();
          while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          ::close(c);
          return;
        }
      }
      std::string pending;
      for (;;) {
        auto request = ReadRequest(c, pending);
        if (!request) break;
        request->connection = number;
        Reply reply;
        {
          std::lock_guard lock(mutex_);
          received_.push_back(*request);
          if (!script_.empty()) {
            reply = script_.front();
            script_.pop_front();
          } else {
            reply.bytes = "HTTP/1.1 500 Unscripted\r\nContent-Length: 0\r\n\r\n";
          }
        }
        if (reply.dripMs > 0) {
          auto next = std::chrono::steady_clock::now();
          for (std::size_t i = 0; i < reply.bytes.size() && !stop_; ++i) {
            if (::send(c, reply.bytes.data() + i, 1, MSG_NOSIGNAL) != 1) break;
            next += std::chrono::milliseconds(reply.dripMs);
            while (!stop_ && std::chrono::steady_clock::now() < next)
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
          reply.silent = true;
        }
        if (reply.silent) {
          while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          break;
        }
        std::size_t done = 0;
        while (done < reply.bytes.size()) {
          ssize_t n = ::send(c, reply.bytes.data() + done, reply.bytes.size() - done, MSG_NOSIGNAL);
          if (n <= 0) break;
          done += static_cast<std::size_t>(n);
        }
        if (reply.close) break;
      }
      ::close(c);
    }
  }

  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
  std::mutex mutex_;
  std::deque<Reply> script_;
  std::vector<Received> received_;
};

}  // namespace tv::test
