/*
 * Emulates the Windows notification-area calls on Linux. Each (window, id) pair gets a
 * QSystemTrayIcon, and clicks and balloon events come back as messages posted to the owner's
 * callback message. Balloons go to the desktop notification service over the D-Bus session bus
 * when it runs, and fall back to Qt's own tray messages otherwise. The service's
 * NotificationClosed and ActionInvoked signals are matched to open balloons by id. A one-second
 * poll watches for an XEmbed or status-notifier tray host: icons are marked orphaned when the host
 * goes, and the watch message is posted when a host returns so the program re-adds them.
 */
#include "platform/qt/QtTrayShell.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtWindow.h"

namespace tv::platform::qt {

namespace {

// Bus name, object path and interface of the desktop notification specification. The signal
// connections and every method call below use all three.
const QString kNotifyService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotifyPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kNotifyInterface = QStringLiteral("org.freedesktop.Notifications");
// Bus name registered by a status-notifier tray host. Its presence counts as a tray just like an
// XEmbed manager.
const QString kSniWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
// Blocking Notify and GetCapabilities calls give up after this many milliseconds, so a hung
// service stalls the event loop for at most five seconds.
constexpr int kNotifyCallTimeoutMs = 5000;
constexpr int kHostPollMs = 1000;
// Close reason that the specification gives for an expired notification. It is reported as
// NIN_BALLOONTIMEOUT; every other reason becomes NIN_BALLOONHIDE.
constexpr uint kClosedExpired = 1;

// Null when there is no application or it does not run on xcb (for example Qt's offscreen
// platform). Every X11 helper here then does nothing.
xcb_connection_t* Xcb() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Interns the atom, creating it if unknown because only_if_exists is 0. Returns XCB_ATOM_NONE when
// the round trip fails. The reply is malloc'd by xcb, hence the free.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Whether an XEmbed tray manager owns the tray selection of the default screen.
bool XEmbedTrayPresent() {
  xcb_connection_t* c = Xcb();
  if (!c) return false;
  int screen = 0;
  char* host = nullptr;
  int display = 0;
  // Parses $DISPLAY for the screen number and falls back to screen 0 on failure. For DISPLAY=:0.1
  // the selection is _NET_SYSTEM_TRAY_S1.
  if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
  std::free(host);
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  const xcb_atom_t selection = Atom(c, name.c_str());
  if (selection == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  const bool present = r && r->owner != XCB_WINDOW_NONE;
  std::free(r);
  return present;
}

bool SniHostPresent() {
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  return bus && bus->isServiceRegistered(kSniWatcher).value();
}

// Wraps the caller's bytes without copying, four bytes per pixel. copy() then detaches the image,
// so the icon keeps no pointer into the buffer.
QIcon IconFrom(const PixelBuffer& b) {
  const QImage image(reinterpret_cast<const uchar*>(b.pixels.data()), b.width, b.height, b.width * 4,
                     QImage::Format_ARGB32);
  return QIcon(QPixmap::fromImage(image.copy()));
}

// Standard icon-theme names for the low two bits of the balloon flags. Other values give an empty
// name.
QString BalloonIconName(DWORD infoFlags) {
  switch (infoFlags & 0x3) {
    case NIIF_INFO: return QStringLiteral("dialog-information");
    case NIIF_WARNING: return QStringLiteral("dialog-warning");
    case NIIF_ERROR: return QStringLiteral("dialog-error");
    default: return {};
  }
}

// The same mapping for the Qt fallback balloon, used when no notification service runs.
QSystemTrayIcon::MessageIcon BalloonIconKind(DWORD infoFlags) {
  switch (infoFlags & 0x3) {
    case NIIF_INFO: return QSystemTrayIcon::Information;
    case NIIF_WARNING: return QSystemTrayIcon::Warning;
    case NIIF_ERROR: return QSystemTrayIcon::Critical;
    default: return QSystemTrayIcon::NoIcon;
  }
}

}  // namespace

// Receives the notification service's signals (QtDBus connects signals to slots by name).
class NotificationSignals : public QObject {
  Q_OBJECT
 public:
  // Set by ConnectSignals to forward into Impl. A signal arriving while these are empty is
  // dropped.
  std::function<void(uint, uint)> onClosed;
  std::function<void(uint, const QString&)> onAction;

