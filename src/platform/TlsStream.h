#pragma once
// A TLS client stream over a connected Socket (OpenSSL): TLS 1.2 or later, the peer's certificate
// verified against the trust store and its name against the host the caller asked for.
#include <memory>
#include <string>

#include "platform/Socket.h"

namespace tv::platform {

// Where trusted certificates come from. An empty caFile means the system's store (OpenSSL's
// default locations, which the variables SSL_CERT_FILE and SSL_CERT_DIR override).
struct TlsTrust {
  std::string caFile;  // a PEM file of trusted certificates, used instead of the system's store
};

class TlsStream : public Stream {
 public:
  // Runs the handshake over `socket` within timeoutMs (negative = no limit). The peer must show a
  // certificate that chains to the trust and names `host` (a DNS name or a numeric address).
  // TlsFailed when the handshake or the verification fails.
  static Result<std::unique_ptr<TlsStream>, SocketError> Start(Socket socket, const std::string& host,
                                                               const TlsTrust& trust, int timeoutMs);
  ~TlsStream() override;
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  Result<std::size_t, SocketError> SendSome(const void* data, std::size_t size, int timeoutMs) override;
  Result<std::size_t, SocketError> Receive(void* buffer, std::size_t size, int timeoutMs) override;
  // Records that carry no data (session tickets after the handshake) do not count as readable.
  Result<bool, SocketError> Poll(int timeoutMs) override;
  // Sends the closing alert, then ends the sending direction of the socket.
  void ShutdownSend() override;
  void Close() override;
  bool IsOpen() const override;

 private:
  struct Impl;
  explicit TlsStream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::platform
