/*
 * Implements the child tree of a windowed control. Windowless and windowed children live in
 * separate vectors, and windowed ones are also kept in a tab-order list. Each insertion or removal
 * keeps the parent pointer, capture, host and alignment in step. Focus and Tab navigation go
 * through the host. The handle is a virtual one whose procedure routes messages to WindowProc and
 * turns exceptions into the window exception handler. Layout places every child through AlignRects
 * before any resize handler fires. Walks that call out use TChildSnapshot, so children freed
 * meanwhile are skipped.
 */
#include "framework/WinControl.h"

#include <algorithm>

#include "framework/ControlHost.h"
#include "framework/Exceptions.h"
#include "framework/MouseCapture.h"
#include "framework/graphics/TCanvas.h"

namespace tv {

TChildSnapshot::TChildSnapshot(const TWinControl& parent) {
  items_.reserve(static_cast<std::size_t>(parent.ControlCount()));
  // Reads each child through Controls(i), so the snapshot keeps the windowless-first, then
  // windowed order, bottom of each z-order first.
  for (int i = 0; i < parent.ControlCount(); ++i) items_.emplace_back(parent.Controls(i));
}

// ---- TWinControl ---------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Children go with their parent, whoever owns them.
  while (!winControls_.empty() || !controls_.empty()) {
    // Windowed children are freed first, the last added first. RemoveControl runs before Free, so
    // each child is detached from this parent before it is destroyed.
    TControl* c = !winControls_.empty() ? static_cast<TControl*>(winControls_.back()) : controls_.back();
    RemoveControl(c);
    c->Free();
  }
  // Unregisters the virtual handle so that later messages sent or posted to it are dropped instead
  // of reaching a destroyed control.
  if (handle_) UnregisterWindowProc(handle_);
}

void TWinControl::BeforeDestruction() {
  Destroying();
  // Children are freed here, before the base class's BeforeDestruction and while this control is
  // still whole; the destructor's loop then finds the lists empty.
  while (!winControls_.empty() || !controls_.empty()) {
    TControl* c = !winControls_.empty() ? static_cast<TControl*>(winControls_.back()) : controls_.back();
    RemoveControl(c);
    c->Free();
  }
  TControl::BeforeDestruction();
}

void TWinControl::Restack(TControl* c, bool toFront) {
  // The end of each list is the top of the z-order, so moving to the front appends and moving to
  // the back inserts at the start. A control not in the list is left alone but is still
  // invalidated.
  auto move = [&](auto& list, auto* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    if (toFront)
      list.push_back(item);
    else
      list.insert(list.begin(), item);
  };
  if (c->IsWindowed())
    move(winControls_, static_cast<TWinControl*>(c));
  else
    move(controls_, c);
  c->Invalidate();
}

int TWinControl::ControlCount() const { return static_cast<int>(controls_.size() + winControls_.size()); }

// Indexes run through the windowless children first. With 2 windowless and 3 windowed children,
// index 3 is winControls_[1] and index 5 gives nullptr.
TControl* TWinControl::Controls(int index) const {
  if (index < 0) return nullptr;
  auto i = static_cast<std::size_t>(index);
  if (i < controls_.size()) return controls_[i];
  i -= controls_.size();
  return i < winControls_.size() ? winControls_[i] : nullptr;
}

void TWinControl::InsertControl(TControl* control) {
  // Inserting a control into the parent it already has does nothing, so the lists gain no
  // duplicates.
  if (!control || control->parent_ == this) return;
  if (control->IsWindowed()) {
    auto* w = static_cast<TWinControl*>(control);
    // Refuses a windowed child that is an ancestor of this control, or this control itself,
    // because that would turn the tree into a cycle.
    if (w->ContainsControl(this)) throw EInvalidOperation("A control cannot contain its own parent");
    winControls_.push_back(w);
    tabList_.push_back(w);
  } else {
    controls_.push_back(control);
  }
  control->parent_ = this;
  // Children that follow the parent's font or colour pick up this control's at once.
  if (control->parentFont_) control->Perform(CM_PARENTFONTCHANGED, 0, 0);
  if (control->parentColor_) control->Perform(CM_PARENTCOLORCHANGED, 0, 0);
  control->UpdateAnchorRules();
  // The LParam of CM_CONTROLLISTCHANGE is 1 for an insertion and 0 for a removal.
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 1);
  // Only an aligned child changes the layout; other children keep their bounds.
  if (control->align_ != alNone) Realign();
  control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
  if (!control || control->parent_ != this) return;
  control->Invalidate();
  // The host is told while the child is still in the tree. The capture is dropped if the child or
  // any of its descendants holds it.
  if (TControlHost* host = Host()) host->HostControlRemoved(control);
  ReleaseCaptureWithin(control);
  std::erase(controls_, control);
  auto same = [control](TWinControl* w) { return static_cast<TControl*>(w) == control; };
  std::erase_if(winControls_, same);
  std::erase_if(tabList_, same);
  control->parent_ = nullptr;
  // While this control is being destroyed, the list-change notice and the realign are skipped,
  // since every child is going anyway.
  if (!HasState(csDestroying)) {
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 0);
    if (control->align_ != alNone) Realign();
  }
}

