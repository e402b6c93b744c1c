#pragma once
// A top-level window of the Qt backend: shows a retained image and turns Qt input into Events.
#include <QBackingStore>
#include <QImage>
#include <QWindow>
#include <functional>
#include <memory>

#include "platform/Platform.h"
#include "platform/qt/LayerBlend.h"

namespace tv::platform::qt {

class QtWindow : public QWindow {
 public:
  using Sink = std::function<void(const Event&)>;
  QtWindow(HWND id, Sink sink);
  ~QtWindow() override;

  HWND Id() const { return id_; }
  // The picture shown in the window (the rest is filled with the background).
  void SetContent(QImage image);
  // The window's own frame around the client area: input positions and sizes are reported in
  // client terms.
  void SetFrame(const Insets& frame) { frame_ = frame; }
  const Insets& Frame() const { return frame_; }
  const QImage& Content() const { return content_; }
  // Paints the content and flushes it to the server now, without waiting for the event loop.
  void RenderNow();
  // Drops the content and the window's own copy of it (the window is hidden).
  void ReleaseContent();
  // Stops raising events (the window is being destroyed).
  void Detach() { sink_ = nullptr; }

 protected:
  bool event(QEvent* e) override;
  void exposeEvent(QExposeEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void Raise(Event e);
  Point ClientPos(const QPointF& p) const;

  HWND id_;
  Sink sink_;
  std::unique_ptr<QBackingStore> store_;  // made when the window is painted
  QImage content_;
  ClickTracker clicks_;
  bool minimized_ = false;
  Insets frame_;
};

}  // namespace tv::platform::qt