 public Q_SLOTS:
  void NotificationClosed(uint id, uint reason) {
    if (onClosed) onClosed(id, reason);
  }
  void ActionInvoked(uint id, const QString& key) {
    if (onAction) onAction(id, key);
  }
};

struct QtTrayShell::Impl {
  // Where the callbacks of one icon go.
  struct Target {
    // The window that receives the callback message, the icon id passed as wParam, and the message
    // number itself.
    HWND window = 0;
    UINT id = 0;
    UINT callback = 0;
  };
  struct Entry {
    Target target;
    // Owned by the entry: erasing the entry destroys the icon and its signal connections.
    std::unique_ptr<QSystemTrayIcon> icon;
    uint notification = 0;     // the open balloon at the notification service
    bool ownBalloon = false;   // a balloon of Qt's own is showing
    bool orphaned = false;     // the notification area went away since the icon was added
  };

  Poster post;
  // Keyed by (window, icon id), the same pair that the NIM_ calls name.
  std::map<std::pair<HWND, UINT>, Entry> entries;
  std::map<HICON, QIcon> icons;
  // Handles start at 1 and only grow. This keeps 0 free to mean failure, and a destroyed handle is
  // never handed out again.
  HICON nextIcon = 1;
  std::map<uint, Target> balloons;  // open balloons by notification id
  std::set<uint> clicked;           // balloons whose click was reported: their closing is not
  NotificationSignals dbusSignals;
  bool signalsConnected = false;
  // Cached answer to whether the service renders markup in bodies. It is empty until first asked
  // and reset when the service changes.
  std::optional<bool> bodyMarkup;
  QString notifyOwner;  // the connection of the service that issued the ids in `balloons`
  // Where and what to post when a tray host appears. A watchMsg of 0 means nobody watches.
  HWND watchWindow = 0;
  UINT watchMsg = 0;
  // Host state at the previous poll, so PollHost reacts only to changes.
  bool hostPresent = false;
  QTimer hostPoll;

  // Posts the icon's callback message with the icon id as wParam and the event code as lParam. It
  // does nothing without a poster.
  void Callback(const Target& t, UINT notification) {
    if (post) post(t.window, t.callback, t.id, static_cast<LPARAM>(notification));
  }

  bool HostPresent() const { return XEmbedTrayPresent() || SniHostPresent(); }

  // Acts only on transitions. Losing the host orphans every entry, so the next NIM_ADD for it
  // rebuilds the icon. Gaining a host posts the watch message so the program re-adds its icons.
  void PollHost() {
    const bool now = HostPresent();
    if (!now && hostPresent)
      for (auto& [key, e] : entries) e.orphaned = true;
    if (now && !hostPresent && watchMsg && post) post(watchWindow, watchMsg, 0, 0);
    hostPresent = now;
  }

  // An activatable service counts too, since the bus starts it on the first call.
  static bool NotificationServiceRunning() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus) return false;
    if (bus->isServiceRegistered(kNotifyService).value()) return true;
    return bus->activatableServiceNames().value().contains(kNotifyService);
  }

  // Connects once. The empty service string accepts these signals from any sender, and OnClosed
  // and OnAction then ignore ids missing from balloons.
  void ConnectSignals() {
    if (signalsConnected) return;
    auto bus = QDBusConnection::sessionBus();
    dbusSignals.onClosed = [this](uint id, uint reason) { OnClosed(id, reason); };
    dbusSignals.onAction = [this](uint id, const QString& key) { OnAction(id, key); };
    bus.connect(QString(), kNotifyPath, kNotifyInterface, QStringLiteral("NotificationClosed"), &dbusSignals,
                SLOT(NotificationClosed(uint, uint)));
    bus.connect(QString(), kNotifyPath, kNotifyInterface, QStringLiteral("ActionInvoked"), &dbusSignals,
                SLOT(ActionInvoked(uint, QString)));
    signalsConnected = true;
  }

