/*
 * Paints form frames and popup menus from the current skin. The frame look fills the window with
 * the FORM section and the title band with FORMTITLE, then draws the border mask, the caption and
 * the title buttons. The menu look fills the menu, its icon gutter, its border and its items. Both
 * fall back to the manager's global colours wherever a section or mask is missing.
 * ApplySkinToForms installs the looks for the default manager through SetFrameLook/SetMenuLook and
 * keeps them alive in file-level pointers; RemoveSkinFromForms uninstalls them only for the
 * manager that installed them.
 */
#include "skin/sFormFrame.h"

#include <algorithm>
#include <memory>

#include "framework/controls/Look.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCanvas.h"
#include "skin/sMaskPaint.h"
#include "skin/sSkinLoader.h"
#include "skin/sSkinManager.h"

namespace tv {

namespace {

// Title bar button images among the constant lookups.
enum : int { kClose = 0, kCloseAlone = 1, kMax = 2, kNorm = 3, kMin = 4 };

// A section name the manager does not know gives nullptr.
const TsGeneralData* SectionOf(const TsSkinManager& m, const std::string& name) {
  const int i = m.SectionIndexOf(name);
  return i >= 0 ? &m.gd()[static_cast<std::size_t>(i)] : nullptr;
}

const TsGenState& StateOf(const TsGeneralData& s, int state) {
  // Sections with fewer than two states always use Props[0]; otherwise the state is clamped to 0
  // or 1, so a pressed state of 2 reads the hot props.
  return s.Props[s.States < 2 ? 0 : static_cast<std::size_t>(std::clamp(state, 0, 1))];
}

// The section's own background in a state: its gradient with the colour taking what the gradient
// leaves, or the plain colour. Frames and menus have nothing behind them to show through.
void FillSection(TBitmap& bmp, const TRect& r, const TsGeneralData& s, int state) {
  const TsGenState& st = StateOf(s, state);
  // For example, a GradientPercent of 70 draws the gradient and then blends the colour over it at
  // 30.
  const int g = std::clamp(st.GradientPercent, 0, 100);
  if (g > 0 && !st.GradientArray.empty()) {
    FillGradient(bmp, r, st.GradientArray);
    if (g < 100) BlendColor(bmp, r, st.Color, 100 - g);
  } else {
    FillColor(bmp, r, st.Color);
  }
}

const TsMaskData* MaskAt(const TsSkinManager& m, int index) {
  // A negative or out-of-range index gives nullptr, and callers then draw their fallback.
  return index >= 0 && index < static_cast<int>(m.ma().size()) ? &m.ma()[static_cast<std::size_t>(index)] : nullptr;
}

void Text(TBitmap& bmp, const std::string& text, TRect r, const TFont& font, bool bold, TColor color, UINT format) {
  TCanvas& c = bmp.Canvas();
  c.Font().Assign(font);
  if (bold) c.Font().SetStyle(c.Font().Style() | fsBold);
  c.Font().SetColor(color);
  // A clear brush lets the background show behind the glyphs; the solid brush is restored
  // afterwards for later fills on the same canvas.
  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.DrawText(text, r, format | DT_SINGLELINE | DT_NOPREFIX);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
}

}  // namespace

// ---- the frame ----------------------------------------------------------------------------------

TFrameMetrics TsFormFrameLook::Metrics() const {
  const TsSkinData& d = manager_.SkinData();
  TFrameMetrics m;
  m.Border = d.BorderWidth > 0 ? d.BorderWidth : 4;
  // The title is at least one pixel taller than the border, for example a border of 8 with a title
  // height of 5 gives a top of 9.
  m.Top = std::max(d.TitleHeight > 0 ? static_cast<int>(d.TitleHeight) : 30, m.Border + 1);
  if (const TsMaskData* close = MaskAt(manager_, manager_.ConstData().TitleButtons[kClose]))
    m.Button = {MaskFrameWidth(*close), MaskFrameHeight(*close)};
  else
    m.Button = {26, 20};
  m.ButtonSpacing = std::max<int>(0, d.BISpacing);
  m.ButtonRight = std::max<int>(0, d.BIRightMargin);
  // BIVAlign 1 gives -1 instead of a top offset; otherwise the buttons sit below the border plus
  // the skin's top margin.
  m.ButtonTop = d.BIVAlign == 1 ? -1 : m.Border + std::max<int>(0, d.BITopMargin);
  return m;
}

void TsFormFrameLook::Paint(TBitmap& target, const TFrameState& state) {
  const TFrameLayout& l = *state.Layout;
  // An active form paints with the state-1 props, an inactive one with Props[0].
  const int s = state.Active ? 1 : 0;
  const TsGeneralData* form = SectionOf(manager_, "FORM");
  const TsGeneralData* title = SectionOf(manager_, "FORMTITLE");
  // The title band runs from the window top down to the client top.
  const TRect band{l.Window.Left, l.Window.Top, l.Window.Right, l.Client.Top};
  if (form)
    FillSection(target, l.Window, *form, s);
  else
    FillColor(target, l.Window, manager_.GetGlobalColor());
  // The title fill goes over the form fill inside the band.
  if (title) FillSection(target, band, *title, s);
  if (form)
    if (const TsMaskData* border = MaskAt(manager_, form->BorderMask))
      PaintMaskFrame(target, l.Window, *border, manager_.MasterBitmap(), s, nullptr);

  const TColor textColor = title ? StateOf(*title, s).FontColor : manager_.GetGlobalFontColor();
  Text(target, state.Caption, l.CaptionText, state.Font, true, textColor, DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS);

  const auto& images = manager_.ConstData().TitleButtons;
  for (int i = 0; i < static_cast<int>(l.Buttons.size()); ++i) {
    const TTitleButtonPlace& b = l.Buttons[static_cast<std::size_t>(i)];
    int image = kClose;
    switch (b.Kind) {
      // A close button that stands alone uses its own image.
      case TTitleButton::Close: image = l.Buttons.size() == 1 ? kCloseAlone : kClose; break;
      case TTitleButton::Maximize: image = kMax; break;
      case TTitleButton::Restore: image = kNorm; break;
      case TTitleButton::Minimize: image = kMin; break;
    }
    // Pressed wins over hot: 2 means pressed, 1 hot and 0 normal.
    const int look = i == state.PressedButton ? 2 : (i == state.HotButton ? 1 : 0);
    if (const TsMaskData* mask = MaskAt(manager_, images[static_cast<std::size_t>(image)])) {
      DrawMaskGlyph(target, b.Rect.Left, b.Rect.Top, *mask, manager_.MasterBitmap(), look);
    } else {
      // Without a mask, a hot or pressed button is filled with the title's state-1 colour when
      // there is a title section, and the glyph is drawn in the caption colour.
      if (look > 0 && title) FillColor(target, b.Rect, StateOf(*title, 1).Color);
      DrawTitleGlyph(target.Canvas(), b.Rect, b.Kind, textColor);
    }
  }
}

std::optional<TClientColors> TsFormFrameLook::ClientColors() const {
  const TsGeneralData* form = SectionOf(manager_, "FORM");
  // Always returns a value: FORM's normal colour when that section exists, else the global colour.
  return TClientColors{form ? form->Props[0].Color : manager_.GetGlobalColor(), manager_.GetGlobalFontColor()};
}

// ---- the menu -----------------------------------------------------------------------------------

void TsPopupMenuLook::Paint(TBitmap& target, const TMenuPaintInfo& info) {
  const TRect& client = info.Client;
  const TColor background = manager_.GetGlobalColor();
  FillColor(target, client, background);
  // The gutter ends at the first item's left edge plus Gutter; with no items it is measured from
  // the client's left edge.
  const int firstLeft = info.Items.empty() ? client.Left : info.Items.front().Rect.Left;
  if (const TsGeneralData* ico = SectionOf(manager_, manager_.MenuSupport().IcoLineSkin))
    FillSection(target, {client.Left, client.Top, firstLeft + info.Gutter, client.Bottom}, *ico, 0);
  if (const TsGeneralData* form = SectionOf(manager_, "FORM"))
    if (const TsMaskData* border = MaskAt(manager_, form->BorderMask))
      PaintMaskFrame(target, client, *border, manager_.MasterBitmap(), 0, nullptr);

  const TsGeneralData* item = SectionOf(manager_, "MENUITEM");
  const TsGeneralData* line = SectionOf(manager_, "MENULINE");
  const TColor normalText = item ? StateOf(*item, 0).FontColor : manager_.GetGlobalFontColor();
  const TColor hotBack = item ? StateOf(*item, 1).Color : manager_.GetHighLightColor(true);
  const TColor hotText = item ? StateOf(*item, 1).FontColor : manager_.GetHighLightFontColor(true);
  for (const TMenuPaintItem& it : info.Items) {
    const TRect& er = it.Rect;
    if (it.Line) {
      // A separator is a 1-pixel line across the middle of its row, starting 2 pixels past the
      // gutter and ending 2 pixels before the right edge.
      const int y = er.Top + er.Height() / 2;
      FillColor(target, {er.Left + info.Gutter + 2, y, er.Right - 2, y + 1},
                line ? StateOf(*line, 0).Color : normalText);
      continue;
    }
    // Disabled items are never drawn hot.
    const bool hot = it.Hot && it.Enabled;
    if (hot) FillColor(target, er, hotBack);
    TColor text = hot ? hotText : normalText;
    // Disabled text is a mix of the normal text colour and the background, with weight 40.
    if (!it.Enabled) text = MixColors(normalText, background, 40);
    if (it.Checked) Look().DrawCheck(target.Canvas(), {er.Left, er.Top, er.Left + info.Gutter, er.Bottom}, text);
    // The default item's caption is drawn bold.
    Text(target, it.Caption, {er.Left + info.Gutter, er.Top, er.Right - info.RightMargin, er.Bottom}, info.Font,
         it.Default, text, DT_LEFT | DT_VCENTER);
  }
}

// ---- installing ---------------------------------------------------------------------------------

namespace {
std::unique_ptr<TsFormFrameLook> gFrameLook;
std::unique_ptr<TsPopupMenuLook> gMenuLook;
const TsSkinManager* gOwner = nullptr;
}  // namespace

void ApplySkinToForms(TsSkinManager& manager) {
  // Only the default manager's looks are installed; other managers return without changing
  // anything.
  if (!manager.IsDefault()) return;
  // When a rule is off, its look is null, so installing it removes any look that was installed
  // before.
  auto frame = (manager.SkinningRules() & srStdForms) ? std::make_unique<TsFormFrameLook>(manager) : nullptr;
  auto menu = manager.SkinnedPopups() ? std::make_unique<TsPopupMenuLook>(manager) : nullptr;
  gOwner = &manager;
  // The new looks are in place before the old ones go.
  SetMenuLook(menu.get());
  SetFrameLook(frame.get());
  // Moving the new looks in destroys the previous ones only after the new ones are in place.
  gFrameLook = std::move(frame);
  gMenuLook = std::move(menu);
}

void RemoveSkinFromForms(const TsSkinManager& manager) {
  // A call from a manager that did not install the looks does nothing.
  if (gOwner != &manager) return;
  SetMenuLook(nullptr);
  SetFrameLook(nullptr);
  gFrameLook.reset();
  gMenuLook.reset();
  gOwner = nullptr;
}

}  // namespace tv
