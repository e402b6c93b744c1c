#include "net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

#include "net/ByteSource.h"
#include "net/HttpResponseReader.h"
#include "net/Url.h"
#include "platform/Socket.h"

namespace tv::net {

using platform::Socket;
using platform::SocketError;

const char* NetErrorText(NetError error) {
  switch (error) {
    case NetError::BadUrl: return "not an http address";
    case NetError::TlsNotSupported: return "https is not supported";
    case NetError::LookupFailed: return "host lookup failed";
    case NetError::ConnectFailed: return "connection failed";
    case NetError::SendFailed: return "sending failed";
    case NetError::ReceiveFailed: return "receiving failed";
    case NetError::TimedOut: return "timed out";
    case NetError::HeadCutOff: return "answer cut off";
    case NetError::LineTooLong: return "answer line too long";
    case NetError::BadChunk: return "bad chunked body";
    case NetError::Redirect: return "redirected";
    case NetError::HttpStatus: return "error status";
    case NetError::FileOpenFailed: return "file cannot be opened";
    case NetError::FileReadFailed: return "file cannot be read";
    case NetError::FileWriteFailed: return "file cannot be written";
  }
  return "network error";
}

namespace {

NetError FromSocket(SocketError e) {
  switch (e) {
    case SocketError::LookupFailed: return NetError::LookupFailed;
    case SocketError::ConnectFailed: return NetError::ConnectFailed;
    case SocketError::SendFailed: return NetError::SendFailed;
    case SocketError::TimedOut: return NetError::TimedOut;
    case SocketError::ReceiveFailed:
    case SocketError::Closed: return NetError::ReceiveFailed;
  }
  return NetError::ReceiveFailed;
}

using Clock = std::chrono::steady_clock;

// The answer's bytes from the socket; no wait goes past the exchange's deadline.
class SocketSource : public ByteSource {
 public:
  SocketSource(Socket& s, Clock::time_point deadline) : s_(s), deadline_(deadline) {}
  Result<std::size_t, NetError> Read(char* buffer, std::size_t size, int waitMs) override {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    if (left <= 0) return Err{NetError::TimedOut};
    const int wait = static_cast<int>(waitMs < 0 ? left : std::min<long long>(waitMs, left));
    auto n = s_.Receive(buffer, size, wait);
    if (!n) return Err{FromSocket(n.error())};
    return *n;
  }

 private:
  Socket& s_;
  Clock::time_point deadline_;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

HttpClient::HttpClient(int timeLimitMs, int exchangeLimitMs)
    : timeLimitMs_(timeLimitMs), exchangeLimitMs_(exchangeLimitMs) {}

HttpClient::~HttpClient() { Disconnect(); }

bool HttpClient::Connected() const { return socket_ && socket_->IsOpen(); }

void HttpClient::Disconnect() {
  if (!socket_) return;
  socket_->ShutdownSend();
  socket_->Close();
  socket_.reset();
}

std::string HttpClient::BuildHead(const char* method, const std::string& target, const std::string& hostHeader,
                                  const std::string& cookie, const FormData* form) const {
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
  version_ = HttpVersion::Http10;
  auto result = Run(url, &form);
  version_ = HttpVersion::Http11;
  return result;
}

Result<std::string, NetError> HttpClient::Run(const std::string& url, FormData* form) {
  failure_ = HttpFailure{};
  auto parsed = ParseUrl(url);
  if (!parsed) return Err{parsed.error()};
  const Url& u = *parsed;

  // A kept connection the service has closed meanwhile is given up on this side too.
  if (Connected()) {
    auto ready = socket_->Poll(1);
    if (!ready || *ready) Disconnect();
  }
  if (!Connected()) {
    // A dotted address is used as it is; other names go to the resolver (first IPv4 address).
    std::string address = u.host;
    if (Upper(address) == "LOCALHOST") address = "127.0.0.1";
    auto s = Socket::Connect(address, u.port, platform::AddressFamily::IPv4, timeLimitMs_);
    if (!s) return Err{FromSocket(s.error())};
    socket_ = std::make_unique<Socket>(std::move(*s));
  }

  const std::string head = BuildHead(form ? "POST" : "GET", u.target, u.hostHeader,
                                     cookies_.HeaderFor(u.host, u.target, CookieStore::Now()), form);
  auto fail = [&](NetError e) -> Result<std::string, NetError> {
    Disconnect();
    return Err{e};
  };
  if (auto sent = socket_->Send(head.data(), head.size(), timeLimitMs_); !sent) return fail(FromSocket(sent.error()));
  if (form) {
    form->Rewind();
    std::vector<char> block(kBlockSize);
    for (;;) {
      auto n = form->Read(block.data(), block.size());
      if (!n) return fail(n.error());
      if (*n == 0) break;
      if (auto sent = socket_->Send(block.data(), *n, timeLimitMs_); !sent) return fail(FromSocket(sent.error()));
    }
  }

  SocketSource source(*socket_, Clock::now() + std::chrono::milliseconds(exchangeLimitMs_));
  HttpResponseReader reader(source);
  ResponseHead response;
  for (;;) {
    auto h = reader.ReadHead(timeLimitMs_);
    if (!h) return fail(h.error());
    response = std::move(*h);
    for (const char* name : {"Set-Cookie", "Set-Cookie2"})
      for (const std::string& v : response.Headers(name)) cookies_.Store(v, u.host, u.target, CookieStore::Now());
    if (response.code != 100) break;
  }

  const int code = response.code;
  const bool redirect = response.Header("Location").has_value() || (code >= 300 && code < 400 && code != 304);
  const bool success = !redirect && code >= 200 && code < 300;
  Result<std::string, NetError> body = std::string();
  if (code != 204 || !success) body = reader.ReadBody(response, success ? timeLimitMs_ : kFailureBodyWaitMs);
  if (!body) return fail(body.error());

  // Keep-alive rule: HTTP/1.1 keeps unless told "close"; HTTP/1.0 only when told "keep-alive".
  const auto connection = response.Header("Connection");
  const auto proxyConnection = response.Header("Proxy-Connection");
  auto says = [&](const char* token) {
    return (connection && SameToken(*connection, token)) || (proxyConnection && SameToken(*proxyConnection, token));
  };
  const bool keep = !reader.SawEnd() &&
                    (version_ == HttpVersion::Http11 ? !says("close") : says("keep-alive"));
  if (!keep) Disconnect();

  if (!success) {
    failure_ = HttpFailure{code, response.statusLine, *body};
    return Err{redirect ? NetError::Redirect : NetError::HttpStatus};
  }
  return body;
}

}  // namespace tv::net
