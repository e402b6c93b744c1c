/*
 * Lays out and paints a tool bar's buttons in a single row. The bar keeps its own list of
 * children, order_, updated from CM_CONTROLLISTCHANGE messages. LayoutButtons walks that list and
 * places each visible button, stepping past any other visible control on the bar. Buttons ask the
 * bar for a new layout when their style or bounds change. Two flags stop the resulting recursion:
 * placing_ on the button and layingOut_ on the bar. Painting the bar also runs the layout again,
 * so buttons follow controls that moved without telling the bar.
 */
#include "framework/controls/TToolBar.h"

#include <algorithm>

#include "framework/controls/Look.h"
#include "framework/graphics/TCanvas.h"
#include "framework/graphics/TImageList.h"

namespace tv {

namespace {
constexpr int kButtonTop = 2;
constexpr int kDefaultSpacerWidth = 8;
}  // namespace

// ---- TToolButton ---------------------------------------------------------------------------------

TToolButton::TToolButton(TComponent* owner) : TPressControl(owner) {
  SetBounds(0, 0, 23, 22);
  SetControlStyle(ControlStyle() & ~csClickEvents);
}

// Gives nullptr when there is no parent or the parent is not a TToolBar, so every caller must
// handle a free-standing button.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetStyle(TToolButtonStyle s) {
  if (s == style_) return;
  const bool wasSpacer = IsSpacer();
  style_ = s;
  // The default spacer width is applied only on the change from a button style to a spacer style;
  // switching between separator and divider keeps the current width.
  if (IsSpacer() && !wasSpacer) SetWidth(kDefaultSpacerWidth);
  // Only check buttons keep a latched Down; any other style releases it so the button is not
  // painted stuck down.
  if (style_ != tbsCheck) down_ = false;
  // The change between spacer and button alters the width the bar gives this button, so the row is
  // placed again.
  if (TToolBar* bar = ToolBar()) bar->LayoutButtons();
  Invalidate();
}

void TToolButton::SetDown(bool v) {
  if (v == down_) return;
  down_ = v;
  Invalidate();
}

void TToolButton::SetImageIndex(int v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  Invalidate();
}

// The bar places buttons through here; placing_ makes the SetBounds override below skip calling
// LayoutButtons from inside a layout.
void TToolButton::SetBoundsFromBar(int left, int top, int width, int height) {
  placing_ = true;
  TControl::SetBounds(left, top, width, height);
  placing_ = false;
}

// Any other bounds change triggers a new layout while the button sits on a bar. That layout then
// replaces Left and Top, and the width unless the button is a spacer.
void TToolButton::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  if (!placing_)
    if (TToolBar* bar = ToolBar()) bar->LayoutButtons();
}

// Spacers never take a press, so they never get a pressed state or a click.
bool TToolButton::CanPress() const { return !IsSpacer() && TPressControl::CanPress(); }

void TToolButton::Released() {
  if (style_ == tbsCheck) SetDown(!down_);
}

void TToolButton::Paint(TCanvas& canvas) {
  const TRect r = ClientRect();
  if (style_ == tbsDivider) {
    // The divider's line is drawn just left of the middle, e.g. width 8 gives x = 3; a separator
    // draws nothing and the bar shows through.
    Look().EtchedVLine(canvas, r.Width() / 2 - 1, r.Top, r.Bottom);
    return;
  }
  if (style_ == tbsSeparator) return;
  TToolBar* bar = ToolBar();
  // A button with no bar paints as flat.
  const bool flat = !bar || bar->Flat();
  const bool sunk = pressed_ || down_;
  const int state = sunk ? lsPressed : (hot_ && IsEnabledInTree() ? lsHot : lsNormal);
  // When the look has skinned the face, the classic frames below are skipped and the content area
  // only shrinks by one pixel.
  const bool skinned = Look().PaintFace(canvas, *this, state);
  // A latched check button that is not being held is filled with cl3DLight inside its border, so
  // it looks different from a held press.
  if (down_ && !pressed_ && !skinned) {
    canvas.Brush().SetColor(cl3DLight);
    canvas.FillRect(r.Inflated(-1, -1));
  }
  TRect face = r;
  if (skinned) {
    face = face.Inflated(-1, -1);
  } else if (sunk) {
    Look().Frame3D(canvas, face, clBtnShadow, clBtnHighlight);
  } else if (!flat || (hot_ && IsEnabledInTree())) {
    Look().Frame3D(canvas, face, clBtnHighlight, clBtnShadow);
  } else {
    face = face.Inflated(-1, -1);
  }
  // Content shifts one pixel right and down while sunk.
  if (sunk) face.Offset(1, 1);
  canvas.Font().Assign(Font());
  const bool showCaption = bar && bar->ShowCaptions() && !Caption().empty();
  TImageList* images = bar ? bar->Images() : nullptr;
  // An image is drawn only when the bar has an image list and the index is in range; the default
  // index of -1 draws none.
  const bool hasImage = images && imageIndex_ >= 0 && imageIndex_ < images->Count();
  int textTop = face.Top;
  if (hasImage) {
    const int ix = face.Left + (face.Width() - images->Width()) / 2;
    // With a caption, the image sits one pixel below the face top and the text starts one pixel
    // under it. For example, face.Top 1 and image height 16 give an image at y 2 and text from y
    // 19.
    const int iy = showCaption ? face.Top + 1 : face.Top + (face.Height() - images->Height()) / 2;
    images->Draw(canvas, ix, iy, imageIndex_);
    textTop = iy + images->Height() + 1;
  }
  if (showCaption) {
    TRect tr = face;
    tr.Top = textTop;
    // Beneath an image the caption is top-aligned; with no image it is centred vertically in the
    // face.
    const UINT format = DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | (hasImage ? DT_TOP : DT_VCENTER);
    Look().ControlCaption(canvas, *this, Caption(), tr, format, state, Font().Color());
  }
}