bool TWinControl::ContainsControl(const TControl* control) const {
  // Walks up from `control` through its parents, so a control contains itself.
  for (const TControl* c = control; c; c = c->parent_)
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls, bool allLevels) const {
  // Child bounds are in this control's client coordinates; pos is shifted into the child's own
  // coordinates for HitTest and for the deeper search.
  auto test = [&](TControl* c) -> TControl* {
    if (!c->Visible()) return nullptr;
    if (!allowDisabled && !c->Enabled()) return nullptr;
    const TPoint local{pos.X - c->Left(), pos.Y - c->Top()};
    if (!c->BoundsRect().Contains(pos) || !c->HitTest(local)) return nullptr;
    if (allLevels && c->IsWindowed()) {
      if (TControl* inner = static_cast<TWinControl*>(c)->ControlAtPos(local, allowDisabled, allowWinControls, true))
        return inner;
    }
    return c;
  };
  // Lists are scanned from the end, the top of the z-order. Windowed children are tested before
  // windowless ones, so a windowed child wins at a point both cover.
  if (allowWinControls) {
    for (auto it = winControls_.rbegin(); it != winControls_.rend(); ++it)
      if (TControl* r = test(*it)) return r;
  }
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (TControl* r = test(*it)) return r;
  return nullptr;
}

HWND TWinControl::Handle() {
  if (!handle_) {
    // The handle is allocated on first use and kept until destruction. WindowProc is fetched on
    // every message, so a procedure installed later still receives it.
    handle_ = AllocateVirtualHandle([this](TMessage& m) {
      // As a window's main procedure: errors go to the error box, not to the sender.
      try {
        TWndMethod proc = WindowProc();
        proc(m);
      } catch (...) {
        HandleWindowException(this);
      }
    });
  }
  return handle_;
}

int TWinControl::TabOrder() const {
  // -1 when the control has no parent or is missing from the parent's tab list.
  if (!Parent()) return -1;
  auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (!Parent()) return;
  auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // An out-of-range order, negative ones included, moves the control to the end of the tab list;
  // e.g. with 3 others, order 7 becomes 3.
  if (order < 0 || order > static_cast<int>(list.size())) order = static_cast<int>(list.size());
  list.insert(list.begin() + order, this);
}

