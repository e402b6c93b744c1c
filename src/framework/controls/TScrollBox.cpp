/*
 * Runs a scroll box with three cooperating classes. TControlScrollBar holds one axis's range,
 * position, increment and visibility, and defers all layout to its box. TScrollBoxClient is the
 * inner window that children are moved into, and it paints through the box's PaintClient.
 * TScrollBox places the client inside the border and the bars, and draws and hit-tests the bars
 * itself. Scrolling goes through ApplyPosition, which clamps the position and moves every child by
 * the difference. Children's Left and Top therefore include the scroll offset, which
 * UpdateScrollBars adds back when it measures the extent.
 */
#include "framework/controls/TScrollBox.h"

#include <algorithm>

#include "framework/controls/Look.h"
#include "framework/graphics/TCanvas.h"

namespace tv {

namespace {
// Smallest thumb length in pixels; a track shorter than this shows no thumb.
constexpr int kMinThumb = 8;
}

// ---- TControlScrollBar ------------------------------------------------------------------------------

void TControlScrollBar::SetRange(int v) {
  // autoScroll_ is turned off before the equality check, so even setting the current range
  // switches the box to manual ranges.
  v = std::max(0, v);
  // An explicit range replaces the automatic one.
  box_->autoScroll_ = false;
  if (v == range_) return;
  range_ = v;
  box_->UpdateScrollBars();
}

void TControlScrollBar::SetPosition(int v) {
  // Bars are updated first so the clamp in ApplyPosition uses the current range and page.
  box_->UpdateScrollBars();
  box_->ApplyPosition(*this, v);
}

void TControlScrollBar::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  box_->UpdateScrollBars();
}

int TControlScrollBar::PageSize() const {
  const TRect c = box_->ClientArea();
  return kind_ == sbHorizontal ? c.Width() : c.Height();
}

// For example, range 500 with page 200 gives 300; a range smaller than the page gives 0.
int TControlScrollBar::MaxPosition() const { return std::max(0, range_ - PageSize()); }

// ---- TScrollBoxClient --------------------------------------------------------------------------------

TScrollBoxClient::TScrollBoxClient(TScrollBox* box) : TWinControl(box), box_(box) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetParentColor(true);
}

void TScrollBoxClient::Paint(TCanvas& canvas) { box_->PaintClient(canvas, ClientRect()); }

// ---- TScrollBox -----------------------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  client_ = new TScrollBoxClient(this);
  // client_ is assigned before SetParent, so WndProc's control-list hook sees c == client_ and
  // keeps the client a direct child of the box.
  client_->SetParent(this);
  SetBounds(0, 0, 185, 41);
  UpdateScrollBars();
}

void TScrollBox::SetAutoScroll(bool v) {
  if (v == autoScroll_) return;
  autoScroll_ = v;
  UpdateScrollBars();
}

void TScrollBox::SetBorderStyle(TFormBorderStyle s) {
  // Any style other than bsNone becomes bsSingle, which BorderWidth turns into a 2-pixel inset.
  if (s != bsNone) s = bsSingle;
  if (s == borderStyle_) return;
  borderStyle_ = s;
  UpdateScrollBars();
  Invalidate();
}

TRect TScrollBox::ClientArea() const {
  const int b = BorderWidth();
  // For example, a 185x41 box with a single border and only the vertical bar shown gives w = 185 -
  // 4 - 16 = 165 and h = 37, that is {2, 2, 167, 39}.
  const int w = std::max(0, Width() - 2 * b - (vert_.showing_ ? kScrollBarSize : 0));
  const int h = std::max(0, Height() - 2 * b - (horz_.showing_ ? kScrollBarSize : 0));
  return {b, b, b + w, b + h};
}

TRect TScrollBox::ClientRect() const {
  const TRect a = ClientArea();
  // The same size as ClientArea but at the origin, matching the coordinates of the client window's
  // children.
  return {0, 0, a.Width(), a.Height()};
}

void TScrollBox::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  std::vector<TControl*> children;
  for (int i = 0; i < client_->ControlCount(); ++i) children.push_back(client_->Controls(i));
  // Every child is moved, hidden ones too, so all keep the same offset.
  for (TControl* c : children) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  Invalidate();
}

