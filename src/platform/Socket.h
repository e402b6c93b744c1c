#pragma once
// A blocking TCP client socket over POSIX: host lookup, connect, send, receive, wait for data.
// `Stream` is what a protocol on top needs of a connection, plain (`Socket`) or TLS (`TlsStream`).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Result.h"

namespace tv::platform {

enum class SocketError : std::uint8_t {
  LookupFailed,   // the host name could not be resolved
  ConnectFailed,  // no address of the host accepted the connection
  SendFailed,     // the connection was reset, aborted or shut down while sending
  ReceiveFailed,  // the connection was reset or aborted while receiving
  Closed,         // the socket is not open
  TimedOut,       // nothing arrived within the time limit
  TlsFailed,      // the TLS handshake failed, or the peer's certificate or name did not verify
};

const char* SocketErrorText(SocketError error);

enum class AddressFamily : std::uint8_t { Any, IPv4, IPv6 };

// A connected byte stream with time limits on each wait.
class Stream {
 public:
  virtual ~Stream() = default;
  // Sends some of the bytes, at least one, waiting at most timeoutMs in all (negative = no
  // limit) for the peer to take them. How many went; TimedOut when none went in that time.
  virtual Result<std::size_t, SocketError> SendSome(const void* data, std::size_t size, int timeoutMs) = 0;
  // Up to `size` bytes; TimedOut when nothing arrives within timeoutMs. 0 = the peer closed.
  virtual Result<std::size_t, SocketError> Receive(void* buffer, std::size_t size, int timeoutMs) = 0;
  // Waits up to timeoutMs until a Receive would not block. false = the time ran out.
  virtual Result<bool, SocketError> Poll(int timeoutMs) = 0;
  // Ends the sending direction; receiving still works.
  virtual void ShutdownSend() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

class Socket : public Stream {
 public:
  Socket() = default;
  ~Socket() override;
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Resolves `host` (a name or a numeric IPv4/IPv6 address) and connects to the first address
  // that accepts, in the order the resolver returns them. Blocks until connected or refused.
  static Result<Socket, SocketError> Connect(const std::string& host, std::uint16_t port,
                                             AddressFamily family = AddressFamily::Any);
  // As Connect, but gives up with TimedOut when no address has accepted within timeoutMs
  // (negative = without limit). The time counts from the call, host lookup excluded.
  static Result<Socket, SocketError> Connect(const std::string& host, std::uint16_t port,
                                             AddressFamily family, int timeoutMs);

  // Sends all `size` bytes (looping over partial sends); never raises SIGPIPE.
  Result<std::size_t, SocketError> Send(const void* data, std::size_t size);
  // As Send, but gives up with TimedOut when the peer takes no byte for timeoutMs.
  Result<std::size_t, SocketError> Send(const void* data, std::size_t size, int timeoutMs);
  Result<std::size_t, SocketError> SendSome(const void* data, std::size_t size, int timeoutMs) override;
  // Receives up to `size` bytes, blocking until some arrive. 0 = the peer closed its side.
  Result<std::size_t, SocketError> Receive(void* buffer, std::size_t size);
  // As Receive, but gives up with TimedOut when nothing arrives within timeoutMs.
  Result<std::size_t, SocketError> Receive(void* buffer, std::size_t size, int timeoutMs) override;
  // Waits up to timeoutMs (negative = without limit) until a Receive would not block: data has
  // arrived, or the peer closed or reset the connection. false = the time ran out.
  Result<bool, SocketError> Poll(int timeoutMs) override;

  // Ends the sending direction (the peer reads end-of-stream); receiving still works.
  void ShutdownSend() override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  int Handle() const { return fd_; }

 private:
  explicit Socket(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace tv::platform
