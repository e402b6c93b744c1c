// TForm: routing mouse and key input into the control tree, and the form's own messages.
#include "framework/Form.h"
#include "framework/Screen.h"
#include "platform/Platform.h"

namespace tv {

// ---- messages -------------------------------------------------------------------------------------------------

void TForm::SetHover(TControl* control) {
  TControl* old = hover_.Get();
  if (control == old) return;
  hover_ = control;
  if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
  // The leave handler may free the new control or set another hover; enter is sent only while
  // hover_ still holds this control.
  if (control && hover_.Get() == control) control->Perform(CM_MOUSEENTER, 0, 0);
}

void TForm::DispatchMouse(TMessage& m) {
  ComponentGuard guard(this);
  const TPoint pos{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  // Leave and enter handlers may free any control: the one under the pointer is held weakly and
  // looked for again when it went.
  TWeak<TControl> hit = ControlAtPos(pos, false, true, true);
  // With no control under the pointer the form itself is the hover target, so moving from a
  // control onto bare client area sends that control CM_MOUSELEAVE.
  SetHover(hit.Get() ? hit.Get() : this);
  // SetHover's handlers may have freed the form; nothing below may touch it then.
  if (!guard) return;
  if (!hit.Get()) hit = ControlAtPos(pos, false, true, true);
  TControl* under = hit.Get() ? hit.Get() : this;

  // The cursor shape: the screen's when set, else the first non-default one up the tree.
  TCursor cur = Screen ? Screen->Cursor() : crDefault;
  for (TControl* c = under; cur == crDefault && c; c = c->Parent()) cur = c->Cursor();
  const platform::Cursor pc = ToPlatformCursor(cur);
  if (pc != shownCursor_) {
    shownCursor_ = pc;
    platform::GetPlatform().SetWindowCursor(handle_, pc);
  }

  TControl* target = GetCaptureControl();
  // A capture control gets the message only if it belongs to this form; a capture held elsewhere
  // is ignored and the control under the pointer gets it.
  if (!target || target->Host() != AsHost()) target = under;
  if (target == this) {
    TWinControl::WndProc(m);
    return;
  }
  TPoint local = pos;
  // Turns form client coordinates into the target's own by subtracting each offset up the parent
  // chain, e.g. pos (50,40), target at (10,5) inside a panel at (20,20) gives (20,15).
  for (const TControl* c = target; c && c != this; c = c->Parent()) {
    local.X -= c->Left();
    local.Y -= c->Top();
  }
  m.Result = target->Perform(m.Msg, m.WParam, MAKELPARAM(local.X, local.Y));
}

void TForm::DispatchKey(TMessage& m) {
  ComponentGuard guard(this);
  TWinControl* target = activeControl_;
  // With KeyPreview, or with no active control, the form's own handling runs first; a nonzero
  // Result or a WParam zeroed by a handler ends the key there.
  if (keyPreview_ || !target) {
    TWinControl::WndProc(m);
    if (!guard || m.Result != 0 || m.WParam == 0) return;
    // Read again because the form's handler may have moved the focus.
    target = activeControl_;
    if (!target) return;
  }
  ComponentGuard targetGuard(target);
  m.Result = target->Perform(m.Msg, m.WParam, m.LParam);
  if (!guard || m.Result != 0) return;
  // Keys the control does not keep are dialog keys: Tab moves the focus, and Enter or Escape reach
  // the default or cancel button.
  if (m.Msg == WM_KEYDOWN && m.WParam != 0 && (!targetGuard || !target->WantsKey(static_cast<std::uint16_t>(m.WParam))))
    m.Result = Perform(CM_DIALOGKEY, m.WParam, 0);
}

void TForm::WndProc(TMessage& m) {
  if (IsMouseMessage(m.Msg)) {
    if (!FrameMouse(m)) DispatchMouse(m);
    return;
  }
  switch (m.Msg) {
    case WM_MOUSEWHEEL: {
      // Set while a control handles the wheel, so a wheel message coming back to the form is
      // handled by the form instead of being dispatched down again without end.
      if (inWheelDispatch_) {
        TWinControl::WndProc(m);
        return;
      }
      // The wheel message carries screen coordinates, unlike the other mouse messages, which
      // arrive in client coordinates.
      const TPoint client = ScreenToClient({GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
      TControl* target = ControlAtPos(client, false, true, true);
      if (!target) {
        TWinControl::WndProc(m);
        return;
      }
      ComponentGuard guard(this);
      inWheelDispatch_ = true;
      try {
        m.Result = target->Perform(m.Msg, m.WParam, m.LParam);
      } catch (...) {
        // The flag is cleared on both paths, but only while the form still exists.
        if (guard) inWheelDispatch_ = false;
        throw;
      }
      if (guard) inWheelDispatch_ = false;
      return;
    }
    case WM_MOUSELEAVE:
      SetHover(nullptr);
      if (frameHot_ >= 0) {
        frameHot_ = -1;
        frameInvalid_ = true;
      }
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
      DispatchKey(m);
      return;
    case WM_ACTIVATE: {
      ComponentGuard guard(this);
      if (LOWORD(m.WParam) != WA_INACTIVE) {
        // A repeated activation does nothing, so Activate and the first-control focusing run once
        // per activation.
        if (active_) return;
        active_ = true;
        frameInvalid_ = true;
        if (Screen) Screen->SetActiveForm(this);
        if (!activeControl_) {
          if (TWinControl* first = FindNextControl(nullptr, true, true, false)) SetFocusedControl(first);
          if (!guard) return;
        }
        Activate();
      } else {
        if (!active_) return;
        active_ = false;
        frameInvalid_ = true;
        // Losing activation drops any title bar press or drag under way and frees the mouse
        // capture it held.
        EndFrameTracking();
        Deactivate();
      }
      return;
    }
    case WM_CLOSE:
      Close();
      return;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before it is compared.
      switch (m.WParam & 0xFFF0) {
        case SC_MINIMIZE:
          // The main form minimises through the runner, that is the application window; any other
          // form changes only its own state.
          if (TFormRunner* r = FormRunner(); r && r->IsMainForm(this))
            r->Minimize();
          else
            SetWindowState(wsMinimized);
          return;
        case SC_RESTORE:
          // Restore goes to the runner only while the application window is minimised; otherwise
          // the form leaves minimised or maximised itself.
          if (TFormRunner* r = FormRunner(); r && r->IsMainForm(this) && r->WindowMinimized())
            r->Restore();
          else
            SetWindowState(wsNormal);
          return;
        case SC_MAXIMIZE:
          SetWindowState(wsMaximized);
          return;
        case SC_CLOSE:
          Close();
          return;
        default:
          return;
      }
    case WM_SHOWWINDOW:
      // The application window minimises or comes back: owned windows follow it.
      if (m.LParam == SW_PARENTCLOSING && m.WParam == 0) {
        if (Showing() && !hiddenByParent_) {
          // Marks only the forms this handler hid, so opening shows just those again; windowState_
          // and Visible are not changed.
          hiddenByParent_ = true;
          // The main form stays in the task bar as a minimised window; other forms disappear.
          const bool isMain = FormRunner() && FormRunner()->IsMainForm(this);
          platform::GetPlatform().ShowWindow(handle_, isMain ? platform::ShowMode::Minimized : platform::ShowMode::Hide);
        }
      } else if (m.LParam == SW_PARENTOPENING && m.WParam != 0) {
        if (hiddenByParent_) {
          hiddenByParent_ = false;
          if (Showing()) {
            platform::GetPlatform().ShowWindow(handle_, windowState_ == wsMaximized ? platform::ShowMode::Maximized
                                                                     : platform::ShowMode::Normal);
            // The window comes back with its picture out of date, so the next pass repaints it.
            invalid_ = true;
          }
        }
      }
      return;
    case WM_SIZE:
    case WM_PAINT:
      // Both are swallowed here rather than passed to TWinControl::WndProc.
      return;
    case CM_RELEASE:
      // The form is gone after Free; nothing after it touches a member.
      Free();
      return;
    case CM_DIALOGKEY:
      // Tab moves the focus only without Alt or Ctrl; Shift reverses it, and Result 1 tells
      // DispatchKey the key was used.
      if (m.WParam == VK_TAB && !(KeyboardStateToShiftState() & (ssAlt | ssCtrl))) {
        const bool backwards = (KeyboardStateToShiftState() & ssShift) != 0;
        SelectNext(activeControl_, !backwards, true);
        m.Result = 1;
        return;
      }
      TWinControl::WndProc(m);
      return;
    case CM_TEXTCHANGED:
      // The caption is shown both as the platform window title and in the frame's own title bar,
      // which is marked for repainting.
      platform::GetPlatform().SetWindowTitle(handle_, Caption());
      frameInvalid_ = true;
      TWinControl::WndProc(m);
      return;
    default:
      TWinControl::WndProc(m);
  }
}

}  // namespace tv
