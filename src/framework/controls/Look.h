#pragma once
// The look: every control paints its frames, faces, marks and captions through the current TLook,
// so a control has one paint path whatever the look. The classic grey 3-D look (TClassicLook) is
// the default; a skin installs its own with SetLook.
#include <cstdint>
#include <string>

#include "framework/graphics/Colors.h"
#include "framework/graphics/Geometry.h"
#include "framework/graphics/TCanvas.h"

namespace tv {

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
enum class TArrow : std::uint8_t { Up, Down, Left, Right };

class TControl;

// A control's state as its look paints it.
enum TLookState : int { lsNormal = 0, lsHot = 1, lsPressed = 2 };
// The mark of a check box.
enum TCheckMark : int { cmUnchecked = 0, cmChecked = 1, cmGrayed = 2 };

class TLook {
 public:
  virtual ~TLook() = default;

  // A one-pixel frame, top-left in one colour, bottom-right in the other; shrinks r by one.
  virtual void Frame3D(TCanvas& canvas, TRect& r, TColor topLeft, TColor bottomRight) = 0;
  // A push button's raised frame (or its pressed look); shrinks r to the face.
  virtual void ButtonFrame(TCanvas& canvas, TRect& r, bool pressed) = 0;
  // A button face: the frame plus the face colour.
  virtual void ButtonFace(TCanvas& canvas, const TRect& r, bool pressed, TColor face) = 0;
  void ButtonFace(TCanvas& canvas, const TRect& r, bool pressed) { ButtonFace(canvas, r, pressed, clBtnFace); }
  // The sunken frame of edit fields and list boxes; shrinks r.
  virtual void SunkenFrame(TCanvas& canvas, TRect& r) = 0;
  // A line etched into the face, and a frame of such lines.
  virtual void EtchedHLine(TCanvas& canvas, int left, int right, int y) = 0;
  virtual void EtchedVLine(TCanvas& canvas, int x, int top, int bottom) = 0;
  virtual void EtchedFrame(TCanvas& canvas, const TRect& r) = 0;
  // A solid triangle centred in r.
  virtual void DrawArrow(TCanvas& canvas, const TRect& r, TArrow dir, TColor color) = 0;
  // The check mark of a check box, centred in r.
  virtual void DrawCheck(TCanvas& canvas, const TRect& r, TColor color) = 0;
  // Text through DrawText, greyed out when disabled.
  virtual void DrawCaption(TCanvas& canvas, const std::string& text, TRect r, UINT format, bool enabled,
                           TColor color) = 0;
  // The focus rectangle.
  virtual void DrawFocus(TCanvas& canvas, const TRect& r) = 0;

  // ---- whole controls: a control paints through these and falls back to its classic face ----
  // Paints the control's face (background and frame) over its whole client area in the state;
  // false when this look leaves the control to the classic primitives above.
  virtual bool PaintFace(TCanvas& /*canvas*/, TControl& /*control*/, int /*state*/) { return false; }
  // The control's caption in the state: DrawCaption in the colour this look gives the control.
  virtual void ControlCaption(TCanvas& canvas, TControl& control, const std::string& text, TRect r, UINT format,
                              int state, TColor color);
  // The box of a check box with its mark, filling box; false: the classic box.
  virtual bool PaintCheckBox(TCanvas& /*canvas*/, TControl& /*control*/, const TRect& /*box*/, TCheckMark /*mark*/,
                             int /*state*/) {
    return false;
  }
  // Whether the face this look paints for the control shows focus itself (no focus rectangle).
  virtual bool ShowsFocus(TControl& /*control*/) { return false; }
};

// The grey 3-D look: raised buttons, sunken fields, etched frames, embossed disabled text.
class TClassicLook : public TLook {
 public:
  void Frame3D(TCanvas& canvas, TRect& r, TColor topLeft, TColor bottomRight) override;
  void ButtonFrame(TCanvas& canvas, TRect& r, bool pressed) override;
  void ButtonFace(TCanvas& canvas, const TRect& r, bool pressed, TColor face) override;
  void SunkenFrame(TCanvas& canvas, TRect& r) override;
  void EtchedHLine(TCanvas& canvas, int left, int right, int y) override;
  void EtchedVLine(TCanvas& canvas, int x, int top, int bottom) override;
  void EtchedFrame(TCanvas& canvas, const TRect& r) override;
  void DrawArrow(TCanvas& canvas, const TRect& r, TArrow dir, TColor color) override;
  void DrawCheck(TCanvas& canvas, const TRect& r, TColor color) override;
  void DrawCaption(TCanvas& canvas, const std::string& text, TRect r, UINT format, bool enabled,
                   TColor color) override;
  void DrawFocus(TCanvas& canvas, const TRect& r) override;
};

// The look controls paint with now.
TLook& Look();
// Installs a look (not owned; it must outlive its use); nullptr puts the classic look back.
void SetLook(TLook* look);

// ---- text measurement outside painting ----------------------------------------------------------
namespace text {
// Size of text in a font (DrawText rules, DT_CALCRECT); maxWidth > 0 wraps with DT_WORDBREAK.
TSize MeasureText(const TFont& font, const std::string& text, UINT format, int maxWidth = 0);
// Height of one line of the font (the character cell).
int FontLineHeight(const TFont& font);
int TextWidthOf(const TFont& font, const std::string& text);
}  // namespace text

}  // namespace tv
