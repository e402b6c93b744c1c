#pragma once
// The in-memory cookie store: filled from Set-Cookie and Set-Cookie2, sent back as one Cookie
// header. Nothing is written to disk.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tv::net {

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;     // lower case, without a leading dot
  bool hostOnly = true;   // no Domain attribute: only the host that set it
  std::string path;
  std::optional<std::int64_t> expires;  // seconds since the epoch; none = for the session
  bool secure = false;
};

class CookieStore {
 public:
  // Stores the cookie of one Set-Cookie header value received from `host` for `target`.
  void Store(const std::string& headerValue, const std::string& host, const std::string& target,
             std::int64_t now);
  // Drops expired cookies, then joins the matching ones as "name=value; name=value"
  // (empty when none match). Secure cookies go only over a secure (TLS) exchange.
  std::string HeaderFor(const std::string& host, const std::string& target, std::int64_t now,
                        bool secureExchange = false);

  const std::vector<Cookie>& Cookies() const { return cookies_; }
  static std::int64_t Now();

 private:
  std::vector<Cookie> cookies_;
};

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
// "Sun Nov  6 08:49:37 1994") as seconds since the epoch.
std::optional<std::int64_t> ParseHttpDate(const std::string& text);

}  // namespace tv::net
