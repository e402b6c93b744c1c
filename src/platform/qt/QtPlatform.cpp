#include "platform/qt/QtPlatform.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtGui/qguiapplication_platform.h>
#include <malloc.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "platform/qt/AutorunStore.h"
#include "platform/qt/KeyState.h"
#include "platform/qt/LayerBlend.h"
#include "platform/qt/QtTrayShell.h"
#include "platform/qt/QtWindow.h"
#include "platform/qt/ColorDialog.h"
#include "platform/qt/SaveFileDialog.h"
#include "platform/qt/ScreenReader.h"
#include "platform/qt/UncoverWatch.h"
#include "platform/qt/X11HotKeys.h"
#include "platform/qt/X11WindowManager.h"

namespace tv::platform {

using qt::QtWindow;

namespace {

const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// How long other programs get to repaint what an unmapped overlay uncovered before a grab: until
// the screen has not changed for kUncoverQuiet, at most kUncoverSettle (all of it without DAMAGE).
constexpr auto kUncoverSettle = std::chrono::milliseconds(30);
constexpr auto kUncoverQuiet = std::chrono::milliseconds(8);
constexpr std::uint32_t kMinTimerMs = 10;  // USER_TIMER_MINIMUM
constexpr int kMaxDrainRounds = 1000;
constexpr int kHeapUpTo = 64 << 20;
constexpr int kTrimAbove = 256 << 20;
constexpr int kIdleReleaseMs = 500;

struct MessageEvent : QEvent {
  MessageEvent(HWND w, UINT m, WPARAM wp, LPARAM lp, std::uint64_t serial)
      : QEvent(kMessageEventType), window(w), msg(m), wParam(wp), lParam(lp), timerSerial(serial) {}
  HWND window;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::uint64_t timerSerial;  // non-zero for WM_TIMER: the timer instance that posted it
};

// Receives posted messages; they travel through Qt's queue, in order with everything else.
class Dispatcher : public QObject {
 public:
  std::function<void(const MessageEvent&)> onMessage;
  bool event(QEvent* e) override {
    if (e->type() != kMessageEventType) return QObject::event(e);
    if (onMessage) onMessage(static_cast<const MessageEvent&>(*e));
    return true;
  }
};

QImage ImageFromView(const PixelView& v) {
  if (!v.bits || v.width <= 0 || v.height <= 0) return {};
  return QImage(v.bits, v.width, v.height, v.stride, QImage::Format_RGB32).copy();
}

Qt::CursorShape ShapeFrom(Cursor c) {
  switch (c) {
    case Cursor::Cross: return Qt::CrossCursor;
    case Cursor::Hand: return Qt::PointingHandCursor;
    case Cursor::IBeam: return Qt::IBeamCursor;
    case Cursor::SizeWE: return Qt::SizeHorCursor;
    case Cursor::SizeNS: return Qt::SizeVerCursor;
    case Cursor::Wait: return Qt::WaitCursor;
    case Cursor::No: return Qt::ForbiddenCursor;
    case Cursor::Default:
    case Cursor::Arrow: break;
  }
  return Qt::ArrowCursor;
}

Rect RectFrom(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

bool HasFrame(const Insets& f) { return f.left || f.top || f.right || f.bottom; }
QRect Grown(const QRect& r, const Insets& f) { return r.adjusted(-f.left, -f.top, f.right, f.bottom); }
QRect Shrunk(const QRect& r, const Insets& f) { return r.adjusted(f.left, f.top, -f.right, -f.bottom); }

// Our coordinates put the primary screen's top-left at (0, 0), wherever the primary output sits in
// the X desktop; other outputs may have negative coordinates. This is that corner in X's terms.
QPoint PrimaryOrigin() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().topLeft() : QPoint();
}

// An X desktop rectangle in our coordinates, and back.
Rect FromDesktop(const QRect& r) { return RectFrom(r.translated(-PrimaryOrigin())); }
QRect ToDesktop(const Rect& r) {
  return QRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height())).translated(PrimaryOrigin());
}

// The root window of the screen the connection was opened for.
std::uint32_t RootWindow(xcb_connection_t* c) {
  int screen = 0;
  char* host = nullptr;
  int display = 0;
  if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
  std::free(host);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  std::uint32_t root = it.data ? it.data->root : 0;
  for (int i = 0; it.rem; xcb_screen_next(&it), ++i)
    if (i == screen) root = it.data->root;
  return root;
}

}  // namespace

