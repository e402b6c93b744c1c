#pragma once
// The dialog components of the skinned controls: the colour dialog, which shows its own window
// (sColorDialog) or the platform's colour chooser, and the save dialog for pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "framework/dialogs/TSaveDialog.h"
#include "framework/graphics/Colors.h"

namespace tv {

using TColorDialogOptions = std::uint8_t;
constexpr TColorDialogOptions cdFullOpen = 1u << 0;
constexpr TColorDialogOptions cdPreventFullOpen = 1u << 1;
constexpr TColorDialogOptions cdShowHelp = 1u << 2;
constexpr TColorDialogOptions cdSolidColor = 1u << 3;
constexpr TColorDialogOptions cdAnyColor = 1u << 4;

class TsColorDialog : public TComponent {
 public:
  explicit TsColorDialog(TComponent* owner);

  // In: the colour shown first. Out: the colour accepted with OK.
  TColor Color() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  // In: replaces the custom palette when not empty. Out: the custom palette's entries (RRGGBB).
  const std::vector<std::string>& CustomColors() const { return customColors_; }
  void SetCustomColors(const std::vector<std::string>& value) { customColors_ = value; }
  // Replaces the main palette when not empty.
  const std::vector<std::string>& MainColors() const { return mainColors_; }
  void SetMainColors(const std::vector<std::string>& value) { mainColors_ = value; }
  TColorDialogOptions Options() const { return options_; }
  void SetOptions(TColorDialogOptions value) { options_ = value; }
  // Use the platform's colour chooser instead of the skinned window.
  bool StandardDlg() const { return standardDlg_; }
  void SetStandardDlg(bool value) { standardDlg_ = value; }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int value) { helpContext_ = value; }

  TNotifyEvent OnShow;
  TNotifyEvent OnClose;
  virtual void DoShow();
  virtual void DoClose();

  // Modal; true when a colour was accepted. The platform's chooser runs instead of the skinned
  // window with StandardDlg or when the program has no skin manager. One dialog at a time: while
  // one is open, another Execute returns false at once.
  virtual bool Execute();

 private:
  bool ExecuteStandard();

  TColor color_ = clBlack;
  std::vector<std::string> customColors_;
  std::vector<std::string> mainColors_;
  TColorDialogOptions options_ = cdFullOpen;
  bool standardDlg_ = false;
  int helpContext_ = 0;
};

// The save dialog for pictures: its filter starts as the picture formats the program reads, and it
// shows a preview of the selected file beside the file list.
class TsSavePictureDialog : public TSaveDialog {
 public:
  explicit TsSavePictureDialog(TComponent* owner);

 protected:
  void PrepareOptions(platform::SaveFileDialogOptions& options) const override;
};

}  // namespace tv
