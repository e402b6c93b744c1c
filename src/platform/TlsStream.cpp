/*
 * Runs a TLS client session over an already connected Socket through OpenSSL, with a socket BIO of
 * its own that calls send and recv on the descriptor and notes when the peer closed. Start moves
 * the socket into an Impl, makes it non-blocking, sets up the context and the name check, and then
 * runs the handshake through Drive. Drive retries an OpenSSL call while it asks for socket
 * readiness, polling the descriptor until a deadline. SendSome and Receive use Drive with a
 * deadline set per call, and Poll peeks so that records carrying no data do not count as readable.
 * Impl owns the socket, the BIO state, the context and the session, and the BIO keeps a pointer
 * into that Impl.
 */
#include "platform/TlsStream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace tv::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The deleters let the unique_ptr fields in Impl free the context and the session when the Impl is
// destroyed.
struct CtxFree {
  void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslFree {
  void operator()(SSL* s) const { SSL_free(s); }
};

// What the socket BIO knows of its socket.
struct BioState {
  // Stays -1 until Start copies in the descriptor of the socket it wraps.
  int fd = -1;
  // Set by BioRead when recv returns 0. BioCtrl reports it for BIO_CTRL_EOF, and Drive uses it to
  // tell a clean peer close from a broken connection when OpenSSL reports SSL_ERROR_SYSCALL.
  bool eof = false;
};

// Socket I/O for OpenSSL through send(MSG_NOSIGNAL): a peer that has gone must not raise SIGPIPE.
int BioWrite(BIO* b, const char* data, int size) {
  auto* state = static_cast<BioState*>(BIO_get_data(b));
  BIO_clear_retry_flags(b);
  for (;;) {
    // EINTR is retried. EAGAIN sets the retry-write flag, so SSL_get_error answers
    // SSL_ERROR_WANT_WRITE and Drive polls for POLLOUT. Any other errno returns -1 without a retry
    // flag, and Drive then reports its failure code.
    const ssize_t n = ::send(state->fd, data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_write(b);
    return -1;
  }
}

int BioRead(BIO* b, char* data, int size) {
  auto* state = static_cast<BioState*>(BIO_get_data(b));
  BIO_clear_retry_flags(b);
  for (;;) {
    const ssize_t n = ::recv(state->fd, data, static_cast<std::size_t>(size), 0);
    if (n > 0) return static_cast<int>(n);
    // End of stream is returned as 0 with the eof flag set, and is not retried.
    if (n == 0) {
      state->eof = true;
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_read(b);
    return -1;
  }
}

// Flush always succeeds because each write goes straight to the socket. Every other control
// command answers 0.
long BioCtrl(BIO* b, int cmd, long, void*) {
  if (cmd == BIO_CTRL_FLUSH) return 1;
  if (cmd == BIO_CTRL_EOF) return static_cast<BioState*>(BIO_get_data(b))->eof ? 1 : 0;
  return 0;
}

// OpenSSL only does I/O through a BIO that is marked initialised, and this BIO needs no other
// setup.
int BioCreate(BIO* b) {
  BIO_set_init(b, 1);
  return 1;
}

// The method is built once, on first use, and shared by all streams. It is never freed.
// BIO_get_new_index gives it a type number of its own, which is combined with the source/sink
// kind.
BIO_METHOD* SocketBioMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "tovalin socket");
    BIO_meth_set_write(m, BioWrite);
    BIO_meth_set_read(m, BioRead);
    BIO_meth_set_ctrl(m, BioCtrl);
    BIO_meth_set_create(m, BioCreate);
    return m;
  }();
  return method;
}