struct QtPlatform::State {
  struct WindowRec {
    WindowKind kind = WindowKind::TopLevel;
    std::unique_ptr<QtWindow> qwin;  // none for message-only windows
    bool fixed = false;
    std::uint8_t alpha = 255;
    std::optional<TColor> colorKey;
    QImage layer;        // the picture last presented
    Insets frame;        // the window's own frame around the client area
    QImage frameImage;   // the frame's picture, the whole window
    bool borderless = false;
    bool hiddenAsIcon = false;       // minimised without a window manager: unmapped meanwhile
    std::optional<QRect> restoreTo;  // maximised without a window manager: the geometry before
    PixelBuffer under;   // the screen under a layered window, grabbed when it showed
    bool Layered() const { return alpha < 255 || colorKey.has_value(); }
  };
  struct TimerRec {
    std::unique_ptr<QTimer> timer;
    std::uint64_t serial = 0;
    bool queued = false;  // a WM_TIMER of this timer waits in the queue
  };

  std::unique_ptr<QApplication> ownApp;  // destroyed last
  EventHandler handler;
  std::unique_ptr<Dispatcher> dispatcher;
  xcb_connection_t* xcb = nullptr;
  std::uint32_t root = 0;
  std::unique_ptr<qt::X11HotKeys> hotKeys;
  std::unique_ptr<qt::ScreenReader> reader;
  std::unique_ptr<qt::UncoverWatch> uncover;
  std::unique_ptr<QTimer> idleTimer;
  std::map<HWND, WindowRec> windows;
  HWND nextId = 1;
  std::vector<std::unique_ptr<QtWindow>> graveyard;
  int depth = 0;  // handlers running
  std::exception_ptr pending;
  std::map<std::pair<HWND, std::uintptr_t>, TimerRec> timers;
  std::uint64_t nextSerial = 1;
  std::atomic<int> queued{0};  // posted messages not yet dispatched
  HWND capture = 0;
  std::optional<Rect> clip;
  std::unique_ptr<QTimer> clipTimer;

  void Emit(const Event& e) {
    if (!handler) return;
    EventHandler h = handler;  // the handler may replace itself
    ++depth;
    try {
      h(e);
    } catch (...) {
      // Exceptions must not cross Qt's event delivery; they resume when control is back with us.
      if (!pending) pending = std::current_exception();
    }
    --depth;
  }

  void RethrowPending() {
    if (pending) std::rethrow_exception(std::exchange(pending, nullptr));
  }

  // Timer ticks are not counted: a loop step drains posted messages, not a fast timer.
  void Post(MessageEvent* m) {
    if (!m->timerSerial) ++queued;
    QCoreApplication::postEvent(dispatcher.get(), m);
  }

  void OnMessage(const MessageEvent& m) {
    if (!m.timerSerial) --queued;
    if (m.timerSerial) {
      auto it = timers.find({m.window, m.wParam});
      if (it == timers.end() || it->second.serial != m.timerSerial) return;  // killed meanwhile
      it->second.queued = false;
    }
    if (m.window && !windows.count(m.window)) return;
    Event e;
    e.kind = EventKind::Message;
    e.window = m.window;
    e.msg = m.msg;
    e.wParam = m.wParam;
    e.lParam = m.lParam;
    Emit(e);
  }

  WindowRec* Find(HWND h) {
    auto it = windows.find(h);
    return it == windows.end() ? nullptr : &it->second;
  }
  const WindowRec* Find(HWND h) const {
    auto it = windows.find(h);
    return it == windows.end() ? nullptr : &it->second;
  }
  QtWindow* Win(HWND h) const {
    const WindowRec* r = Find(h);
    return r ? r->qwin.get() : nullptr;
  }

  void Bury() {
    if (depth == 0) graveyard.clear();
  }

  // The frame's picture with the client's inside it.
  QImage Framed(const WindowRec& r) const {
    if (!HasFrame(r.frame)) return r.layer;
    QImage out = r.frameImage.isNull() ? QImage(r.qwin->size(), QImage::Format_RGB32) : r.frameImage.copy();
    if (r.frameImage.isNull()) out.fill(Qt::black);
    if (!r.layer.isNull()) {
      QPainter p(&out);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(r.frame.left, r.frame.top, r.layer);
    }
    return out;
  }

