// Replacing a file's contents: the rename route where it keeps everything, in place elsewhere,
// and never a damaged file after a failure. Cases that need another user run in a child process
// under a throw-away uid when the test runs as root.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileReplace.h"

namespace fs = std::filesystem;
using tv::platform::ReplaceError;
using tv::platform::ReplaceFileContents;
using tv::platform::ReplaceRoute;

namespace {

// Used by AsOtherUser for the child's ids and by chown to give test files to that user.
constexpr uid_t kOtherUid = 54321;
constexpr gid_t kOtherGid = 54321;

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Zero-filled when stat fails, so a missing file reads as mode 0 and inode 0 rather than
// indeterminate values.
struct stat StatOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st;
}

// Passes the string's bytes with their exact size, so embedded zero bytes would be written too.
auto Replace(const fs::path& p, const std::string& bytes) {
  return ReplaceFileContents(p.string(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Runs `body` in a child process as kOtherUid; the child's exit status is the body's answer.
int AsOtherUser(const std::function<int()>& body) {
  // The child drops supplementary groups and sets the gid before the uid, because once the uid is
  // no longer root it can no longer change its gid.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Exit code 100 marks a failed switch, so the body never runs with root's ids.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherGid, kOtherGid, kOtherGid) != 0 ||
        ::setresuid(kOtherUid, kOtherUid, kOtherUid) != 0)
      ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // 101 stands for a child that did not exit normally, such as one killed by a signal; both 100
  // and 101 fail the tests' expectation of 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

class FileReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    // One directory per process and test name, so parallel runs and different tests never share
    // files.
    dir = fs::temp_directory_path() /
          ("tovalin-replace-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers from an earlier run that had the same pid and test name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Mode 0755: others may enter and list the folder but not create files in it, which the
    // other-user test relies on.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override {
    std::error_code ec;
    // Gives the owner full rights on everything first, because tests remove write or search rights
    // and remove_all could otherwise fail; errors are ignored.
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) fs::permissions(e.path(), fs::perms::owner_all, ec);
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Recursive, so a temporary file left anywhere below the folder shows up in the name list.
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Checks the effective uid, which decides whether the chown and child-process paths can run.
  static bool Root() { return ::geteuid() == 0; }
  fs::path dir;
};

}  // namespace

// A path with no file yet takes the NewFile route.
TEST_F(FileReplace, ANewFileAppearsWholeAndLeavesNoTemporaryFile) {
  const auto r = Replace(dir / "a.jpg", "new bytes");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, ReplaceRoute::NewFile);
  EXPECT_EQ(ReadAll(dir / "a.jpg"), "new bytes");
  // Only the target exists afterwards; no temporary name is left behind.
  EXPECT_EQ(Names(), std::vector<std::string>{"a.jpg"});
}

TEST_F(FileReplace, AnOwnSingleLinkFileInAWritableFolderIsReplacedKeepingItsMode) {
  WriteText(dir / "a.jpg", "old contents, longer than the new");
  // Mode 0640 is set so the test can see the rename route carry the old mode onto the new file.
  fs::permissions(dir / "a.jpg", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const auto r = Replace(dir / "a.jpg", "new");
  ASSERT_TRUE(r.ok());
  // The owner's own file with one link in a writable folder takes the rename route.
  EXPECT_EQ(*r, ReplaceRoute::Renamed);
  EXPECT_EQ(ReadAll(dir / "a.jpg"), "new");
  EXPECT_EQ(StatOf(dir / "a.jpg").st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"a.jpg"});
}

TEST_F(FileReplace, AHardLinkedFileIsWrittenInPlaceSoEveryNameSeesIt) {
  WriteText(dir / "a.jpg", "old contents, longer than the new");
  // Two names for one inode: renaming a new file over a.jpg would separate them, so the in-place
  // route has to be taken.
  fs::create_hard_link(dir / "a.jpg", dir / "b.jpg");
  const ino_t inode = StatOf(dir / "a.jpg").st_ino;
  const auto r = Replace(dir / "a.jpg", "new");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, ReplaceRoute::InPlace);
  EXPECT_EQ(ReadAll(dir / "a.jpg"), "new");
  EXPECT_EQ(ReadAll(dir / "b.jpg"), "new");
  // Same inode and still two links: the file was rewritten, not swapped.
  EXPECT_EQ(StatOf(dir / "a.jpg").st_ino, inode);
  EXPECT_EQ(StatOf(dir / "a.jpg").st_nlink, 2u);
}

TEST_F(FileReplace, ALinkIsFollowedAndStaysALink) {
  fs::create_directories(dir / "real");
  WriteText(dir / "real" / "a.jpg", "old");
  fs::create_symlink(dir / "real" / "a.jpg", dir / "link.jpg");
  ASSERT_TRUE(Replace(dir / "link.jpg", "new").ok());
  // The link is not replaced by a regular file; the bytes go to the file it points at.
  EXPECT_TRUE(fs::is_symlink(dir / "link.jpg"));
  EXPECT_EQ(ReadAll(dir / "real" / "a.jpg"), "new");
}

