#pragma once
// Where the program keeps its files (Settings.ini, serv.kv).
#include <string>

namespace tv {

// The program folder when this user can write it, otherwise $XDG_CONFIG_HOME/Tovalin (by default
// ~/.config/Tovalin), created on demand. Folders under /usr count as not writable whoever runs the
// program: an installed program keeps its files out of the system tree.
std::string ProgramDataFolder(const std::string& executablePath);
// The same for the running executable.
std::string ProgramDataFolder();

}  // namespace tv