  void Compose(WindowRec& r) {
    if (!r.qwin) return;
    if (r.Layered() && r.under.width > 0) {
      PixelView v{r.layer.isNull() ? nullptr : r.layer.constBits(), r.layer.width(), r.layer.height(),
                  static_cast<int>(r.layer.bytesPerLine())};
      QImage content(r.under.width, r.under.height, QImage::Format_RGB32);
      if (content.isNull()) return;
      qt::BlendLayerInto(r.under, v, r.alpha, r.colorKey, reinterpret_cast<std::uint32_t*>(content.bits()),
                         static_cast<std::size_t>(content.bytesPerLine() / 4));
      r.qwin->SetContent(std::move(content));
    } else {
      r.qwin->SetContent(Framed(r));
    }
  }

  void ApplyFrameless(WindowRec& r) {
    const bool frameless = r.borderless && !HasFrame(r.frame);
    if (static_cast<bool>(r.qwin->flags() & Qt::FramelessWindowHint) != frameless)
      r.qwin->setFlag(Qt::FramelessWindowHint, frameless);
    ApplyResizeHints(r);
  }

  // Takes a new picture of the screen under a layered window (the window itself is lifted out).
  void RefreshUnderlay(WindowRec& r) {
    if (!r.qwin) return;
    if (r.Layered()) {
      r.under = Grab(FromDesktop(r.qwin->geometry()));
    } else {
      r.under = {};
    }
    Compose(r);
  }

  PixelBuffer Grab(const Rect& area) {
    PixelBuffer out;
    out.width = std::max(0, area.Width());
    out.height = std::max(0, area.Height());
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0xFF000000u);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (out.pixels.empty() || !screen) return out;

    // Layered windows are never part of the picture: take them off the screen meanwhile.
    std::vector<QtWindow*> lifted;
    QtWindow* focused = nullptr;
    const QRect screenRect = screen->geometry();
    const QRect wanted = ToDesktop(area);
    const QRect part = wanted & screenRect;
    if (xcb) {
      for (auto& [id, r] : windows)
        if (r.Layered() && r.qwin && r.qwin->isVisible() && r.qwin->handle()) {
          lifted.push_back(r.qwin.get());
          if (QGuiApplication::focusWindow() == r.qwin.get()) focused = r.qwin.get();
        }
      // Other programs' windows in the grabbed area repaint what the unmap uncovers when they
      // get to it: the screen's changes are watched from before the unmap.
      const bool others = !lifted.empty() && ForeignWindowIn(part, lifted);
      if (others) {
        if (!uncover) uncover = std::make_unique<qt::UncoverWatch>();
        uncover->Begin();
      }
      for (QtWindow* q : lifted) xcb_unmap_window(xcb, static_cast<xcb_window_t>(q->winId()));
      if (!lifted.empty()) {
        // The reply to a round trip confirms the server has unmapped them and painted the root
        // window's background where they were.
        qt::SyncX(xcb);
        // Without a compositor the windows under the overlay must paint again; ours do it now.
        for (auto& [id, r] : windows)
          if (!r.Layered() && r.qwin && r.qwin->isVisible()) r.qwin->RenderNow();
        qt::SyncX(xcb);
        if (others && uncover->Available())
          uncover->WaitQuiet(kUncoverQuiet, kUncoverSettle);
        else if (others)
          std::this_thread::sleep_for(kUncoverSettle);
      }
    }

    if (!part.isEmpty()) {
      std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(part.y() - wanted.y()) * out.width +
                           (part.x() - wanted.x());
      if (!reader || !reader->Read(part.x(), part.y(), part.width(), part.height(), dst,
                                   static_cast<std::size_t>(out.width))) {
        QImage img = screen
                         ->grabWindow(0, part.x() - screenRect.x(), part.y() - screenRect.y(), part.width(),
                                      part.height())
                         .toImage()
                         .convertToFormat(QImage::Format_RGB32);
        const int w = std::min(img.width(), part.width());
        const int h = std::min(img.height(), part.height());
        for (int y = 0; y < h; ++y)
          qt::CopyOpaque(reinterpret_cast<const std::uint32_t*>(img.constScanLine(y)),
                         dst + static_cast<std::size_t>(y) * out.width, static_cast<std::size_t>(w));
      }
    }

