#pragma once
// Splitting an http:// or https:// address into what the request needs.
#include <cstdint>
#include <string>

#include "net/NetError.h"
#include "platform/Result.h"

namespace tv::net {

struct Url {
  std::string host;        // as written
  std::uint16_t port = 80; // 80 for http, 443 for https unless the address names one
  bool secure = false;     // https: the exchange runs over TLS
  std::string target;      // from the first slash after the host, verbatim; "/" when empty
  std::string hostHeader;  // host, plus ":" port unless the port is the scheme's own
};

// Backslashes count as slashes and a "#" fragment is dropped; nothing is percent-encoded or
// decoded.
Result<Url, NetError> ParseUrl(const std::string& text);

}  // namespace tv::net