  // Ignores ids this shell did not issue. The id is cleared from every entry, and a balloon whose
  // click was already reported closes silently. Otherwise reason 1 posts NIN_BALLOONTIMEOUT and
  // any other reason posts NIN_BALLOONHIDE.
  void OnClosed(uint id, uint reason) {
    auto it = balloons.find(id);
    if (it == balloons.end()) return;
    const Target t = it->second;
    balloons.erase(it);
    for (auto& [key, e] : entries)
      if (e.notification == id) e.notification = 0;
    if (clicked.erase(id)) return;
    Callback(t, reason == kClosedExpired ? NIN_BALLOONTIMEOUT : NIN_BALLOONHIDE);
  }

  // Only the default action, a click on the balloon body, counts. The id goes into clicked, so the
  // close that follows is not also reported as a hide.
  void OnAction(uint id, const QString& key) {
    auto it = balloons.find(id);
    if (it == balloons.end() || key != QStringLiteral("default")) return;
    clicked.insert(id);
    Callback(it->second, NIN_BALLOONUSERCLICK);
  }

  // Asks GetCapabilities once per service. A failed or empty reply is cached as no markup.
  bool BodyMarkup() {
    if (!bodyMarkup) {
      QDBusMessage m = QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyInterface,
                                                      QStringLiteral("GetCapabilities"));
      QDBusMessage r = QDBusConnection::sessionBus().call(m, QDBus::Block, kNotifyCallTimeoutMs);
      bodyMarkup = r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty() &&
                   r.arguments().at(0).toStringList().contains(QStringLiteral("body-markup"));
    }
    return *bodyMarkup;
  }

  // A notification service that went away took its balloons with it, and its ids mean nothing to
  // a successor (which may have given the same ids to other programs): forget them, report the
  // balloons hidden, and ask the successor about markup afresh.
  void ForgetGoneService() {
    // Nothing to forget until a balloon has been shown through the service.
    if (notifyOwner.isEmpty()) return;
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // The same owning connection means the service is still the one that issued the ids. A missing
    // bus interface falls through and forgets.
    if (bus && bus->serviceOwner(kNotifyService).value() == notifyOwner) return;
    notifyOwner.clear();
    bodyMarkup.reset();
    // Moved out first, so the hide callbacks below run with the shell already in its forgotten
    // state.
    const auto gone = std::move(balloons);
    // A moved-from map has unspecified contents, so it is cleared explicitly.
    balloons.clear();
    clicked.clear();
    for (auto& [key, e] : entries) e.notification = 0;
    for (const auto& [id, t] : gone) Callback(t, NIN_BALLOONHIDE);
  }

  // Checks the service owner first, so a stale id is never sent to a successor service.
  void CloseBalloon(Entry& e) {
    ForgetGoneService();
    if (e.notification) {
      QDBusMessage m = QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyInterface,
                                                      QStringLiteral("CloseNotification"));
      m << e.notification;
      // The call is not waited for.
      QDBusConnection::sessionBus().call(m, QDBus::NoBlock);
      e.notification = 0;  // the service's NotificationClosed reports the hide
    }
    // For the fallback balloon, the hide is posted at once instead of waiting for a service
    // signal.
    if (e.ownBalloon) {
      e.ownBalloon = false;
      Callback(e.target, NIN_BALLOONHIDE);
    }
  }

  bool ShowBalloon(Entry& e, const NotifyIconData& data) {
    const QString title = QString::fromStdString(data.szInfoTitle);
    QString body = QString::fromStdString(data.szInfo);
    // Windows-style line breaks become plain newlines.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ForgetGoneService();
    if (NotificationServiceRunning()) {
      ConnectSignals();
      // With markup, the body is escaped, so text such as a<b shows literally instead of being
      // parsed as markup.
      if (BodyMarkup()) body = body.toHtmlEscaped();
      QDBusMessage m = QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyInterface,
                                                      QStringLiteral("Notify"));
      QVariantMap hints;
      // Urgency 1 is the normal level of the specification.
      hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
      // A zero timeout becomes -1, which asks for the service's own default duration.
      const int timeout = data.uTimeout > 0 ? static_cast<int>(data.uTimeout) : -1;
      // Arguments in Notify order: app name, replaces-id 0 for a new notification, icon, summary,
      // body, actions, hints and timeout. The action list pairs the key default with an empty
      // label, which is how body clicks arrive as ActionInvoked.
      m << QGuiApplication::applicationDisplayName() << uint(0) << BalloonIconName(data.dwInfoFlags) << title << body
        << QStringList{QStringLiteral("default"), QString()} << hints << timeout;
      const QDBusMessage r = QDBusConnection::sessionBus().call(m, QDBus::Block, kNotifyCallTimeoutMs);
      // On a failed call nothing is recorded and no show is posted.
      if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return false;
      e.notification = r.arguments().at(0).toUInt();
      balloons[e.notification] = e.target;
      // Remembers the connection that answered, so ForgetGoneService can tell when the name moves
      // to another process.
      notifyOwner = r.service();
      Callback(e.target, NIN_BALLOONSHOW);
      return true;
    }
    // Fallback: Qt's own message on the icon, when the platform supports it.
    if (!e.icon || !QSystemTrayIcon::supportsMessages()) return false;
    e.icon->showMessage(title, body, BalloonIconKind(data.dwInfoFlags), static_cast<int>(data.uTimeout));
    e.ownBalloon = true;
    Callback(e.target, NIN_BALLOONSHOW);
    return true;
  }

  // Applies only the parts named in uFlags. An unknown icon handle sets an empty icon. NIF_INFO
  // with an empty body closes the open balloon and otherwise shows a new one; only that show can
  // fail.
  bool Apply(Entry& e, const NotifyIconData& data) {
    if (data.uFlags & NIF_ICON) {
      auto it = icons.find(data.hIcon);
      e.icon->setIcon(it == icons.end() ? QIcon() : it->second);
    }
    if (data.uFlags & NIF_TIP) e.icon->setToolTip(QString::fromStdString(data.szTip));
    if (!(data.uFlags & NIF_INFO)) return true;
    if (data.szInfo.empty()) {
      CloseBalloon(e);
      return true;
    }
    return ShowBalloon(e, data);
  }

  // Turns Qt activation reasons into the mouse message pairs a tray callback expects. A single
  // click arrives as button down then up, and a double click as double-click then up.
  void Connect(Entry& e) {
    const Target t = e.target;
    QObject::connect(e.icon.get(), &QSystemTrayIcon::activated, [this, t](QSystemTrayIcon::ActivationReason r) {
      switch (r) {
        case QSystemTrayIcon::Trigger:
          Callback(t, WM_LBUTTONDOWN);
          Callback(t, WM_LBUTTONUP);
          break;
        case QSystemTrayIcon::DoubleClick:
          Callback(t, WM_LBUTTONDBLCLK);
          Callback(t, WM_LBUTTONUP);
          break;
        case QSystemTrayIcon::MiddleClick:
          Callback(t, WM_MBUTTONDOWN);
          Callback(t, WM_MBUTTONUP);
          break;
        case QSystemTrayIcon::Context:
          Callback(t, WM_RBUTTONDOWN);
          Callback(t, WM_RBUTTONUP);
          break;
        default:
          break;
      }
    });
    // Looks the entry up by key at click time, so a click after NIM_DELETE, or for a balloon
    // already hidden, is ignored.
    QObject::connect(e.icon.get(), &QSystemTrayIcon::messageClicked, [this, key = std::make_pair(t.window, t.id)] {
      auto it = entries.find(key);
      if (it == entries.end() || !it->second.ownBalloon) return;
      it->second.ownBalloon = false;
      Callback(it->second.target, NIN_BALLOONUSERCLICK);
    });
  }
};