    if (!lifted.empty()) {
      for (QtWindow* q : lifted) xcb_map_window(xcb, static_cast<xcb_window_t>(q->winId()));
      if (focused)
        xcb_set_input_focus(xcb, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(focused->winId()),
                            XCB_CURRENT_TIME);
      // Unmapping ended a pointer grab held by a lifted window; take it again.
      QtWindow* captured = Win(capture);
      if (captured && std::find(lifted.begin(), lifted.end(), captured) != lifted.end())
        captured->setMouseGrabEnabled(true);
      xcb_flush(xcb);
    }
    return out;
  }

  // Once no window of ours has shown for a moment (the program sits in the tray), the hidden
  // windows' pictures, the grab's shared segment and the heap's free pages go back to the system.
  // Not at once: a hand-off hides the overlay and shows the main window in one go, and captures
  // in a row reuse the memory.
  void ReleaseWhenIdle() {
    if (!AllHidden()) return;
    if (!idleTimer) {
      idleTimer = std::make_unique<QTimer>();
      idleTimer->setSingleShot(true);
      QObject::connect(idleTimer.get(), &QTimer::timeout, [this] {
        if (!AllHidden()) return;
        for (auto& [id, r] : windows) {
          if (!r.qwin) continue;
          if (r.Layered()) r.layer = QImage();
          r.qwin->ReleaseContent();
        }
        if (reader) reader->Release();
        ::malloc_trim(0);
      });
    }
    idleTimer->start(kIdleReleaseMs);
  }

  bool AllHidden() const {
    for (const auto& [id, r] : windows)
      if (r.qwin && r.qwin->isVisible()) return false;
    return true;
  }

  // Whether a mapped top-level window of another program lies in `area` (X desktop coordinates).
  bool ForeignWindowIn(const QRect& area, const std::vector<QtWindow*>& lifted) const {
    if (!xcb || area.isEmpty()) return false;
    std::vector<xcb_window_t> ours;
    for (const auto& [id, r] : windows)
      if (r.qwin && r.qwin->handle()) ours.push_back(static_cast<xcb_window_t>(r.qwin->winId()));
    for (QtWindow* q : lifted) ours.push_back(static_cast<xcb_window_t>(q->winId()));
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, root), nullptr);
    if (!tree) return true;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int n = xcb_query_tree_children_length(tree);
    std::vector<xcb_get_window_attributes_cookie_t> attrs;
    std::vector<xcb_get_geometry_cookie_t> geoms;
    for (int i = 0; i < n; ++i) {
      attrs.push_back(xcb_get_window_attributes(xcb, children[i]));
      geoms.push_back(xcb_get_geometry(xcb, children[i]));
    }
    bool found = false;
    for (int i = 0; i < n; ++i) {
      xcb_get_window_attributes_reply_t* a =
          xcb_get_window_attributes_reply(xcb, attrs[static_cast<std::size_t>(i)], nullptr);
      xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(xcb, geoms[static_cast<std::size_t>(i)], nullptr);
      const bool foreign = std::find(ours.begin(), ours.end(), children[i]) == ours.end();
      if (!found && foreign && a && g && a->map_state == XCB_MAP_STATE_VIEWABLE &&
          a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT &&
          QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width).intersects(area))
        found = true;
      std::free(a);
      std::free(g);
    }
    std::free(tree);
    return found;
  }

  // The window manager's hints (_MOTIF_WM_HINTS). A fixed-size window is not resized by the user
  // but can be maximised: every function but resizing. A window with a frame of its own asks for
  // no decorations while keeping every function; it is not frameless to Qt, which would make it a
  // window some managers refuse to move. Qt rewrites these hints whenever the window's flags
  // change, so they are written again after each change and when the window maps.
  void ApplyResizeHints(WindowRec& r) {
    const bool framed = HasFrame(r.frame);
    if (!xcb || !r.qwin || (!r.fixed && !framed)) return;
    enum : std::uint32_t {
      kFunctions = 1u << 0,
      kDecorations = 1u << 1,
      kFuncResize = 1u << 1,
      kFuncMove = 1u << 2,
      kFuncMinimize = 1u << 3,
      kFuncMaximize = 1u << 4,
      kFuncClose = 1u << 5,
      kDecorBorder = 1u << 1,
      kDecorTitle = 1u << 3,
      kDecorMenu = 1u << 4,
      kDecorMinimize = 1u << 5,
      kDecorMaximize = 1u << 6,
    };
    const bool frameless = framed || (r.qwin->flags() & Qt::FramelessWindowHint);
    const std::uint32_t functions =
        kFuncMove | kFuncMinimize | kFuncMaximize | kFuncClose | (r.fixed ? 0u : kFuncResize);
    const std::uint32_t hints[5] = {
        kFunctions | kDecorations, functions,
        frameless ? 0u : (kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize | kDecorMaximize), 0, 0};
    const xcb_window_t id = static_cast<xcb_window_t>(r.qwin->winId());
    const xcb_atom_t atom = qt::InternAtom(xcb, "_MOTIF_WM_HINTS");
    if (atom == XCB_NONE) return;
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, id, atom, atom, 32, 5, hints);
    xcb_flush(xcb);
  }

  void ClampCursor() {
    if (!clip) return;
    const QPoint p = QCursor::pos() - PrimaryOrigin();
    const int x = std::clamp(p.x(), clip->left, std::max(clip->left, clip->right - 1));
    const int y = std::clamp(p.y(), clip->top, std::max(clip->top, clip->bottom - 1));
    if (x != p.x() || y != p.y()) QCursor::setPos(QPoint(x, y) + PrimaryOrigin());
  }
};

