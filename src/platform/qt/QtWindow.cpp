/*
 * Implements the Qt top-level window: each QtWindow carries the HWND it stands for and a sink, and
 * its Qt event handlers turn input, focus, close, state and expose events into Events that Raise
 * stamps with that HWND before handing them to the sink. Mouse positions and reported sizes are
 * shifted into client terms by subtracting the frame insets set through SetFrame. Painting keeps
 * the last image given to SetContent and redraws it through a QBackingStore made on first paint,
 * over a grey fill. Double clicks are decided in the press handler by the ClickTracker, which
 * focus loss resets.
 */
#include "platform/qt/QtWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>
#include <chrono>

#include "platform/qt/KeyMap.h"

namespace tv::platform::qt {
namespace {

constexpr QRgb kBackground = 0xFFF0F0F0;  // the Windows button-face grey
constexpr int kDoubleClickDistance = 2;   // half of SM_CXDOUBLECLK

// Builds the shift word from the keyboard modifiers and the mouse buttons held; for example Ctrl
// with the left button down gives kCtrl | kLeft.
std::uint16_t ShiftFrom(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  std::uint16_t s = 0;
  if (mods & Qt::ShiftModifier) s |= kShift;
  if (mods & Qt::AltModifier) s |= kAlt;
  if (mods & Qt::ControlModifier) s |= kCtrl;
  if (buttons & Qt::LeftButton) s |= kLeft;
  if (buttons & Qt::RightButton) s |= kRight;
  if (buttons & Qt::MiddleButton) s |= kMiddle;
  return s;
}

// Only left, right and middle are mapped; for any other button it returns false and the callers
// drop the event.
bool ButtonFrom(Qt::MouseButton b, MouseButton& out) {
  switch (b) {
    case Qt::LeftButton: out = MouseButton::Left; return true;
    case Qt::RightButton: out = MouseButton::Right; return true;
    case Qt::MiddleButton: out = MouseButton::Middle; return true;
    default: return false;
  }
}

Event Make(EventKind kind) {
  Event e;
  e.kind = kind;
  return e;
}

// Truncates toward zero, so a fractional position such as 10.7 becomes 10.
Point PosFrom(const QPointF& p) { return {static_cast<int>(p.x()), static_cast<int>(p.y())}; }

// Uses the steady clock, so that changing the wall clock cannot turn two presses into a double
// click or break one apart.
std::uint64_t Now() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

QtWindow::QtWindow(HWND id, Sink sink) : id_(id), sink_(std::move(sink)) {
  // A raster surface lets the QBackingStore paint it with a plain QPainter.
  setSurfaceType(QSurface::RasterSurface);
}

QtWindow::~QtWindow() = default;

// Takes the event by value so that it can be stamped with this window's id; once Detach has
// cleared the sink, events are dropped.
void QtWindow::Raise(Event e) {
  if (!sink_) return;
  e.window = id_;
  sink_(e);
}

// For example, with a frame of left 4 and top 20, a press at window position (10, 30) is reported
// at (6, 10); points on the frame itself come out negative.
Point QtWindow::ClientPos(const QPointF& p) const {
  const Point w = PosFrom(p);
  return {w.x - frame_.left, w.y - frame_.top};
}

void QtWindow::SetContent(QImage image) {
  content_ = std::move(image);
  RenderNow();
}

// Paints only while exposed, because a hidden window has nothing to flush to. The store is made on
// first use and resized to match the window. Source composition makes the fill replace what the
// buffer held before. The content is drawn unscaled at the origin, and anything it does not cover
// keeps the background.
void QtWindow::RenderNow() {
  if (!isExposed()) return;
  const QRect rect(QPoint(0, 0), size());
  if (!store_) store_ = std::make_unique<QBackingStore>(this);
  if (store_->size() != size()) store_->resize(size());
  store_->beginPaint(rect);
  {
    // The painter lives in its own scope so that it has finished before endPaint.
    QPainter p(store_->paintDevice());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect, QColor::fromRgb(kBackground));
    if (!content_.isNull()) p.drawImage(0, 0, content_);
  }
  store_->endPaint();
  store_->flush(rect);
}

// Dropping the store frees its buffer; the next RenderNow makes a fresh one.
void QtWindow::ReleaseContent() {
  content_ = QImage();
  store_.reset();
}

bool QtWindow::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Close:
      // The program decides whether a close request closes anything.
      e->ignore();
      Raise(Make(EventKind::CloseRequest));
      return true;
    case QEvent::Leave:
      Raise(Make(EventKind::MouseLeave));
      break;
    case QEvent::WindowStateChange: {
      // Reports only a change of the minimized flag, so a state change such as maximizing raises
      // nothing.
      const bool min = windowStates() & Qt::WindowMinimized;
      if (min != minimized_) {
        minimized_ = min;
        Raise(Make(min ? EventKind::Minimized : EventKind::Restored));
      }
      break;
    }
    // Update requests are answered by painting at once and are not passed on.
    case QEvent::UpdateRequest:
      RenderNow();
      return true;
    default:
      break;
  }
  return QWindow::event(e);
}

