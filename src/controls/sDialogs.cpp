/*
 * Runs the colour dialog either as the platform's standard dialog or as the skinned
 * TsColorDialogForm, and sets up the picture save dialog's filter and preview texts. Execute picks
 * the standard path when StandardDlg is set or there is no default skin manager. Both paths copy
 * the custom colours in and back out, raise OnClose, and change the colour only when the dialog is
 * accepted. After each modal run and each event, component guards are checked, because handlers
 * may destroy the dialog component or the form.
 */
#include "controls/sDialogs.h"

#include "controls/sColorDialog.h"
#include "controls/sStrings.h"
#include "framework/Application.h"
#include "framework/controls/TBitBtn.h"
#include "framework/dialogs/PlatformDialog.h"
#include "platform/Platform.h"
#include "skin/sSkinManager.h"

namespace tv {

TsColorDialog::TsColorDialog(TComponent* owner) : TComponent(owner) {}

void TsColorDialog::DoShow() { RaiseEvent(OnShow, this); }

void TsColorDialog::DoClose() { RaiseEvent(OnClose, this); }

bool TsColorDialog::ExecuteStandard() {
  platform::ColorDialogOptions o;
  o.title = sStrings().ColorDlgTitle;
  o.color = ColorToRGB(color_);
  // The platform dialog always gets 16 slots; white fills the unused ones, and entries past 16 are
  // not passed.
  o.customColors.assign(16, clWhite);
  for (std::size_t i = 0; i < customColors_.size() && i < 16; ++i) o.customColors[i] = HexToColor(customColors_[i]);
  ComponentGuard guard(this);
  platform::ColorDialogAnswer answer;
  RunPlatformDialog([&](HWND owner) {
    o.owner = owner;
    answer = platform::GetPlatform().RunColorDialog(o);
  });
  if (!guard) return false;
  // The list only grows; entries beyond the answer's count keep their values.
  if (customColors_.size() < answer.customColors.size()) customColors_.resize(answer.customColors.size());
  for (std::size_t i = 0; i < answer.customColors.size(); ++i) customColors_[i] = ColorToHex(answer.customColors[i]);
  DoClose();
  if (!guard) return false;
  if (answer.accepted) color_ = answer.color;
  return answer.accepted;
}

bool TsColorDialog::Execute() {
  // While a skinned form is open, every Execute returns false, including the standard path.
  if (ColorDialogForm) return false;
  if (standardDlg_ || !TsSkinManager::DefaultManager()) return ExecuteStandard();

  auto* form = Create<TsColorDialogForm>(Application);
  // Publishes the form to the module-level dialog state; free clears it again on every exit.
  ColorDialogForm = form;
  ComponentGuard formGuard(form);
  ComponentGuard guard(this);
  // Deletes the form only if it still exists, and always clears ColorDialogForm.
  auto free = [&] {
    if (formGuard) delete form;
    ColorDialogForm = nullptr;
  };
  try {
    form->LoadDialogTexts();
    form->DialogOwner = this;
    if (!customColors_.empty()) form->AddPal->SetColors(customColors_);
    if (!mainColors_.empty()) form->MainPal->SetColors(mainColors_);
    form->SetModalResult(mrCancel);
    form->SetBorderStyle(bsSingle);
    // Without cdFullOpen, "Define colors" is enabled unless cdPreventFullOpen is set, and the
    // window opens at its minimum width.
    const bool define = !(options_ & cdFullOpen);
    form->sBitBtn4->SetEnabled(define && !(options_ & cdPreventFullOpen));
    // Without cdFullOpen only the palettes show; cdPreventFullOpen keeps it that way.
    form->SetWidth(define ? TsColorDialogForm::kMinWidth : 545);
    form->sBitBtn5->SetVisible((options_ & cdShowHelp) != 0);
    form->SelectedPanel->SetColor(ColorToRGB(color_));
    const TModalResult result = form->ShowModal();
    // If the component was destroyed, return without touching its members.
    if (!guard) {
      free();
      return false;
    }
    if (formGuard) {
      // Custom colours are read back even on Cancel.
      customColors_ = form->AddPal->Colors();
      form->DialogOwner = nullptr;
    }
    DoClose();
    // The colour is taken only if both still exist after OnClose and OK closed the form.
    const bool ok = guard && formGuard && result == mrOk;
    if (ok) color_ = form->SelectedColor();
    free();
    return ok;
  } catch (...) {
    free();
    throw;
  }
}

// ---- the picture save dialog ---------------------------------------------------------------------

TsSavePictureDialog::TsSavePictureDialog(TComponent* owner) : TSaveDialog(owner) {
  // Each description is followed by its pattern; the first entry covers all three extensions.
  SetFilter(
      "All pictures (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG Image File (*.jpg)|*.jpg|"
      "JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp");
}

void TsSavePictureDialog::PrepareOptions(platform::SaveFileDialogOptions& o) const {
  const TsStrings& s = sStrings();
  o.picturePreview = true;
  o.previewLabel = s.PictureLabel;
  o.previewSizeFormat = s.PictureSize;
  o.previewNone = s.PictureNone;
  o.previewHint = s.PicturePreview;
}

}  // namespace tv
