/*
 * Builds a multipart/form-data body as an ordered list of pieces, each either literal text or an
 * open file, with the closing boundary line kept apart in closing_. AddField and AddFileField
 * append pieces and add their byte counts to length_ at once, so Length is fixed before any byte
 * is sent. Rewind followed by repeated Read calls streams the pieces in order and the closing line
 * last, using piece_ and offset_ as a shared cursor. File bytes are read from disk only during
 * Read.
 */
#include "net/FormData.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace tv::net {

std::string FormData::MakeBoundary(int month, int day, int year, int hour, int minute, int second, int ms) {
  char digits[32];
  // Each field takes two digits, the year only its last two and ms three, so in-range values give
  // 15 digits and, with the hyphens, a 23-character boundary.
  std::snprintf(digits, sizeof digits, "%02d%02d%02d%02d%02d%02d%03d", month, day, year % 100, hour, minute, second,
                ms);
  return std::string(8, '-') + digits;
}

FormData::FormData() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  // The milliseconds within the current second, 0 to 999.
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900.
  boundary_ = MakeBoundary(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min,
                           local.tm_sec, ms);
  // The closing line counts toward length_ from the start, so a form with no fields is just this
  // line.
  closing_ = "--" + boundary_ + "--\r\n";
  length_ = closing_.size();
}

FormData::FormData(std::string boundary) : boundary_(std::move(boundary)) {
  closing_ = "--" + boundary_ + "--\r\n";
  length_ = closing_.size();
}

FormData::~FormData() {
  // File pieces own their FILE handles, and this is the only place they are closed.
  for (Piece& p : pieces_)
    if (p.file) std::fclose(p.file);
}

void FormData::AddField(const std::string& name, const std::string& value) {
  Piece p;
  p.text = "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  length_ += p.text.size();
  pieces_.push_back(std::move(p));
}

Result<void, NetError> FormData::AddFileField(const std::string& name, const std::string& fileName,
                                              const std::string& contentType) {
  std::FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) return Err{NetError::FileOpenFailed};
  // Unbuffered: every piece comes from the file as it is at that moment.
  std::setvbuf(f, nullptr, _IONBF, 0);
  if (std::fseek(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return Err{NetError::FileOpenFailed};
  }
  // The size is measured now and fixed into length_. If the file later yields fewer bytes, Read
  // fails with FileReadFailed.
  const long size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return Err{NetError::FileOpenFailed};
  }
  Piece head;
  head.text = "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + fileName +
              "\"\r\nContent-Type: " + contentType + "\r\n\r\n";
  Piece file;
  file.file = f;
  file.fileSize = static_cast<std::uint64_t>(size);
  Piece tail;
  tail.text = "\r\n";
  // A file field is three pieces: its head, the file bytes, and the CRLF that ends the part.
  length_ += head.text.size() + file.fileSize + tail.text.size();
  pieces_.push_back(std::move(head));
  pieces_.push_back(std::move(file));
  pieces_.push_back(std::move(tail));
  return {};
}

void FormData::Rewind() {
  // SendRequest calls this before each send, so one form can be sent again. A file piece seeks
  // back to its start whenever its offset is 0.
  piece_ = 0;
  offset_ = 0;
}

Result<std::size_t, NetError> FormData::Read(char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const bool closing = piece_ == pieces_.size();
    // A cursor past the closing line means the body is finished, so the loop stops and a later
    // call returns 0.
    if (piece_ > pieces_.size()) break;
    if (closing) {
      const std::size_t n = std::min<std::uint64_t>(size - done, closing_.size() - offset_);
      std::memcpy(buffer + done, closing_.data() + offset_, n);
      done += n;
      offset_ += n;
      if (offset_ == closing_.size()) {
        ++piece_;
        offset_ = 0;
      }
      continue;
    }
    Piece& p = pieces_[piece_];
    const std::uint64_t total = p.file ? p.fileSize : p.text.size();
    const std::size_t n = std::min<std::uint64_t>(size - done, total - offset_);
    if (p.file) {
      if (offset_ == 0 && std::fseek(p.file, 0, SEEK_SET) != 0) return Err{NetError::FileReadFailed};
      if (n > 0 && std::fread(buffer + done, 1, n, p.file) != n) return Err{NetError::FileReadFailed};
    } else {
      std::memcpy(buffer + done, p.text.data() + offset_, n);
    }
    done += n;
    offset_ += n;
    if (offset_ == total) {
      ++piece_;
      offset_ = 0;
    }
  }
  return done;
}

}  // namespace tv::net
