/*
 * Implements the top-level form: a platform window paired with a client back buffer, a 32-bit
 * frame buffer and frame metrics taken from the frame look. The constructor registers a window
 * procedure and leaves the form loading and hidden. AfterConstruction then finishes creation and
 * shows the form if it was made visible meanwhile. Showing, hiding, geometry and layering are
 * pushed to the platform, while focus moves through SetFocusedControl with the CM_ENTER/CM_EXIT
 * protocol. ShowModal pumps the form runner's messages until a modal result sticks, and Close and
 * CloseModal decide through OnCloseQuery and OnClose what happens to the form.
 */
#include "framework/Form.h"

#include <algorithm>

#include "framework/Exceptions.h"
#include "framework/Screen.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCanvas.h"

namespace tv {
namespace {

// Returns nullptr when no platform is installed, so the destructor and geometry code can run
// without one.
platform::Platform* Plat() { return platform::HasPlatform() ? &platform::GetPlatform() : nullptr; }

// Any state other than minimized or maximized maps to the normal show mode.
platform::ShowMode ShowModeOf(TWindowState state) {
  switch (state) {
    case wsMinimized:
      return platform::ShowMode::Minimized;
    case wsMaximized:
      return platform::ShowMode::Maximized;
    default:
      return platform::ShowMode::Normal;
  }
}

}  // namespace

namespace {
// The application's runner; nullptr until SetFormRunner, and each use below except inside
// ShowModal checks it first.
TFormRunner* gRunner = nullptr;
}  // namespace

TFormRunner* FormRunner() { return gRunner; }
void SetFormRunner(TFormRunner* runner) { gRunner = runner; }

// Host is the root of the tree; the cast yields nullptr when there is no host or the host is not a
// form.
TForm* TControl::ParentForm() const { return dynamic_cast<TForm*>(Host()); }

// ---- construction and destruction ------------------------------------------------------------------

TForm::TForm(TComponent* owner)
    : TWinControl(owner),
      buffer_(std::make_shared<TBitmap>()),
      frameBuffer_(std::make_shared<TBitmap>()),
      frameMetrics_(FrameLook().Metrics()) {
  frameBuffer_->SetPixelFormat(pf32bit);
  // Held until CompleteCreation calls EndLoading.
  BeginLoading();
  // Forms start hidden and own their font, unlike the control defaults.
  visible_ = false;
  parentFont_ = false;
  SetControlStyle(ControlStyle() | csAcceptsControls);
  handle_ = platform::GetPlatform().CreateWindow(platform::WindowKind::TopLevel);
  RegisterWindowProc(handle_, [this](TMessage& m) {
    // As a window's main procedure: errors go to the error box, not to the sender.
    try {
      // The handler is copied before the call, so a handler that replaces the window procedure
      // does not destroy the function that is running.
      TWndMethod proc = WindowProc();
      proc(m);
    } catch (...) {
      HandleWindowException(this);
    }
  });
  SetManagedWindow(handle_, this);
  if (Screen) Screen->AddForm(this, handle_);
  ApplyFrame();
  // The default client area is 320x240; the outer size adds the frame, e.g. Border 4 and Top 24
  // give 328x268.
  SetBounds(0, 0, 320 + FrameExtraWidth(), 240 + FrameExtraHeight());
  UpdateLayered();
}

TForm::~TForm() {
  // Runs the destruction sequence when the normal path skipped it, so OnDestroy is still raised
  // once.
  if (!destructionStarted_) TForm::BeforeDestruction();
  if (Screen) Screen->RemoveForm(this);
  if (TFormRunner* r = FormRunner()) r->FormDestroyed(this);
  ReleaseCaptureWithin(this);
  UnregisterWindowProc(handle_);
  if (auto* p = Plat()) p->DestroyWindow(handle_);
  visible_ = false;
  // visible_ is cleared first so the runner's recount no longer sees this form.
  if (TFormRunner* r = FormRunner()) r->UpdateWindowVisible();
}

void TForm::AfterConstruction() { CompleteCreation(); }

void TForm::CompleteCreation() {
  // Runs once; it is reached from AfterConstruction and again from ShowModal.
  if (created_) return;
  created_ = true;
  ComponentGuard guard(this);
  EndLoading();
  // The guard turns false when a loading or OnCreate handler freed the form; nothing after may
  // touch it.
  if (!guard) return;
  ApplyClientColors();
  Realign();
  DoCreate();
  if (!guard) return;
  // A form made visible while it was being built shows now.
  if (visible_) {
    // A SetVisible(true) made before creation only stored the flag; clearing it lets SetVisible
    // pass its equality check and run ShowingChanged.
    visible_ = false;
    SetVisible(true);
  }
}

void TForm::BeforeDestruction() {
  // The flag lets the destructor and the owner both call this while the sequence runs only once.
  if (destructionStarted_) return;
  destructionStarted_ = true;
  Destroying();
  DoDestroy();
  TWinControl::BeforeDestruction();
}

// ---- geometry ----------------------------------------------------------------------------------------

int TForm::FrameLeft() const { return HasFrame() ? frameMetrics_.Border : 0; }
int TForm::FrameTop() const { return HasFrame() ? frameMetrics_.Top : 0; }
// The frame adds a border on each side horizontally, and the title area plus one border
// vertically.
int TForm::FrameExtraWidth() const { return HasFrame() ? 2 * frameMetrics_.Border : 0; }
int TForm::FrameExtraHeight() const { return HasFrame() ? frameMetrics_.Top + frameMetrics_.Border : 0; }

TRect TForm::ClientRect() const {
  // Clamped to zero, so a form smaller than its frame has an empty client area.
  return {0, 0, std::max(0, Width() - FrameExtraWidth()), std::max(0, Height() - FrameExtraHeight())};
}

TPoint TForm::ClientOrigin() const {
  // The window manager may have moved the window: the platform knows where it is.
  if (auto* p = Plat(); p && handle_ && p->IsWindow(handle_)) {
    const platform::Rect g = p->WindowGeometry(handle_);
    return {g.left, g.top};
  }
  return {Left() + FrameLeft(), Top() + FrameTop()};
}

void TForm::SetBounds(int left, int top, int width, int height) {
  // Bounds are the outer frame rectangle; when nothing changes, the buffer and the platform window
  // are left alone.
  if (left == Left() && top == Top() && width == Width() && height == Height()) return;
  const bool resized = width != Width() || height != Height();
  TControl::SetBounds(left, top, width, height);
  if (resized) ResizeBuffer();
  ApplyGeometry();
}

void TForm::SetClientWidth(int v) { SetBounds(Left(), Top(), v + FrameExtraWidth(), Height()); }
void TForm::SetClientHeight(int v) { SetBounds(Left(), Top(), Width(), v + FrameExtraHeight()); }

void TForm::ApplyGeometry() {
  auto* p = Plat();
  if (!p || !handle_) return;
  // The platform window holds only the client area; e.g. Left 100, Top 50, Border 4, Top 24, size
  // 328x268 gives {104, 74, 424, 314}.
  const TPoint o{Left() + FrameLeft(), Top() + FrameTop()};
  const TRect c = ClientRect();
  p->SetWindowGeometry(handle_, {o.X, o.Y, o.X + c.Width(), o.Y + c.Height()});
}

void TForm::ResizeBuffer() {
  const TRect c = ClientRect();
  if (buffer_->Width() != c.Width() || buffer_->Height() != c.Height()) buffer_->SetSize(c.Width(), c.Height());
  // Only the back buffer is resized here; the frame buffer is just marked for a full repaint.
  invalid_ = true;
  frameInvalid_ = true;
}

// ---- window attributes --------------------------------------------------------------------------------

void TForm::SetWindowState(TWindowState s) {
  if (s == windowState_) return;
  windowState_ = s;
  frameInvalid_ = true;  // maximise and restore trade places
  // A hidden form keeps the state, and ShowingChanged applies it on the next show.
  if (!Showing() || hiddenByParent_) return;
  auto* p = Plat();
  p->ShowWindow(handle_, ShowModeOf(s));
}

void TForm::SetBorderStyle(TFormBorderStyle s) {
  if (s == borderStyle_) return;
  // The client size is read under the old style, because the frame extras can differ after
  // ApplyFrame.
  const TRect client = ClientRect();
  borderStyle_ = s;
  auto* p = Plat();
  p->SetWindowBorderless(handle_, s == bsNone);
  p->SetWindowFixedSize(handle_, s == bsSingle || s == bsDialog || s == bsToolWindow);
  ApplyFrame();
  if (created_) ApplyClientColors();
  // The client area keeps its size; the frame grows or shrinks around it.
  SetBounds(Left(), Top(), client.Width() + FrameExtraWidth(), client.Height() + FrameExtraHeight());
}

void TForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == borderIcons_) return;
  borderIcons_ = icons;
  frameInvalid_ = true;
}

