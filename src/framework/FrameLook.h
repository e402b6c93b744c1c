#pragma once
// The frame of a bordered form: borders and a title bar with its buttons, drawn by the form itself
// around its client area (the window manager is asked for no decorations). The frame look gives
// the measurements and paints; the layout of the title bar is worked out here, the same for every
// look. The classic look (TClassicFrameLook) is the default; a skin installs its own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/graphics/Geometry.h"
#include "framework/graphics/TCanvas.h"

namespace tv {


enum class TTitleButton : std::uint8_t { Close, Maximize, Restore, Minimize };

// Which title bar buttons a form offers (BorderIcons).
enum TBorderIcon : std::uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = std::uint8_t;

// Where a point of the window lies.
enum class TFrameHit : std::uint8_t { Client, Caption, Border, Button };

struct TFrameMetrics {
  int Border = 3;    // left, right and bottom
  int Top = 22;      // from the window's top to the client area, title bar included
  TSize Button{16, 14};
  int ButtonSpacing = 2;
  int ButtonRight = 2;   // from the right border to the last button
  int ButtonTop = -1;    // from the window's top; -1 centres the buttons in the title bar
};

struct TTitleButtonPlace {
  TTitleButton Kind = TTitleButton::Close;
  TRect Rect;  // window coordinates
};

// A frame laid out for a window of a size; window coordinates (0, 0 at the outer top-left).
struct TFrameLayout {
  TRect Window;
  TRect Client;
  TRect TitleBar;  // the band above the client area inside the borders
  TRect CaptionText;
  std::vector<TTitleButtonPlace> Buttons;  // right to left

  TFrameHit HitTest(TPoint p, int* button = nullptr) const;
};

// Lays out the title bar of a window of `size` with the buttons a form offers.
TFrameLayout LayoutFrame(const TFrameMetrics& metrics, TSize size, TBorderIcons icons, bool maximized);

// What the frame shows now.
struct TFrameState {
  const TFrameLayout* Layout = nullptr;
  std::string Caption;
  TFont Font;
  bool Active = false;
  bool Maximized = false;
  int HotButton = -1;      // index into Layout->Buttons
  int PressedButton = -1;  // shown pressed only while the pointer is over it
};

class TBitmap;

// The colours a form's client area takes in a look.
struct TClientColors {
  TColor Background = clBtnFace;
  TColor Text = clWindowText;
};

class TFrameLook {
 public:
  virtual ~TFrameLook() = default;
  virtual TFrameMetrics Metrics() const = 0;
  // Paints the whole frame into a 32-bit bitmap of the window's size; the client area is covered
  // later.
  virtual void Paint(TBitmap& target, const TFrameState& state) = 0;
  // The background and text colours forms take in this look; nothing: their own.
  virtual std::optional<TClientColors> ClientColors() const { return std::nullopt; }
};

// Grey borders and a blue title bar (grey when inactive), small buttons with drawn glyphs.
class TClassicFrameLook : public TFrameLook {
 public:
  TFrameMetrics Metrics() const override;
  void Paint(TBitmap& target, const TFrameState& state) override;
};

// The frame look forms paint with now.
TFrameLook& FrameLook();
// Installs a look (not owned; it must outlive its use), nullptr for the classic one. Every form
// takes the new measurements (keeping its client size) and repaints its frame.
void SetFrameLook(TFrameLook* look);

// The glyph of a title bar button drawn with lines in `color`, centred in r.
void DrawTitleGlyph(TCanvas& canvas, const TRect& r, TTitleButton kind, TColor color);

}  // namespace tv
