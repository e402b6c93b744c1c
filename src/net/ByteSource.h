#pragma once
// Where response bytes come from: a socket in the program, a buffer in tests and fuzzing.
#include <cstddef>
#include <string>

#include "net/NetError.h"
#include "platform/Result.h"

namespace tv::net {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes, waiting at most waitMs (negative = without limit) for the first of
  // them. 0 = the other side closed. TimedOut when nothing came in time.
  virtual Result<std::size_t, NetError> Read(char* buffer, std::size_t size, int waitMs) = 0;
};

// Bytes from memory, handed out in pieces of at most `piece` bytes; then the end.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string data, std::size_t piece = 32768) : data_(std::move(data)), piece_(piece) {}
  Result<std::size_t, NetError> Read(char* buffer, std::size_t size, int waitMs) override;

 private:
  std::string data_;
  std::size_t pos_ = 0;
  std::size_t piece_;
};

}  // namespace tv::net