void TForm::SetFormStyle(TFormStyle s) {
  if (s == formStyle_) return;
  formStyle_ = s;
  Plat()->SetWindowStayOnTop(handle_, s == fsStayOnTop);
}

void TForm::SetAlphaBlend(bool v) {
  if (v == alphaBlend_) return;
  alphaBlend_ = v;
  UpdateLayered();
}

void TForm::SetAlphaBlendValue(std::uint8_t v) {
  if (v == alphaBlendValue_) return;
  alphaBlendValue_ = v;
  UpdateLayered();
}

void TForm::SetTransparentColor(bool v) {
  if (v == transparentColor_) return;
  transparentColor_ = v;
  UpdateLayered();
}

void TForm::SetTransparentColorValue(TColor c) {
  if (c == transparentColorValue_) return;
  transparentColorValue_ = c;
  UpdateLayered();
}

void TForm::UpdateLayered() {
  auto* p = Plat();
  if (!p || !handle_) return;
  std::optional<TColor> key;
  // The key is set only when transparentColor_ is on; ColorToRGB turns the colour value into an
  // RGB value first.
  if (transparentColor_) key = ColorToRGB(transparentColorValue_);
  // Opacity is alphaBlendValue_ when alpha blending is on, otherwise fully opaque (255).
  p->SetWindowLayered(handle_, alphaBlend_ ? alphaBlendValue_ : 255, key);
}