QtPlatform::QtPlatform(int& argc, char** argv) : s_(std::make_unique<State>()) {
  if (!QCoreApplication::instance()) {
    // Window geometry, input positions and grabs are all in screen pixels: no scaling.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    s_->ownApp = std::make_unique<QApplication>(argc, argv);
  }
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // Screen-sized pictures come from the heap, which keeps their pages while captures follow each
  // other (fresh pages cost a fault each); the heap is trimmed when the program is idle in the tray.
  ::mallopt(M_MMAP_THRESHOLD, kHeapUpTo);
  ::mallopt(M_TRIM_THRESHOLD, kTrimAbove);
  s_->dispatcher = std::make_unique<Dispatcher>();
  s_->dispatcher->onMessage = [s = s_.get()](const MessageEvent& m) { s->OnMessage(m); };
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11) {
    s_->xcb = x11->connection();
    if (s_->xcb) {
      s_->root = RootWindow(s_->xcb);
      s_->reader = std::make_unique<qt::ScreenReader>(s_->xcb, s_->root);
      s_->hotKeys = std::make_unique<qt::X11HotKeys>(
          s_->xcb, s_->root, [this](HWND w, int id, UINT mods, UINT vk) {
            PostMessage(w, WM_HOTKEY, static_cast<WPARAM>(id), static_cast<LPARAM>((vk << 16) | (mods & 0xFFFF)));
          });
      qGuiApp->installNativeEventFilter(s_->hotKeys.get());
    }
  }
}

QtPlatform::~QtPlatform() {
  // A broken X connection makes Qt end the process with exit() from inside its event processing;
  // tearing windows and the application down then would go through the dead connection and
  // crash. The process is ending: leave them to it.
  if (s_->xcb && xcb_connection_has_error(s_->xcb) != 0) {
    (void)tray_.release();
    (void)s_.release();
    return;
  }
  tray_.reset();
  if (s_->hotKeys) qGuiApp->removeNativeEventFilter(s_->hotKeys.get());
  s_->hotKeys.reset();
  s_->clipTimer.reset();
  s_->idleTimer.reset();
  s_->reader.reset();
  s_->uncover.reset();
  s_->timers.clear();
  for (auto& [id, r] : s_->windows)
    if (r.qwin) r.qwin->Detach();
  s_->windows.clear();
  s_->graveyard.clear();
  s_->dispatcher.reset();
  s_->handler = nullptr;
  s_->ownApp.reset();
}

bool QtPlatform::IsX11() const { return s_->xcb != nullptr; }

// ---- event loop ---------------------------------------------------------------------------

void QtPlatform::SetEventHandler(EventHandler handler) { s_->handler = std::move(handler); }

void QtPlatform::ProcessEvents(bool waitForMore) {
  s_->Bury();
  QCoreApplication::processEvents(waitForMore ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
  // Qt leaves messages posted by the handlers of this step for the next one; like a message loop
  // that peeks until the queue is empty, handle them now (bounded, should handlers post forever).
  for (int round = 0; round < kMaxDrainRounds && s_->queued.load() > 0 && !s_->pending; ++round)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  s_->Bury();
  s_->RethrowPending();
}

void QtPlatform::Wake() {
  if (auto* app = QCoreApplication::instance())
    if (auto* d = QAbstractEventDispatcher::instance(app->thread())) d->wakeUp();
}

bool QtPlatform::PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (window && !IsWindow(window)) return false;
  s_->Post(new MessageEvent(window, msg, wParam, lParam, 0));
  return true;
}

// ---- windows ------------------------------------------------------------------------------

HWND QtPlatform::CreateWindow(WindowKind kind) {
  const HWND id = s_->nextId++;
  State::WindowRec& r = s_->windows[id];
  r.kind = kind;
  if (kind == WindowKind::TopLevel) {
    r.qwin = std::make_unique<QtWindow>(id, [s = s_.get()](const Event& e) { s->Emit(e); });
    r.qwin->resize(320, 240);
  }
  return id;
}

