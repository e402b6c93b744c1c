// Fuzz target for the HTTP response reader, the URL splitter and the cookie parser: any input must
// give a result or an error. The reader must give the same result whatever the size of the pieces
// the bytes arrive in, and never a head line longer than the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/ByteSource.h"
#include "net/CookieStore.h"
#include "net/HttpResponseReader.h"
#include "net/Url.h"

namespace {

struct Outcome {
  bool ok = false;
  tv::net::NetError error{};
  std::string text;
};

Outcome Read(const std::string& bytes, std::size_t piece) {
  tv::net::MemorySource source(bytes, piece);
  tv::net::HttpResponseReader reader(source);
  Outcome o;
  for (int i = 0; i < 4; ++i) {  // a few interim heads, as after a 100 answer
    auto head = reader.ReadHead(0);
    if (!head) {
      o.error = head.error();
      return o;
    }
    if (head->statusLine.size() > tv::net::kMaxLineLength) std::abort();
    o.text += head->statusLine + "\n";
    if (head->code != 100) {
      auto body = reader.ReadBody(*head, 0);
      if (!body) {
        o.error = body.error();
        return o;
      }
      o.text += *body;
      o.ok = true;
      return o;
    }
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Outcome whole = Read(bytes, 32768);
  const Outcome small = Read(bytes, 3);
  if (whole.ok != small.ok || whole.text != small.text) std::abort();
  if (!whole.ok && whole.error != small.error) std::abort();

  (void)tv::net::ParseUrl(bytes);
  tv::net::CookieStore cookies;
  cookies.Store(bytes, "example.com", "/a/b", 1000);
  (void)cookies.HeaderFor("example.com", "/a/b", 1000);
  (void)tv::net::ParseHttpDate(bytes);
  return 0;
}