TCanvas& TForm::Canvas() {
  // Drawing through this canvas changes the buffer outside a paint pass, so a present is flagged.
  presentPending_ = true;
  return buffer_->Canvas();
}

TBitmap& TForm::BackBuffer() { return *buffer_; }

// ---- showing and hiding ---------------------------------------------------------------------------------

bool TForm::Showing() const { return Visible() && created_; }

void TForm::SetVisible(bool v) {
  if (v == Visible()) return;
  if (!created_) {
    // Before creation only the flag is stored.
    visible_ = v;  // takes effect when creation completes
    return;
  }
  ShowingChanged(v);
}

void TForm::ShowingChanged(bool show) {
  ComponentGuard guard(this);
  auto* p = Plat();
  if (show) {
    // visible_ is set before OnShow so handlers see the form as visible; a handler that hides or
    // frees it stops the rest.
    visible_ = true;
    hiddenByParent_ = false;
    ResizeBuffer();
    DoShow();
    if (!guard || !visible_) return;
    if (!shownOnce_ && (position_ == poScreenCenter || position_ == poDesktopCenter)) {
      const platform::Size s = p->PrimaryScreenSize();
      // Centers only on the first show; e.g. a 1920x1080 screen and a 328x268 form give (796,
      // 406).
      SetBounds((s.width - Width()) / 2, (s.height - Height()) / 2, Width(), Height());
    }
    shownOnce_ = true;
    ApplyGeometry();
    SendMessage(handle_, WM_SHOWWINDOW, 1, 0);
    if (!guard || !visible_) return;
    invalid_ = true;
    p->ShowWindow(handle_, ShowModeOf(windowState_));
    if (TFormRunner* r = FormRunner()) r->UpdateWindowVisible();
    // A minimized form is shown without being activated.
    if (windowState_ != wsMinimized) p->ActivateWindow(handle_);
  } else {
    // Cleared before OnHide; a handler that shows the form again ends the hide here.
    visible_ = false;
    DoHide();
    if (!guard || visible_) return;
    SendMessage(handle_, WM_SHOWWINDOW, 0, 0);
    if (!guard || visible_) return;
    EndFrameTracking();
    frameHot_ = -1;
    // The window manager may have moved the window: it shows there again.
    if (HasFrame() && p->IsWindowVisible(handle_)) {
      const TPoint o = ClientOrigin();
      SetBoundsRaw(o.X - FrameLeft(), o.Y - FrameTop(), Width(), Height());
    }
    ReleaseCaptureWithin(this);
    p->ShowWindow(handle_, platform::ShowMode::Hide);
    // A hidden form holds no pixels; showing it sizes the buffers again and repaints them whole.
    buffer_->SetSize(0, 0);
    frameBuffer_->SetSize(0, 0);
    frameInvalid_ = true;
    if (TFormRunner* r = FormRunner()) r->UpdateWindowVisible();
  }
}

