/*
 * Chooses where the program keeps its files. It uses the executable's folder when that folder
 * exists, can be written and is not under /usr, and otherwise a subfolder of the user's
 * configuration home, created on demand. With no usable home, the program folder is returned
 * anyway.
 */
#include "Unit1/ProgramDataFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Platform.h"

namespace tv {

namespace {

bool UnderUsr(const std::filesystem::path& folder) {
  const std::filesystem::path normal = folder.lexically_normal();
  auto it = normal.begin();
  // Looks at the first two parts of the normalised path. "/usr/local/bin" gives "/" then "usr" and
  // counts, while "/usrx/bin" and the relative "usr/bin" do not.
  return it != normal.end() && *it == "/" && ++it != normal.end() && *it == "usr";
}

bool Writable(const std::filesystem::path& folder) {
  std::error_code ec;
  return !folder.empty() && std::filesystem::is_directory(folder, ec) && !UnderUsr(folder) &&
         ::access(folder.c_str(), W_OK) == 0;
}

// $XDG_CONFIG_HOME when it is an absolute path (relative ones are to be ignored), else ~/.config.
std::filesystem::path ConfigHome() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::filesystem::path(home) / ".config";
  return {};
}

}  // namespace

std::string ProgramDataFolder(const std::string& executablePath) {
  const std::filesystem::path programFolder = std::filesystem::path(executablePath).parent_path();
  if (Writable(programFolder)) return programFolder.string();
  const std::filesystem::path config = ConfigHome();
  // Without any home there is nowhere better than the program folder.
  if (config.empty()) return programFolder.string();
  const std::filesystem::path folder = config / "Tovalin";
  std::error_code ec;
  // A creation failure is ignored; the folder's path is returned whether or not it could be made.
  std::filesystem::create_directories(folder, ec);
  return folder.string();
}

std::string ProgramDataFolder() { return ProgramDataFolder(platform::GetPlatform().ExecutablePath()); }

}  // namespace tv
