/*
 * Checks FileChecksum: the file is read as little-endian 32-bit words and a run of them is added
 * modulo 2^32. The run starts at the middle word and ends at the last but one. In the 100000-byte
 * case it stops after 500 words. A missing file gives 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MFunit/MFunit.h"
#include "support/TempFile.h"

namespace tv {
namespace {

// Writes each word low byte first and then `extraBytes` bytes of 0x7f. The checksum must ignore
// that tail, because it never makes up a whole word.
std::filesystem::path WriteWords(const std::vector<std::uint32_t>& words, std::size_t extraBytes = 0) {
  const auto path = test::ProcessTempDir() / "checksum-test.bin";
  std::ofstream out(path, std::ios::binary);
  for (std::uint32_t w : words) {
    const char b[4] = {static_cast<char>(w), static_cast<char>(w >> 8), static_cast<char>(w >> 16),
                       static_cast<char>(w >> 24)};
    out.write(b, 4);
  }
  out << std::string(extraBytes, '\x7f');
  return path;
}

// Word i holds i, so the sum of a run of words equals Sum over its indices.
std::vector<std::uint32_t> Indexed(std::size_t n) {
  std::vector<std::uint32_t> words(n);
  for (std::size_t i = 0; i < n; ++i) words[i] = static_cast<std::uint32_t>(i);
  return words;
}

// Wraps modulo 2^32, the same way the checksum does.
std::uint32_t Sum(std::uint32_t from, std::uint32_t to) {  // from ... to inclusive
  std::uint32_t s = 0;
  for (std::uint32_t i = from; i <= to; ++i) s += i;
  return s;
}

// For example, 1000 words give indices 500 to 998, so word 999 is left out. With 3 words the run
// is just word 1; with 2 words it is empty.
TEST(FileChecksumTest, SumsTheWordsFromTheMiddleUpToTheLastButOne) {
  const struct {
    const char* what;
    std::size_t words;
    std::size_t extraBytes;
    std::uint32_t expected;
  } cases[] = {
      {"4000 bytes: words 500 to 998", 1000, 0, Sum(500, 998)},
      {"100000 bytes: words 12500 to 12999", 25000, 0, Sum(12500, 12999)},
      {"a trailing part of fewer than 4 bytes is no word", 1000, 3, Sum(500, 998)},
      {"12 bytes: word 1 only", 3, 0, 1},
      {"8 bytes: nothing to sum", 2, 0, 0},
      {"3 bytes", 0, 3, 0},
      {"empty", 0, 0, 0},
  };
  // One path serves every case and is removed after each, so no case sees another's file.
  for (const auto& c : cases) {
    const auto path = WriteWords(Indexed(c.words), c.extraBytes);
    EXPECT_EQ(FileChecksum(path.string()), c.expected) << c.what;
    std::filesystem::remove(path);
  }
}

// With 10 words only words 5 to 8 count: 0x80000000 + 0x7FFFFFFF = 0xFFFFFFFF, adding 5 wraps to
// 4, and adding 0xFFFFFFFB brings it back to 0xFFFFFFFF.
TEST(FileChecksumTest, ASumAbove2147483647IsWrittenUnsigned) {
  std::vector<std::uint32_t> words(10, 0);
  words[5] = 0x80000000u;
  words[6] = 0x7FFFFFFFu;
  words[7] = 0x00000005u;  // 5 + 0xFFFFFFFF wraps to 4
  words[8] = 0xFFFFFFFBu;  // brings it to 0xFFFFFFFF
  const auto path = WriteWords(words);
  const std::uint32_t sum = FileChecksum(path.string());
  EXPECT_EQ(sum, 4294967295u);
  EXPECT_EQ(std::to_string(sum), "4294967295");
  std::filesystem::remove(path);
  EXPECT_EQ(FileChecksum("/nonexistent/file"), 0u);
}

}  // namespace
}  // namespace tv