void TForm::SetEnabled(bool v) {
  if (v == Enabled()) return;
  TControl::SetEnabled(v);
  // Disabling drops any mouse capture held by a control inside the form.
  if (!v) ReleaseCaptureWithin(this);
}

// ---- focus and activation -------------------------------------------------------------------------------

void TForm::SetActiveControl(TWinControl* control) {
  if (control == activeControl_) return;
  // nullptr is allowed and clears the focus; anything outside the form, the form itself or an
  // unfocusable control throws.
  if (control && (!ContainsControl(control) || control == this || !control->CanFocus()))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetFocusedControl(control);
}

bool TForm::SetFocusedControl(TWinControl* control) {
  if (control == activeControl_) return true;
  TWinControl* old = activeControl_;
  // Assigned before the messages, so handlers see the new focus; one that moves the focus again
  // makes the new control's messages be skipped.
  activeControl_ = control;
  if (old) {
    ComponentGuard g(old);
    old->Perform(WM_KILLFOCUS, 0, 0);
    // CM_EXIT is skipped when WM_KILLFOCUS freed the old control.
    if (g) old->Perform(CM_EXIT, 0, 0);
  }
  if (control && activeControl_ == control) {
    ComponentGuard g(control);
    control->Perform(WM_SETFOCUS, 0, 0);
    if (g) control->Perform(CM_ENTER, 0, 0);
  }
  // True only when focus is still on the requested control after all handlers have run.
  return activeControl_ == control;
}

void TForm::HostControlRemoved(TControl* control) {
  TWinControl* ac = activeControl_;
  // Focus is dropped, silently, when the removed control is the active one or a windowed control
  // that contains it.
  if (ac && (ac == control || (control->IsWindowed() && static_cast<TWinControl*>(control)->ContainsControl(ac))))
    activeControl_ = nullptr;
}

bool TForm::CanFocus() const { return Showing() && Enabled(); }

void TForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  Plat()->ActivateWindow(handle_);
}

namespace {
// The innermost modal form that shows, or nullptr.
TForm* ShowingModalForm() {
  if (!Screen) return nullptr;
  // Scans from the highest index down and returns the first modal form that is showing.
  for (int i = Screen->FormCount() - 1; i >= 0; --i)
    if (TForm* f = Screen->Forms(i); f->Modal() && f->Showing()) return f;
  return nullptr;
}
}  // namespace

void TForm::BringToFront() {
  if (!Showing()) return;
  // A form disabled by a modal one brings that one forward instead.
  TForm* target = this;
  if (!Enabled())
    if (TForm* modal = ShowingModalForm()) target = modal;
  // Activation goes to the platform window only; focus inside the form is untouched.
  Plat()->ActivateWindow(target->handle_);
}

// ---- as a window of the registry --------------------------------------------------------------------

void TForm::StateShow(int cmdShow) {
  switch (cmdShow) {
    case SW_HIDE:
      SetVisible(false);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      SetWindowState(wsMinimized);
      SetVisible(true);
      break;
    case SW_MAXIMIZE:
      SetWindowState(wsMaximized);
      SetVisible(true);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      SetWindowState(wsNormal);
      SetVisible(true);
      break;
    // Any other show command shows the form without changing its window state.
    default:
      SetVisible(true);
      break;
  }
}

bool TForm::StateToForeground() {
  // A form that is not showing reports false without asking the platform.
  if (!Showing()) return false;
  return Plat()->ActivateWindow(handle_);
}

// ---- closing ------------------------------------------------------------------------------------------

bool TForm::CloseQuery() {
  // Starts at true; OnCloseQuery handlers may veto by clearing it.
  bool canClose = true;
  RaiseEvent(OnCloseQuery, this, canClose);
  return canClose;
}

