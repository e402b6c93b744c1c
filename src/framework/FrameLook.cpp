/*
 * Lays out a form's self-drawn frame from a look's metrics, hit-tests points against that layout,
 * paints the classic look, and keeps the process-wide current look. LayoutFrame turns metrics, a
 * window size and the offered border icons into rectangles in window coordinates. A look's Paint
 * reads that layout through TFrameState, so the layout and the painting always agree on where each
 * button is. SetFrameLook swaps the global look and has every live form still in use rebuild its
 * frame through FrameChanged.
 */
#include "framework/FrameLook.h"

#include <algorithm>

#include "framework/Form.h"
#include "framework/Screen.h"
#include "framework/controls/Look.h"
#include "framework/graphics/TBitmap.h"

namespace tv {

// ---- layout -------------------------------------------------------------------------------------

TFrameLayout LayoutFrame(const TFrameMetrics& m, TSize size, TBorderIcons icons, bool maximized) {
  // Negative sizes clamp to zero, and each inset is clamped so no rectangle turns inside out. With
  // Border 3, Top 22 and a 100x50 window, Client is {3, 22, 97, 47} and TitleBar is {3, 3, 97,
  // 22}.
  TFrameLayout l;
  const int w = std::max(0, size.cx);
  const int h = std::max(0, size.cy);
  l.Window = {0, 0, w, h};
  const int top = std::min(m.Top, h);
  l.Client = {std::min(m.Border, w), top, std::max(std::min(m.Border, w), w - m.Border),
              std::max(top, h - m.Border)};
  const int barTop = std::min(m.Border, top);
  l.TitleBar = {l.Client.Left, barTop, l.Client.Right, top};

  // Buttons only appear with biSystemMenu. They are listed right to left: Close, then Maximize or
  // Restore, then Minimize. biHelp adds no button.
  std::vector<TTitleButton> kinds;
  if (icons & biSystemMenu) {
    kinds.push_back(TTitleButton::Close);
    if (icons & biMaximize) kinds.push_back(maximized ? TTitleButton::Restore : TTitleButton::Maximize);
    if (icons & biMinimize) kinds.push_back(TTitleButton::Minimize);
  }
  // With ButtonTop at -1 the button is centred in the band. In the example above with 16x14
  // buttons, by = 3 + (22 - 3 - 14) / 2 = 5.
  const int by = m.ButtonTop >= 0 ? m.ButtonTop : barTop + (top - barTop - m.Button.cy) / 2;
  // Close takes {79, 5, 95, 19} from right = 97 - 2. The next button ends at 77 after the 2-pixel
  // spacing.
  int right = l.TitleBar.Right - m.ButtonRight;
  for (TTitleButton k : kinds) {
    const int left = right - m.Button.cx;
    // A button that would cross the title bar's left edge is dropped, and so is every button after
    // it.
    if (left < l.TitleBar.Left) break;
    l.Buttons.push_back({k, {left, by, right, by + m.Button.cy}});
    right = left - m.ButtonSpacing;
  }
  const int textRight = l.Buttons.empty() ? l.TitleBar.Right : l.Buttons.back().Rect.Left;
  // The caption keeps 4 pixels from the title bar's left edge and from the leftmost button. Its
  // right side is clamped so the rectangle never inverts.
  l.CaptionText = {l.TitleBar.Left + 4, barTop, std::max(l.TitleBar.Left + 4, textRight - 4), top};
  return l;
}

TFrameHit TFrameLayout::HitTest(TPoint p, int* button) const {
  if (button) *button = -1;
  // Points inside the client area and points outside the window both count as Client, and `button`
  // stays -1 for them.
  if (Client.Contains(p) || !Window.Contains(p)) return TFrameHit::Client;
  for (int i = 0; i < static_cast<int>(Buttons.size()); ++i)
    if (Buttons[static_cast<std::size_t>(i)].Rect.Contains(p)) {
      if (button) *button = i;
      return TFrameHit::Button;
    }
  // Any remaining frame point above the client area, the top border rows included, is Caption.
  // Everything else is Border.
  return p.Y < Client.Top ? TFrameHit::Caption : TFrameHit::Border;
}

// ---- the classic look ---------------------------------------------------------------------------

TFrameMetrics TClassicFrameLook::Metrics() const {
  TFrameMetrics m;
  m.Border = TForm::kFrameWidth;
  m.Top = TForm::kFrameWidth + TForm::kCaptionHeight;
  m.Button = {16, 14};
  m.ButtonSpacing = 2;
  m.ButtonRight = 2;
  return m;
}

void DrawTitleGlyph(TCanvas& canvas, const TRect& r, TTitleButton kind, TColor color) {
  // The glyph's half-size is a quarter of the shorter side, at least 2. A 16x14 button gives s =
  // 3.
  const int s = std::max(2, std::min(r.Width(), r.Height()) / 4);
  const int cx = r.Left + r.Width() / 2;
  const int cy = r.Top + r.Height() / 2;
  canvas.Brush().SetColor(color);
  auto fill = [&](int l, int t, int rr, int b) { canvas.FillRect({l, t, rr, b}); };
  auto frame = [&](int l, int t, int rr, int b) {
    fill(l, t, rr, t + 1);
    fill(l, b - 1, rr, b);
    fill(l, t, l + 1, b);
    fill(rr - 1, t, rr, b);
  };
  switch (kind) {
    case TTitleButton::Close:
      // Two diagonals, each two pixels wide, run from -s to +s through the centre to form the
      // cross.
      for (int k = -s; k <= s; ++k) {
        fill(cx + k, cy + k, cx + k + 2, cy + k + 1);
        fill(cx + k, cy - k, cx + k + 2, cy - k + 1);
      }
      break;
    case TTitleButton::Maximize:
      frame(cx - s, cy - s, cx + s + 1, cy + s + 1);
      fill(cx - s, cy - s, cx + s + 1, cy - s + 2);
      break;
    case TTitleButton::Restore:
      frame(cx - s + 2, cy - s, cx + s + 1, cy + s - 1);
      frame(cx - s, cy - s + 2, cx + s - 1, cy + s + 1);
      break;
    case TTitleButton::Minimize:
      fill(cx - s, cy + s - 1, cx + s + 1, cy + s + 1);
      break;
  }
}

void TClassicFrameLook::Paint(TBitmap& target, const TFrameState& state) {
  const TFrameLayout& l = *state.Layout;
  TCanvas& canvas = target.Canvas();
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(l.Window);
  TRect edge = l.Window;
  Look().Frame3D(canvas, edge, clBtnFace, cl3DDkShadow);
  Look().Frame3D(canvas, edge, clBtnHighlight, clBtnShadow);
  canvas.Brush().SetColor(state.Active ? clActiveCaption : clInactiveCaption);
  canvas.FillRect(l.TitleBar);
  canvas.Font().Assign(state.Font);
  canvas.Font().SetStyle(fsBold);
  canvas.Font().SetColor(state.Active ? clCaptionText : clInactiveCaptionText);
  // A clear brush lets the title bar colour show behind the caption. The solid style is restored
  // before the button faces are drawn.
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  TRect text = l.CaptionText;
  canvas.DrawText(state.Caption, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  for (int i = 0; i < static_cast<int>(l.Buttons.size()); ++i) {
    const TTitleButtonPlace& b = l.Buttons[static_cast<std::size_t>(i)];
    const bool pressed = i == state.PressedButton;
    Look().ButtonFace(canvas, b.Rect, pressed);
    // A pressed button's glyph shifts by one pixel down and right to match its sunken face.
    const TRect g = pressed ? b.Rect.Offsetted(1, 1) : b.Rect;
    DrawTitleGlyph(canvas, g, b.Kind, clBtnText);
  }
}

// ---- the current look -----------------------------------------------------------------------------

namespace {
TClassicFrameLook gClassic;
TFrameLook* gLook = &gClassic;
}  // namespace

TFrameLook& FrameLook() { return *gLook; }

void SetFrameLook(TFrameLook* look) {
  // Passing nullptr selects the classic look. Installing the look already current does nothing,
  // and without a Screen no form is told.
  TFrameLook* next = look ? look : &gClassic;
  if (next == gLook) return;
  gLook = next;
  if (!Screen) return;
  // Forms are captured with their guards before any FrameChanged runs, so a form freed by another
  // form's repaint is skipped rather than touched.
  std::vector<std::pair<TForm*, ComponentGuard>> forms;
  for (int i = 0; i < Screen->FormCount(); ++i) forms.emplace_back(Screen->Forms(i), ComponentGuard(Screen->Forms(i)));
  // A form on its way out keeps its frame: its handlers may no longer find their controls.
  for (auto& [f, g] : forms)
    if (g && !f->HasState(csDestroying)) f->FrameChanged();
}

}  // namespace tv
