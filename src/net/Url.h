#pragma once
// Splitting an http:// address into what the request needs.
#include <cstdint>
#include <string>

#include "net/NetError.h"
#include "platform/Result.h"

namespace tv::net {

struct Url {
  std::string host;        // as written
  std::uint16_t port = 80;
  std::string target;      // from the first slash after the host, verbatim; "/" when empty
  std::string hostHeader;  // host, plus ":" port unless the port is 80
};

// Backslashes count as slashes and a "#" fragment is dropped; nothing is percent-encoded or
// decoded. "https" fails with TlsNotSupported.
Result<Url, NetError> ParseUrl(const std::string& text);

}  // namespace tv::net
