/*
 * Runs one HTTP exchange at a time over at most one kept connection, plain or TLS, opened by Run
 * and reused only for the same scheme, host and port. Run builds the request head with cookies
 * from cookies_, SendRequest writes it and any form body under a rate-based deadline, and an
 * HttpResponseReader over a SocketSource reads the answer within the exchange limit. Cookies from
 * every head are stored, the keep-alive rule decides whether the connection stays open, and a
 * non-2xx answer is recorded in failure_ before an error is returned.
 */
#include "net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

#include "net/ByteSource.h"
#include "net/HttpResponseReader.h"
#include "net/Url.h"
#include "platform/Socket.h"
#include "platform/TlsStream.h"

namespace tv::net {

using platform::Socket;
using platform::SocketError;
using platform::Stream;
using platform::TlsStream;

const char* NetErrorText(NetError error) {
  switch (error) {
    case NetError::BadUrl: return "not an http or https address";
    case NetError::TlsFailed: return "secure connection failed";
    case NetError::LookupFailed: return "host lookup failed";
    case NetError::ConnectFailed: return "connection failed";
    case NetError::SendFailed: return "sending failed";
    case NetError::ReceiveFailed: return "receiving failed";
    case NetError::TimedOut: return "timed out";
    case NetError::HeadCutOff: return "answer cut off";
    case NetError::LineTooLong: return "answer line too long";
    case NetError::BadChunk: return "bad chunked body";
    case NetError::AnswerTooLarge: return "answer too large";
    case NetError::Redirect: return "redirected";
    case NetError::HttpStatus: return "error status";
    case NetError::FileOpenFailed: return "file cannot be opened";
    case NetError::FileReadFailed: return "file cannot be read";
    case NetError::FileWriteFailed: return "file cannot be written";
  }
  // Reached only for a value outside the listed enumerators.
  return "network error";
}

namespace {

NetError FromSocket(SocketError e) {
  switch (e) {
    case SocketError::LookupFailed: return NetError::LookupFailed;
    case SocketError::ConnectFailed: return NetError::ConnectFailed;
    case SocketError::SendFailed: return NetError::SendFailed;
    case SocketError::TimedOut: return NetError::TimedOut;
    case SocketError::TlsFailed: return NetError::TlsFailed;
    case SocketError::ReceiveFailed:
    // A closed socket during an exchange is reported as a receive failure.
    case SocketError::Closed: return NetError::ReceiveFailed;
  }
  return NetError::ReceiveFailed;
}

using Clock = std::chrono::steady_clock;

// The answer's bytes from the socket; no wait goes past the exchange's deadline.
class SocketSource : public ByteSource {
 public:
  SocketSource(Stream& s, Clock::time_point deadline) : s_(s), deadline_(deadline) {}
  Result<std::size_t, NetError> Read(char* buffer, std::size_t size, int waitMs) override {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    if (left <= 0) return Err{NetError::TimedOut};
    // A negative waitMs waits for all the time left. Otherwise the wait is the smaller of waitMs
    // and the time left, e.g. waitMs 20000 with 5000 ms left waits 5000.
    const int wait = static_cast<int>(waitMs < 0 ? left : std::min<long long>(waitMs, left));
    auto n = s_.Receive(buffer, size, wait);
    if (!n) return Err{FromSocket(n.error())};
    return *n;
  }

