/*
 * Keeps autostart entries as one .desktop file per name in the autostart directory. Get reads a
 * file and extracts its command, Set makes the directory if needed and then writes atomically,
 * Delete removes the file. Calls taking a name refuse invalid names and an empty directory path.
 */
#include "platform/qt/AutorunStore.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/qt/DesktopEntry.h"

namespace tv::platform::qt {

namespace {
std::string EntryPath(const std::string& name) { return AutostartDirectory() + "/" + name + ".desktop"; }
}  // namespace

bool AutorunStoreOpen(bool create) {
  const std::string dir = AutostartDirectory();
  if (dir.empty()) return false;
  std::error_code ec;
  // An existing directory counts as open even when create is false.
  if (std::filesystem::is_directory(dir, ec)) return true;
  if (!create) return false;
  std::filesystem::create_directories(dir, ec);
  // Success is judged by the directory existing afterwards, so one that already exists still
  // counts.
  return std::filesystem::is_directory(dir, ec);
}

std::optional<std::string> AutorunStoreGet(const std::string& name) {
  if (!IsValidAutorunName(name) || AutostartDirectory().empty()) return std::nullopt;
  std::ifstream in(EntryPath(name), std::ios::binary);
  // A missing or unreadable file gives nullopt, as an invalid name does.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return DesktopEntryCommand(text.str());
}

bool AutorunStoreSet(const std::string& name, const std::string& command) {
  if (!IsValidAutorunName(name) || !AutorunStoreOpen(true)) return false;
  return WriteFileAtomically(EntryPath(name), DesktopEntryText(name, command));
}

bool AutorunStoreDelete(const std::string& name) {
  if (!IsValidAutorunName(name) || AutostartDirectory().empty()) return false;
  std::error_code ec;
  // Deleting an absent entry returns false; errors land in ec instead of throwing.
  return std::filesystem::remove(EntryPath(name), ec);
}

}  // namespace tv::platform::qt