void QtPlatform::DestroyWindow(HWND window) {
  auto it = s_->windows.find(window);
  if (it == s_->windows.end()) return;
  for (auto t = s_->timers.begin(); t != s_->timers.end();)
    t = t->first.first == window ? s_->timers.erase(t) : std::next(t);
  if (s_->hotKeys) s_->hotKeys->UnregisterWindow(window);
  if (s_->capture == window) ReleaseCapture();
  if (auto& q = it->second.qwin) {
    q->Detach();
    q->hide();
    // A handler of this very window may be running: delete once no handler is.
    s_->graveyard.push_back(std::move(q));
  }
  s_->windows.erase(it);
  s_->Bury();
}

bool QtPlatform::IsWindow(HWND window) const { return s_->windows.count(window) != 0; }

void QtPlatform::SetWindowTitle(HWND window, const std::string& title) {
  if (QtWindow* w = s_->Win(window)) w->setTitle(QString::fromStdString(title));
}

void QtPlatform::SetWindowGeometry(HWND window, const Rect& client) {
  State::WindowRec* r = s_->Find(window);
  if (!r || !r->qwin) return;
  const QRect g = Grown(ToDesktop({client.left, client.top, client.left + std::max(1, client.Width()),
                                   client.top + std::max(1, client.Height())}),
                        r->frame);
  const bool moved = r->qwin->geometry() != g;
  r->qwin->setGeometry(g);
  if (moved && r->Layered() && r->qwin->isVisible()) s_->RefreshUnderlay(*r);
}

Rect QtPlatform::WindowGeometry(HWND window) const {
  const State::WindowRec* r = s_->Find(window);
  return r && r->qwin ? FromDesktop(Shrunk(r->qwin->geometry(), r->frame)) : Rect{};
}

void QtPlatform::SetWindowFixedSize(HWND window, bool fixed) {
  State::WindowRec* r = s_->Find(window);
  if (!r || !r->qwin) return;
  r->fixed = fixed;
  s_->ApplyResizeHints(*r);
}

void QtPlatform::SetWindowBorderless(HWND window, bool borderless) {
  State::WindowRec* r = s_->Find(window);
  if (!r || !r->qwin) return;
  r->borderless = borderless;
  s_->ApplyFrameless(*r);
}

void QtPlatform::SetWindowFrame(HWND window, const Insets& frame) {
  State::WindowRec* r = s_->Find(window);
  if (!r || !r->qwin || r->frame == frame) return;
  const QRect client = Shrunk(r->qwin->geometry(), r->frame);
  r->frame = frame;
  r->qwin->SetFrame(frame);
  s_->ApplyFrameless(*r);
  r->qwin->setGeometry(Grown(client, frame));
  s_->Compose(*r);
}

bool QtPlatform::BeginWindowMove(HWND window, Point screenPos) {
  QtWindow* w = s_->Win(window);
  if (!w || !s_->xcb || !qt::WindowManagerMoves(s_->xcb, s_->root)) return false;
  ReleaseCapture();
  const QPoint p = QPoint(screenPos.x, screenPos.y) + PrimaryOrigin();
  qt::RequestWindowMove(s_->xcb, s_->root, static_cast<std::uint32_t>(w->winId()), p.x(), p.y());
  return true;
}

void QtPlatform::SetWindowStayOnTop(HWND window, bool onTop) {
  State::WindowRec* r = s_->Find(window);
  if (!r || !r->qwin) return;
  r->qwin->setFlag(Qt::WindowStaysOnTopHint, onTop);
  s_->ApplyResizeHints(*r);
}

void QtPlatform::SetWindowLayered(HWND window, std::uint8_t alpha, std::optional<TColor> colorKey) {
  State::WindowRec* r = s_->Find(window);
  if (!r) return;
  if (r->alpha == alpha && r->colorKey == colorKey) return;
  const bool was = r->Layered();
  r->alpha = alpha;
  r->colorKey = colorKey;
  if (!r->qwin) return;
  if (r->qwin->isVisible() && (r->Layered() != was || r->under.width == 0)) {
    s_->RefreshUnderlay(*r);
  } else {
    if (!r->Layered()) r->under = {};
    s_->Compose(*r);
  }
}

void QtPlatform::CoverPrimaryScreen(HWND window) {
  State::WindowRec* r = s_->Find(window);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!r || !r->qwin || !screen) return;
  // Full-screen requests need a window manager; placing the window ourselves works everywhere.
  r->qwin->setFlags(r->qwin->flags() | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
  s_->ApplyResizeHints(*r);
  SetWindowGeometry(window, {0, 0, screen->geometry().width(), screen->geometry().height()});
}

