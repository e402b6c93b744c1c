// Fuzz target for the update check's version line: the first line of any version file is judged
// by the characters at positions 1, 3, 5 and 6 alone, and a valid line is newer than a version
// exactly when a digit of the version is smaller at position 1, 3 or 5-6, in that order.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Unit1/Unit1Network.h"

namespace {

bool Digit(const std::string& s, std::size_t i) { return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string line = bytes.substr(0, bytes.find_first_of("\r\n"));
  const bool valid = line.size() >= 6 && Digit(line, 0) && Digit(line, 2) && Digit(line, 4) && Digit(line, 5);
  if (tv::VersionLineValid(line) != valid) std::abort();
  if (!valid) return 0;
  for (const std::string& own : {std::string(tv::kOwnVersion), std::string("0.0.00"), std::string("9.9.99"), line}) {
    const bool newer = own[0] < line[0] || own[2] < line[2] || own.compare(4, 2, line, 4, 2) < 0;
    if (tv::CompareVersion(line, own) != newer) std::abort();
  }
  return 0;
}
