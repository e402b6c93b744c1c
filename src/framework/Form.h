#pragma once
// A form: a top-level platform window with a back buffer that its controls paint into.
//
// Create forms with Application->CreateForm<T>() or tv::Create<T>(owner): the constructor builds the
// controls (the form is loading meanwhile), then creation completes: Loaded, OnCreate, and the form
// shows if it was made visible. Painting is coalesced: Invalidate marks the form, and the loop
// paints and presents it before it waits. Drawing on Canvas() draws on the back buffer, which is
// presented the same way.
//
// Bordered forms draw their own frame around the client area: borders and a title bar with the
// buttons the form offers (FrameLook.h), measured by the current frame look. With the classic look
// the borders are kFrameWidth pixels and the title bar kCaptionHeight: Width = ClientWidth +
// 2 * kFrameWidth, Height = ClientHeight + kCaptionHeight + 2 * kFrameWidth. Borderless forms have
// none. The title bar moves the window (through the window manager, or by itself without one);
// its buttons send WM_SYSCOMMAND as a window manager's would. Controls keep client coordinates.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/ControlHost.h"
#include "framework/FrameLook.h"
#include "framework/MessageWindow.h"
#include "framework/MouseCapture.h"
#include "framework/WinControl.h"
#include "platform/Platform.h"

namespace tv {

class TBitmap;

enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };
enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle : std::uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition : std::uint8_t { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                                poDesktopCenter, poMainFormCenter, poOwnerFormCenter };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TForm;

// What a form asks of the application that runs it (the main form, the loop of a modal form, the
// application window's minimising). The application installs itself; without one a form runs alone.
class TFormRunner {
 public:
  virtual bool IsMainForm(const TForm* form) const = 0;
  // The form is going: the runner forgets it.
  virtual void FormDestroyed(TForm* form) = 0;
  // A form showed or hid.
  virtual void UpdateWindowVisible() = 0;
  virtual void Terminate() = 0;
  virtual bool Terminated() const = 0;
  virtual void HandleMessage() = 0;
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  virtual bool WindowMinimized() const = 0;

 protected:
  ~TFormRunner() = default;
};
TFormRunner* FormRunner();
void SetFormRunner(TFormRunner* runner);

class TForm : public TWinControl, public TControlHost, public TManagedWindow {
 public:
  static constexpr int kFrameWidth = 3;
  static constexpr int kCaptionHeight = 19;

  explicit TForm(TComponent* owner);
  ~TForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  // Completes creation if that has not happened yet (idempotent; AfterConstruction calls it).
  void CompleteCreation();

  // ---- window ------------------------------------------------------------------------------------
  HWND Handle() override { return handle_; }
  HWND Handle() const { return handle_; }
  void SetBounds(int left, int top, int width, int height) override;
  TRect ClientRect() const override;
  void SetClientWidth(int v) override;
  void SetClientHeight(int v) override;
  TPoint ClientOrigin() const override;
  int FrameLeft() const;    // outer left to client left
  int FrameTop() const;     // outer top to client top
  int FrameExtraWidth() const;
  int FrameExtraHeight() const;
  bool HasFrame() const { return borderStyle_ != bsNone; }
  // The frame laid out for the form's size, in window coordinates.
  TFrameLayout FrameLayout() const;
  // The frame look changed: the frame takes its new measurements around the same client size and
  // repaints.
  void FrameChanged();
  // Which title bar button is hot or pressed (index into FrameLayout().Buttons), -1 for none.
  int FrameHotButton() const { return frameHot_; }
  int FramePressedButton() const { return framePressed_; }
  // The picture of the frame last painted (the window's size; empty for a borderless form).
  TBitmap& FrameBuffer();