void QtPlatform::ShowWindow(HWND window, ShowMode mode) {
  State::WindowRec* r = s_->Find(window);
  if (!r || !r->qwin) return;
  QtWindow* w = r->qwin.get();
  if (mode == ShowMode::Hide) {
    if (s_->capture == window) ReleaseCapture();
    w->hide();
    r->under = {};
    s_->ReleaseWhenIdle();
    r->hiddenAsIcon = false;
    return;
  }
  // Minimising and maximising are the window manager's; without one the backend stands in.
  const bool alone = s_->xcb && (mode != ShowMode::Normal || r->restoreTo) &&
                     !qt::WindowManagerRunning(s_->xcb, s_->root);
  if (mode == ShowMode::Minimized && alone) {
    // Nobody keeps icons: the window leaves the screen until it is shown again.
    if (s_->capture == window) ReleaseCapture();
    w->hide();
    r->hiddenAsIcon = true;
    return;
  }
  r->hiddenAsIcon = false;
  if (alone) {
    // The window takes the screen itself, and its place back when restored.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (mode == ShowMode::Maximized && screen && !r->restoreTo) {
      r->restoreTo = w->geometry();
      w->setGeometry(screen->geometry());
    } else if (mode == ShowMode::Normal && r->restoreTo) {
      w->setGeometry(*std::exchange(r->restoreTo, std::nullopt));
    }
    if (mode == ShowMode::Maximized) mode = ShowMode::Normal;
  }
  if (mode != ShowMode::Minimized && r->Layered() && !w->isVisible()) {
    // The screen as it is before the window covers it.
    r->under = s_->Grab(FromDesktop(w->geometry()));
    s_->Compose(*r);
  }
  switch (mode) {
    case ShowMode::Normal: w->showNormal(); break;
    case ShowMode::Minimized: w->showMinimized(); break;
    case ShowMode::Maximized: w->showMaximized(); break;
    case ShowMode::Hide: break;
  }
  s_->ApplyResizeHints(*r);
}

bool QtPlatform::IsWindowVisible(HWND window) const {
  const State::WindowRec* r = s_->Find(window);
  return r && r->qwin && (r->qwin->isVisible() || r->hiddenAsIcon);
}

bool QtPlatform::IsWindowMinimized(HWND window) const {
  const State::WindowRec* r = s_->Find(window);
  return r && r->qwin && (r->hiddenAsIcon || (r->qwin->windowStates() & Qt::WindowMinimized));
}

bool QtPlatform::ActivateWindow(HWND window) {
  QtWindow* w = s_->Win(window);
  if (!w || !w->isVisible()) return false;
  w->raise();
  w->requestActivate();
  return true;
}

HWND QtPlatform::ActiveWindow() const {
  auto* w = dynamic_cast<QtWindow*>(QGuiApplication::focusWindow());
  return w && IsWindow(w->Id()) ? w->Id() : 0;
}

void QtPlatform::PresentWindow(HWND window, const PixelView& image) {
  State::WindowRec* r = s_->Find(window);
  if (!r || !r->qwin) return;
  r->layer = ImageFromView(image);
  s_->Compose(*r);
}

void QtPlatform::PresentWindowFrame(HWND window, const PixelView& image) {
  State::WindowRec* r = s_->Find(window);
  if (!r || !r->qwin) return;
  r->frameImage = ImageFromView(image);
  s_->Compose(*r);
}

void QtPlatform::SetWindowCursor(HWND window, Cursor cursor) {
  if (QtWindow* w = s_->Win(window)) w->setCursor(QCursor(ShapeFrom(cursor)));
}

void QtPlatform::SetCapture(HWND window) {
  if (s_->capture && s_->capture != window) ReleaseCapture();
  QtWindow* w = s_->Win(window);
  if (!w) return;
  w->setMouseGrabEnabled(true);
  s_->capture = window;
}

void QtPlatform::ReleaseCapture() {
  if (QtWindow* w = s_->Win(s_->capture)) w->setMouseGrabEnabled(false);
  s_->capture = 0;
}

// ---- timers and hot keys ------------------------------------------------------------------