void TWinControl::SetTabStop(bool v) {
  if (v == tabStop_) return;
  tabStop_ = v;
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

bool TWinControl::CanFocus() const {
  if (!Host()) return false;
  // The loop stops before the topmost control, which is not checked. Every control from this one
  // up to just below the top must be visible and enabled.
  for (const TControl* c = this; c && c->Parent(); c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
  }
  return true;
}

void TWinControl::SetFocus() {
  TControlHost* host = Host();
  if (!host) return;
  // A control without a host returns quietly; one with a host that cannot take the focus throws.
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  host->HostSetFocusedControl(this);
}

bool TWinControl::Focused() const {
  TControlHost* host = Host();
  return host && host->HostActiveControl() == this;
}

void TWinControl::CollectTabList(std::vector<TWinControl*>& list) const {
  // Depth first, each control before its own children, which flattens the whole subtree into a
  // single tab order.
  for (TWinControl* c : tabList_) {
    list.push_back(c);
    c->CollectTabList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  CollectTabList(list);
  if (list.empty()) return nullptr;
  const int n = static_cast<int>(list.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (list[static_cast<std::size_t>(i)] == current) start = i;
  // When current is not in the list, the search starts past the end going forward, or before the
  // start going backward. The first or last control is then tried first: forward from n-1 gives
  // index 0.
  if (start < 0) start = goForward ? n - 1 : 0;
  int i = start;
  for (int step = 0; step < n; ++step) {
    // Wraps round at either end and takes at most n steps, stopping when it comes back to current.
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[static_cast<std::size_t>(i)];
    if (c == current) break;
    if ((!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this) && c->CanFocus()) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  // checkParent is false, so any descendant, however deep, can be chosen.
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, false)) next->SetFocus();
}

void TWinControl::Broadcast(TMessage& message) {
  bool done = false;
  TChildSnapshot(*this).ForEach([&](TControl* c) {
    if (done) return;
    if (c->IsWindowed()) {
      // A windowed child's answer comes back as SendMessage's result, which is 0 when its handle
      // is unknown.
      message.Result = SendMessage(static_cast<TWinControl*>(c)->Handle(), message.Msg, message.WParam, message.LParam);
    } else {
      TWndMethod proc = c->WindowProc();
      proc(message);
    }
    // Any non-zero result leaves the remaining children of the snapshot unvisited.
    done = message.Result != 0;
  });
}

void TWinControl::EnableAlign() {
  // Only the call that brings the count back to 0 realigns; calls made while it is already 0 do
  // nothing.
  if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

void TWinControl::Realign() {
  if (alignDisabled_ > 0) return;
  if (aligning_) {
    // A handler of the pass under way changed the children: one more pass when it ends.
    realignPending_ = true;
    return;
  }
  // The guard reports whether this control is still alive; once a handler frees it, the loop and
  // the flag resets no longer touch it.
  ComponentGuard guard(this);
  aligning_ = true;
  try {
    // A few passes at most, so handlers that keep moving each other cannot loop forever.
    for (int pass = 0; pass < 4 && guard; ++pass) {
      realignPending_ = false;
      TRect r = ClientRect();
      AlignControls(r);
      if (!guard || !realignPending_) break;
    }
  } catch (...) {
    // Resets the flags on an exception as well, so a later Realign is not mistaken for a nested
    // one and turned into a pending pass.
    if (guard) aligning_ = realignPending_ = false;
    throw;
  }
  if (guard) aligning_ = realignPending_ = false;
}

void TWinControl::AlignControls(TRect& rect) {
  const TChildSnapshot children(*this);
  std::vector<TControl*> all;
  children.ForEach([&](TControl* c) { all.push_back(c); });
  std::vector<TAlignItem> items;
  items.reserve(all.size());
  for (TControl* c : all) {
    // A child placed before its anchors were known takes its distances from where it is now.
    if (c->align_ == alNone && !c->anchorsKnown_) c->UpdateAnchorRules();
    // Items are built in snapshot order, so placed[i] belongs to all[i]. Anchors apply only to
    // non-aligned children whose anchors are known.
    items.push_back({c->BoundsRect(), c->align_, c->anchors_, c->visible_, c->anchorsKnown_ && c->align_ == alNone,
                     c->anchorRight_, c->anchorBottom_});
  }
  const std::vector<TRect> placed = AlignRects(ClientRect(), rect, items);
  // Every child gets its place before any handler runs.
  std::vector<TWeak<TControl>> resized;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const TRect& r = placed[i];
    // Only children for which SetGeometry returns true are kept, held weakly because the resize
    // handlers run afterwards.
    if (all[i]->SetGeometry(r.Left, r.Top, r.Width(), r.Height())) resized.emplace_back(all[i]);
  }
  RaiseResized(resized);
}

void TWinControl::RaiseResized(const std::vector<TWeak<TControl>>& resized) {
  // A child that an earlier handler freed, or moved to another parent, is skipped.
  for (const TWeak<TControl>& w : resized)
    if (TControl* c = w.Get(); c && c->parent_ == this) c->Resized();
}

void TWinControl::SetBounds(int left, int top, int width, int height) { TControl::SetBounds(left, top, width, height); }

void TWinControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      auto key = static_cast<std::uint16_t>(m.WParam);
      if (m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN)
        KeyDown(key, KeyboardStateToShiftState());
      else
        KeyUp(key, KeyboardStateToShiftState());
      m.WParam = key;
      // A handler that sets the key to 0 consumes it, and the result becomes 1. The possibly
      // changed key is written back into WParam for the caller.
      m.Result = key == 0 ? 1 : 0;
      return;
    }
    case WM_CHAR: {
      auto ch = static_cast<char32_t>(m.WParam);
      KeyPress(ch);
      m.WParam = ch;
      // As with keys, a character set to 0 by KeyPress marks the message as handled, with result
      // 1.
      m.Result = ch == 0 ? 1 : 0;
      return;
    }
    case CM_DIALOGKEY:
      Broadcast(m);  // the default and cancel buttons answer with a non-zero result
      return;
    case CM_ENTER:
      DoEnter();
      return;
    case CM_EXIT:
      DoExit();
      return;
    case CM_PARENTFONTCHANGED:
    case CM_PARENTCOLORCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED: {
      TControl::WndProc(m);
      // Children that follow the parent's font or colour follow this one.
      const UINT childMsg = (m.Msg == CM_FONTCHANGED || m.Msg == CM_PARENTFONTCHANGED) ? CM_PARENTFONTCHANGED
                                                                                         : CM_PARENTCOLORCHANGED;
      // Children always receive the parent-changed version of the message, after this control has
      // handled its own. The snapshot skips any child freed by an earlier handler.
      TChildSnapshot(*this).ForEach([childMsg](TControl* c) { c->Perform(childMsg, 0, 0); });
      return;
    }
    default:
      TControl::WndProc(m);
  }
}

void TWinControl::Paint(TCanvas& canvas) {
  // Paints only the background; controls that draw more override this.
  canvas.Brush().SetColor(Color());
  canvas.FillRect(ClientRect());
}

void TWinControl::DoEnter() { RaiseEvent(OnEnter, this); }
void TWinControl::DoExit() { RaiseEvent(OnExit, this); }
void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) { RaiseEvent(OnKeyDown, this, key, shift); }
void TWinControl::KeyPress(char32_t& key) { RaiseEvent(OnKeyPress, this, key); }
void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) { RaiseEvent(OnKeyUp, this, key, shift); }

}  // namespace tv
