/*
 * Parses an HTTP response from a ByteSource through one growing buffer_ with a read position pos_.
 * Fill appends one receive and records the end of the stream. ReadLine finds LF-terminated lines
 * within kMaxLineLength. ReadHead uses it for the status line and header block, counting head
 * bytes across calls so that interim answers share one limit. ReadBody then takes the bytes left
 * in buffer_ and further fills, by Content-Length, the chunked coding or up to the close, all
 * under maxBody_.
 */
#include "net/HttpResponseReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace tv::net {

Result<std::size_t, NetError> MemorySource::Read(char* buffer, std::size_t size, int) {
  // Each call returns at most piece_ bytes, besides size and what remains, and ignores the wait.
  const std::size_t n = std::min({size, piece_, data_.size() - pos_});
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

std::string Trim(const std::string& s) {
  const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && blank(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool SameToken(const std::string& a, const std::string& b) {
  const std::string x = Trim(a), y = Trim(b);
  // Both sides are trimmed of space, tab, CR and LF, then compared letter by letter ignoring case,
  // so " Close" matches "close".
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
           return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
         });
}

std::optional<std::string> ResponseHead::Header(const std::string& name) const {
  // Returns the first match only; Headers below collects every match in order, as needed for
  // repeated Set-Cookie.
  for (const auto& [n, v] : headers)
    if (SameToken(n, name)) return v;
  return std::nullopt;
}

std::vector<std::string> ResponseHead::Headers(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : headers)
    if (SameToken(n, name)) out.push_back(v);
  return out;
}

Result<std::size_t, NetError> HttpResponseReader::Fill(int waitMs) {
  // Once the source has returned 0, it is not read again and every Fill returns 0.
  if (ended_) return std::size_t{0};
  // When all buffered bytes are consumed, the buffer is emptied instead of grown.
  if (pos_ > 0 && pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  }
  char block[kBlockSize];
  auto n = source_.Read(block, sizeof block, waitMs);
  if (!n) return n;
  if (*n == 0) ended_ = true;
  buffer_.append(block, *n);
  return n;
}

Result<std::optional<std::string>, NetError> HttpResponseReader::ReadLine(int waitMs) {
  // Scanning resumes where the last search stopped, so bytes already searched for LF are not
  // scanned again.
  std::size_t scanned = pos_;
  for (;;) {
    const auto lf = buffer_.find('\n', scanned);
    if (lf != std::string::npos) {
      if (lf - pos_ > kMaxLineLength) return Err{NetError::LineTooLong};
      std::string line = buffer_.substr(pos_, lf - pos_);
      pos_ = lf + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return std::optional<std::string>(std::move(line));
    }
    // Fails as soon as the unfinished line is longer than the limit, without waiting for its LF.
    if (buffer_.size() - pos_ > kMaxLineLength) return Err{NetError::LineTooLong};
    scanned = buffer_.size();
    // Keep the unread part at the front so the buffer does not grow without end.
    if (pos_ > 0) {
      buffer_.erase(0, pos_);
      scanned -= pos_;
      pos_ = 0;
    }
    auto n = Fill(waitMs);
    if (!n) return Err{n.error()};
    // An end of stream in mid-line drops the partial line and reports no line.
    if (*n == 0) return std::optional<std::string>();
  }
}

Result<ResponseHead, NetError> HttpResponseReader::ReadHead(int waitMs) {
  ResponseHead head;
  auto status = ReadLine(waitMs);
  if (!status) return Err{status.error()};
  if (!*status) return Err{NetError::HeadCutOff};
  head.statusLine = std::move(**status);
  // The +1 counts the LF. headBytes_ is a member, so 100 answers read earlier count toward the
  // same kMaxResponseHeadBytes.
  headBytes_ += head.statusLine.size() + 1;
  if (headBytes_ > kMaxResponseHeadBytes) return Err{NetError::AnswerTooLarge};

  // The code is the second space-separated word.
  const std::string& line = head.statusLine;
  std::size_t b = line.find(' ');
  while (b != std::string::npos && b < line.size() && line[b] == ' ') ++b;
  if (b != std::string::npos && b < line.size()) {
    const std::size_t e = std::min(line.find(' ', b), line.size());
    const std::string word = line.substr(b, e - b);
    // At most nine digits always fit an int for stoi. For example, "HTTP/1.1 200 OK" gives 200,
    // and "HTTP/1.1" alone leaves -1.
    if (!word.empty() && word.size() <= 9 &&
        std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isdigit(c); }))
      head.code = std::stoi(word);
  }

  for (;;) {
    auto next = ReadLine(waitMs);
    if (!next) return Err{next.error()};
    if (!*next) return Err{NetError::HeadCutOff};
    std::string& h = **next;
    if (h.empty()) break;
    headBytes_ += h.size() + 1;
    if (headBytes_ > kMaxResponseHeadBytes) return Err{NetError::AnswerTooLarge};
    // A line starting with space or tab continues the previous header's value, joined by one
    // space.
    if ((h[0] == ' ' || h[0] == '\t') && !head.headers.empty()) {
      auto& value = head.headers.back().second;
      const std::string more = Trim(h);
      value = value.empty() ? more : value + " " + more;
      continue;
    }
    const auto colon = h.find(':');
    if (colon == std::string::npos) {
      // A line without a colon is kept as a name with an empty value.
      head.headers.emplace_back(Trim(h), std::string());
    } else {
      head.headers.emplace_back(Trim(h.substr(0, colon)), Trim(h.substr(colon + 1)));
    }
  }
  return head;
}