void TForm::Close() {
  if (modal_) {
    // A modal form only records a result; the ShowModal loop then runs CloseModal, which may veto
    // it.
    modalResult_ = mrCancel;
    return;
  }
  ComponentGuard guard(this);
  if (!CloseQuery() || !guard) return;
  // OnClose may change the default hide action; caNone cancels the close.
  TCloseAction action = caHide;
  DoClose(action);
  if (!guard || action == caNone) return;
  if (TFormRunner* r = FormRunner(); r && r->IsMainForm(this)) {
    // Closing the main form ends the application whatever the action, except caNone.
    r->Terminate();
    return;
  }
  switch (action) {
    case caHide:
      Hide();
      break;
    case caMinimize:
      SetWindowState(wsMinimized);
      break;
    case caFree:
      Release();
      break;
    default:
      break;
  }
}

void TForm::CloseModal() {
  try {
    ComponentGuard guard(this);
    TCloseAction action = caNone;
    // A vetoed query leaves caNone, which resets the result so the modal loop keeps running.
    if (CloseQuery()) {
      if (!guard) return;
      action = caHide;
      DoClose(action);
      if (!guard) return;
    }
    if (action == caNone) modalResult_ = mrNone;
    // caFree posts the release while the result stays set, so the loop still ends.
    if (action == caFree) Release();
  } catch (...) {
    // An error in the close handlers keeps the form open and is shown rather than thrown.
    modalResult_ = mrNone;
    HandleWindowException(this);
  }
}

TModalResult TForm::ShowModal() {
  if (Visible() || !Enabled() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  CompleteCreation();
  // The control holding the capture would otherwise keep receiving the mouse while the modal form
  // runs.
  if (GetCaptureControl()) SetCaptureControl(nullptr);
  ComponentGuard guard(this);
  // Every other showing, enabled form is disabled while this one runs. Hidden forms stay enabled:
  // one shown meanwhile (the capture overlay on its hot key) takes input.
  std::vector<std::pair<TForm*, ComponentGuard>> disabled;
  if (Screen) {
    for (int i = 0; i < Screen->FormCount(); ++i) {
      TForm* f = Screen->Forms(i);
      // Each guard lets the re-enabling skip a form freed while the modal loop ran.
      if (f != this && f->Visible() && f->Enabled()) disabled.emplace_back(f, ComponentGuard(f));
    }
  }
  for (auto& [f, g] : disabled) f->SetEnabled(false);
  auto reenable = [&] {
    for (auto& [f, g] : disabled)
      if (g) f->SetEnabled(true);
  };
  modal_ = true;
  modalResult_ = mrNone;
  // Stays mrCancel when the form is freed during the loop.
  TModalResult result = mrCancel;
  try {
    Show();
    while (guard && modalResult_ == mrNone) {
      FormRunner()->HandleMessage();
      if (!guard) break;
      // Termination of the application cancels the modal form.
      if (FormRunner()->Terminated())
        modalResult_ = mrCancel;
      else if (modalResult_ != mrNone)
        CloseModal();
    }
    if (guard) {
      result = modalResult_;
      modal_ = false;
      Hide();
    }
  } catch (...) {
    if (guard) {
      modal_ = false;
      if (Visible()) Hide();
    }
    // Other forms are enabled again before the error leaves ShowModal.
    reenable();
    throw;
  }
  reenable();
  return result;
}

void TForm::Release() {
  if (releasing_) return;
  // The flag keeps it to one posted CM_RELEASE however often this is called.
  releasing_ = true;
  Plat()->PostMessage(handle_, CM_RELEASE, 0, 0);
}

// ---- raisers ------------------------------------------------------------------------------------------------

// An error in OnCreate or OnDestroy is shown and the creation or destruction goes on.
void TForm::DoCreate() {
  // An error in OnCreate is shown rather than thrown, and creation goes on.
  try {
    RaiseEvent(OnCreate, this);
  } catch (...) {
    HandleWindowException(this);
  }
}

void TForm::DoDestroy() {
  try {
    RaiseEvent(OnDestroy, this);
  } catch (...) {
    HandleWindowException(this);
  }
}
// These raisers, unlike DoCreate and DoDestroy, pass errors to the caller.
void TForm::DoShow() { RaiseEvent(OnShow, this); }
void TForm::DoHide() { RaiseEvent(OnHide, this); }
void TForm::Activate() { RaiseEvent(OnActivate, this); }
void TForm::Deactivate() { RaiseEvent(OnDeactivate, this); }
void TForm::DoClose(TCloseAction& action) { RaiseEvent(OnClose, this, action); }

}  // namespace tv