 private:
  Stream& s_;
  Clock::time_point deadline_;
};

// Host names are compared upper-cased, so letter case never forces a new connection.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

HttpClient::HttpClient(int timeLimitMs, int exchangeLimitMs)
    : HttpClient(NetLimits{timeLimitMs, exchangeLimitMs}) {}

HttpClient::HttpClient(const NetLimits& limits, platform::TlsTrust trust) : limits_(limits), trust_(std::move(trust)) {}

HttpClient::~HttpClient() { Disconnect(); }

bool HttpClient::Connected() const { return socket_ && socket_->IsOpen(); }

// Does nothing when there is no connection, so the destructor and the fail paths may call it
// repeatedly.
void HttpClient::Disconnect() {
  if (!socket_) return;
  socket_->ShutdownSend();
  socket_->Close();
  socket_.reset();
}

std::string HttpClient::BuildHead(const char* method, const std::string& target, const std::string& hostHeader,
                                  const std::string& cookie, const FormData* form) const {
  // Empty values are skipped by add, so the default empty Connection sends no Connection header.
  // Request.ContentType keeps the value the last POST put there.
  std::string head = std::string(method) + " " + target + (version_ == HttpVersion::Http10 ? " HTTP/1.0" : " HTTP/1.1") + "\r\n";
  auto add = [&](const char* name, const std::string& value) {
    if (!value.empty()) head += std::string(name) + ": " + value + "\r\n";
  };
  add("Connection", Request.Connection);
  add("Content-Type", Request.ContentType);
  if (form) add("Content-Length", std::to_string(form->Length()));
  add("Host", hostHeader);
  add("Accept", Request.Accept);
  add("User-Agent", Request.UserAgent);
  add("Cookie", cookie);
  head += "\r\n";
  return head;
}

Result<std::string, NetError> HttpClient::HttpGet(const std::string& url) { return Run(url, nullptr); }

Result<std::string, NetError> HttpClient::HttpPostForm(const std::string& url, FormData& form) {
  Request.ContentType = form.ContentType();
  Disconnect();  // every POST goes over a new connection
  if (Request.Connection.empty()) Request.Connection = "keep-alive";
  // The keep-alive decision in Run reads version_, so during a POST the HTTP/1.0 rule applies;
  // afterwards version_ is set to Http11.
  version_ = HttpVersion::Http10;
  auto result = Run(url, &form);
  version_ = HttpVersion::Http11;
  return result;
}

Result<void, NetError> HttpClient::SendRequest(const std::string& head, FormData* form) {
  // Each wait for the service to take more may last the time limit; the whole request must go
  // within the time limit plus what the slowest allowed rate takes for its bytes.
  const std::size_t total = head.size() + (form ? form->Length() : 0);
  const bool timed = limits_.timeLimitMs >= 0;
  const bool rated = timed && limits_.minSendBytesPerSecond > 0;
  // Example: a 1 MiB request at 16384 bytes per second adds 64000 ms, so with the default 20000 ms
  // limit it must be fully sent within 84 s.
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(limits_.timeLimitMs) +
      std::chrono::milliseconds(rated ? static_cast<long long>(total * 1000 / static_cast<std::size_t>(limits_.minSendBytesPerSecond)) : 0);
  auto sendAll = [&](const char* data, std::size_t size) -> Result<void, NetError> {
    while (size > 0) {
      // A negative time limit gives -1, an unbounded wait. With a rate, each wait is also cut to
      // the time left before the overall deadline.
      int wait = timed ? limits_.timeLimitMs : -1;
      if (rated) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Err{NetError::TimedOut};
        wait = static_cast<int>(std::min<long long>(left, wait));
      }
      auto n = socket_->SendSome(data, size, wait);
      if (!n) return Err{FromSocket(n.error())};
      data += *n;
      size -= *n;
    }
    return {};
  };
  if (auto sent = sendAll(head.data(), head.size()); !sent) return sent;
  if (!form) return {};
  form->Rewind();
  // The form is sent in kBlockSize blocks, 32768 bytes, and a zero-byte Read marks its end.
  std::vector<char> block(kBlockSize);
  for (;;) {
    auto n = form->Read(block.data(), block.size());
    if (!n) return Err{n.error()};
    if (*n == 0) return {};
    if (auto sent = sendAll(block.data(), *n); !sent) return sent;
  }
}

Result<std::string, NetError> HttpClient::Run(const std::string& url, FormData* form) {
  // Cleared first, so LastFailure describes only this call.
  failure_ = HttpFailure{};
  auto parsed = ParseUrl(url);
  if (!parsed) return Err{parsed.error()};
  const Url& u = *parsed;

  // A kept connection the service has closed meanwhile is given up on this side too, and so is
  // one to another place: a plain connection never carries an https exchange.
  const std::string place = (u.secure ? "https " : "http ") + Upper(u.host) + ":" + std::to_string(u.port);
  if (Connected() && place != connectedTo_) Disconnect();
  if (Connected()) {
    // A 1 ms poll on an idle kept connection: anything readable (data or a close) or a failing
    // poll means it cannot carry a fresh exchange.
    auto ready = socket_->Poll(1);
    if (!ready || *ready) Disconnect();
  }
  if (!Connected()) {
    // A dotted address is used as it is; other names go to the resolver (first IPv4 address).
    std::string address = u.host;
    if (Upper(address) == "LOCALHOST") address = "127.0.0.1";
    const auto start = Clock::now();
    auto s = Socket::Connect(address, u.port, platform::AddressFamily::IPv4, limits_.timeLimitMs);
    if (!s) return Err{FromSocket(s.error())};
    if (u.secure) {
      // The certificate must name the host as the address writes it.
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      // The handshake gets what the connect left of the time limit, e.g. 3000 ms spent of 20000
      // leaves 17000, never below 0.
      const int left = static_cast<int>(std::max<long long>(limits_.timeLimitMs - spent, 0));
      auto tls = TlsStream::Start(std::move(*s), u.host, trust_, limits_.timeLimitMs < 0 ? -1 : left);
      if (!tls) return Err{FromSocket(tls.error())};
      socket_ = std::move(*tls);
    } else {
      socket_ = std::make_unique<Socket>(std::move(*s));
    }
    connectedTo_ = place;
  }

  const std::string head = BuildHead(form ? "POST" : "GET", u.target, u.hostHeader,
                                     cookies_.HeaderFor(u.host, u.target, CookieStore::Now(), u.secure), form);
  auto fail = [&](NetError e) -> Result<std::string, NetError> {
    // After a failure the connection's state is unknown, so it is closed before the error is
    // returned.
    Disconnect();
    return Err{e};
  };
  if (auto sent = SendRequest(head, form); !sent) return fail(sent.error());

  // The deadline starts after the request has gone out, so exchangeLimitMs bounds only the reading
  // of the answer.
  SocketSource source(*socket_, Clock::now() + std::chrono::milliseconds(limits_.exchangeLimitMs));
  HttpResponseReader reader(source, limits_.maxBodyBytes);
  ResponseHead response;
  for (;;) {
    auto h = reader.ReadHead(limits_.timeLimitMs);
    if (!h) return fail(h.error());
    response = std::move(*h);
    // Cookies are stored from every head, interim 100 answers included, before the loop decides
    // whether to read another head.
    for (const char* name : {"Set-Cookie", "Set-Cookie2"})
      for (const std::string& v : response.Headers(name)) cookies_.Store(v, u.host, u.target, CookieStore::Now());
    if (response.code != 100) break;
  }

  const int code = response.code;
  // Any Location header counts as a redirect, even on a 2xx, and so does every 3xx except 304. A
  // 304 without Location is neither redirect nor success.
  const bool redirect = response.Header("Location").has_value() || (code >= 300 && code < 400 && code != 304);
  const bool success = !redirect && code >= 200 && code < 300;
  Result<std::string, NetError> body = std::string();
  // Only a successful 204 skips the body. Failure bodies are read with the short
  // kFailureBodyWaitMs per wait.
  if (code != 204 || !success) body = reader.ReadBody(response, success ? limits_.timeLimitMs : kFailureBodyWaitMs);
  if (!body) return fail(body.error());

  // Keep-alive rule: HTTP/1.1 keeps unless told "close"; HTTP/1.0 only when told "keep-alive".
  const auto connection = response.Header("Connection");
  const auto proxyConnection = response.Header("Proxy-Connection");
  auto says = [&](const char* token) {
    return (connection && SameToken(*connection, token)) || (proxyConnection && SameToken(*proxyConnection, token));
  };
  // If the reader saw the stream end, the connection is closed whatever the headers say.
  const bool keep = !reader.SawEnd() &&
                    (version_ == HttpVersion::Http11 ? !says("close") : says("keep-alive"));
  if (!keep) Disconnect();

  if (!success) {
    // The body read from a failing answer is kept for LastFailure rather than returned.
    failure_ = HttpFailure{code, response.statusLine, *body};
    return Err{redirect ? NetError::Redirect : NetError::HttpStatus};
  }
  return body;
}

}  // namespace tv::net