// The poll timer is set up here but runs only after a WatchHost call with a non-zero message.
QtTrayShell::QtTrayShell(Poster post) : d_(std::make_unique<Impl>()) {
  d_->post = std::move(post);
  d_->hostPoll.setInterval(kHostPollMs);
  QObject::connect(&d_->hostPoll, &QTimer::timeout, [d = d_.get()] { d->PollHost(); });
}

// Icons are destroyed first, while the rest of Impl still exists, since their connected lambdas
// capture it.
QtTrayShell::~QtTrayShell() {
  d_->hostPoll.stop();
  d_->entries.clear();
}

// NIM_ADD fails for a duplicate live icon. NIM_MODIFY and NIM_DELETE fail for an unknown one.
// NIM_SETVERSION only reports whether the icon exists.
bool QtTrayShell::Notify(DWORD message, const NotifyIconData& data) {
  const auto key = std::make_pair(data.hWnd, data.uID);
  auto it = d_->entries.find(key);
  switch (message) {
    case NIM_ADD: {
      if (it != d_->entries.end()) {
        if (!it->second.orphaned) return false;
        // The notification area came back: show the icon there again.
        it->second.orphaned = false;
        it->second.icon->hide();
        d_->Apply(it->second, data);
        it->second.icon->show();
        return QSystemTrayIcon::isSystemTrayAvailable();
      }
      // operator[] creates the entry. Its window and id are fixed here, and only the callback
      // message changes later, on NIM_MODIFY.
      Impl::Entry& e = d_->entries[key];
      e.target = {data.hWnd, data.uID, data.uCallbackMessage};
      e.icon = std::make_unique<QSystemTrayIcon>();
      d_->Connect(e);
      // The result of Apply is ignored on add, so a failed balloon does not fail the icon.
      d_->Apply(e, data);
      e.icon->show();
      // Without a notification area the icon waits for one (and is added again when it comes).
      e.orphaned = !QSystemTrayIcon::isSystemTrayAvailable();
      return !e.orphaned;
    }
    case NIM_MODIFY:
      if (it == d_->entries.end()) return false;
      it->second.target.callback = data.uCallbackMessage;
      return d_->Apply(it->second, data);
    case NIM_DELETE:
      if (it == d_->entries.end()) return false;
      // Closing first posts the hide for a fallback balloon while the entry still exists.
      d_->CloseBalloon(it->second);
      d_->entries.erase(it);
      return true;
    case NIM_SETVERSION:
      return it != d_->entries.end();
    default:
      return false;
  }
}

