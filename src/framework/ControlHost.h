#pragma once
// What a control needs from the top-level window at the root of its tree (a form): focus,
// repainting, and the platform window that takes the mouse capture. The form implements it; the
// control layer knows nothing else of forms.
#include "platform/WinDefs.h"

namespace tv {

class TControl;
class TWinControl;

class TControlHost {
 public:
  // The windowed control holding the focus, or nullptr.
  virtual TWinControl* HostActiveControl() const = 0;
  // Moves the focus (OnExit / OnEnter); true when it arrived.
  virtual bool HostSetFocusedControl(TWinControl* control) = 0;
  // A control leaves the tree: the host forgets it (focus, pointer) without raising anything.
  virtual void HostControlRemoved(TControl* control) = 0;
  // Schedules a repaint; paints now what is invalid.
  virtual void HostInvalidate() = 0;
  virtual void HostUpdate() = 0;
  // The platform window of the host.
  virtual HWND HostWindow() const = 0;

 protected:
  ~TControlHost() = default;
};

}  // namespace tv
