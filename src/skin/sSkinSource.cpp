#include "skin/sSkinSource.h"

#include <algorithm>
#include <filesystem>

namespace tv {

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string WithSeparator(std::string s) {
  if (!s.empty() && !IsSeparator(s.back())) s += '/';
  return s;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

bool IsDrivePath(const std::string& s) {
  return s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

std::string ResolveSkinDirectory(const std::string& d, const std::string& programDirectory) {
  // An empty value or a drive path yields an empty result, which ResolveSkinSource reads as "no
  // directory".
  if (d.empty() || IsDrivePath(d)) return {};
  const std::string program = WithSeparator(programDirectory);
  std::string r;
  if (d.rfind("..", 0) == 0) {
    // program ends in '/', so the first parent_path only drops that separator and the second
    // climbs one level: "/opt/app/" gives "/opt/app", then "/opt"; with d "../Skins" the result is
    // "/opt/Skins/".
    const fs::path parent = fs::path(program).parent_path().parent_path();
    std::string rest = d.substr(2);
    while (!rest.empty() && IsSeparator(rest.front())) rest.erase(0, 1);
    r = WithSeparator(parent.string()) + rest;
  } else if (d.size() >= 2 && d[0] == '.' && IsSeparator(d[1])) {
    r = program + d.substr(2);
  } else if (std::none_of(d.begin(), d.end(), IsSeparator)) {
    r = program + d;
  } else {
    // Any other value holding a separator (absolute, or "sub/dir") is taken as it stands.
    r = d;
  }
  std::replace(r.begin(), r.end(), '\\', '/');
  return WithSeparator(r);
}

Result<TsSkinSource, SkinError> ResolveSkinSource(const std::string& directory, const std::string& name,
                                                  const TsStoredSkins& stored) {
  TsSkinSource source;
  source.name = name;
  if (!directory.empty()) {
    // A packed file wins over a folder of the same name.
    if (const std::string packed = directory + name + ".mvk"; FileExists(packed)) {
      source.kind = TsSkinSource::Kind::Package;
      source.path = packed;
      return source;
    }
    // A folder counts only when it holds Options.dat.
    if (const std::string folder = directory + name + "/"; FileExists(folder + "Options.dat")) {
      source.kind = TsSkinSource::Kind::Folder;
      source.path = folder;
      return source;
    }
  }
  int index = stored.IndexOf(name);
  if (index < 0) {
    if (stored.Count() == 0) return Err{SkinError::NoSkin};
    index = 0;
    source.name = stored.Items(0).Name();
  }
  if (stored.Items(index).Data().Bytes().empty()) return Err{SkinError::NoSkin};
  source.kind = TsSkinSource::Kind::Stored;
  source.storedIndex = index;
  return source;
}

}  // namespace tv
