#pragma once
// TWinControl: a control that holds children, takes the focus, has a handle that receives sent
// messages, and navigates with Tab. TChildSnapshot is how the tree is walked when the walk calls out.
#include <cstdint>
#include <vector>

#include "framework/Component.h"
#include "framework/Control.h"

namespace tv {

// ---- TWinControl -------------------------------------------------------------------------------

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  void BeforeDestruction() override;

  bool IsWindowed() const override { return true; }

  // Children: windowless ones first, then windowed ones, each in z-order (bottom first).
  int ControlCount() const;
  TControl* Controls(int index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  bool ContainsControl(const TControl* control) const;  // a descendant, or itself

  // The topmost visible child under `pos` (client coordinates); with allLevels, the deepest one.
  // Disabled children are skipped unless allowDisabled.
  TControl* ControlAtPos(TPoint pos, bool allowDisabled = false, bool allowWinControls = true,
                         bool allLevels = false) const;

  // Handle of the window: a framework handle whose procedure is WindowProc (forms have a platform
  // window). Allocated on first use.
  virtual HWND Handle();
  bool HandleAllocated() const { return handle_ != 0; }

  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  virtual bool CanFocus() const;
  virtual void SetFocus();
  bool Focused() const;
  // The next control in tab order after `current` among this control's descendants.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

  // Sends the message to every child (windowed children through their handle, windowless ones by a
  // direct call of WindowProc), stopping at the first non-zero result.
  void Broadcast(TMessage& message);
  // Positions aligned and anchored children inside the client area: every child's geometry is set
  // first, then the resized children that are still alive lay out and raise OnResize.
  void Realign();
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();

  void SetBounds(int left, int top, int width, int height) override;
  void WndProc(TMessage& message) override;
  void Paint(TCanvas& canvas) override;  // fills the client area with Color

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

  virtual void DoEnter();
  virtual void DoExit();
  virtual void KeyDown(std::uint16_t& key, TShiftState shift);
  virtual void KeyPress(char32_t& key);
  virtual void KeyUp(std::uint16_t& key, TShiftState shift);

 protected:
  virtual void AlignControls(TRect& rect);
  // Which keys the control handles itself (Tab, arrows) rather than the form's navigation.
  virtual bool WantsKey(std::uint16_t /*key*/) const { return false; }
  friend class TControl;
  friend class TForm;

 private:
  void CollectTabList(std::vector<TWinControl*>& list) const;
  void Restack(TControl* c, bool toFront);
  void RaiseResized(const std::vector<TWeak<TControl>>& resized);

  std::vector<TControl*> controls_;     // windowless
  std::vector<TWinControl*> winControls_;  // windowed, in z-order
  std::vector<TWinControl*> tabList_;      // windowed, in tab order
  HWND handle_ = 0;
  bool tabStop_ = false;
  int alignDisabled_ = 0;
  bool aligning_ = false;
  bool realignPending_ = false;
};

// The children of a windowed control as they are when taken, each held weakly: a walk that calls
// out (a handler may free any control, the parent included) visits only the children still alive.
class TChildSnapshot {
 public:
  explicit TChildSnapshot(const TWinControl& parent);

  // Calls fn(TControl*) for each child of the snapshot still alive when its turn comes.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (const TWeak<TControl>& w : items_)
      if (TControl* c = w.Get()) fn(c);
  }
  std::size_t Size() const { return items_.size(); }

 private:
  std::vector<TWeak<TControl>> items_;
};

}  // namespace tv