void TScrollBox::ApplyPosition(TControlScrollBar& bar, int position) {
  // For example, position 100 with a request of 160 and a MaxPosition of 120 clamps to 120, giving
  // delta -20, and the children move 20 pixels up or left.
  position = std::clamp(position, 0, bar.MaxPosition());
  const int delta = bar.position_ - position;
  if (delta == 0) return;
  bar.position_ = position;
  if (bar.kind_ == sbHorizontal)
    ScrollBy(delta, 0);
  else
    ScrollBy(0, delta);
}

void TScrollBox::ScrollInView(TControl* control) {
  // Ignores null, controls outside the client, and the client itself.
  if (!control || !client_->ContainsControl(control) || control == client_) return;
  TPoint p{control->Left(), control->Top()};
  // Sums the offsets of intermediate parents to get the control's position in client coordinates.
  for (TControl* c = control->Parent(); c && c != client_; c = c->Parent()) {
    p.X += c->Left();
    p.Y += c->Top();
  }
  const TRect page = ClientRect();
  // A start before the page scrolls back by that much. An end past the page scrolls forward by the
  // overshoot, but no more than start, so a control larger than the page shows its leading edge.
  // With page 100: start 80 and size 50 scroll 30; start 20 and size 200 scroll 20.
  auto fit = [&](TControlScrollBar& bar, int start, int size, int pageSize) {
    if (start < 0)
      ApplyPosition(bar, bar.position_ + start);
    else if (start + size > pageSize)
      ApplyPosition(bar, bar.position_ + std::min(start, start + size - pageSize));
  };
  // Ranges and visibility must be current before fit reads MaxPosition and the page.
  UpdateScrollBars();
  fit(horz_, p.X, control->Width(), page.Width());
  fit(vert_, p.Y, control->Height(), page.Height());
}

void TScrollBox::UpdateScrollBars() {
  // updating_ makes nested calls return at once while an update is running.
  if (updating_ || !client_) return;
  updating_ = true;
  if (autoScroll_) {
    int right = 0, bottom = 0;
    for (int i = 0; i < client_->ControlCount(); ++i) {
      TControl* c = client_->Controls(i);
      if (!c->Visible()) continue;
      // Adding the position back makes the range the content extent whatever the scroll. For
      // example, a child at Left -50 with width 300 and position 50 gives 300.
      right = std::max(right, c->Left() + c->Width() + horz_.position_);
      bottom = std::max(bottom, c->Top() + c->Height() + vert_.position_);
    }
    horz_.range_ = right;
    vert_.range_ = bottom;
  }
  const bool oldH = horz_.showing_, oldV = vert_.showing_;
  const int b = BorderWidth();
  const int w = Width() - 2 * b;
  const int h = Height() - 2 * b;
  // Each bar's room depends on the other bar. The vertical bar is judged against the full height,
  // the horizontal against the width left beside it, and then the vertical is judged again against
  // the height left above a new horizontal bar. For example, with h 100, range 90 and a horizontal
  // bar shown, 90 > 84, so the vertical bar shows.
  bool showV = vert_.visible_ && vert_.range_ > h;
  const bool showH = horz_.visible_ && horz_.range_ > w - (showV ? kScrollBarSize : 0);
  if (showH && !showV) showV = vert_.visible_ && vert_.range_ > h - kScrollBarSize;
  horz_.showing_ = showH;
  vert_.showing_ = showV;
  // A smaller range or a larger page may leave the position past its end.
  ApplyPosition(horz_, horz_.position_);
  ApplyPosition(vert_, vert_.position_);
  client_->SetBoundsRect(ClientArea());
  // The whole box is repainted only when a bar appears or disappears.
  if (oldH != showH || oldV != showV) Invalidate();
  updating_ = false;
}

// The box's own layout is just the bars and the client window, so the incoming rect is ignored.
void TScrollBox::AlignControls(TRect&) { UpdateScrollBars(); }

void TScrollBox::SetBounds(int left, int top, int width, int height) {
  TWinControl::SetBounds(left, top, width, height);
  UpdateScrollBars();
}

