/*
 * Gives a path new contents through one of two routes. Either a complete temporary file is written
 * beside the target and renamed over it, or the existing file is rewritten in place after its
 * space has been reserved. ReplaceFileContents resolves a link, inspects the target and chooses
 * the route. The rename route is taken only when it keeps the file's owner and links; when it
 * cannot create its temporary file, the in-place route is used instead. Fd closes its descriptor
 * on every early return, while Close lets the success path check that the close itself succeeded.
 */
#include "platform/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace tv::platform {

namespace {

namespace fs = std::filesystem;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// pwrite at offsets counted from zero writes the data at the start of the file, whatever the
// descriptor's current position. A zero-byte write is taken as failure so the loop cannot spin
// forever.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reserves the blocks the new contents need; false when the file system cannot give them.
bool Reserve(int fd, std::size_t size) {
  if (size == 0) return true;
  const int rc = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
  // posix_fallocate returns an error number rather than setting errno. EOPNOTSUPP and EINVAL mean
  // the file system cannot reserve space, so the write goes ahead without a reservation.
  return rc == 0 || rc == EOPNOTSUPP || rc == EINVAL;
}

Result<ReplaceRoute, ReplaceError> WriteInPlace(const fs::path& target, const std::uint8_t* bytes, std::size_t size) {
  // Opened without O_TRUNC, so the old bytes stay until they are overwritten.
  Fd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.get() < 0) return Err(ReplaceError::NotWritable);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return Err(ReplaceError::WriteFailed);
  // Bytes past the old end need new blocks: get them before the first byte changes.
  if (static_cast<std::uintmax_t>(st.st_size) < size && !Reserve(fd.get(), size)) return Err(ReplaceError::WriteFailed);
  if (!WriteAll(fd.get(), bytes, size)) return Err(ReplaceError::WriteFailed);
  // Runs after the write, so a shorter new content loses the old tail: 10 old bytes and 4 new
  // bytes leave a 4-byte file.
  if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) return Err(ReplaceError::WriteFailed);
  // fsync comes before the close so the data is on disk before success is reported.
  if (::fsync(fd.get()) != 0 || !fd.Close()) return Err(ReplaceError::WriteFailed);
  return ReplaceRoute::InPlace;
}

// Writes a temporary file beside `target` and renames it over it; NotWritable when the folder
// takes no new file.
Result<ReplaceRoute, ReplaceError> WriteRenamed(const fs::path& target, const std::uint8_t* bytes, std::size_t size,
                                                const struct stat* old) {
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  fs::path temp;
  int raw = -1;
  // Tries ".<name>.part", then ".<name>.part1" through ".<name>.part99". O_EXCL makes any name
  // that already exists count as taken, so an existing file is never reused. Only EEXIST moves on
  // to the next name.
  for (int n = 0; raw < 0 && n < 100; ++n) {
    std::string name(1, '.');
    name.append(target.filename().string()).append(".part");
    if (n) name.append(std::to_string(n));
    temp = dir / name;
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? (old->st_mode & 07777) : 0666);
    if (raw < 0 && errno != EEXIST) return Err(ReplaceError::NotWritable);
  }
  if (raw < 0) return Err(ReplaceError::NotWritable);
  Fd fd(raw);
  std::error_code ec;
  // Every failure after the temporary file exists removes it, so only the target is left behind.
  auto fail = [&](ReplaceError e) -> Result<ReplaceRoute, ReplaceError> {
    fs::remove(temp, ec);
    return Err(e);
  };
  if (old) {
    // Applied again after open, because the process umask may have cleared bits of the mode given
    // to open.
    if (::fchmod(fd.get(), old->st_mode & 07777) != 0) return fail(ReplaceError::WriteFailed);
    // The group too, where we may give it (best effort: the folder may force its own).
    const int groupKept = ::fchown(fd.get(), static_cast<uid_t>(-1), old->st_gid);
    (void)groupKept;
  }
  if (!Reserve(fd.get(), size) || !WriteAll(fd.get(), bytes, size)) return fail(ReplaceError::WriteFailed);
  if (::fsync(fd.get()) != 0 || !fd.Close()) return fail(ReplaceError::WriteFailed);
  // rename replaces the target in one step, so readers see either the old file or the complete new
  // one.
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(ReplaceError::WriteFailed);
  return old ? ReplaceRoute::Renamed : ReplaceRoute::NewFile;
}

}  // namespace

Result<ReplaceRoute, ReplaceError> ReplaceFileContents(const std::string& path, const std::uint8_t* bytes,
                                                       std::size_t size) {
  fs::path target(path);
  std::error_code ec;
  // When weakly_canonical fails the link path is kept, and stat below still follows the link.
  if (fs::is_symlink(target, ec)) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    // A missing file is created through the temporary-file route with mode 0666, subject to the
    // umask. Any other stat failure is NotWritable.
    if (errno != ENOENT) return Err(ReplaceError::NotWritable);
    return WriteRenamed(target, bytes, size, nullptr);
  }
  if (S_ISDIR(st.st_mode)) return Err(ReplaceError::IsDirectory);
  // Anything that is neither a folder nor a regular file (fifo, device, socket) is refused.
  if (!S_ISREG(st.st_mode)) return Err(ReplaceError::NotWritable);
  // Never replace a file we may not write, even where the folder would let us.
  if (::access(target.c_str(), W_OK) != 0) return Err(ReplaceError::NotWritable);
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // Renaming would give the file our own owner, cut it off from its other hard links, and needs a
  // folder we may write and search. The rename route is therefore used only when none of these
  // changes anything.
  const bool renameKeepsAll =
      st.st_uid == ::geteuid() && st.st_nlink == 1 && ::access(dir.c_str(), W_OK | X_OK) == 0;
  if (renameKeepsAll) {
    auto renamed = WriteRenamed(target, bytes, size, &st);
    // Only a NotWritable from the rename route falls through to the in-place route. A WriteFailed
    // is returned as it is.
    if (renamed.ok() || renamed.error() != ReplaceError::NotWritable) return renamed;
  }
  return WriteInPlace(target, bytes, size);
}

}  // namespace tv::platform