  void SetVisible(bool v) override;
  bool Showing() const override;
  void SetEnabled(bool v) override;

  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState s);
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle s);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons icons);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle s);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition p) { position_ = p; }
  bool AlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(bool v);
  std::uint8_t AlphaBlendValue() const { return alphaBlendValue_; }
  void SetAlphaBlendValue(std::uint8_t v);
  bool TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(bool v);
  TColor TransparentColorValue() const { return transparentColorValue_; }
  void SetTransparentColorValue(TColor c);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }

  // The back buffer's canvas. Whatever is drawn on it is presented before the loop waits.
  TCanvas& Canvas();
  TBitmap& BackBuffer();

  // ---- focus and activation -------------------------------------------------------------------
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* control);
  bool Active() const { return active_; }
  void SetFocus() override;
  bool CanFocus() const override;
  void BringToFront();
  // Moves the focus from the active control to `control` (OnExit / OnEnter), used by SetFocus.
  bool SetFocusedControl(TWinControl* control);

  // ---- closing and modality -------------------------------------------------------------------
  void Close();
  virtual bool CloseQuery();
  TModalResult ShowModal();
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult r) { modalResult_ = r; }
  bool Modal() const { return modal_; }
  // Destroys the form once the messages already queued have been handled.
  void Release();

  // ---- painting ---------------------------------------------------------------------------------
  void Invalidate() override;
  // Paints (if invalid) and presents (if anything changed) now.
  void UpdateWindow();
  bool NeedsPaint() const { return invalid_ || presentPending_ || (frameInvalid_ && HasFrame()); }
  // Paints the whole form (background, OnPaint, controls) into the back buffer.
  void PaintWindow();
  void Paint(TCanvas& canvas) override;

  void WndProc(TMessage& message) override;

  // ---- as the host of its controls and as a window of the registry ------------------------------
  TControlHost* AsHost() override { return this; }
  TWinControl* HostActiveControl() const override { return activeControl_; }
  bool HostSetFocusedControl(TWinControl* control) override { return SetFocusedControl(control); }
  void HostControlRemoved(TControl* control) override;
  void HostInvalidate() override { Invalidate(); }
  void HostUpdate() override { UpdateWindow(); }
  HWND HostWindow() const override { return handle_; }
  bool StateVisible() const override { return Showing(); }
  bool StateIconic() const override { return windowState_ == wsMinimized; }
  void StateShow(int cmdShow) override;
  bool StateToForeground() override;

  // ---- events -----------------------------------------------------------------------------------
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  // Raisers
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void Activate();
  virtual void Deactivate();
  virtual void DoClose(TCloseAction& action);

 protected:
  // Runs the form's message handling for mouse and key input: dispatch into the control tree.
  void DispatchMouse(TMessage& m);
  void DispatchKey(TMessage& m);
  void UpdateLayered();
  void ApplyGeometry();
  void ResizeBuffer();
  // The frame's handling of mouse messages over it or while it tracks a press; true when taken.
  bool FrameMouse(TMessage& m);
  void InvalidateFrame() { frameInvalid_ = true; }
  void PaintFrame();

 private:
  void ShowingChanged(bool show);
  void SetHover(TControl* control);
  void CloseModal();
  void ApplyFrame();
  void FrameButtonAction(TTitleButton kind);
  // A bordered form takes the client colours of the frame look, and its own back without one.
  void ApplyClientColors();
  void EndFrameTracking();

  HWND handle_ = 0;
  // Shared with a paint pass under way, so that a handler freeing the form does not pull the
  // canvas from under it.
  std::shared_ptr<TBitmap> buffer_;
  bool created_ = false;
  bool shownOnce_ = false;
  bool invalid_ = true;
  bool presentPending_ = false;
  bool active_ = false;
  bool hiddenByParent_ = false;
  bool modal_ = false;
  bool releasing_ = false;
  TModalResult modalResult_ = mrNone;
  TWindowState windowState_ = wsNormal;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TFormStyle formStyle_ = fsNormal;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  // The frame: its picture, what is hot or pressed, and a move by the title bar under way.
  std::shared_ptr<TBitmap> frameBuffer_;
  TFrameMetrics frameMetrics_;  // the measurements the frame has now
  std::optional<TClientColors> ownColors_;  // the form's colours from before a look gave it its own
  bool frameInvalid_ = true;
  int frameHot_ = -1;
  int framePressed_ = -1;
  int frameTrackButton_ = -1;
  bool frameDragging_ = false;
  TPoint frameDragOffset_;
  TPosition position_ = poDesigned;
  bool alphaBlend_ = false;
  std::uint8_t alphaBlendValue_ = 255;
  bool transparentColor_ = false;
  TColor transparentColorValue_ = clBlack;
  bool keyPreview_ = false;
  TWinControl* activeControl_ = nullptr;
  TWeak<TControl> hover_;
  bool destructionStarted_ = false;
  bool inWheelDispatch_ = false;
  platform::Cursor shownCursor_ = platform::Cursor::Default;
  friend class TApplication;
  friend class TScreen;
  friend class TWinControl;
};

}  // namespace tv
