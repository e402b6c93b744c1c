/*
 * Computes the checksum that names an upload. It reads at most 2000 bytes from the middle of the
 * file and sums them as little-endian 32-bit words.
 */
#include "MFunit/MFunit.h"

#include <cstdio>
#include <memory>

namespace tv {

std::uint32_t FileChecksum(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(f.get());
  if (size < 0) return 0;
  const long n = size / 4;
  const long start = n / 2;
  // Example: a 40-byte file has n 10 and start 5, so count is 4 and words 5 to 8 (bytes 20 to 35)
  // are summed. A file under 12 bytes gives count 0 and the result 0.
  long count = n - 1 - start;
  if (count > 500) count = 500;
  if (count <= 0) return 0;
  if (std::fseek(f.get(), start * 4, SEEK_SET) != 0) return 0;
  unsigned char bytes[500 * 4];
  const std::size_t want = static_cast<std::size_t>(count) * 4;
  if (std::fread(bytes, 1, want, f.get()) != want) return 0;
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < want; i += 4)
    sum += static_cast<std::uint32_t>(bytes[i]) | static_cast<std::uint32_t>(bytes[i + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[i + 2]) << 16 | static_cast<std::uint32_t>(bytes[i + 3]) << 24;
  return sum;
}

}  // namespace tv
