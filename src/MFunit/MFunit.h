#pragma once
// The checksum that names an upload.
#include <cstdint>
#include <string>

namespace tv {

// Sum modulo 2^32 of at most 500 little-endian 32-bit words from the middle of the file: the
// words from index n/2 up to, not including, the last whole word (n = size / 4). 0 when the file
// is too short to hold such a word or cannot be read.
std::uint32_t FileChecksum(const std::string& path);

}  // namespace tv