// ---- TToolBar ------------------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
  // Lets other controls be placed on the bar; the layout flows the buttons around them.
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetBounds(0, 0, 150, 29);
  SetAlign(alTop);
}

void TToolBar::SetShowCaptions(bool v) {
  if (v == showCaptions_) return;
  showCaptions_ = v;
  Invalidate();
}

void TToolBar::SetButtonWidth(int v) {
  if (v == buttonWidth_) return;
  buttonWidth_ = v;
  LayoutButtons();
}

void TToolBar::SetButtonHeight(int v) {
  if (v == buttonHeight_) return;
  buttonHeight_ = v;
  LayoutButtons();
}

void TToolBar::SetFlat(bool v) {
  if (v == flat_) return;
  flat_ = v;
  Invalidate();
}

void TToolBar::SetImages(TImageList* images) {
  // Unlike the other setters, this always invalidates, even when the same list is set again.
  images_ = images;
  Invalidate();
}

int TToolBar::ButtonCount() const {
  // Counts only TToolButton children, so other controls on the bar are not counted.
  return static_cast<int>(std::count_if(order_.begin(), order_.end(),
                                        [](TControl* c) { return dynamic_cast<TToolButton*>(c) != nullptr; }));
}

// The index counts buttons only, so Buttons(0) is the first button even when another control comes
// earlier in order_. A negative or too-large index gives nullptr.
TToolButton* TToolBar::Buttons(int index) const {
  for (TControl* c : order_) {
    auto* b = dynamic_cast<TToolButton*>(c);
    if (b && index-- == 0) return b;
  }
  return nullptr;
}

void TToolBar::LayoutButtons() {
  // Skips nested calls, and skips the layout entirely while loading; Loaded runs it afterwards.
  if (layingOut_ || HasState(csLoading)) return;
  layingOut_ = true;
  std::vector<TControl*> others;
  for (TControl* c : order_)
    if (!dynamic_cast<TToolButton*>(c) && c->Visible()) others.push_back(c);
  int x = 0;
  for (TControl* c : order_) {
    auto* b = dynamic_cast<TToolButton*>(c);
    if (!b || !b->Visible()) continue;
    // Spacers keep their own width; every other button gets buttonWidth_.
    const int w = b->IsSpacer() ? b->Width() : buttonWidth_;
    // Skip past any other control the button would cover.
    for (bool moved = true; moved;) {
      // Passes repeat until one moves nothing, because stepping past one control can land on
      // another. With w 23 and others A at 50..70 and B at 10..55: B moves x from 0 to 55, the
      // next pass A moves it to 70, and the third pass stops.
      moved = false;
      for (TControl* o : others) {
        if (x < o->Left() + o->Width() && o->Left() < x + w) {
          x = o->Left() + o->Width();
          moved = true;
        }
      }
    }
    // All buttons share the same top and height, whatever their own bounds were.
    b->SetBoundsFromBar(x, kButtonTop, w, buttonHeight_);
    x += w;
  }
  layingOut_ = false;
}

void TToolBar::Loaded() {
  TWinControl::Loaded();
  // Places the buttons that LayoutButtons skipped while csLoading was set.
  LayoutButtons();
}

void TToolBar::WndProc(TMessage& m) {
  if (m.Msg == CM_CONTROLLISTCHANGE) {
    // WParam carries the child and LParam is nonzero when the child is added. Erasing first keeps
    // each child in order_ once and moves a re-added child to the end.
    auto* c = reinterpret_cast<TControl*>(m.WParam);
    std::erase(order_, c);
    if (m.LParam) order_.push_back(c);
    LayoutButtons();
  }
  // The base class still handles every message, including this one.
  TWinControl::WndProc(m);
}

void TToolBar::Paint(TCanvas& canvas) {
  // Other controls may have moved since the last layout.
  LayoutButtons();
  // When the look has skinned the bar, the plain colour fill is skipped.
  if (Look().PaintFace(canvas, *this, lsNormal)) return;
  canvas.Brush().SetColor(Color());
  canvas.FillRect(ClientRect());
}

}  // namespace tv
