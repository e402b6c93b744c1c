#pragma once
// Files for tests in a folder of this process's own, so tests that ctest runs side by side never
// share a file, even when they give it the same name.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tv::test {

inline std::filesystem::path ProcessTempDir() {
  const auto dir = std::filesystem::temp_directory_path() / ("tovalin-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// A file with the given bytes, removed again with the object (and the folder, once empty).
struct TempFile {
  std::filesystem::path path;
  TempFile(const std::string& name, const std::string& bytes) : path(ProcessTempDir() / name) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(ProcessTempDir(), ec);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
};

}  // namespace tv::test