void TScrollBox::WndProc(TMessage& m) {
  // For a control-list change with a nonzero LParam naming a control other than the client, the
  // base handles the message first, and then the control is moved into the client window.
  if (m.Msg == CM_CONTROLLISTCHANGE && m.LParam && client_) {
    auto* c = reinterpret_cast<TControl*>(m.WParam);
    if (c != client_) {
      // Children live in the client window.
      TWinControl::WndProc(m);
      c->SetParent(client_);
      UpdateScrollBars();
      return;
    }
  }
  TWinControl::WndProc(m);
}

TRect TScrollBox::BarRect(TScrollBarKind kind) const {
  const TRect a = ClientArea();
  if (kind == sbVertical)
    return vert_.showing_ ? TRect{a.Right, a.Top, a.Right + kScrollBarSize, a.Bottom} : TRect{};
  return horz_.showing_ ? TRect{a.Left, a.Bottom, a.Right, a.Bottom + kScrollBarSize} : TRect{};
}

TRect TScrollBox::ThumbRect(TScrollBarKind kind) const {
  const TRect bar = BarRect(kind);
  if (bar.IsEmpty()) return {};
  const TControlScrollBar& sb = Bar(kind);
  const bool vertical = kind == sbVertical;
  const int length = vertical ? bar.Height() : bar.Width();
  // The track excludes the two arrow buttons.
  const int track = length - 2 * kScrollBarSize;
  if (track < kMinThumb || sb.range_ <= 0) return {};
  // For example, a 200-pixel bar gives a track of 168. Page 100 and range 400 give a thumb of 42.
  // MaxPosition 300 and position 150 give an offset of 16 + 126 * 150 / 300 = 79.
  const int thumb = std::clamp(track * sb.PageSize() / sb.range_, kMinThumb, track);
  const int maxPos = sb.MaxPosition();
  const int offset = kScrollBarSize + (maxPos > 0 ? (track - thumb) * sb.position_ / maxPos : 0);
  if (vertical) return {bar.Left, bar.Top + offset, bar.Right, bar.Top + offset + thumb};
  return {bar.Left + offset, bar.Top, bar.Left + offset + thumb, bar.Bottom};
}

void TScrollBox::PaintBar(TCanvas& canvas, TScrollBarKind kind) {
  const TRect bar = BarRect(kind);
  if (bar.IsEmpty()) return;
  const bool vertical = kind == sbVertical;
  const bool enabled = IsEnabledInTree();
  canvas.Brush().SetColor(cl3DLight);
  canvas.FillRect(bar);
  const TRect first = vertical ? TRect{bar.Left, bar.Top, bar.Right, bar.Top + kScrollBarSize}
                               : TRect{bar.Left, bar.Top, bar.Left + kScrollBarSize, bar.Bottom};
  const TRect second = vertical ? TRect{bar.Left, bar.Bottom - kScrollBarSize, bar.Right, bar.Bottom}
                                : TRect{bar.Right - kScrollBarSize, bar.Top, bar.Right, bar.Bottom};
  // Only the arrows show the disabled state; the track and the thumb draw the same either way.
  const TColor arrow = enabled ? clBtnText : clGrayText;
  Look().ButtonFace(canvas, first, false);
  Look().DrawArrow(canvas, first, vertical ? TArrow::Up : TArrow::Left, arrow);
  Look().ButtonFace(canvas, second, false);
  Look().DrawArrow(canvas, second, vertical ? TArrow::Down : TArrow::Right, arrow);
  const TRect thumb = ThumbRect(kind);
  if (!thumb.IsEmpty()) Look().ButtonFace(canvas, thumb, false);
}

void TScrollBox::Paint(TCanvas& canvas) {
  // Children may have moved or resized since the last pass.
  UpdateScrollBars();
  TRect r{0, 0, Width(), Height()};
  if (!Look().PaintFace(canvas, *this, lsNormal)) {
    canvas.Brush().SetColor(Color());
    canvas.FillRect(r);
    if (borderStyle_ == bsSingle) Look().SunkenFrame(canvas, r);
  }
  PaintBar(canvas, sbHorizontal);
  PaintBar(canvas, sbVertical);
  // The corner square where both bars meet is filled separately.
  if (horz_.showing_ && vert_.showing_) {
    const TRect a = ClientArea();
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect({a.Right, a.Bottom, a.Right + kScrollBarSize, a.Bottom + kScrollBarSize});
  }
}

