/*
 * Wraps one TCP socket descriptor with move-only ownership: connecting to a host and port,
 * sending, receiving, polling, half-closing and closing. Each operation comes in an untimed form
 * that blocks and a form that takes a limit in milliseconds. The timed forms reach their waits
 * through poll, and a negative limit means no limit. Calls interrupted by a signal are retried.
 * The descriptor is -1 whenever no socket is held; every operation then reports Closed, and the
 * destructor closes any socket still open.
 */
#include "platform/Socket.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>

namespace tv::platform {

const char* SocketErrorText(SocketError error) {
  switch (error) {
    case SocketError::LookupFailed: return "host lookup failed";
    case SocketError::ConnectFailed: return "connection failed";
    case SocketError::SendFailed: return "sending failed";
    case SocketError::ReceiveFailed: return "receiving failed";
    case SocketError::Closed: return "socket closed";
    case SocketError::TimedOut: return "timed out";
    case SocketError::TlsFailed: return "secure connection failed";
  }
  // Reached only for a value outside the listed enumerators.
  return "socket error";
}

Socket::~Socket() { Close(); }

// The source is left at -1 so that its destructor and Close do nothing.
Socket::Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
  // The self-check keeps a self-move from closing the descriptor it is about to keep.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Result<Socket, SocketError> Socket::Connect(const std::string& host, std::uint16_t port, AddressFamily family) {
  return Connect(host, port, family, -1);
}

Result<Socket, SocketError> Socket::Connect(const std::string& host, std::uint16_t port, AddressFamily family,
                                            int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = family == AddressFamily::IPv4 ? AF_INET : family == AddressFamily::IPv6 ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // The service is always the decimal port, so no service-name lookup is needed.
  hints.ai_flags = AI_NUMERICSERV;
  // An embedded NUL would cut the name short at c_str, so such a name is refused before any
  // lookup.
  if (host.empty() || host.find('\0') != std::string::npos) return Err{SocketError::LookupFailed};

  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  int rc;
  do {
    rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  } while (rc == EAI_SYSTEM && errno == EINTR);
  if (rc != 0 || !list) return Err{SocketError::LookupFailed};

  using Clock = std::chrono::steady_clock;
  // One deadline covers every address in the list, so time spent on one address is taken from the
  // next.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  bool timedOut = false;
  int connected = -1;
  const bool timed = timeoutMs >= 0;
  for (addrinfo* ai = list; ai && connected < 0 && !timedOut; ai = ai->ai_next) {
    // With a limit the connect runs non-blocking and its outcome is awaited with poll.
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | (timed ? SOCK_NONBLOCK : 0), ai->ai_protocol);
    if (fd < 0) continue;
    int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    // A non-blocking connect reports EINPROGRESS; an interrupted blocking connect goes on in the
    // background. In both cases the outcome is awaited with poll.
    if (r != 0 && (errno == EINPROGRESS || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      for (;;) {
        int wait = -1;
        if (timed) {
          auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
          wait = left > 0 ? static_cast<int>(left) : 0;
        }
        r = ::poll(&p, 1, wait);
        if (r >= 0 || errno != EINTR) break;
      }
      // A poll timeout also stops the loop, so the remaining addresses are not tried.
      if (r == 0) timedOut = true;
      // A reset just after the handshake shows here as ECONNRESET: the connection was made, and
      // the next send or receive reports the reset.
      int err = 0;
      socklen_t len = sizeof err;
      r = (r > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && (err == 0 || err == ECONNRESET)) ? 0
                                                                                                               : -1;
    }
    if (r == 0) {
      // Made blocking again, so the untimed Send and Receive on this socket block as usual.
      if (timed) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      connected = fd;
    } else {
      ::close(fd);
    }
  }
  freeaddrinfo(list);
  // TimedOut only when the deadline ran out; otherwise every address failed and the result is
  // ConnectFailed.
  if (connected < 0) return Err{timedOut ? SocketError::TimedOut : SocketError::ConnectFailed};
  return Socket(connected);
}

Result<std::size_t, SocketError> Socket::Send(const void* data, std::size_t size) {
  if (fd_ < 0) return Err{SocketError::Closed};
  const auto* p = static_cast<const char*>(data);
  std::size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL turns a peer that has gone away into an error from send rather than a SIGPIPE.
    ssize_t n = ::send(fd_, p + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err{SocketError::SendFailed};
    }
    sent += static_cast<std::size_t>(n);
  }
  return sent;
}

Result<std::size_t, SocketError> Socket::Send(const void* data, std::size_t size, int timeoutMs) {
  if (fd_ < 0) return Err{SocketError::Closed};
  // The limit applies to each SendSome call in turn, not to the whole buffer: a slow peer that
  // accepts a little within each limit keeps the loop going.
  if (timeoutMs < 0) return Send(data, size);
  const auto* p = static_cast<const char*>(data);
  std::size_t sent = 0;
  while (sent < size) {
    auto n = SendSome(p + sent, size - sent, timeoutMs);
    if (!n) return n;
    sent += *n;
  }
  return sent;
}

Result<std::size_t, SocketError> Socket::SendSome(const void* data, std::size_t size, int timeoutMs) {
  if (fd_ < 0) return Err{SocketError::Closed};
  if (size == 0) return std::size_t{0};
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    // MSG_DONTWAIT makes only this call non-blocking and leaves the socket blocking. The first
    // partial write is returned at once.
    ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Err{SocketError::SendFailed};
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return Err{SocketError::TimedOut};
      wait = static_cast<int>(left);
    }
    pollfd w{fd_, POLLOUT, 0};
    const int r = ::poll(&w, 1, wait);
    if (r == 0) return Err{SocketError::TimedOut};
    // EINTR goes back to the send; the deadline is not reset.
    if (r < 0 && errno != EINTR) return Err{SocketError::SendFailed};
  }
}

Result<std::size_t, SocketError> Socket::Receive(void* buffer, std::size_t size) {
  if (fd_ < 0) return Err{SocketError::Closed};
  for (;;) {
    ssize_t n = ::recv(fd_, buffer, size, 0);
    // 0 means the peer closed its side, as recv reports it.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return Err{SocketError::ReceiveFailed};
  }
}

Result<std::size_t, SocketError> Socket::Receive(void* buffer, std::size_t size, int timeoutMs) {
  auto ready = Poll(timeoutMs);
  if (!ready) return Err{ready.error()};
  // A ready socket of false means the limit ran out before anything could be read.
  if (!*ready) return Err{SocketError::TimedOut};
  return Receive(buffer, size);
}

Result<bool, SocketError> Socket::Poll(int timeoutMs) {
  if (fd_ < 0) return Err{SocketError::Closed};
  pollfd p{fd_, POLLIN, 0};
  for (;;) {
    // An interrupted poll starts again with the full limit, not the time left.
    int n = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (n > 0) {
      if (p.revents & POLLNVAL) return Err{SocketError::ReceiveFailed};
      // A hangup or error also counts as ready, so the following Receive returns 0 or fails at
      // once instead of waiting.
      return (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
    if (n == 0) return false;
    if (errno != EINTR) return Err{SocketError::ReceiveFailed};
  }
}

void Socket::ShutdownSend() {
  // Half-closes: the peer sees end of stream, while receiving still works.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

void Socket::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    // Reset so that a second Close and the destructor do nothing.
    fd_ = -1;
  }
}

}  // namespace tv::platform