HICON QtTrayShell::CreateIcon(const PixelBuffer& image) {
  // Rejects empty sizes and buffers shorter than width*height elements, returning the failure
  // handle 0. For example, a 16x16 image needs at least 256 elements.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    return 0;
  const HICON h = d_->nextIcon++;
  d_->icons[h] = IconFrom(image);
  return h;
}

// Erasing an unknown or already destroyed handle does nothing. Icons already set on entries keep
// their own QIcon.
void QtTrayShell::DestroyIcon(HICON icon) { d_->icons.erase(icon); }

// A zero msg stops watching. Otherwise the current host state is sampled first, so a host that
// already exists is not reported as newly appearing on the first poll.
void QtTrayShell::WatchHost(HWND window, UINT msg) {
  d_->watchWindow = msg ? window : 0;
  d_->watchMsg = msg;
  if (msg) {
    d_->hostPresent = d_->HostPresent();
    d_->hostPoll.start();
  } else {
    d_->hostPoll.stop();
  }
}

// Adds or removes the skip-taskbar and skip-pager window states together.
void SetWindowInTaskbar(QWindow* window, bool listed) {
  xcb_connection_t* c = Xcb();
  if (!c || !window) return;
  const auto win = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
  const xcb_atom_t skip[2] = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
  // The geometry reply is needed only for the root window, which the manager check and the client
  // message use.
  xcb_get_geometry_reply_t* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, win), nullptr);
  if (!geo) return;
  const xcb_window_t root = geo->root;
  std::free(geo);

  // A mapped window under a window manager is changed by asking the manager; otherwise the
  // property is ours to write (the manager reads it when the window is mapped).
  bool managed = false;
  if (xcb_get_property_reply_t* r = xcb_get_property_reply(
          c, xcb_get_property(c, 0, root, Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr)) {
    // The check property holds one window id, four bytes, when a compliant window manager runs.
    managed = xcb_get_property_value_length(r) >= 4;
    std::free(r);
  }
  bool mapped = false;
  if (xcb_get_window_attributes_reply_t* a =
          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, win), nullptr)) {
    mapped = a->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(a);
  }
  if (mapped && managed) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = win;
    ev.type = state;
    ev.data.data32[0] = listed ? 0 : 1;  // remove / add
    ev.data.data32[1] = skip[0];
    ev.data.data32[2] = skip[1];
    ev.data.data32[3] = 1;  // from a normal application
    // Sent to the root with the substructure masks, so the window manager receives the request.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
  } else {
    std::vector<xcb_atom_t> atoms;
    if (xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, win, state, XCB_ATOM_ATOM, 0, 64), nullptr)) {
      const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
      atoms.assign(v, v + xcb_get_property_value_length(r) / 4);
      std::free(r);
    }
    // Removing before adding keeps each skip atom listed at most once.
    std::erase_if(atoms, [&](xcb_atom_t a) { return a == skip[0] || a == skip[1]; });
    if (!listed) atoms.insert(atoms.end(), skip, skip + 2);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, state, XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(atoms.size()),
                        atoms.data());
  }
  // xcb buffers requests; the flush sends them now instead of with some later request.
  xcb_flush(c);
}

}  // namespace tv::platform::qt

