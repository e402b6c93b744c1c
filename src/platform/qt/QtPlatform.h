/*
 * Declares the Qt backend of the Platform interface. It maps the program's window, timer, hotkey,
 * tray, clipboard, dialog and autorun calls onto Qt and X11. Qt state stays behind the opaque
 * State pointer, and the tray shell stays behind a forward-declared class. The tray shell is
 * created on the first tray call that needs it. It posts its callbacks back through this object's
 * PostMessage, so the object must stay at one address for its whole life.
 */
#pragma once
// The real backend: Qt 6 (QtGui, QtWidgets) on X11 through xcb. Includes no Qt header, so the
// program entry can create it.
#include <memory>

#include "platform/Platform.h"

namespace tv::platform {

namespace qt {
// Only held through unique_ptr here. The complete type is needed only where the destructor is
// defined.
class QtTrayShell;
}

class QtPlatform : public Platform {
 public:
  // Uses the running QApplication, or creates one from argc/argv (kept for the backend's life).
  QtPlatform(int& argc, char** argv);
  // Defined out of line, where State and QtTrayShell are complete, as destroying their unique_ptr
  // members requires.
  ~QtPlatform() override;
  // Not copyable: the tray shell's poster captures this object's address, so a copy would route
  // tray callbacks to the original.
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  // Whether the backend talks to an X server (false on Qt's offscreen platform).
  bool IsX11() const;

  void SetEventHandler(EventHandler handler) override;
  void ProcessEvents(bool waitForMore) override;
  void Wake() override;
  // The tray shell delivers all its icon clicks and balloon events through this call.
  bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override;

  HWND CreateWindow(WindowKind kind) override;
  void DestroyWindow(HWND window) override;
  bool IsWindow(HWND window) const override;
  void SetWindowTitle(HWND window, const std::string& title) override;
  void SetWindowGeometry(HWND window, const Rect& client) override;
  Rect WindowGeometry(HWND window) const override;
  void SetWindowFixedSize(HWND window, bool fixed) override;
  void SetWindowBorderless(HWND window, bool borderless) override;
  void SetWindowStayOnTop(HWND window, bool onTop) override;
  void SetWindowFrame(HWND window, const Insets& frame) override;
  bool BeginWindowMove(HWND window, Point screenPos) override;
  void SetWindowLayered(HWND window, std::uint8_t alpha, std::optional<TColor> colorKey) override;
  void CoverPrimaryScreen(HWND window) override;
  void ShowWindow(HWND window, ShowMode mode) override;
  bool IsWindowVisible(HWND window) const override;
  bool IsWindowMinimized(HWND window) const override;
  bool ActivateWindow(HWND window) override;
  HWND ActiveWindow() const override;
  void PresentWindow(HWND window, const PixelView& image) override;
  void PresentWindowFrame(HWND window, const PixelView& image) override;
  void SetWindowCursor(HWND window, Cursor cursor) override;
  void SetCapture(HWND window) override;
  void ReleaseCapture() override;

  bool SetTimer(HWND window, std::uintptr_t id, std::uint32_t ms) override;
  bool KillTimer(HWND window, std::uintptr_t id) override;
  bool RegisterHotKey(HWND window, int id, UINT modifiers, UINT vk) override;
  bool UnregisterHotKey(HWND window, int id) override;

  Size PrimaryScreenSize() const override;
  PixelBuffer GrabScreen(const Rect& area) override;

  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() const override;
  bool OpenUrl(const std::string& url) override;
  std::optional<std::string> RunSaveFileDialog(const SaveFileDialogOptions& options) override;
  ColorDialogAnswer RunColorDialog(const ColorDialogOptions& options) override;

  // The tray shell lives in QtTrayShell.cpp.
  bool ShellNotifyIcon(DWORD message, const NotifyIconData& data) override;
  // Returns handles counted up from 1. A return of 0 means the image was rejected.
  HICON CreateIconHandle(const PixelBuffer& image) override;
  void DestroyIconHandle(HICON icon) override;
  void WatchTrayHost(HWND window, UINT msg) override;
  void SetWindowInTaskbar(HWND window, bool listed) override;

  bool AutorunOpen(bool create) override;
  std::optional<std::string> AutorunGet(const std::string& name) const override;
  bool AutorunSet(const std::string& name, const std::string& command) override;
  bool AutorunDelete(const std::string& name) override;

  Point CursorPos() const override;
  void SetCursorPos(Point p) override;
  bool IsKeyDown(UINT vk) const override;
  std::uint32_t DoubleClickTimeMs() const override;
  void ClipCursor(const std::optional<Rect>& area) override;
  void Sleep(std::uint32_t ms) override;
  std::uint64_t NowMs() const override;
  std::string ExecutablePath() const override;

 private:
  struct State;
  std::unique_ptr<State> s_;
  // Created by the first ShellNotifyIcon, CreateIconHandle or WatchTrayHost call.
  // DestroyIconHandle alone never creates it.
  std::unique_ptr<qt::QtTrayShell> tray_;
};

// Factory for the program entry. It takes the same argc/argv that the constructor may hand to a
// new QApplication.
std::unique_ptr<Platform> CreateQtPlatform(int& argc, char** argv);

}  // namespace tv::platform