bool QtPlatform::SetTimer(HWND window, std::uintptr_t id, std::uint32_t ms) {
  if (!IsWindow(window)) return false;
  const auto key = std::make_pair(window, id);
  State::TimerRec& t = s_->timers[key];
  if (!t.timer) {
    t.timer = std::make_unique<QTimer>();
    t.timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(t.timer.get(), &QTimer::timeout, [s = s_.get(), key] {
      auto it = s->timers.find(key);
      // Like WM_TIMER, at most one tick of a timer waits in the queue.
      if (it == s->timers.end() || it->second.queued) return;
      it->second.queued = true;
      s->Post(new MessageEvent(key.first, WM_TIMER, key.second, 0, it->second.serial));
    });
  }
  t.serial = s_->nextSerial++;
  t.queued = false;
  t.timer->start(static_cast<int>(std::clamp<std::uint32_t>(ms, kMinTimerMs, 0x7FFFFFFF)));
  return true;
}

bool QtPlatform::KillTimer(HWND window, std::uintptr_t id) { return s_->timers.erase({window, id}) != 0; }

bool QtPlatform::RegisterHotKey(HWND window, int id, UINT modifiers, UINT vk) {
  if (!IsWindow(window) || !s_->hotKeys) return false;
  return s_->hotKeys->Register(window, id, modifiers, vk);
}

bool QtPlatform::UnregisterHotKey(HWND window, int id) {
  return s_->hotKeys && s_->hotKeys->Unregister(window, id);
}

// ---- screen -------------------------------------------------------------------------------

Size QtPlatform::PrimaryScreenSize() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  return {screen->size().width(), screen->size().height()};
}

PixelBuffer QtPlatform::GrabScreen(const Rect& area) { return s_->Grab(area); }

// ---- shell --------------------------------------------------------------------------------

void QtPlatform::SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string QtPlatform::ClipboardText() const { return QGuiApplication::clipboard()->text().toStdString(); }

bool QtPlatform::OpenUrl(const std::string& url) {
  const QUrl u(QString::fromStdString(url), QUrl::TolerantMode);
  return u.isValid() && !u.isEmpty() && QDesktopServices::openUrl(u);
}

std::optional<std::string> QtPlatform::RunSaveFileDialog(const SaveFileDialogOptions& o) {
  std::optional<std::string> path = qt::RunSaveFileDialog(o, s_->Win(o.owner));
  s_->RethrowPending();
  return path;
}

ColorDialogAnswer QtPlatform::RunColorDialog(const ColorDialogOptions& o) {
  ColorDialogAnswer answer = qt::RunColorDialog(o, s_->Win(o.owner));
  s_->RethrowPending();
  return answer;
}

// ---- autorun store ------------------------------------------------------------------------

bool QtPlatform::AutorunOpen(bool create) { return qt::AutorunStoreOpen(create); }

std::optional<std::string> QtPlatform::AutorunGet(const std::string& name) const {
  return qt::AutorunStoreGet(name);
}

bool QtPlatform::AutorunSet(const std::string& name, const std::string& command) {
  return qt::AutorunStoreSet(name, command);
}

bool QtPlatform::AutorunDelete(const std::string& name) { return qt::AutorunStoreDelete(name); }

// ---- queries ------------------------------------------------------------------------------

Point QtPlatform::CursorPos() const {
  const QPoint p = QCursor::pos() - PrimaryOrigin();
  return {p.x(), p.y()};
}

void QtPlatform::SetCursorPos(Point p) {
  QCursor::setPos(QPoint(p.x, p.y) + PrimaryOrigin());
  if (s_->xcb) xcb_flush(s_->xcb);
}

bool QtPlatform::IsKeyDown(UINT vk) const { return qt::IsKeyDown(s_->xcb, s_->root, vk); }

std::uint32_t QtPlatform::DoubleClickTimeMs() const {
  return static_cast<std::uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void QtPlatform::ClipCursor(const std::optional<Rect>& area) {
  s_->clip = area;
  if (!area) {
    s_->clipTimer.reset();
    return;
  }
  // Best effort: X has no confinement to an arbitrary rectangle, so the pointer is put back.
  if (!s_->clipTimer) {
    s_->clipTimer = std::make_unique<QTimer>();
    QObject::connect(s_->clipTimer.get(), &QTimer::timeout, [s = s_.get()] { s->ClampCursor(); });
    s_->clipTimer->start(10);
  }
  s_->ClampCursor();
}

void QtPlatform::Sleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::uint64_t QtPlatform::NowMs() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

std::string QtPlatform::ExecutablePath() const {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::unique_ptr<Platform> CreateQtPlatform(int& argc, char** argv) {
  return std::make_unique<QtPlatform>(argc, argv);
}

}  // namespace tv::platform
