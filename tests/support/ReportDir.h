#pragma once
// Where tests leave pictures to look at: $TOVALIN_REPORT_DIR when set, else the "report" folder of
// the build (the parent of the folder holding the test executable), never the source tree.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tv::testing {

inline std::filesystem::path ReportDir(const std::string& sub = {}) {
  std::filesystem::path dir;
  if (const char* env = std::getenv("TOVALIN_REPORT_DIR"); env && *env)
    dir = env;
  else
    dir = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "report";
  if (!sub.empty()) dir /= sub;
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace tv::testing
