#pragma once
// The program's HTTP client: GET of a file into memory, POST of a multipart form. One
// connection at most, header values kept for the client's whole life, cookies in memory.
#include <cstdint>
#include <memory>
#include <string>

#include "net/CookieStore.h"
#include "net/FormData.h"
#include "net/HttpResponseReader.h"
#include "net/NetError.h"
#include "platform/Result.h"
#include "platform/TlsStream.h"

namespace tv::net {

// How long connecting, each wait for data from the service, and each wait for the service to
// take more of a request may last before the exchange fails: a service that accepts and never
// answers must not hold the program for ever.
constexpr int kNetTimeLimitMs = 20000;
// How long a failure's body may take to arrive, per arrival of data.
constexpr int kFailureBodyWaitMs = 2000;
// How long the answer to one exchange may take as a whole: a service that drips its answer a
// byte at a time, or never stops sending, must not hold the program either.
constexpr int kNetExchangeLimitMs = 120000;
// The slowest a request may go out: sending must end within kNetTimeLimitMs plus the time
// this rate takes for the request's bytes, so a service that takes a byte now and then cannot
// hold an upload either.
constexpr int kNetMinSendBytesPerSecond = 16 * 1024;

struct NetLimits {
  int timeLimitMs = kNetTimeLimitMs;
  int exchangeLimitMs = kNetExchangeLimitMs;
  int minSendBytesPerSecond = kNetMinSendBytesPerSecond;  // 0: only each wait is bounded
  std::size_t maxBodyBytes = kMaxResponseBodyBytes;
};

enum class HttpVersion : std::uint8_t { Http10, Http11 };

// Header values of every request; nothing resets them between requests.
struct HttpRequestHeaders {
  std::string Accept = "text/html, */*";
  std::string UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
  std::string ContentType = "text/html";
  std::string Connection;
};

// What the last failing answer said (code -1 when the failure had no answer).
struct HttpFailure {
  int code = -1;
  std::string statusLine;
  std::string body;
};

class HttpClient {
 public:
  explicit HttpClient(int timeLimitMs = kNetTimeLimitMs, int exchangeLimitMs = kNetExchangeLimitMs);
  // An https:// address is verified against `trust` (the system's store when it names no file).
  explicit HttpClient(const NetLimits& limits, platform::TlsTrust trust = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The body of a 2xx answer, bytes as received (chunked coding undone).
  Result<std::string, NetError> HttpGet(const std::string& url);
  // Sends the form (as HTTP/1.0, over a new connection); the answer's body as 8-bit text.
  Result<std::string, NetError> HttpPostForm(const std::string& url, FormData& form);

  HttpRequestHeaders Request;
  HttpVersion ProtocolVersion() const { return version_; }
  const HttpFailure& LastFailure() const { return failure_; }
  CookieStore& Cookies() { return cookies_; }
  bool Connected() const;
  void Disconnect();

 private:
  struct Exchange;
  Result<std::string, NetError> Run(const std::string& url, FormData* form);
  std::string BuildHead(const char* method, const std::string& target, const std::string& hostHeader,
                        const std::string& cookie, const FormData* form) const;

  Result<void, NetError> SendRequest(const std::string& head, FormData* form);

  NetLimits limits_;
  platform::TlsTrust trust_;
  HttpVersion version_ = HttpVersion::Http11;
  std::unique_ptr<platform::Stream> socket_;
  std::string connectedTo_;  // scheme, host and port of the open connection
  CookieStore cookies_;
  HttpFailure failure_;
};

}  // namespace tv::net
