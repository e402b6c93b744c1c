/*
 * Checks the names clients send and keeps uploaded pictures under root/pictures, in one folder per
 * path label. PictureFile hex-encodes the label into the folder name, so a '/' in a label never
 * makes a subfolder, while the file name checked by ValidFileName is used as given. Save and Load
 * both build their paths through PictureFile. Save writes a dot-named temporary and renames it
 * into place, and RemoveLeftovers deletes such dot files at start-up.
 */
#include "ServiceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace tv::service {

bool ValidFileName(const std::string& name) {
  // Five is the shortest name: one character and ".jpg". Refusing a leading dot keeps every valid
  // name apart from Save's temporaries, which RemoveLeftovers deletes.
  if (name.size() < 5 || name.size() > kMaxFileNameLength || name[0] == '.') return false;
  if (name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
  std::string ext = name.substr(name.size() - 4);
  // The extension is compared without case, so "A.JPG" passes.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".jpg";
}

bool ValidPathLabel(const std::string& label) {
  if (label.empty() || label.size() > kMaxPathLength || label.find("..") != std::string::npos) return false;
  for (unsigned char c : label)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool LooksLikeJpeg(const std::string& bytes) {
  return bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::string HexEncode(const std::string& text) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    // Two lowercase digits per byte, high half first: "1/2" becomes "312f32".
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::filesystem::path ServiceStore::PictureFile(const std::string& pathLabel, const std::string& fileName) const {
  return root_ / "pictures" / HexEncode(pathLabel) / fileName;
}

namespace {

bool SyncDirectory(const std::filesystem::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::optional<std::string> ServiceStore::Save(const std::string& pathLabel, const std::string& fileName,
                                              const std::string& bytes) const {
  const auto target = PictureFile(pathLabel, fileName);
  const auto dir = target.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return "cannot create the folder";

  // The temporary sits in the target's folder, so the rename stays on one file system. Its leading
  // dot keeps it apart from valid names. mkostemp replaces the six X's with a unique suffix, so
  // concurrent uploads of one name never share a temporary.
  std::string pattern = (dir / ("." + fileName + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return "cannot create a temporary file";
  const std::string temp(name.data());
  std::size_t done = 0;
  // write may store fewer bytes than asked. The loop retries on EINTR and stops on zero or an
  // error, which leaves done short so the check below fails.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // mkostemp creates the file readable by its owner only, hence the chmod. The fsync comes before
  // the rename, so the final name never points at unflushed data.
  const bool written = done == bytes.size() && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return "cannot write the picture";
  }
  // Flushes the folder so the rename survives a crash. A failure here is ignored because the
  // picture is already in place.
  SyncDirectory(dir);
  return std::nullopt;
}

std::size_t ServiceStore::RemoveLeftovers() const {
  std::size_t removed = 0;
  std::error_code ec;
  // Errors go into ec and end the loops quietly, so a missing pictures folder removes nothing.
  // Only regular files one level down whose names start with a dot are removed.
  for (const auto& folder : std::filesystem::directory_iterator(root_ / "pictures", ec)) {
    if (!folder.is_directory(ec)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 1 && name[0] == '.' && entry.is_regular_file(ec) && std::filesystem::remove(entry.path(), ec))
        ++removed;
    }
  }
  return removed;
}

std::optional<std::string> ServiceStore::Load(const std::string& pathLabel, const std::string& fileName) const {
  std::ifstream in(PictureFile(pathLabel, fileName), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace tv::service
