#include "ServiceServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <thread>

namespace tv::service {
namespace {

using Clock = std::chrono::steady_clock;

// One connection's socket with the request's pace enforced on every wait.
class PacedStream : public httplib::Stream {
 public:
  PacedStream(int fd, const RequestPace& pace, int waitMs) : fd_(fd), pace_(pace), waitMs_(waitMs) { Restart(); }

  // A new request starts: its clock and its byte count start again.
  void Restart() {
    start_ = Clock::now();
    moved_ = 0;
  }

  // Bytes received and not yet read (the head is read a byte at a time).
  bool Buffered() const { return pos_ < end_; }

  bool is_readable() const override { return Buffered() || Wait(POLLIN); }
  bool is_writable() const override { return Wait(POLLOUT); }

  ssize_t read(char* ptr, size_t size) override {
    if (!Buffered()) {
      if (!Wait(POLLIN)) return -1;
      ssize_t n;
      do n = ::recv(fd_, buffer_, sizeof buffer_, 0);
      while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      moved_ += static_cast<std::size_t>(n);
      pos_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(size, end_ - pos_);
    std::memcpy(ptr, buffer_ + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!Wait(POLLOUT)) return -1;
    ssize_t n;
    do n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n > 0) moved_ += static_cast<std::size_t>(n);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(::getsockname, ip, port); }
  socket_t socket() const override { return fd_; }

 private:
  // Waits for the socket up to the per-wait limit and never past the request's pace.
  bool Wait(short events) const {
    const auto allowed = std::chrono::milliseconds(pace_.graceMs) +
                         std::chrono::milliseconds(pace_.minBytesPerSecond > 0
                                                       ? static_cast<long long>(moved_ * 1000 / pace_.minBytesPerSecond)
                                                       : 1LL << 40);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start_ + allowed - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, events, 0};
    int r;
    do r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, waitMs_)));
    while (r < 0 && errno == EINTR);
    return r > 0;
  }

  template <class Query>
  void Address(Query query, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    ip.clear();
    port = 0;
    if (query(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
      ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
      port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
      ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
      port = ntohs(v6->sin6_port);
    }
    ip = text;
  }

  int fd_;
  RequestPace pace_;
  int waitMs_;
  Clock::time_point start_;
  std::size_t moved_ = 0;
  char buffer_[16384];
  std::size_t pos_ = 0, end_ = 0;
};

// How long a connection may sit between requests, and the longest single wait inside one.
constexpr int kIdleMs = 5000;
constexpr int kWaitMs = 5000;

}  // namespace

ServiceServer::ServiceServer(RequestPace pace, std::size_t maxConnections)
    : pace_(pace), threads_(std::make_unique<ConnectionThreads>(maxConnections)) {}

ServiceServer::~ServiceServer() {
  Stop();
  threads_->shutdown();
}

int ServiceServer::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : bind_to_port(host, port) ? port : -1;
  // The library listens with a queue of a handful, and a burst past it had connections reset;
  // listening again only changes the queue's length.
  if (bound > 0) ::listen(svr_sock_, SOMAXCONN);
  return bound;
}

bool ServiceServer::Serve() {
  if (svr_sock_ == INVALID_SOCKET) return false;
  for (;;) {
    const int listening = svr_sock_;
    if (listening == INVALID_SOCKET) return true;
    pollfd p{listening, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors: let connections end before taking more.
      if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    threads_->enqueue([this, fd] { ServeConnection(fd); });
  }
}

void ServiceServer::Stop() {
  const int listening = svr_sock_.exchange(INVALID_SOCKET);
  if (listening != INVALID_SOCKET) {
    ::shutdown(listening, SHUT_RDWR);
    ::close(listening);
  }
}

void ServiceServer::ServeConnection(int fd) {
  PacedStream stream(fd, pace_, kWaitMs);
  for (int count = kRequestsPerConnection; count > 0 && svr_sock_ != INVALID_SOCKET; --count) {
    // The next request has kIdleMs to begin.
    pollfd p{fd, POLLIN, 0};
    if (!stream.Buffered() && ::poll(&p, 1, kIdleMs) <= 0) break;
    stream.Restart();
    bool closed = false;
    if (!process_request(stream, count == 1, closed, nullptr) || closed) break;
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace tv::service
