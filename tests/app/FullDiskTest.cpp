// A full disk under the program: a small tmpfs mounted for the test (root only, skipped
// otherwise) and filled up. Saving, grabbing and writing the settings fail with their messages,
// and nothing the user had is lost or half-written.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/EditorFixture.h"
#include "framework/Exceptions.h"
#include "framework/IniFile.h"

namespace tv::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An 8 MiB tmpfs at `at`, unmounted again at the end of the test.
class SmallDisk {
 public:
  explicit SmallDisk(fs::path at) : at_(std::move(at)) {
    fs::create_directories(at_);
    if (::geteuid() != 0) {
      why_ = "needs root to mount a tmpfs";
    } else if (::mount("tovalin-full", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m,mode=0755") != 0) {
      why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

  // Takes every block left with one file; returns whether the disk is then full.
  bool Fill() const {
    std::FILE* f = std::fopen((at_ / "filler").c_str(), "wb");
    if (!f) return false;
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
    std::FILE* probe = std::fopen((at_ / "probe").c_str(), "wb");
    if (!probe) return true;
    const bool full = std::fputc('x', probe) == EOF || std::fflush(probe) != 0;
    std::fclose(probe);
    fs::remove(at_ / "probe");
    return full;
  }
  // Frees the space again.
  void Empty() const { fs::remove(at_ / "filler"); }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(at_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string why_;
};

class FullDisk : public EditorFixture {
 protected:
  void TearDown() override {
    fs::current_path(workDir);
    disk_.reset();
    EditorFixture::TearDown();
  }

  // Mounts the small disk at workDir/full; skips the test when that is not possible.
  SmallDisk& Disk() {
    disk_ = std::make_unique<SmallDisk>(workDir / "full");
    return *disk_;
  }

  std::unique_ptr<SmallDisk> disk_;
};

TEST_F(FullDisk, SavingFailsWithErrorOneAndKeepsTheOldFileAndThePicture) {
  SmallDisk& disk = Disk();
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  Capture();
  { std::ofstream(workDir / "full" / "shot.jpg") << "the old picture"; }
  ASSERT_TRUE(disk.Fill());
  TBitmap before = Snapshot();
  fake->QueueSaveDialogAnswer((workDir / "full" / "shot.jpg").string());
  const auto boxes = Boxes([&] { ClickControl(Form1->ToolButton14); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "Saving file error #1");
  EXPECT_EQ(ReadAll(workDir / "full" / "shot.jpg"), "the old picture");
  EXPECT_EQ(disk.Files(), (std::vector<std::string>{"filler", "shot.jpg"})) << "no partial file left";
  TBitmap after = Snapshot();
  EXPECT_EQ(FirstDifference(after, before), "");

  // With space again the same save works.
  disk.Empty();
  fake->QueueSaveDialogAnswer((workDir / "full" / "shot.jpg").string());
  EXPECT_TRUE(Boxes([&] { ClickControl(Form1->ToolButton14); }).empty());
  EXPECT_NE(ReadAll(workDir / "full" / "shot.jpg").substr(0, 2), "th");
  EXPECT_TRUE(errors.empty());
}

TEST_F(FullDisk, AGrabIntoAFullWorkingDirectoryFailsAndKeepsThePreviousPicture) {
  SmallDisk& disk = Disk();
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  Capture();
  TBitmap before = Snapshot();
  ASSERT_TRUE(disk.Fill());
  fs::current_path(workDir / "full");
  PressHotKey();
  PressHotKey();
  ASSERT_EQ(errors.size(), 1u) << "the error box shows";
  EXPECT_FALSE(Form2->Visible());
  EXPECT_EQ(disk.Files(), std::vector<std::string>{"filler"}) << "the grab's files are removed";
  TBitmap after = Snapshot();
  EXPECT_EQ(FirstDifference(after, before), "");

  // With space again the next grab works.
  disk.Empty();
  errors.clear();
  PressHotKey();
  PressHotKey();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(disk.Files(), std::vector<std::string>{});
}

TEST_F(FullDisk, ASettingsWriteFailsWithThePathAndKeepsTheFile) {
  SmallDisk& disk = Disk();
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const fs::path path = workDir / "full" / "Settings.ini";
  const std::string old = "[Settings]\nHotkey=3\nLanguage=1\n";
  { std::ofstream(path, std::ios::binary) << old; }
  ASSERT_TRUE(disk.Fill());
  TIniFile ini(path.string());
  try {
    ini.WriteString("Settings", "SaveFolder", std::string(8192, 'x'));
    ADD_FAILURE() << "the write succeeded on a full disk";
  } catch (const EIniFileException& e) {
    EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(disk.Files(), (std::vector<std::string>{"Settings.ini", "filler"}));
  EXPECT_EQ(ini.ReadInteger("Settings", "Hotkey", 0), 3);
}

}  // namespace
}  // namespace tv::testing
