#pragma once
// Files for tests in a folder of this process's own, so tests that ctest runs side by side never
// share a file, even when they give it the same name.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tv::test {

// Made on first use, removed with everything in it when the process ends.
inline std::filesystem::path ProcessTempDir() {
  static const struct Dir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tovalin-test-" + std::to_string(::getpid()));
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } dir;
  std::filesystem::create_directories(dir.path);
  return dir.path;
}

// A file with the given bytes, removed again with the object.
struct TempFile {
  std::filesystem::path path;
  TempFile(const std::string& name, const std::string& bytes) : path(ProcessTempDir() / name) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
};

}  // namespace tv::test
