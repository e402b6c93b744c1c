// The settings file and the autorun entry: defaults without a file, loading in FormCreate (in the
// window's controls, before it first shows), saving on close and exit, a file that cannot be
// written, the autorun entry following the check box, and where the files live.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Unit1/ProgramDataFolder.h"
#include "app/EditorFixture.h"
#include "controls/acSlider.h"
#include "framework/IniFile.h"
#include "framework/controls/TCheckBox.h"
#include "framework/controls/TComboBox.h"
#include "framework/dialogs/TPopupMenu.h"

namespace tv::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Settings : public EditorFixture {
 protected:
  // The file the program finds at start-up; empty = none.
  virtual std::string InitialFile() const { return ""; }
  void BeforeForms() override {
    if (!InitialFile().empty()) std::ofstream(programDir / "Settings.ini", std::ios::binary) << InitialFile();
    fake->SetAutorunValue("Tovalin", "/old/place/Tovalin");
  }
  fs::path SettingsPath() const { return programDir / "Settings.ini"; }
  std::string Exe() const { return (programDir / "Tovalin").string(); }
  std::optional<std::string> AutorunValue() const {
    auto it = fake->AutorunValues().find("Tovalin");
    if (it == fake->AutorunValues().end()) return std::nullopt;
    return it->second;
  }
};

TEST_F(Settings, WithoutAFileTheDesignedValuesHoldAndTheAutorunEntryIsWritten) {
  EXPECT_EQ(Form1->sComboBox1->ItemIndex(), 3);
  EXPECT_EQ(Form1->sComboBox1->Text(), "F7");
  EXPECT_EQ(HotKeyCode, 118);
  EXPECT_TRUE(Form1->sSlider1->SliderOn());
  EXPECT_EQ(Form1->ToolButton1->Caption(), "Pen");
  EXPECT_TRUE(Form1->sCheckBox1->Checked());
  EXPECT_TRUE(Form1->sCheckBox2->Checked());
  // Written at start with the running executable, replacing the stale one.
  EXPECT_EQ(AutorunValue(), Exe());
  // Reading writes nothing.
  EXPECT_FALSE(fs::exists(SettingsPath()));
}

TEST_F(Settings, ExitWritesTheFourKeysInOrder) {
  Form1->E1->Click();
  EXPECT_TRUE(app->Terminated());
  EXPECT_EQ(ReadText(SettingsPath()), "[Settings]\nHotkey=3\nLanguage=1\nClose to tray=1\nAutorun=1\n");
  EXPECT_TRUE(errors.empty());
}

TEST_F(Settings, ClosingToTheTraySavesTheCurrentChoices) {
  Form1->sComboBox1->SetItemIndex(4);
  Form1->sSlider1->SetSliderOn(false);
  Form1->sCheckBox2->SetChecked(false);
  Form1->Close();
  app->ProcessMessages();
  EXPECT_FALSE(Form1->Visible());
  EXPECT_FALSE(app->Terminated());
  const TIniFile ini(SettingsPath().string());
  EXPECT_EQ(ini.ReadInteger("Settings", "Hotkey", -5), 4);
  EXPECT_EQ(ini.ReadString("Settings", "Language", ""), "0");
  EXPECT_EQ(ini.ReadString("Settings", "Close to tray", ""), "1");
  EXPECT_EQ(ini.ReadString("Settings", "Autorun", ""), "0");
}

// ---- loading --------------------------------------------------------------------------------------

class SettingsFromFile : public Settings {
 protected:
  std::string InitialFile() const override { return file; }
  void SetUp() override {}  // each test sets `file` and starts the program itself
  void Start(const std::string& text) {
    file = text;
    Settings::SetUp();
  }
  std::string file;
  // Captions seen when the window is created, before it is first shown.
  void FormsCreated() override {
    EXPECT_FALSE(Form1->Showing());
    captionAtCreate = Form1->ToolButton4->Caption();
  }
  std::string captionAtCreate;
};