TEST_F(FileReplace, TargetsThatCannotBeWrittenFailWithoutTouchingAnything) {
  fs::create_directories(dir / "folder");
  WriteText(dir / "plain", "x");
  struct Case {
    fs::path path;
    ReplaceError error;
  };
  // A directory, a parent that does not exist, and a parent that is a regular file.
  const std::vector<Case> cases = {
      {dir / "folder", ReplaceError::IsDirectory},
      {dir / "missing" / "a.jpg", ReplaceError::NotWritable},
      {dir / "plain" / "a.jpg", ReplaceError::NotWritable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const auto r = Replace(c.path, "new");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(ReadAll(dir / "plain"), "x");
  // None of the failures left a temporary file behind.
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "plain"}));
}

// A write that runs out of room (here: the file-size limit, which holds for root too) fails before
// the first byte of the old file changes, on both routes.
TEST_F(FileReplace, AWriteThatCannotFinishLeavesTheOldFileWhole) {
  const std::string old(1000, 'o');
  const std::string big(200000, 'n');
  WriteText(dir / "single.jpg", old);
  WriteText(dir / "linked.jpg", old);
  fs::create_hard_link(dir / "linked.jpg", dir / "other-name.jpg");
  // Runs in a child so the file-size limit and the ignored signal do not affect the rest of the
  // test run.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Ignoring SIGXFSZ turns an over-limit write into a failing call instead of killing the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    // 100000 bytes: the 1000-byte old files fit, the 200000-byte new contents do not.
    const rlimit limit{100000, 100000};
    // Exit code 10 marks a limit that could not be set.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    const auto a = Replace(dir / "single.jpg", big);
    // The exit status is a bit set: 1 if single.jpg did not report WriteFailed, 2 if the
    // hard-linked file did not, 0 when both did.
    const auto b = Replace(dir / "linked.jpg", big);
    ::_exit((!a.ok() && a.error() == ReplaceError::WriteFailed ? 0 : 1) |
            (!b.ok() && b.error() == ReplaceError::WriteFailed ? 0 : 2));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(dir / "single.jpg"), old);
  EXPECT_EQ(ReadAll(dir / "linked.jpg"), old);
  // No temporary file survived the failed writes.
  EXPECT_EQ(Names(), (std::vector<std::string>{"linked.jpg", "other-name.jpg", "single.jpg"}));
}

// An ordinary user's own file in a folder that takes no new files (here the folder belongs to
// someone else) is still saved, in place.
TEST_F(FileReplace, AnOrdinaryUsersFileInAFolderThatTakesNoNewFilesIsWrittenInPlace) {
  const fs::path file = dir / "a.jpg";
  WriteText(file, "old contents");
  // As root the test needs a real other user; otherwise it takes write rights away from the folder
  // itself.
  if (Root()) {
    // The file becomes the other user's while the folder stays root's and not writable for them.
    ASSERT_EQ(::chown(file.c_str(), kOtherUid, kOtherGid), 0);
    const int answer = AsOtherUser([&] {
      const auto r = Replace(file, "new");
      return r.ok() && *r == ReplaceRoute::InPlace ? 0 : 1;
    });
    EXPECT_EQ(answer, 0);
    // The in-place write leaves the owner unchanged.
    EXPECT_EQ(StatOf(file).st_uid, kOtherUid);
    // The same user may not replace a file of root's.
    WriteText(dir / "roots.jpg", "root's");
    // Mode 0644 and owned by root: the other user may read the file but not write it.
    fs::permissions(dir / "roots.jpg", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                           fs::perms::others_read);
    EXPECT_EQ(AsOtherUser([&] {
                const auto r = Replace(dir / "roots.jpg", "new");
                return !r.ok() && r.error() == ReplaceError::NotWritable ? 0 : 1;
              }),
              0);
    EXPECT_EQ(ReadAll(dir / "roots.jpg"), "root's");
  } else {
    // Read and search only: no new file can be made in the folder, while the file itself stays
    // writable.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const auto r = Replace(file, "new");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, ReplaceRoute::InPlace);
  }
  EXPECT_EQ(ReadAll(file), "new");
}

// Root saving over another user's file keeps that user as the owner.
TEST_F(FileReplace, RootSavingOverAnotherUsersFileKeepsItsOwner) {
  // chown to another user needs root.
  if (!Root()) GTEST_SKIP() << "needs root to own a file as another user";
  const fs::path file = dir / "a.jpg";
  WriteText(file, "old");
  ASSERT_EQ(::chown(file.c_str(), kOtherUid, kOtherGid), 0);
  const auto r = Replace(file, "new");
  ASSERT_TRUE(r.ok());
  // The in-place route keeps the inode, and with it the owner and group checked below.
  EXPECT_EQ(*r, ReplaceRoute::InPlace);
  EXPECT_EQ(StatOf(file).st_uid, kOtherUid);
  EXPECT_EQ(StatOf(file).st_gid, kOtherGid);
  EXPECT_EQ(ReadAll(file), "new");
}
