#include "net/Url.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tv::net {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

Result<Url, NetError> ParseUrl(const std::string& text) {
  std::string s = text;
  std::replace(s.begin(), s.end(), '\\', '/');
  const auto scheme = s.find("://");
  if (scheme == std::string::npos) return Err{NetError::BadUrl};
  const std::string protocol = Lower(s.substr(0, scheme));
  if (protocol != "http" && protocol != "https") return Err{NetError::BadUrl};
  std::string rest = s.substr(scheme + 3);
  if (auto hash = rest.find('#'); hash != std::string::npos) rest.erase(hash);

  const auto slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  Url url;
  url.secure = protocol == "https";
  const std::uint16_t defaultPort = url.secure ? 443 : 80;
  url.port = defaultPort;
  url.target = slash == std::string::npos ? "/" : rest.substr(slash);
  // A query right after the host still asks for the root.
  if (auto q = authority.find('?'); q != std::string::npos) {
    // Built by appending to a fresh string, which GCC's Release build does not mistake for an
    // overlapping copy.
    std::string target(1, '/');
    target.append(authority, q, std::string::npos);
    url.target = std::move(target);
    authority.erase(q);
  }
  // rfind, so with several '@' everything up to the last one is treated as user info and dropped.
  if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);

  const auto colon = authority.rfind(':');
  if (colon != std::string::npos && authority.find(']') == std::string::npos) {
    const std::string port = authority.substr(colon + 1);
    authority.erase(colon);
    if (!port.empty()) {
      // At most five digits and only digits, so stoul below cannot throw or overflow; 99999 is
      // then refused by the range check.
      if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
        return Err{NetError::BadUrl};
      const unsigned long value = std::stoul(port);
      if (value == 0 || value > 65535) return Err{NetError::BadUrl};
      url.port = static_cast<std::uint16_t>(value);
    }
  }
  if (authority.empty()) return Err{NetError::BadUrl};
  url.host = authority;
  url.hostHeader = url.port == defaultPort ? url.host : url.host + ":" + std::to_string(url.port);
  return url;
}

}  // namespace tv::net