// ---- the backend's entry points ----------------------------------------------------------------------

namespace tv::platform {

namespace {
// Creates the shell on first use, with a poster that forwards to this platform's PostMessage. The
// shell lives in the platform's own member, so the captured pointer stays valid for the shell's
// life.
qt::QtTrayShell& TrayShellOf(std::unique_ptr<qt::QtTrayShell>& shell, QtPlatform* platform) {
  if (!shell)
    shell = std::make_unique<qt::QtTrayShell>(
        [platform](HWND w, UINT m, WPARAM wp, LPARAM lp) { return platform->PostMessage(w, m, wp, lp); });
  return *shell;
}
}  // namespace

bool QtPlatform::ShellNotifyIcon(DWORD message, const NotifyIconData& data) {
  return TrayShellOf(tray_, this).Notify(message, data);
}

HICON QtPlatform::CreateIconHandle(const PixelBuffer& image) { return TrayShellOf(tray_, this).CreateIcon(image); }

// Never creates the shell: with no shell, no handles exist to destroy.
void QtPlatform::DestroyIconHandle(HICON icon) {
  if (tray_) tray_->DestroyIcon(icon);
}

void QtPlatform::WatchTrayHost(HWND window, UINT msg) { TrayShellOf(tray_, this).WatchHost(window, msg); }

void QtPlatform::SetWindowInTaskbar(HWND window, bool listed) {
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (auto* q = dynamic_cast<qt::QtWindow*>(w); q && q->Id() == window) {
      // A window without a native window yet is skipped, since asking for its winId would create
      // one.
      if (q->handle()) qt::SetWindowInTaskbar(q, listed);
      return;
    }
}

}  // namespace tv::platform

#include "QtTrayShell.moc"
