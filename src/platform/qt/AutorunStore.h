#pragma once
// The autorun store over XDG autostart entries (see DesktopEntry.h): a value is the file
// $XDG_CONFIG_HOME/autostart/<name>.desktop, its command the entry's Exec line.
#include <optional>
#include <string>

namespace tv::platform::qt {

// Whether the autostart folder exists; with `create`, makes it when missing.
bool AutorunStoreOpen(bool create);
std::optional<std::string> AutorunStoreGet(const std::string& name);
bool AutorunStoreSet(const std::string& name, const std::string& command);
bool AutorunStoreDelete(const std::string& name);

}  // namespace tv::platform::qt
