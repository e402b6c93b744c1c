#pragma once
// The colour button: a speed button whose glyph is a swatch of its colour; a click opens the colour
// dialog.
#include "controls/sSpeedButton.h"

namespace tv {

class TsColorSelect : public TsSpeedButton {
 public:
  explicit TsColorSelect(TComponent* owner);

  TColor ColorValue() const { return colorValue_; }
  void SetColorValue(TColor value);
  int ImgWidth() const { return imgWidth_; }
  void SetImgWidth(int value);
  int ImgHeight() const { return imgHeight_; }
  void SetImgHeight(int value);
  bool StandardDlg() const { return standardDlg_; }
  void SetStandardDlg(bool value) { standardDlg_ = value; }

  // Raised after a colour was accepted in the dialog.
  TNotifyEvent OnChange;

  // Opens a new colour dialog with ColorValue; OK takes its colour and raises OnChange (even when
  // the colour is the same). OnClick follows, after the dialog has closed.
  void Click() override;

  // Rebuilds the swatch unless it already shows ColorValue; with repaint, repaints the button.
  void UpdateSwatch(bool repaint);
  // How many times the swatch was rebuilt (for tests).
  int SwatchBuilds() const { return swatchBuilds_; }

  // A skin refresh rebuilds the swatch when it no longer shows ColorValue.
  void WndProc(TMessage& message) override;

 protected:
  void Loaded() override;

 private:
  TColor colorValue_ = clBlack;
  int imgWidth_ = 15;
  int imgHeight_ = 15;
  bool standardDlg_ = false;
  int swatchBuilds_ = 0;
};

}  // namespace tv