TEST_F(SettingsFromFile, HotkeyValuesSelectTheirKeyOrNothing) {
  struct Case {
    const char* value;
    int index;
    const char* text;
    std::uint16_t vk;
  };
  const Case cases[] = {
      {"0x4", 4, "F8", 119}, {"0X4", 4, "F8", 119}, {"10", 10, "Pause", 19}, {"0", 0, "F4", 115},
      {"abc", 3, "F7", 118}, {"", 3, "F7", 118},    {"11", -1, "", 0},       {"-1", -1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Start(std::string("[Settings]\nHotkey=") + c.value + "\n");
    EXPECT_EQ(Form1->sComboBox1->ItemIndex(), c.index);
    EXPECT_EQ(Form1->sComboBox1->Text(), c.text);
    EXPECT_EQ(HotKeyCode, c.vk);
    // The next save writes what the list holds, -1 for nothing.
    Form1->SaveSettings();
    EXPECT_EQ(TIniFile(SettingsPath().string()).ReadInteger("Settings", "Hotkey", -5), c.index);
    TearDown();
  }
  Settings::SetUp();  // for the fixture's own TearDown
}

TEST_F(SettingsFromFile, LanguageZeroStartsRussianBeforeTheWindowShows) {
  Start("[Settings]\nLanguage=0\n");
  EXPECT_EQ(captionAtCreate, "Отправить");
  EXPECT_FALSE(Form1->sSlider1->SliderOn());
  EXPECT_EQ(Form1->sSlider1->Thumb->Left(), 28);  // the thumb shows "RU"
  EXPECT_EQ(Form1->sLabel5->Caption(), "Автозапуск");
  // The tray menu is captioned from the "Autorun" label in FormCreate.
  EXPECT_EQ(Form1->C1->Caption(), "Проверить обновления");
  EXPECT_EQ(Form1->E1->Caption(), "Выход");
}

TEST_F(SettingsFromFile, TheCheckBoxesAndTheAutorunEntryFollowTheFile) {
  Start("[Settings]\nHotkey=3\nLanguage=1\nClose to tray=0\nAutorun=0\n");
  EXPECT_FALSE(Form1->sCheckBox1->Checked());
  EXPECT_FALSE(Form1->sCheckBox2->Checked());
  EXPECT_FALSE(AutorunValue().has_value());
  // Not closing to the tray: closing ends the program, after saving.
  Form1->sComboBox1->SetItemIndex(5);
  Form1->Close();
  app->ProcessMessages();
  EXPECT_EQ(TIniFile(SettingsPath().string()).ReadInteger("Settings", "Hotkey", -5), 5);
}

TEST_F(SettingsFromFile, ASaveKeepsTheRestOfTheFile) {
  Start("; mine\n[Other]\nx=1\n[Settings]\nHotkey=4\nExtra=yes\n");
  Form1->SaveSettings();
  EXPECT_EQ(
      ReadText(SettingsPath()),
      "; mine\n[Other]\nx=1\n[Settings]\nHotkey=4\nExtra=yes\nLanguage=1\nClose to tray=1\nAutorun=1\n");
}

// A settings file that cannot be written: immutable for root (who may write anything else),
// read-only otherwise. False when this system cannot make it so.
bool MakeUnwritable(const fs::path& p) {
  if (::geteuid() != 0) {
    fs::permissions(p, fs::perms::owner_read, fs::perm_options::replace);
    return true;
  }
  return std::system(("chattr +i '" + p.string() + "' 2>/dev/null").c_str()) == 0;
}
void MakeWritable(const fs::path& p) {
  if (::geteuid() == 0) (void)std::system(("chattr -i '" + p.string() + "' 2>/dev/null").c_str());
  std::error_code ec;
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
}

TEST_F(SettingsFromFile, AnUnwritableFileIsReportedAndKeptAndTheProgramGoesOn) {
  const std::string original = "[Settings]\nHotkey=4\nLanguage=1\nClose to tray=1\nAutorun=1\n";
  Start(original);
  if (!MakeUnwritable(SettingsPath())) GTEST_SKIP() << "cannot make a file unwritable here";
  Form1->sComboBox1->SetItemIndex(6);

  // Closing to the tray: the error box shows the path, the window is in the tray, nothing lost.
  Form1->Close();
  app->ProcessMessages();
  // The default error box ends the message with a full stop.
  const std::string message = "Unable to write to " + SettingsPath().string() + ".";
  EXPECT_EQ(errors, std::vector<std::string>{message});
  EXPECT_FALSE(Form1->Visible());
  EXPECT_FALSE(app->Terminated());
  EXPECT_TRUE(fake->PressHotKey(HotKeyCode));
  EXPECT_EQ(ReadText(SettingsPath()), original);

  // Exit still ends the program after showing the error.
  errors.clear();
  Form1->E1->Click();
  EXPECT_EQ(errors, std::vector<std::string>{message});
  EXPECT_TRUE(app->Terminated());
  EXPECT_EQ(ReadText(SettingsPath()), original);
  MakeWritable(SettingsPath());
}

// ---- autorun --------------------------------------------------------------------------------------

TEST_F(Settings, TheAutorunCheckBoxWritesAndRemovesTheEntryAtOnce) {
  Form1->sCheckBox2->SetChecked(false);
  EXPECT_FALSE(AutorunValue().has_value());
  Form1->sCheckBox2->SetChecked(true);
  EXPECT_EQ(AutorunValue(), Exe());

  // A store that does not exist yet is made when the box is checked.
  Form1->sCheckBox2->SetChecked(false);
  fake->SetAutorunKeyExists(false);
  Form1->sCheckBox2->SetChecked(true);
  EXPECT_TRUE(fake->AutorunKeyExists());
  EXPECT_EQ(AutorunValue(), Exe());

  // An unreachable store is skipped silently.
  fake->SetAutorunReachable(false);
  Form1->sCheckBox2->SetChecked(false);
  Form1->sCheckBox2->SetChecked(true);
  EXPECT_TRUE(errors.empty());
}

// ---- where the files live -------------------------------------------------------------------------

class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("tovalin-datafolder-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "prog");
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    fs::remove_all(root);
  }
  fs::path root;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DataFolder, AWritableProgramFolderElseTheUsersConfigFolder) {
  ::setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1);
  ::setenv("HOME", (root / "home").c_str(), 1);
  EXPECT_EQ(ProgramDataFolder((root / "prog" / "Tovalin").string()), (root / "prog").string());
  // Installed under /usr, or a folder that is gone: the config folder, made on demand.
  for (const std::string& exe : std::vector<std::string>{"/usr/bin/Tovalin", "/usr/local/bin/Tovalin",
                                                         (root / "gone" / "Tovalin").string()}) {
    SCOPED_TRACE(exe);
    EXPECT_EQ(ProgramDataFolder(exe), (root / "xdg" / "Tovalin").string());
    EXPECT_TRUE(fs::is_directory(root / "xdg" / "Tovalin"));
  }
  // A relative or empty XDG_CONFIG_HOME is ignored: ~/.config.
  for (const char* xdg : {"relative/dir", ""}) {
    ::setenv("XDG_CONFIG_HOME", xdg, 1);
    EXPECT_EQ(ProgramDataFolder("/usr/bin/Tovalin"), (root / "home" / ".config" / "Tovalin").string());
  }
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ProgramDataFolder("/usr/bin/Tovalin"), (root / "home" / ".config" / "Tovalin").string());
}

TEST_F(Settings, TheProgramInstalledUnderUsrKeepsItsSettingsInTheConfigFolder) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("XDG_CONFIG_HOME", (workDir / "config").c_str(), 1);
  fake->SetExecutablePath("/usr/bin/Tovalin");
  Form1->SaveSettings();
  EXPECT_TRUE(fs::exists(workDir / "config" / "Tovalin" / "Settings.ini"));
  EXPECT_FALSE(fs::exists(SettingsPath()));
  if (saved)
    ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tv::testing
