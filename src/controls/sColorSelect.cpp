/*
 * Keeps a colour button's glyph as a solid swatch of ColorValue and lets a click pick a new colour
 * through TsColorDialog. The colour and size setters clear the glyph and call UpdateSwatch, which
 * fills a 32-bit bitmap with the colour and makes its four corner pixels transparent fuchsia.
 * Click runs the dialog modally, then uses guards to check that the button and the dialog still
 * exist before it touches either.
 */
#include "controls/sColorSelect.h"

#include <cstring>

#include "controls/sDialogs.h"

namespace tv {

TsColorSelect::TsColorSelect(TComponent* owner) : TsSpeedButton(owner) { UpdateSwatch(false); }

void TsColorSelect::Loaded() {
  TsSpeedButton::Loaded();
  UpdateSwatch(false);
}

void TsColorSelect::Click() {
  // Tells whether the button survived the modal dialog and the OnChange handler; every exit after
  // them checks it first.
  ComponentGuard guard(this);
  {
    auto* dialog = Create<TsColorDialog>(this);
    ComponentGuard dialogGuard(dialog);
    // The local destructor frees the dialog on every way out of the block, the early return
    // included, but only if nothing else destroyed it during the modal run.
    struct Free {
      TsColorDialog* d;
      ComponentGuard& g;
      ~Free() {
        if (g) delete d;
      }
    } free{dialog, dialogGuard};
    dialog->SetStandardDlg(standardDlg_);
    dialog->SetColor(colorValue_);
    const bool ok = dialog->Execute();
    if (!guard) return;
    if (ok && dialogGuard) {
      SetColorValue(dialog->Color());
      RaiseEvent(OnChange, this);
      // OnChange may destroy the button; in that case the inherited Click, and so OnClick, must
      // not run.
      if (!guard) return;
    }
  }
  TsSpeedButton::Click();
}

void TsColorSelect::WndProc(TMessage& m) {
  // The message is tested before the inherited handler runs, because the button may be gone
  // afterwards.
  const bool refresh = m.Msg == SM_ALPHACMD && AlphaCmdOf(m.WParam) == AC_REFRESH;
  ComponentGuard guard(this);
  TsSpeedButton::WndProc(m);
  if (refresh && guard) UpdateSwatch(true);
}

void TsColorSelect::SetColorValue(TColor value) {
  if (value == colorValue_) return;
  colorValue_ = value;
  // Emptying the glyph makes UpdateSwatch's "already shows it" test fail, so a rebuild follows.
  Glyph().SetSize(0, 0);
  UpdateSwatch(true);
}

void TsColorSelect::SetImgWidth(int value) {
  if (value == imgWidth_) return;
  imgWidth_ = value;
  Glyph().SetSize(0, 0);
  UpdateSwatch(true);
}

void TsColorSelect::SetImgHeight(int value) {
  if (value == imgHeight_) return;
  imgHeight_ = value;
  Glyph().SetSize(0, 0);
  UpdateSwatch(true);
}

void TsColorSelect::UpdateSwatch(bool repaint) {
  // While loading, the properties are still changing; Loaded calls this again once they are final.
  if ((ComponentState() & csLoading) || imgWidth_ <= 0 || imgHeight_ <= 0) return;
  TBitmap& glyph = Glyph();
  // The check samples only the centre pixel; for 15x15 that is (7,7).
  if (glyph.Width() == imgWidth_ && glyph.Height() == imgHeight_ &&
      glyph.PixelColor(imgWidth_ / 2, imgHeight_ / 2) == colorValue_)
    return;

  TBitmap swatch(imgWidth_, imgHeight_, pf32bit);
  const TColor rgb = ColorToRGB(colorValue_);
  // Pixel bytes go in B, G, R, A order, with A fully opaque.
  const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(GetBValue(rgb)), static_cast<std::uint8_t>(GetGValue(rgb)),
                                 static_cast<std::uint8_t>(GetRValue(rgb)), 255};
  const std::uint8_t key[4] = {255, 0, 255, 0};  // fuchsia, fully transparent
  for (int y = 0; y < imgHeight_; ++y) {
    std::uint8_t* row = swatch.ScanLine(y);
    for (int x = 0; x < imgWidth_; ++x) {
      // The four corner pixels only; on 15x15 these are (0,0), (14,0), (0,14) and (14,14).
      const bool corner = (x == 0 || x == imgWidth_ - 1) && (y == 0 || y == imgHeight_ - 1);
      std::memcpy(row + 4 * x, corner ? key : pixel, 4);
    }
  }
  SetGlyph(swatch);
  ++swatchBuilds_;
  if (repaint) Invalidate();
}

}  // namespace tv
