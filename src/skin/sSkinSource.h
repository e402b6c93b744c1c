#pragma once
// Where a skin is read from: the skin directory a setting names, and the source of a skin by name
// (a packed file in that directory, else a skin folder there, else a skin stored in the program).
#include <string>

#include "platform/Result.h"
#include "skin/acSkinPack.h"

namespace tv {

struct TsSkinSource {
  enum class Kind { Package, Folder, Stored };
  Kind kind = Kind::Stored;
  std::string name;      // the skin found (a stored skin of another name stands in for a missing one)
  std::string path;      // the packed file, or the folder ending in '/'; empty for a stored skin
  int storedIndex = -1;  // for a stored skin
};

// "c:\..." or "C:/...": a Windows drive path, which names no file or folder here.
bool IsDrivePath(const std::string& path);

// The directory a SkinDirectory value names, ending in '/', or empty when it names none. A bare
// name and "./" or ".\" start in the program's directory, ".." in its parent; a Windows drive path
// ("c:\Skins") names no folder here.
std::string ResolveSkinDirectory(const std::string& value, const std::string& programDirectory);

// The source of the skin `name` (without ".mvk"). `directory` as ResolveSkinDirectory gives it,
// empty for none. When neither the directory nor the stored skins hold the name, the first stored
// skin stands in; NoSkin when there is none, or its data is empty.
Result<TsSkinSource, SkinError> ResolveSkinSource(const std::string& directory, const std::string& name,
                                                  const TsStoredSkins& stored);

}  // namespace tv
