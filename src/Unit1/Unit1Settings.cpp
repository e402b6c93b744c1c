// The settings file and the autorun entry: loading at start-up, saving on close and exit, and the
// autorun value following the check box.
#include <filesystem>

#include "Unit1/ProgramDataFolder.h"
#include "Unit1/Unit1.h"
#include "controls/acSlider.h"
#include "framework/Application.h"
#include "framework/IniFile.h"
#include "framework/Registry.h"
#include "framework/controls/TCheckBox.h"
#include "framework/controls/TComboBox.h"
#include "platform/Platform.h"

namespace tv {

namespace {
constexpr const char* kSection = "Settings";
constexpr int kDefaultHotKeyIndex = 3;  // F7
}  // namespace

std::string TForm1::SettingsFileName() {
  return (std::filesystem::path(ProgramDataFolder()) / "Settings.ini").string();
}

void TForm1::LoadSettings() {
  const std::string path = SettingsFileName();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  const TIniFile ini(path);
  sComboBox1->SetItemIndex(ini.ReadInteger(kSection, "Hotkey", kDefaultHotKeyIndex));
  // Relabels the interface through sSlider1Changing when it changes the state.
  sSlider1->SetSliderOn(ini.ReadBool(kSection, "Language", true));
  sCheckBox1->SetChecked(ini.ReadBool(kSection, "Close to tray", true));
  sCheckBox2->SetChecked(ini.ReadBool(kSection, "Autorun", true));
}

// A failed write throws "Unable to write to <path>"; the keys after it are not written.
void TForm1::SaveSettings() {
  TIniFile ini(SettingsFileName());
  ini.WriteInteger(kSection, "Hotkey", sComboBox1->ItemIndex());
  ini.WriteBool(kSection, "Language", sSlider1->SliderOn());
  ini.WriteBool(kSection, "Close to tray", sCheckBox1->Checked());
  ini.WriteBool(kSection, "Autorun", sCheckBox2->Checked());
}

// A settings file that cannot be written must not keep the user from closing or leaving the
// program: the error is shown and the close goes on.
void TForm1::SaveSettingsShowingFailure() {
  try {
    SaveSettings();
  } catch (const Exception& e) {
    Application->ShowException(e);
  }
}

void TForm1::AddAutorun() {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (reg.OpenKey(TRegistry::kRunKey, true)) {
    reg.WriteString(Application->Title(), platform::GetPlatform().ExecutablePath());
    reg.CloseKey();
  }
}

void TForm1::RemoveAutorun() {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (reg.OpenKey(TRegistry::kRunKey, false)) {
    reg.DeleteValue(Application->Title());
    reg.CloseKey();
  }
}

void TForm1::sCheckBox2Click(TObject*) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  // A checked box may have to make the store first: on a desktop that never had an autostart
  // entry its folder does not exist yet.
  if (!reg.OpenKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", sCheckBox2->Checked())) return;
  const bool exists = reg.ValueExists(Application->Title());
  reg.CloseKey();
  if (exists && !sCheckBox2->Checked())
    RemoveAutorun();
  else if (!exists && sCheckBox2->Checked())
    AddAutorun();
}

void TForm1::SyncAutorun() {
  if (sCheckBox2->Checked())
    AddAutorun();
  else
    RemoveAutorun();
}

}  // namespace tv