void QtWindow::exposeEvent(QExposeEvent*) {
  if (!isExposed()) return;
  RenderNow();
  // The window is painted from the retained image first, so the receiver of Expose finds current
  // pixels on the screen.
  Raise(Make(EventKind::Expose));
}

void QtWindow::resizeEvent(QResizeEvent*) {
  if (store_) store_->resize(size());
  RenderNow();
  Event e = Make(EventKind::Resized);
  // For example, an 800x600 window with a frame of 4 on the left, right and bottom and 24 on top
  // reports 792x572.
  e.size = {width() - frame_.left - frame_.right, height() - frame_.top - frame_.bottom};
  Raise(e);
}

void QtWindow::mousePressEvent(QMouseEvent* e) {
  Event ev;
  if (!ButtonFrom(e->button(), ev.button)) return;
  ev.pos = ClientPos(e->position());
  ev.shift = ShiftFrom(e->modifiers(), e->buttons());
  // The interval is read on every press, so a change of the desktop setting takes effect on the
  // next click.
  const auto interval = static_cast<std::uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  if (clicks_.Press(ev.button, ev.pos, Now(), interval, kDoubleClickDistance)) {
    ev.kind = EventKind::DoubleClick;
    // A double click keeps the shift bits of the press and adds kDouble.
    ev.shift |= kDouble;
  } else {
    ev.kind = EventKind::MouseDown;
  }
  Raise(ev);
}

void QtWindow::mouseReleaseEvent(QMouseEvent* e) {
  Event ev = Make(EventKind::MouseUp);
  if (!ButtonFrom(e->button(), ev.button)) return;
  ev.pos = ClientPos(e->position());
  ev.shift = ShiftFrom(e->modifiers(), e->buttons());
  Raise(ev);
}

void QtWindow::mouseDoubleClickEvent(QMouseEvent*) {
  // Double clicks are told from presses in mousePressEvent, so that the second press is reported
  // as the double click itself rather than as a press followed by one.
}

void QtWindow::mouseMoveEvent(QMouseEvent* e) {
  Event ev = Make(EventKind::MouseMove);
  ev.pos = ClientPos(e->position());
  ev.shift = ShiftFrom(e->modifiers(), e->buttons());
  Raise(ev);
}

void QtWindow::wheelEvent(QWheelEvent* e) {
  // Only the vertical delta is used, so a purely horizontal scroll has y 0 and is dropped.
  const int delta = e->angleDelta().y();
  if (delta == 0) return;
  Event ev = Make(EventKind::MouseWheel);
  ev.wheelDelta = delta;  // Qt's angle delta is already 120 per notch
  ev.pos = ClientPos(e->position());
  ev.shift = ShiftFrom(e->modifiers(), e->buttons());
  Raise(ev);
}

void QtWindow::keyPressEvent(QKeyEvent* e) {
  // The keypad flag lets the key map tell keypad keys from their main-keyboard twins.
  const UINT vk = VirtualKeyFromQtKey(e->key(), e->modifiers() & Qt::KeypadModifier);
  // Key events carry no mouse state, so the held buttons are taken from the application.
  const std::uint16_t shift = ShiftFrom(e->modifiers(), QGuiApplication::mouseButtons());
  if (vk) {
    Event ev = Make(EventKind::KeyDown);
    ev.key = vk;
    ev.shift = shift;
    Raise(ev);
  }
  const QString text = e->text();
  // Walks the text in UTF-16 units and keeps a surrogate pair together, so a character outside the
  // BMP arrives as one Char with its UTF-8 bytes. The loop also stops if a handler detached the
  // window part way through.
  for (int i = 0; i < text.size() && sink_;) {
    const int len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString ch = text.mid(i, len);
    i += len;
    if (ch == QChar(0x7F)) continue;  // Delete types nothing
    Event ev = Make(EventKind::Char);
    ev.text = ch.toStdString();
    ev.shift = shift;
    Raise(ev);
  }
}

void QtWindow::keyReleaseEvent(QKeyEvent* e) {
  // Auto-repeat releases are skipped, so a key that is held gives repeated KeyDowns but only one
  // KeyUp.
  if (e->isAutoRepeat()) return;
  const UINT vk = VirtualKeyFromQtKey(e->key(), e->modifiers() & Qt::KeypadModifier);
  if (!vk) return;
  Event ev = Make(EventKind::KeyUp);
  ev.key = vk;
  ev.shift = ShiftFrom(e->modifiers(), QGuiApplication::mouseButtons());
  Raise(ev);
}

void QtWindow::focusInEvent(QFocusEvent*) { Raise(Make(EventKind::Activate)); }

void QtWindow::focusOutEvent(QFocusEvent*) {
  // Forgets the last press, so the first click after focus returns cannot pair with one from
  // before.
  clicks_.Reset();
  Raise(Make(EventKind::Deactivate));
}

}  // namespace tv::platform::qt
