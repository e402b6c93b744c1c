#pragma once
// A multipart/form-data body under construction. File parts keep their file open and are read
// in pieces only while the body is sent; the total length is known from the start.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "net/NetError.h"
#include "platform/Result.h"

namespace tv::net {

class FormData {
 public:
  // Makes the boundary from the local date and time.
  FormData();
  // For tests: a fixed boundary.
  explicit FormData(std::string boundary);
  ~FormData();
  FormData(const FormData&) = delete;
  FormData& operator=(const FormData&) = delete;

  void AddField(const std::string& name, const std::string& value);
  // Opens the file for reading at once; it stays open until the form is destroyed.
  Result<void, NetError> AddFileField(const std::string& name, const std::string& fileName,
                                      const std::string& contentType);

  const std::string& Boundary() const { return boundary_; }
  std::string ContentType() const { return "multipart/form-data; boundary=" + boundary_; }
  std::uint64_t Length() const { return length_; }

  // Sequential reading of the finished body from its beginning.
  void Rewind();
  // Up to `size` bytes; 0 at the end. File bytes come from the open file at this moment.
  Result<std::size_t, NetError> Read(char* buffer, std::size_t size);

  // Eight hyphens, then MMDDYYhhmmss and milliseconds of the given local time.
  static std::string MakeBoundary(int month, int day, int year, int hour, int minute, int second, int ms);

 private:
  struct Piece {
    std::string text;        // literal bytes, or
    std::FILE* file = nullptr;  // the bytes of an open file
    std::uint64_t fileSize = 0;
  };
  std::string boundary_;
  std::vector<Piece> pieces_;  // without the closing line
  std::uint64_t length_ = 0;
  // Reading position.
  std::size_t piece_ = 0;
  std::uint64_t offset_ = 0;
  std::string closing_;
};

}  // namespace tv::net