Result<std::string, NetError> HttpResponseReader::ReadBody(const ResponseHead& head, int waitMs) {
  long long length = -1;
  if (auto cl = head.Header("Content-Length")) {
    const std::string v = Trim(*cl);
    // At most 18 digits stay below the long long limit, so stoll cannot overflow; any other value
    // leaves length at -1.
    if (!v.empty() && v.size() <= 18 && std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); }))
      length = std::stoll(v);
  }
  std::string body;
  // A positive Content-Length takes precedence over Transfer-Encoding.
  if (length > 0) {
    if (static_cast<unsigned long long>(length) > maxBody_) return Err{NetError::AnswerTooLarge};
    body.reserve(static_cast<std::size_t>(length));
    const auto want = static_cast<std::size_t>(length);
    for (;;) {
      const std::size_t take = std::min(want - body.size(), buffer_.size() - pos_);
      body.append(buffer_, pos_, take);
      pos_ += take;
      if (body.size() == want) return body;
      auto n = Fill(waitMs);
      if (!n) return Err{n.error()};
      // An early end returns the shorter body as a success.
      if (*n == 0) return body;  // cut short by the service: still a success
    }
  }
  if (auto te = head.Header("Transfer-Encoding")) {
    // One of the comma-separated codings, parameters aside, is "chunked".
    for (std::size_t start = 0; start <= te->size();) {
      // For "gzip, chunked" the codings tried are "gzip" and " chunked", and the second matches
      // after trimming. The loop ends once start passes the string's end.
      const std::size_t comma = std::min(te->find(',', start), te->size());
      const std::string coding = te->substr(start, comma - start);
      if (SameToken(coding.substr(0, coding.find(';')), "chunked")) return ReadChunked(waitMs);
      start = comma + 1;
    }
  }
  // A Content-Length of 0 without chunked coding means an empty body. With no usable length, the
  // body runs to the close of the stream.
  if (length == 0) return body;
  for (;;) {
    // Checked before appending, so the body never exceeds maxBody_.
    if (buffer_.size() - pos_ > maxBody_ - body.size()) return Err{NetError::AnswerTooLarge};
    body.append(buffer_, pos_, std::string::npos);
    pos_ = buffer_.size();
    auto n = Fill(waitMs);
    if (!n) return Err{n.error()};
    if (*n == 0) return body;
  }
}

Result<std::string, NetError> HttpResponseReader::ReadChunked(int waitMs) {
  std::string body;
  for (;;) {
    auto line = ReadLine(waitMs);
    // An overlong size line is reported as a bad chunk.
    if (!line) return Err{line.error() == NetError::LineTooLong ? NetError::BadChunk : line.error()};
    if (!*line) return Err{NetError::BadChunk};
    std::string size = Trim((*line)->substr(0, (*line)->find(';')));
    // Chunk extensions after ';' are dropped. At most 15 hex digits is 60 bits, so stoull cannot
    // overflow.
    if (size.empty() || size.size() > 15 ||
        !std::all_of(size.begin(), size.end(), [](unsigned char c) { return std::isxdigit(c); }))
      return Err{NetError::BadChunk};
    const std::size_t chunk = std::stoull(size, nullptr, 16);
    if (chunk == 0) break;
    // Written as a subtraction so that body size plus chunk cannot overflow.
    if (chunk > maxBody_ - body.size()) return Err{NetError::AnswerTooLarge};
    const std::size_t want = body.size() + chunk;
    while (body.size() < want) {
      if (pos_ == buffer_.size()) {
        auto n = Fill(waitMs);
        if (!n) return Err{n.error()};
        if (*n == 0) return Err{NetError::BadChunk};
      }
      const std::size_t take = std::min(want - body.size(), buffer_.size() - pos_);
      body.append(buffer_, pos_, take);
      pos_ += take;
    }
    auto end = ReadLine(waitMs);
    if (!end) return Err{end.error()};
    // The chunk's data must be followed by an empty line, its CRLF.
    if (!*end || !(*end)->empty()) return Err{NetError::BadChunk};
  }
  // Trailer lines up to the empty one.
  for (;;) {
    auto trailer = ReadLine(waitMs);
    if (!trailer) return Err{trailer.error()};
    // An end of stream within the trailers also ends the body successfully.
    if (!*trailer || (*trailer)->empty()) return body;
  }
}

}  // namespace tv::net