void TScrollBox::PaintClient(TCanvas& canvas, const TRect& rect) {
  canvas.Brush().SetColor(Color());
  canvas.FillRect(rect);
}

bool TScrollBox::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  ComponentGuard guard(this);
  // The base raises the handler first. If it was handled or the box was destroyed, there is no
  // scrolling; otherwise the box scrolls and always reports the wheel as handled.
  if (TWinControl::DoMouseWheelDown(shift, mousePos) || !guard) return true;
  UpdateScrollBars();
  // The step is clamped by ApplyPosition, so scrolling past the end stops at MaxPosition.
  ApplyPosition(vert_, vert_.position_ + wheelStep_);
  return true;
}

bool TScrollBox::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  ComponentGuard guard(this);
  if (TWinControl::DoMouseWheelUp(shift, mousePos) || !guard) return true;
  UpdateScrollBars();
  ApplyPosition(vert_, vert_.position_ - wheelStep_);
  return true;
}

void TScrollBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && IsEnabledInTree()) {
    for (TScrollBarKind kind : {sbVertical, sbHorizontal}) {
      const TRect bar = BarRect(kind);
      if (!bar.Contains({x, y})) continue;
      TControlScrollBar& sb = Bar(kind);
      const bool vertical = kind == sbVertical;
      const int along = vertical ? y - bar.Top : x - bar.Left;
      const int length = vertical ? bar.Height() : bar.Width();
      const TRect thumb = ThumbRect(kind);
      // The arrow zones step by the increment, the thumb starts a drag that remembers the grab
      // offset, and the rest of the track pages by the client size.
      if (along < kScrollBarSize) {
        ApplyPosition(sb, sb.position_ - sb.increment_);
      } else if (along >= length - kScrollBarSize) {
        ApplyPosition(sb, sb.position_ + sb.increment_);
      } else if (thumb.Contains({x, y})) {
        dragging_ = true;
        dragKind_ = kind;
        dragOffset_ = vertical ? y - thumb.Top : x - thumb.Left;
      } else {
        const int thumbStart = vertical ? thumb.Top : thumb.Left;
        const bool before = (vertical ? y : x) < thumbStart;
        ApplyPosition(sb, before ? sb.position_ - sb.PageSize() : sb.position_ + sb.PageSize());
      }
      // One bar at most takes the click; the base MouseDown still runs afterwards.
      Invalidate();
      break;
    }
  }
  TWinControl::MouseDown(button, shift, x, y);
}

void TScrollBox::MouseMove(TShiftState shift, int x, int y) {
  if (dragging_) {
    const TRect bar = BarRect(dragKind_);
    const TRect thumb = ThumbRect(dragKind_);
    TControlScrollBar& sb = Bar(dragKind_);
    if (!bar.IsEmpty() && !thumb.IsEmpty()) {
      const bool vertical = dragKind_ == sbVertical;
      const int track = (vertical ? bar.Height() : bar.Width()) - 2 * kScrollBarSize;
      const int thumbLen = vertical ? thumb.Height() : thumb.Width();
      // This is where the thumb's leading edge should be within the track, so the grab point stays
      // under the pointer.
      const int start = (vertical ? y - bar.Top : x - bar.Left) - kScrollBarSize - dragOffset_;
      const int free = track - thumbLen;
      // The thumb offset maps linearly back to a position. For example, track 168, thumb 42 and
      // free 126 with MaxPosition 300 map start 63 to 150; out-of-track values are clamped by
      // ApplyPosition.
      if (free > 0) ApplyPosition(sb, start * sb.MaxPosition() / free);
      Invalidate();
    }
  }
  TWinControl::MouseMove(shift, x, y);
}

void TScrollBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Any left release ends a drag, wherever the pointer is.
  if (button == mbLeft) dragging_ = false;
  TWinControl::MouseUp(button, shift, x, y);
}

}  // namespace tv
