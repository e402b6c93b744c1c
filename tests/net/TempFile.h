#pragma once
// A file with the given bytes in the temporary folder, removed again with the object.
#include <filesystem>
#include <fstream>
#include <string>

namespace tv::test {

struct TempFile {
  std::filesystem::path path;
  TempFile(const std::string& name, const std::string& bytes) : path(std::filesystem::temp_directory_path() / name) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~TempFile() { std::filesystem::remove(path); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
};

}  // namespace tv::test
