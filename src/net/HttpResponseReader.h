#pragma once
// Reads HTTP responses from a byte stream: status line, header block, and the body by
// Content-Length, the chunked coding, or up to the close.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/ByteSource.h"

namespace tv::net {

// Longest head line, counted before its LF (a CR included).
constexpr std::size_t kMaxLineLength = 16384;
// Largest single receive.
constexpr std::size_t kBlockSize = 32768;
// Longest body taken from an answer. The service's answers are a version line and a short
// reply; a longer body (announced or arriving) fails, so an endless stream cannot fill memory.
constexpr std::size_t kMaxResponseBodyBytes = 4u << 20;
// Most bytes of status lines and header blocks in one answer, interim 100 answers included: an
// endless run of header lines fails like an endless body.
constexpr std::size_t kMaxResponseHeadBytes = 256u << 10;

struct ResponseHead {
  std::string statusLine;
  int code = -1;  // the second word of the status line as a number, else -1
  std::vector<std::pair<std::string, std::string>> headers;  // in order; values trimmed

  // The first header of that name (any letter case).
  std::optional<std::string> Header(const std::string& name) const;
  std::vector<std::string> Headers(const std::string& name) const;
};

class HttpResponseReader {
 public:
  explicit HttpResponseReader(ByteSource& source, std::size_t maxBody = kMaxResponseBodyBytes)
      : source_(source), maxBody_(maxBody) {}

  // One status line and its header block (a 100 answer comes back like any other).
  // AnswerTooLarge when the heads read so far pass kMaxResponseHeadBytes.
  Result<ResponseHead, NetError> ReadHead(int waitMs);
  // The body that follows `head`; waitMs bounds each wait for an arrival of data. AnswerTooLarge
  // when it is announced or grows longer than the body limit.
  Result<std::string, NetError> ReadBody(const ResponseHead& head, int waitMs);

  // Whether the other side has closed the stream (seen while reading).
  bool SawEnd() const { return ended_; }

 private:
  // One line without its LF (and without a CR just before it); nullopt at the end of stream.
  Result<std::optional<std::string>, NetError> ReadLine(int waitMs);
  Result<std::size_t, NetError> Fill(int waitMs);
  Result<std::string, NetError> ReadChunked(int waitMs);

  ByteSource& source_;
  std::size_t maxBody_;
  std::size_t headBytes_ = 0;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

// Case-insensitive comparison of whole trimmed values.
bool SameToken(const std::string& a, const std::string& b);
std::string Trim(const std::string& s);

}  // namespace tv::net