// True when inet_pton parses the host as IPv4 or IPv6 text. Start then checks the certificate's IP
// address instead of a DNS name, and sends no SNI.
bool IsNumericAddress(const std::string& host) {
  in_addr v4;
  in6_addr v6;
  return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 || ::inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

// Milliseconds left for poll: -1 without a deadline, never below 0.
int LeftMs(bool timed, Clock::time_point deadline) {
  // For example, a deadline 250 ms ahead gives 250. A deadline already passed gives 0, so poll
  // returns at once and WaitFor reports TimedOut.
  if (!timed) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

enum class Wait { Ready, TimedOut, Failed };

// Waits until the socket can do what OpenSSL asked for (SSL_ERROR_WANT_READ or _WRITE).
Wait WaitFor(int fd, int sslError, bool timed, Clock::time_point deadline) {
  // WANT_WRITE waits for POLLOUT. Every other code waits for POLLIN.
  pollfd p{fd, static_cast<short>(sslError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
  for (;;) {
    // The time left is computed again on each pass, so an EINTR restart does not stretch the
    // deadline. POLLERR and POLLHUP also make poll return a positive count, and the next OpenSSL
    // call then reports the error.
    const int r = ::poll(&p, 1, LeftMs(timed, deadline));
    if (r > 0) return Wait::Ready;
    if (r == 0) return Wait::TimedOut;
    if (errno != EINTR) return Wait::Failed;
  }
}

bool WantsIo(int sslError) { return sslError == SSL_ERROR_WANT_READ || sslError == SSL_ERROR_WANT_WRITE; }

// Repeats an OpenSSL call (SSL_connect, SSL_read_ex, SSL_write_ex) while it waits for the socket,
// until the deadline. 1 = done, 0 = the peer ended the stream; `failure` when the connection
// broke, TimedOut when the time ran out.
template <class Call>
Result<int, SocketError> Drive(SSL* ssl, const BioState& bio, bool timed, Clock::time_point deadline,
                               SocketError failure, Call call) {
  for (;;) {
    // Clearing the error queue keeps errors left over from earlier calls from changing what
    // SSL_get_error says about this call.
    ERR_clear_error();
    const int r = call();
    if (r == 1) return 1;
    const int e = SSL_get_error(ssl, r);
    // SSL_ERROR_ZERO_RETURN and a syscall error after the BIO saw end of stream both mean the peer
    // ended the stream, so the result is 0 and not a failure.
    if (e == SSL_ERROR_ZERO_RETURN || (e == SSL_ERROR_SYSCALL && bio.eof)) return 0;
    // Any other code, such as a protocol or verification error, ends the call with the caller's
    // failure code.
    if (!WantsIo(e)) return Err{failure};
    // The call is retried only after the socket is ready, and no later than the deadline.
    const Wait w = WaitFor(bio.fd, e, timed, deadline);
    if (w == Wait::TimedOut) return Err{SocketError::TimedOut};
    if (w == Wait::Failed) return Err{failure};
  }
}

}  // namespace

// Impl lives behind a unique_ptr, so the address of `bio` stays fixed. This matters because the
// BIO keeps a pointer to it. `open` goes false on Close even though the session objects remain.
struct TlsStream::Impl {
  Socket socket;
  BioState bio;
  std::unique_ptr<SSL_CTX, CtxFree> ctx;
  std::unique_ptr<SSL, SslFree> ssl;
  bool open = true;
};

TlsStream::TlsStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The destructor closes the socket. The session and context are then freed by Impl's members.
TlsStream::~TlsStream() { Close(); }

Result<std::unique_ptr<TlsStream>, SocketError> TlsStream::Start(Socket socket, const std::string& host,
                                                                 const TlsTrust& trust, int timeoutMs) {
  if (!socket.IsOpen()) return Err{SocketError::Closed};
  const bool timed = timeoutMs >= 0;
  // A negative timeout means no deadline. The deadline value is still computed, but WaitFor
  // ignores it when `timed` is false.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timed ? timeoutMs : 0);

  auto impl = std::make_unique<Impl>();
  impl->socket = std::move(socket);
  const int fd = impl->socket.Handle();
  // The BIO only borrows the descriptor; Impl's socket keeps owning it. The socket is then made
  // non-blocking, so OpenSSL calls return WANT_READ or WANT_WRITE instead of blocking, and Drive
  // can enforce the deadline.
  impl->bio.fd = fd;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

  ERR_clear_error();
  impl->ctx.reset(SSL_CTX_new(TLS_client_method()));
  SSL_CTX* ctx = impl->ctx.get();
  // Each early return frees whatever the Impl holds so far, the socket included.
  if (!ctx) return Err{SocketError::TlsFailed};
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // With SSL_VERIFY_PEER and no callback, the handshake fails when the chain does not verify
  // against the loaded trust.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  // A peer that drops the connection without a closing alert reads as end of stream and not as an
  // error.
  SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  // SSL_write_ex may return after part of the buffer has gone. The Stream contract of SendSome
  // allows this.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE);
  // An empty caFile loads OpenSSL's default locations. Otherwise only the given PEM file is
  // trusted.
  const bool trusted = trust.caFile.empty() ? SSL_CTX_set_default_verify_paths(ctx) == 1
                                            : SSL_CTX_load_verify_locations(ctx, trust.caFile.c_str(), nullptr) == 1;
  if (!trusted) return Err{SocketError::TlsFailed};

  impl->ssl.reset(SSL_new(ctx));
  SSL* ssl = impl->ssl.get();
  if (!ssl) return Err{SocketError::TlsFailed};
  BIO* bio = BIO_new(SocketBioMethod());
  if (!bio) return Err{SocketError::TlsFailed};
  // The same BIO serves both reading and writing. The session takes ownership of it, so it is
  // freed with the session.
  BIO_set_data(bio, &impl->bio);
  SSL_set_bio(ssl, bio, bio);

  // The certificate must name the host as the caller wrote it; a name also goes out as SNI.
  if (IsNumericAddress(host)) {
    // A numeric host is matched against the certificate's IP address entries.
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) != 1) return Err{SocketError::TlsFailed};
  } else {
    // The wildcard flag makes a "*" match only a whole label, so a pattern like "f*.example.com"
    // is refused.
    SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // set1_host makes verification check the certificate against the name, and
    // set_tlsext_host_name sends the same name as SNI.
    if (SSL_set1_host(ssl, host.c_str()) != 1 || SSL_set_tlsext_host_name(ssl, host.c_str()) != 1)
      return Err{SocketError::TlsFailed};
  }

  auto done = Drive(ssl, impl->bio, timed, deadline, SocketError::TlsFailed, [ssl] { return SSL_connect(ssl); });
  if (!done) return Err{done.error()};
  // A result of 0 means the peer closed during the handshake, which counts as a TLS failure. The
  // verify result is checked again after the handshake succeeds.
  if (*done != 1 || SSL_get_verify_result(ssl) != X509_V_OK) return Err{SocketError::TlsFailed};
  // The constructor is private, so the stream is built with new instead of make_unique.
  return std::unique_ptr<TlsStream>(new TlsStream(std::move(impl)));
}

bool TlsStream::IsOpen() const { return impl_->open && impl_->socket.IsOpen(); }

Result<std::size_t, SocketError> TlsStream::SendSome(const void* data, std::size_t size, int timeoutMs) {
  if (!IsOpen()) return Err{SocketError::Closed};
  // A zero-length send returns 0 at once, without touching the session.
  if (size == 0) return std::size_t{0};
  SSL* ssl = impl_->ssl.get();
  const bool timed = timeoutMs >= 0;
  std::size_t n = 0;
  // Partial writes are on: success means at least one whole record went out.
  auto done = Drive(ssl, impl_->bio, timed, Clock::now() + std::chrono::milliseconds(timed ? timeoutMs : 0),
                    SocketError::SendFailed, [&] { return SSL_write_ex(ssl, data, size, &n); });
  if (!done) return Err{done.error()};
  // A peer that ended the stream took nothing, so the send fails.
  if (*done != 1) return Err{SocketError::SendFailed};
  return n;
}

Result<std::size_t, SocketError> TlsStream::Receive(void* buffer, std::size_t size, int timeoutMs) {
  if (!IsOpen()) return Err{SocketError::Closed};
  SSL* ssl = impl_->ssl.get();
  const bool timed = timeoutMs >= 0;
  std::size_t n = 0;
  auto done = Drive(ssl, impl_->bio, timed, Clock::now() + std::chrono::milliseconds(timed ? timeoutMs : 0),
                    SocketError::ReceiveFailed, [&] { return SSL_read_ex(ssl, buffer, size, &n); });
  if (!done) return Err{done.error()};
  // A result of 0 from Drive means the peer ended the stream, and it is returned as 0 bytes, as
  // the Stream contract asks.
  return *done == 1 ? n : std::size_t{0};
}

Result<bool, SocketError> TlsStream::Poll(int timeoutMs) {
  if (!IsOpen()) return Err{SocketError::Closed};
  SSL* ssl = impl_->ssl.get();
  // Decrypted bytes already buffered inside OpenSSL do not show up on the socket, so checking them
  // first keeps poll from waiting while data is ready.
  if (SSL_pending(ssl) > 0) return true;
  const bool timed = timeoutMs >= 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timed ? timeoutMs : 0);
  for (;;) {
    const Wait w = WaitFor(impl_->bio.fd, SSL_ERROR_WANT_READ, timed, deadline);
    if (w == Wait::TimedOut) return false;
    if (w == Wait::Failed) return Err{SocketError::ReceiveFailed};
    // Something came: data, a close, or only records that carry none.
    ERR_clear_error();
    char byte;
    std::size_t n = 0;
    // Peeking processes one incoming record without using up data. A record that only carries a
    // session ticket leaves WANT_READ, so the loop waits again.
    const int r = SSL_peek_ex(ssl, &byte, 1, &n);
    if (r == 1) return true;
    const int e = SSL_get_error(ssl, r);
    // Any other result, such as a close alert, end of stream or an error, means a Receive returns
    // at once.
    if (e != SSL_ERROR_WANT_READ) return true;  // closed or broken: a Receive would not block
    // Without a deadline the loop continues until a data-carrying record, a close or an error
    // arrives.
    if (timed && LeftMs(timed, deadline) == 0) return false;
  }
}

void TlsStream::ShutdownSend() {
  if (!IsOpen()) return;
  ERR_clear_error();
  // On a non-blocking socket the closing alert may not leave in full. The result is ignored, and
  // the peer's alert is not awaited.
  SSL_shutdown(impl_->ssl.get());  // one attempt; the socket is non-blocking
  impl_->socket.ShutdownSend();
}

void TlsStream::Close() {
  if (!impl_) return;
  // IsOpen turns false at once, so every later call returns Closed. The session objects stay until
  // destruction.
  impl_->open = false;
  impl_->socket.Close();
}

}  // namespace tv::platform
