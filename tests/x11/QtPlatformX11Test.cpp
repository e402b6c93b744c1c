// The Qt backend on a real X server (run under tests/e2e/run_x11.sh): hot keys, grabs, layered
// windows, the event loop, input and the shell services, driven with xdotool and raw xcb.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "CommandOutput.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/X11HotKeys.h"

using namespace tv;
using namespace tv::platform;
using namespace std::chrono_literals;

namespace {

// Returns std::system's raw status, so the ASSERT_EQ(..., 0) checks pass only when the shell
// command exits with 0.
int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }

// Types `keys` (xdotool commands) into the dialog titled `title` once it shows, on another thread;
// should the keys go astray, closes it with Escape rather than hang the test. The result is the
// keys' exit status.
std::future<int> DriveDialog(const std::string& title, const std::string& keys) {
  // std::launch::async forces a real thread, because the caller is blocked inside the dialog's own
  // loop and cannot send the keys itself.
  return std::async(std::launch::async, [title, keys] {
    // The ^ and $ anchors, inside single quotes for the shell, make xdotool match the exact title
    // only, not titles that merely contain it.
    const std::string name = "'^" + title + "$'";
    // search --sync waits for the window, bounded by timeout 10. The 0.4 s pause lets the dialog
    // take focus first. Because of the && chain, if the window never shows, the keys are skipped
    // and rc is nonzero.
    const int rc = Shell("timeout 10 xdotool search --sync --onlyvisible --name " + name + " >/dev/null && sleep 0.4 && " +
                         keys);
    // Polls up to 50 times, 0.1 s apart (about 5 s), exiting as soon as the search finds nothing.
    // Only a window still visible after that is focused and sent Escape, so the blocked dialog
    // call on the main thread returns either way.
    Shell("for i in $(seq 50); do xdotool search --onlyvisible --name " + name +
          " >/dev/null || exit 0; sleep 0.1; done; xdotool search --onlyvisible --name " + name +
          " windowfocus key Escape");
    // Only the typing chain's status is returned; the cleanup command's status is ignored.
    return rc;
  });
}

// The output has its trailing line breaks removed, so "no match" compares equal to an empty
// string.
std::string Capture(const std::string& cmd) { return CommandOutput(cmd); }

// A second X client, for what other programs do.
class OtherClient {
 public:
  // nullptr selects the display named by DISPLAY. The loop steps the root iterator forward to the
  // screen number that xcb_connect reported, so root_ is that screen's root.
  OtherClient() {
    int screen = 0;
    c_ = xcb_connect(nullptr, &screen);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
  }
  ~OtherClient() { xcb_disconnect(c_); }
  xcb_connection_t* c() const { return c_; }

  // Grabs the key of `keysym` with exactly `mods` on the root window; false if refused.
  bool GrabKey(std::uint32_t keysym, std::uint16_t mods) {
    bool ok = true;
    // A keysym can map to several keycodes, and each one is grabbed so the key is held whichever
    // code the server sends.
    for (std::uint8_t k : qt::KeycodesForKeysym(c_, keysym)) {
      // The checked request plus xcb_request_check make a round trip. A refusal, such as another
      // client already holding the combination, therefore shows up here as an error instead of
      // arriving later.
      auto cookie = xcb_grab_key_checked(c_, 1, root_, mods, k, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
      if (xcb_generic_error_t* e = xcb_request_check(c_, cookie)) {
        ok = false;
        // xcb allocates error replies with malloc, and the caller must free them.
        std::free(e);
      }
    }
    // Returns false if any keycode was refused; the keycodes that succeeded stay grabbed. A keysym
    // with no keycodes gives true.
    return ok;
  }
  void UngrabKey(std::uint32_t keysym, std::uint16_t mods) {
    // Each keycode is released with the same modifiers it was grabbed with.
    for (std::uint8_t k : qt::KeycodesForKeysym(c_, keysym)) xcb_ungrab_key(c_, k, root_, mods);
    qt::SyncX(c_);
  }
  // The server's pixels, bypassing the backend (as another program sees the screen).
  std::vector<std::uint32_t> RootPixels(int x, int y, int w, int h) {
    std::vector<std::uint32_t> px;
    // Reads straight from the root window with all planes (~0u), so the result is what the server
    // composed there from every client's windows.
    auto* r = xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                      static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), ~0u),
        nullptr);
    // A failed request gives an empty vector.
    if (!r) return px;
    // Treats the image data as 32 bits per pixel. The reported length is in bytes, hence the
    // division by 4.
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(r));
    const int n = xcb_get_image_data_length(r) / 4;
    // The top byte is masked off so only RGB is compared; for example, a backend pixel 0xFF466E00
    // is stored as 0x466E00. The loop also stops at w*h.
    for (int i = 0; i < n && i < w * h; ++i) px.push_back(data[i] & 0xFFFFFF);
    std::free(r);
    return px;
  }
  // Whether some other client holds the pointer grabbed.
  bool PointerGrabbedElsewhere() {
    // Probes by trying to grab the pointer itself on the root window.
    auto* r = xcb_grab_pointer_reply(c_,
                                     xcb_grab_pointer(c_, 0, root_, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                     nullptr);
    // Only ALREADY_GRABBED counts as held elsewhere. Other failure statuses give false.
    const bool taken = r && r->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    // A successful probe grab is dropped at once, so it does not keep the pointer from the program
    // under test.
    if (r && r->status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
    std::free(r);
    qt::SyncX(c_);
    return taken;
  }
  // The reply's mask carries the modifier and lock bits, which the tests use to confirm that Num
  // Lock and Caps Lock latched. Gives 0 if the query fails.
  std::uint16_t PointerState() {
    auto* r = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr);
    std::uint16_t m = r ? r->mask : 0;
    std::free(r);
    return m;
  }
  void SendDeleteWindow(std::uint32_t window) {
    // only_if_exists is 0, so the atom is created if it is missing. A failed reply gives atom 0.
    auto atom = [&](const char* name) {
      auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                      nullptr);
      xcb_atom_t a = r ? r->atom : 0;
      std::free(r);
      return a;
    };
    // Builds the WM_PROTOCOLS / WM_DELETE_WINDOW client message that asks a window to close.
    // Format 32 matches the use of data32.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = atom("WM_PROTOCOLS");
    ev.data.data32[0] = atom("WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // With propagate 0 and an empty event mask, the event goes to the client that created the
    // window.
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    qt::SyncX(c_);
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
};

// Each channel varies differently with position, so a shifted, flipped or channel-swapped copy
// fails comparison. Red is x*7, green is y*11, blue is (x^y)*5, each cut to 8 bits, and alpha is
// opaque. For example, (10,10) gives 0xFF466E00.
PixelBuffer Pattern(int w, int h) {
  PixelBuffer b;
  b.width = w;
  b.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>((x * 7) & 0xFF) << 16 |
                         static_cast<std::uint32_t>((y * 11) & 0xFF) << 8 | static_cast<std::uint32_t>((x ^ y) * 5 & 0xFF));
  return b;
}

// The stride is width*4 bytes. The view points into b's storage, so b must outlive every use of
// the view.
PixelView ViewOf(const PixelBuffer& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.pixels.data()), b.width, b.height, b.width * 4};
}

class QtX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // These are static so the argument storage outlives SetUp and lasts as long as the platform
    // built from it.
    static int argc = 1;
    static char name[] = "test_x11";
    static char* argv[] = {name, nullptr};
    p_ = std::make_unique<QtPlatform>(argc, argv);
    ASSERT_TRUE(p_->IsX11()) << "needs an X display (run through tests/e2e/run_x11.sh)";
    // Every event is recorded in events_, which Count and Last read. A test that replaces the
    // handler must keep recording if it still relies on them.
    p_->SetEventHandler([this](const Event& e) { events_.push_back(e); });
  }
  void TearDown() override { p_.reset(); }

  // done is checked before each step, so a condition that is already true returns at once without
  // pumping. Steps do not block and are 2 ms apart; the result is false once the limit passes.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      p_->ProcessEvents(false);
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  // Runs the loop for a fixed time; used where a test shows that nothing arrives.
  void PumpFor(std::chrono::milliseconds d) {
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
      p_->ProcessEvents(false);
      std::this_thread::sleep_for(2ms);
    }
  }
  // msg is compared only for Message events; for other kinds any msg matches.
  int Count(EventKind kind, HWND w, UINT msg = 0) const {
    int n = 0;
    for (const Event& e : events_)
      if (e.kind == kind && e.window == w && (kind != EventKind::Message || e.msg == msg)) ++n;
    return n;
  }
  // Searches from the newest event backward, so it returns the latest match, or nullptr if none
  // matched.
  const Event* Last(EventKind kind, HWND w, UINT msg = 0) const {
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
      if (it->kind == kind && it->window == w && (kind != EventKind::Message || it->msg == msg)) return &*it;
    return nullptr;
  }
  // Shows a window with the pattern at `client` and waits until the server shows it.
  HWND ShowPattern(const Rect& client, const PixelBuffer& pattern, const char* title = "pattern") {
    HWND w = p_->CreateWindow(WindowKind::TopLevel);
    p_->SetWindowTitle(w, title);
    p_->SetWindowBorderless(w, true);
    p_->SetWindowGeometry(w, client);
    p_->PresentWindow(w, ViewOf(pattern));
    p_->ShowWindow(w, ShowMode::Normal);
    EXPECT_TRUE(PumpUntil([&] { return Count(EventKind::Expose, w) > 0; }));
    // The extra 50 ms after the first Expose gives the picture time to reach the server before
    // pixels are read.
    PumpFor(50ms);
    return w;
  }
  std::uint32_t XWindowOf(const char* title) {
    // Takes the first window whose title matches exactly. An empty result makes strtoul return 0.
    const std::string id = Capture(std::string("xdotool search --name '^") + title + "$' | head -n1");
    return static_cast<std::uint32_t>(std::strtoul(id.c_str(), nullptr, 10));
  }

  std::unique_ptr<QtPlatform> p_;
  std::vector<Event> events_;
};

TEST_F(QtX11Test, HotKeyFiresWithAndWithoutLockKeys) {
  OtherClient other;
  const HWND w = p_->CreateWindow(WindowKind::MessageOnly);
  ASSERT_TRUE(p_->RegisterHotKey(w, 1, 0, VK_F7));

  auto pressAndExpect = [&](const char* what) {
    // Counting before the press and waiting for a larger count ties each check to the event this
    // press caused.
    const int before = Count(EventKind::Message, w, WM_HOTKEY);
    ASSERT_EQ(Shell("xdotool key F7"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::Message, w, WM_HOTKEY) > before; })) << what;
    const Event* e = Last(EventKind::Message, w, WM_HOTKEY);
    EXPECT_EQ(e->wParam, 1u);
    // The virtual-key code sits in the high 16 bits and the low bits are 0 because no modifiers
    // are held.
    EXPECT_EQ(e->lParam, static_cast<LPARAM>(VK_F7) << 16);
  };
  pressAndExpect("no locks");

  const std::uint16_t numLock = qt::FindNumLockMask(other.c());
  ASSERT_EQ(Shell("xdotool key Num_Lock"), 0);
  // If the lock did not latch, the next press would not test the lock case at all.
  ASSERT_TRUE(other.PointerState() & numLock) << "Num Lock did not latch";
  pressAndExpect("Num Lock on");
  ASSERT_EQ(Shell("xdotool key Caps_Lock"), 0);
  ASSERT_TRUE(other.PointerState() & XCB_MOD_MASK_LOCK);
  pressAndExpect("Num Lock and Caps Lock on");
  // Turning Num Lock off leaves Caps Lock alone, which is the fourth lock combination.
  ASSERT_EQ(Shell("xdotool key Num_Lock"), 0);
  pressAndExpect("Caps Lock on");
  ASSERT_EQ(Shell("xdotool key Caps_Lock"), 0);
  // Both locks end off, so the tests that follow start with no lock latched.
  EXPECT_EQ(other.PointerState() & (numLock | XCB_MOD_MASK_LOCK), 0);

  // With a modifier held the key is another combination and does not fire.
  const int before = Count(EventKind::Message, w, WM_HOTKEY);
  ASSERT_EQ(Shell("xdotool key shift+F7"), 0);
  // Nothing should arrive, so the loop simply runs for 150 ms.
  PumpFor(150ms);
  EXPECT_EQ(Count(EventKind::Message, w, WM_HOTKEY), before);

  // Unregistered, the key is free for others and fires no more.
  ASSERT_TRUE(p_->UnregisterHotKey(w, 1));
  // The id is no longer registered, so a second unregister fails.
  EXPECT_FALSE(p_->UnregisterHotKey(w, 1));
  ASSERT_EQ(Shell("xdotool key F7"), 0);
  PumpFor(150ms);
  EXPECT_EQ(Count(EventKind::Message, w, WM_HOTKEY), before);
  // This grab by another client with no modifiers is refused while the backend still holds the
  // key.
  EXPECT_TRUE(other.GrabKey(0xffc4, 0));
  other.UngrabKey(0xffc4, 0);
}

TEST_F(QtX11Test, HotKeyWinsOverTheFocusedWindowOfThisProgram) {
  const HWND msgWin = p_->CreateWindow(WindowKind::MessageOnly);
  const HWND w = ShowPattern({300, 300, 400, 400}, Pattern(100, 100), "focused");
  ASSERT_TRUE(p_->ActivateWindow(w));
  ASSERT_TRUE(PumpUntil([&] { return p_->ActiveWindow() == w; }));
  ASSERT_TRUE(p_->RegisterHotKey(msgWin, 1, 0, VK_F7));

  // Both keys are sent in one xdotool call and reach the server in that order.
  ASSERT_EQ(Shell("xdotool key F7 key F6"), 0);
  // Waits for both results, since either may be handled first.
  ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::KeyDown, w) >= 1 && Count(EventKind::Message, msgWin, WM_HOTKEY) >= 1; }));
  PumpFor(50ms);
  // F7 became the hot key only; F6, not registered, reached the window as usual.
  EXPECT_EQ(Count(EventKind::Message, msgWin, WM_HOTKEY), 1);
  for (const Event& e : events_) {
    if (e.window == w && e.kind == EventKind::KeyDown) {
      // The key table in the next test pairs 0x75 with F6. Every KeyDown the window saw must be
      // F6, so F7 never reached it.
      EXPECT_EQ(e.key, 0x75u);
    }
  }
}

TEST_F(QtX11Test, EveryKeyOfTheHotKeyListRegistersAndFires) {
  struct Key {
    UINT vk;
    const char* xdotoolName;
  };
  // Pairs each virtual-key code with the xdotool key name that produces it.
  const Key keys[] = {{VK_F4, "F4"},   {0x74, "F5"},   {0x75, "F6"},   {VK_F7, "F7"},
                      {0x77, "F8"},    {0x78, "F9"},   {0x79, "F10"},  {0x7A, "F11"},
                      {VK_F12, "F12"}, {VK_SCROLL, "Scroll_Lock"},    {VK_PAUSE, "Pause"}};
  const HWND w = p_->CreateWindow(WindowKind::MessageOnly);
  for (const Key& k : keys) {
    // The same id 1 is reused every round, which works only because each round ends by
    // unregistering it.
    ASSERT_TRUE(p_->RegisterHotKey(w, 1, 0, k.vk)) << k.xdotoolName;
    const int before = Count(EventKind::Message, w, WM_HOTKEY);
    ASSERT_EQ(Shell(std::string("xdotool key ") + k.xdotoolName), 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::Message, w, WM_HOTKEY) > before; })) << k.xdotoolName;
    EXPECT_EQ(Last(EventKind::Message, w, WM_HOTKEY)->lParam, static_cast<LPARAM>(k.vk) << 16);
    ASSERT_TRUE(p_->UnregisterHotKey(w, 1));
  }
  // Scroll Lock latches a lock; release it for the tests that follow.
  ASSERT_EQ(Shell("xdotool key Scroll_Lock"), 0);
}

TEST_F(QtX11Test, AKeyHeldByAnotherClientIsReportedTaken) {
  OtherClient other;
  const HWND w = p_->CreateWindow(WindowKind::MessageOnly);
  constexpr std::uint32_t kF8 = 0xffc5, kF9 = 0xffc6;

  ASSERT_TRUE(other.GrabKey(kF8, 0));
  // 0x77 is F8 in the key table; the other client's grab makes registration fail.
  EXPECT_FALSE(p_->RegisterHotKey(w, 1, 0, 0x77));

  // Holding only one lock variant is enough to make the key taken, and the variants we did get
  // are given back: the other client can then take all of them.
  const std::uint16_t numLock = qt::FindNumLockMask(other.c());
  // The other client holds F9 only together with the Num Lock bit.
  ASSERT_TRUE(other.GrabKey(kF9, numLock));
  EXPECT_FALSE(p_->RegisterHotKey(w, 1, 0, 0x78));
  // These grabs succeed only if the backend released the plain and Caps Lock variants it had taken
  // before it met the conflict.
  EXPECT_TRUE(other.GrabKey(kF9, 0));
  EXPECT_TRUE(other.GrabKey(kF9, XCB_MOD_MASK_LOCK));
  other.UngrabKey(kF9, 0);
  other.UngrabKey(kF9, XCB_MOD_MASK_LOCK);
  other.UngrabKey(kF9, numLock);

  // Once the other client lets go, the key is ours.
  other.UngrabKey(kF8, 0);
  EXPECT_TRUE(p_->RegisterHotKey(w, 1, 0, 0x77));
  // The backend's grab now makes the other client's grab fail.
  EXPECT_FALSE(other.GrabKey(kF8, 0)) << "now we hold it";

  // Our own bookkeeping: an id in use, the same key twice, keys without a keysym, no window.
  EXPECT_FALSE(p_->RegisterHotKey(w, 1, 0, 0x78));
  // Same key and modifiers as id 1. With MOD_CONTROL on the next line, the combination is
  // different and succeeds.
  EXPECT_FALSE(p_->RegisterHotKey(w, 2, 0, 0x77));
  EXPECT_TRUE(p_->RegisterHotKey(w, 2, MOD_CONTROL, 0x77));
  // Code 0 and VK_LBUTTON have no keysym that could be grabbed.
  EXPECT_FALSE(p_->RegisterHotKey(w, 3, 0, 0));
  EXPECT_FALSE(p_->RegisterHotKey(w, 3, 0, VK_LBUTTON));
  EXPECT_FALSE(p_->RegisterHotKey(9999, 3, 0, 0x78));

  // Destroying the window frees its keys.
  p_->DestroyWindow(w);
  // The destroyed window's F8 grab is gone, so the other client can take it.
  EXPECT_TRUE(other.GrabKey(kF8, 0));
  other.UngrabKey(kF8, 0);
}

TEST_F(QtX11Test, GrabReturnsTheScreenPixels) {
  const PixelBuffer pattern = Pattern(64, 48);
  // Rect is left, top, right, bottom: {100,120,164,168} covers 64x48, the pattern's size.
  ShowPattern({100, 120, 164, 168}, pattern);

  const PixelBuffer grab = p_->GrabScreen({100, 120, 164, 168});
  ASSERT_EQ(grab.width, 64);
  ASSERT_EQ(grab.height, 48);
  // The whole buffers are compared, so any shift or channel swap fails.
  EXPECT_EQ(grab.pixels, pattern.pixels);

  // A part of the pattern, and an area reaching off the screen: the outside part is black.
  const PixelBuffer part = p_->GrabScreen({110, 130, 120, 135});
  EXPECT_EQ(part.At(0, 0), pattern.At(10, 10));
  EXPECT_EQ(part.At(9, 4), pattern.At(19, 14));
  // The area spans -5..4 on both axes, so it is 10x10. Pixel (0,0) is screen (-5,-5) and (4,9) is
  // screen (-1,4); both are off the screen.
  const PixelBuffer edge = p_->GrabScreen({-5, -5, 5, 5});
  ASSERT_EQ(edge.width, 10);
  EXPECT_EQ(edge.At(0, 0), 0xFF000000u);
  EXPECT_EQ(edge.At(4, 9), 0xFF000000u);
  // Every pixel is opaque, including the quarter that is on the screen.
  for (std::uint32_t px : edge.pixels) EXPECT_EQ(px >> 24, 0xFFu);
  // Left equals right, so the width is zero and no pixels come back.
  EXPECT_TRUE(p_->GrabScreen({10, 10, 10, 20}).pixels.empty());

  // The test display is expected to be 1280x800; the overlay test below assumes the same size.
  EXPECT_EQ(p_->PrimaryScreenSize(), (Size{1280, 800}));
}

TEST_F(QtX11Test, LayeredOverlayShowsBlendedButIsNeverGrabbed) {
  OtherClient other;
  const PixelBuffer pattern = Pattern(64, 48);
  const HWND under = ShowPattern({200, 200, 264, 248}, pattern);

  const HWND overlay = p_->CreateWindow(WindowKind::TopLevel);
  p_->SetWindowTitle(overlay, "ScreenWindow");
  p_->SetWindowBorderless(overlay, true);
  // Alpha 150 with 0x808080 as the key colour; layer pixels of that colour let the windows
  // underneath show through unblended.
  p_->SetWindowLayered(overlay, 150, TColor{0x808080});
  p_->SetWindowStayOnTop(overlay, true);
  p_->CoverPrimaryScreen(overlay);
  EXPECT_EQ(p_->WindowGeometry(overlay), (Rect{0, 0, 1280, 800}));
  // Silver everywhere except a key-grey hole over the right half of the pattern window.
  PixelBuffer layer;
  layer.width = 1280;
  layer.height = 800;
  layer.pixels.assign(1280u * 800u, 0xFFC0C0C0u);
  // Rows 200..247 and columns 232..263 form the right half of the pattern window, which spans x
  // 200..263.
  for (int y = 200; y < 248; ++y)
    for (int x = 232; x < 264; ++x) layer.pixels[static_cast<std::size_t>(y) * 1280 + x] = 0xFF808080u;
  p_->PresentWindow(overlay, ViewOf(layer));
  p_->ShowWindow(overlay, ShowMode::Normal);
  ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::Expose, overlay) > 0; }));
  PumpFor(50ms);
  EXPECT_TRUE(p_->IsWindowVisible(overlay));

  // What other programs see: the pattern under silver at 150/255, untouched in the hole.
  auto blended = [&](int x, int y) {
    const std::uint32_t s = pattern.At(x, y);
    std::uint32_t out = 0;
    // For each channel (shifts 0, 8, 16): silver 0xC0 weighted 150, plus the source weighted 105
    // (255-150), divided by 255 and rounded by the +127. A black source gives (192*150+127)/255 =
    // 113, which is 0x71.
    for (int sh = 0; sh <= 16; sh += 8) out |= ((0xC0u * 150 + ((s >> sh) & 0xFF) * 105 + 127) / 255) << sh;
    return out;
  };
  std::vector<std::uint32_t> seen = other.RootPixels(200, 200, 64, 48);
  ASSERT_EQ(seen.size(), 64u * 48u);
  EXPECT_EQ(seen[0], blended(0, 0));
  // Index y*64+x. Point (20,5) is at screen x 220, left of the hole, so it is blended; (40,5) is
  // at x 240, inside the hole, so the pattern shows unchanged.
  EXPECT_EQ(seen[5 * 64 + 20], blended(20, 5));
  EXPECT_EQ(seen[5 * 64 + 40], pattern.At(40, 5) & 0xFFFFFF);
  // At (600,600) only the black root lies under the overlay, so each channel is 113 and the pixel
  // is 0x717171.
  EXPECT_EQ(other.RootPixels(600, 600, 1, 1), std::vector<std::uint32_t>{(0xC0u * 150 + 127) / 255 * 0x010101u});

  // Our own grab never contains the overlay, and the overlay keeps the mouse capture.
  p_->SetCapture(overlay);
  PumpFor(20ms);
  ASSERT_TRUE(other.PointerGrabbedElsewhere());
  // The grab equals the bare pattern, so it contains no silver even while the overlay shows and
  // holds the capture.
  const PixelBuffer grab = p_->GrabScreen({200, 200, 264, 248});
  EXPECT_EQ(grab.pixels, pattern.pixels);
  EXPECT_TRUE(p_->IsWindowVisible(overlay));
  EXPECT_TRUE(other.PointerGrabbedElsewhere());
  p_->ReleaseCapture();
  PumpFor(20ms);
  EXPECT_FALSE(other.PointerGrabbedElsewhere());

  // The overlay comes back afterwards, since it is still meant to show.
  ASSERT_TRUE(PumpUntil([&] { return other.RootPixels(200, 200, 1, 1) == std::vector<std::uint32_t>{blended(0, 0)}; }));

  // Hidden, it leaves the pattern on the screen; shown again, it blends over a fresh picture.
  p_->ShowWindow(overlay, ShowMode::Hide);
  PumpFor(50ms);
  EXPECT_FALSE(p_->IsWindowVisible(overlay));
  // With the overlay hidden, a grab sees only the pattern.
  EXPECT_EQ(p_->GrabScreen({200, 200, 264, 248}).pixels, pattern.pixels);
  // Destroying the pattern window leaves the black root under that area.
  p_->DestroyWindow(under);
  PumpFor(50ms);
  p_->ShowWindow(overlay, ShowMode::Normal);
  PumpFor(100ms);
  std::vector<std::uint32_t> now = other.RootPixels(220, 205, 1, 1);
  ASSERT_EQ(now.size(), 1u);
  // Had the overlay kept its old blended picture, screen (220,205) would still equal the blend of
  // pattern (20,5).
  EXPECT_NE(now[0], blended(20, 5)) << "the old picture under the overlay was reused";
  EXPECT_EQ(now[0], (0xC0u * 150 + 127) / 255 * 0x010101u);
}

TEST_F(QtX11Test, PostedMessagesAndTimersArriveThroughTheLoop) {
  const HWND w = p_->CreateWindow(WindowKind::MessageOnly);
  ASSERT_TRUE(p_->PostMessage(w, WM_USER + 1, 1, 10));
  ASSERT_TRUE(p_->PostMessage(w, WM_USER + 2, 2, 20));
  ASSERT_TRUE(p_->PostMessage(w, WM_USER + 3, 3, 30));
  // 12345 is not a window handle.
  EXPECT_FALSE(p_->PostMessage(12345, WM_USER, 0, 0));
  while (Count(EventKind::Message, w, WM_USER + 3) == 0) p_->ProcessEvents(true);
  // Gathers w's message ids in arrival order, which must match the posting order.
  std::vector<UINT> order;
  for (const Event& e : events_)
    if (e.kind == EventKind::Message && e.window == w) order.push_back(e.msg);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  EXPECT_EQ(Last(EventKind::Message, w, WM_USER + 2)->lParam, 20);

  // A timer ticks through a blocking wait.
  ASSERT_TRUE(p_->SetTimer(w, 42, 30));
  const auto start = std::chrono::steady_clock::now();
  while (Count(EventKind::Message, w, WM_TIMER) < 3) p_->ProcessEvents(true);
  // Three ticks of a 30 ms timer cannot all arrive before 60 ms have passed.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
  EXPECT_EQ(Last(EventKind::Message, w, WM_TIMER)->wParam, 42u);

  // Ticks do not pile up while nobody reads the queue, and none arrives after the kill.
  std::this_thread::sleep_for(200ms);
  const int ticks = Count(EventKind::Message, w, WM_TIMER);
  p_->ProcessEvents(false);
  PumpFor(5ms);
  EXPECT_LE(Count(EventKind::Message, w, WM_TIMER), ticks + 2);
  ASSERT_TRUE(p_->KillTimer(w, 42));
  // The id is gone, so a second kill fails.
  EXPECT_FALSE(p_->KillTimer(w, 42));
  const int afterKill = Count(EventKind::Message, w, WM_TIMER);
  // 120 ms is four periods, long enough for a tick to show if the timer still ran.
  PumpFor(120ms);
  EXPECT_EQ(Count(EventKind::Message, w, WM_TIMER), afterKill);

  // Messages posted to a window that is destroyed before they arrive are dropped.
  ASSERT_TRUE(p_->SetTimer(w, 7, 10));
  ASSERT_TRUE(p_->PostMessage(w, WM_USER + 9, 0, 0));
  // The window is destroyed while both a timer and a posted message are still pending.
  p_->DestroyWindow(w);
  EXPECT_FALSE(p_->SetTimer(w, 7, 10));
  PumpFor(60ms);
  EXPECT_EQ(Count(EventKind::Message, w, WM_USER + 9), 0);
}

TEST_F(QtX11Test, WakeEndsABlockingWaitFromAnotherThread) {
  // A timer bounds the wait, so a Wake that does nothing shows as a late return, not a hang.
  const HWND w = p_->CreateWindow(WindowKind::MessageOnly);
  // 3000 ms is far longer than the 100 ms the other thread waits before calling Wake.
  ASSERT_TRUE(p_->SetTimer(w, 1, 3000));
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> woke{false};
  Clock::time_point wokeAt;
  // wokeAt is written before the atomic store and read only after join, so the main thread sees
  // the written value.
  std::thread t([&] {
    std::this_thread::sleep_for(100ms);
    wokeAt = Clock::now();
    woke = true;
    p_->Wake();
  });
  while (!woke && Count(EventKind::Message, w, WM_TIMER) == 0) p_->ProcessEvents(true);
  const Clock::time_point returnedAt = Clock::now();
  t.join();
  p_->KillTimer(w, 1);
  p_->DestroyWindow(w);
  EXPECT_TRUE(woke);
  EXPECT_EQ(Count(EventKind::Message, w, WM_TIMER), 0) << "the wait ran until the timer instead of ending at the wake";
  // A return less than 1000 ms after Wake shows the wait ended at the wake, not at the 3000 ms
  // timer.
  EXPECT_LT(returnedAt - wokeAt, 1000ms);
}

TEST_F(QtX11Test, HandlerExceptionsResumeAfterTheLoopStep) {
  const HWND w = p_->CreateWindow(WindowKind::MessageOnly);
  // This handler records nothing and throws only for WM_USER.
  p_->SetEventHandler([](const Event& e) {
    if (e.msg == WM_USER) throw std::runtime_error("from a handler");
  });
  ASSERT_TRUE(p_->PostMessage(w, WM_USER, 0, 0));
  // The exception must come out of ProcessEvents. The 100 steps, 1 ms apart, give the posted
  // message time to be delivered.
  EXPECT_THROW(
      {
        for (int i = 0; i < 100; ++i) {
          p_->ProcessEvents(false);
          std::this_thread::sleep_for(1ms);
        }
      },
      std::runtime_error);
}

TEST_F(QtX11Test, MouseAndKeyboardInputBecomeEvents) {
  const HWND w = ShowPattern({300, 300, 500, 400}, Pattern(200, 100), "input");
  ASSERT_TRUE(p_->ActivateWindow(w));
  ASSERT_TRUE(PumpUntil([&] { return p_->ActiveWindow() == w; }));
  EXPECT_GE(Count(EventKind::Activate, w), 1);

  // Screen (350,320) in a client area starting at (300,300) is client (50,20).
  ASSERT_EQ(Shell("xdotool mousemove 350 320 click 1"), 0);
  ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::MouseUp, w) >= 1; }));
  const Event* down = Last(EventKind::MouseDown, w);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->pos, (Point{50, 20}));
  EXPECT_EQ(down->button, MouseButton::Left);
  EXPECT_TRUE(down->shift & kLeft);

  // A quick second click is a double click in place of a second press.
  events_.clear();
  // Two clicks 40 ms apart, a shorter gap than a typical double-click time.
  ASSERT_EQ(Shell("xdotool mousemove 360 330 click --repeat 2 --delay 40 1"), 0);
  ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::MouseUp, w) >= 2; }));
  std::vector<EventKind> kinds;
  for (const Event& e : events_)
    if (e.window == w && (e.kind == EventKind::MouseDown || e.kind == EventKind::MouseUp ||
                          e.kind == EventKind::DoubleClick))
      kinds.push_back(e.kind);
  // The second press comes as DoubleClick instead of MouseDown, while both releases stay MouseUp.
  EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::MouseDown, EventKind::MouseUp, EventKind::DoubleClick,
                                           EventKind::MouseUp}));
  EXPECT_TRUE(Last(EventKind::DoubleClick, w)->shift & kDouble);

  events_.clear();
  // The right click happens at the current position, (360,330). The pointer then moves to
  // (370,340), which is client (70,40), and button 5 gives a wheel step of -120.
  ASSERT_EQ(Shell("xdotool click 3 mousemove 370 340 click 5"), 0);
  ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::MouseWheel, w) >= 1 && Count(EventKind::MouseUp, w) >= 1; }));
  EXPECT_EQ(Last(EventKind::MouseUp, w)->button, MouseButton::Right);
  EXPECT_EQ(Last(EventKind::MouseWheel, w)->wheelDelta, -120);
  EXPECT_EQ(Last(EventKind::MouseMove, w)->pos, (Point{70, 40}));

  events_.clear();
  // Four keys produce five KeyDowns, because Shift sends its own.
  ASSERT_EQ(Shell("xdotool key a shift+b F5 Escape"), 0);
  ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::KeyDown, w) >= 5; }));
  std::vector<UINT> keys;
  std::string text;
  for (const Event& e : events_) {
    if (e.window != w) continue;
    if (e.kind == EventKind::KeyDown) keys.push_back(e.key);
    if (e.kind == EventKind::Char) text += e.text;
  }
  // Letters come as their upper-case virtual-key codes whether or not Shift is held. 0x74 is F5 in
  // the key table.
  EXPECT_EQ(keys, (std::vector<UINT>{'A', VK_SHIFT, 'B', 0x74, VK_ESCAPE}));
  // Char text is a, B and the escape character 0x1b; Shift and F5 add no text.
  EXPECT_EQ(text, "aB\x1b");
  for (const Event& e : events_) {
    if (e.kind == EventKind::KeyDown && e.key == 'B') {
      EXPECT_TRUE(e.shift & kShift);
    }
  }
}

TEST_F(QtX11Test, AFramedWindowDrawsItsFrameAndReportsClientPositions) {
  OtherClient other;
  const HWND w = p_->CreateWindow(WindowKind::TopLevel);
  p_->SetWindowTitle(w, "framed");
  p_->SetWindowFrame(w, {6, 32, 6, 6});
  p_->SetWindowGeometry(w, {300, 300, 500, 400});
  PixelBuffer frame;
  // The frame buffer covers the whole X window: 200+6+6 = 212 wide and 100+32+6 = 138 high.
  frame.width = 212;
  frame.height = 138;
  frame.pixels.assign(212 * 138, 0xFF102030u);
  const PixelBuffer client = Pattern(200, 100);
  p_->PresentWindowFrame(w, ViewOf(frame));
  p_->PresentWindow(w, ViewOf(client));
  p_->ShowWindow(w, ShowMode::Normal);
  ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::Expose, w) > 0; }));
  PumpFor(100ms);

  // The X window is the client area grown by the frame; the client keeps its place and size.
  const std::string geometry = Capture("xdotool getwindowgeometry " + std::to_string(XWindowOf("framed")));
  // The position is the client origin minus the left and top frame widths: 300-6 = 294 and 300-32
  // = 268.
  EXPECT_NE(geometry.find("Position: 294,268"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 212x138"), std::string::npos) << geometry;
  // WindowGeometry still reports the client rectangle, not the larger X window.
  EXPECT_EQ(p_->WindowGeometry(w), (Rect{300, 300, 500, 400}));
  // (296,270) lies 2 pixels inside the frame from the X window's corner, so it shows the frame
  // colour.
  EXPECT_EQ(other.RootPixels(296, 270, 1, 1), std::vector<std::uint32_t>{0x102030u});
  // The client origin shows the first pattern pixel, so the client is not shifted by the frame.
  EXPECT_EQ(other.RootPixels(300, 300, 1, 1), std::vector<std::uint32_t>{client.At(0, 0) & 0xFFFFFF});

  // Positions in the client area and in the frame both come in client terms.
  ASSERT_EQ(Shell("xdotool mousemove 350 320 click 1"), 0);
  ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::MouseUp, w) >= 1; }));
  EXPECT_EQ(Last(EventKind::MouseDown, w)->pos, (Point{50, 20}));
  ASSERT_EQ(Shell("xdotool mousemove 310 280 click 1"), 0);
  ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::MouseUp, w) >= 2; }));
  // (310,280) is in the top frame band, above the client area, so its y in client terms is
  // negative: (10,-20).
  EXPECT_EQ(Last(EventKind::MouseDown, w)->pos, (Point{10, -20}));

  // No window manager runs here: moves are the program's, and minimising unmaps the window.
  EXPECT_FALSE(p_->BeginWindowMove(w, {310, 280}));
  p_->ShowWindow(w, ShowMode::Minimized);
  PumpFor(100ms);
  EXPECT_TRUE(p_->IsWindowMinimized(w));
  // An unmapped window is missing from an --onlyvisible search, so the output is empty.
  EXPECT_EQ(Capture("xdotool search --onlyvisible --name '^framed$'"), "");
  p_->ShowWindow(w, ShowMode::Normal);
  ASSERT_TRUE(PumpUntil([&] { return !Capture("xdotool search --onlyvisible --name '^framed$'").empty(); }));
  EXPECT_FALSE(p_->IsWindowMinimized(w));
}

TEST_F(QtX11Test, CloseRequestsAreReportedAndTheWindowStays) {
  OtherClient other;
  const HWND w = ShowPattern({50, 50, 150, 150}, Pattern(100, 100), "closeme");
  // 0 would mean no window with that title was found.
  const std::uint32_t xid = XWindowOf("closeme");
  ASSERT_NE(xid, 0u);
  other.SendDeleteWindow(xid);
  ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::CloseRequest, w) == 1; }));
  // The request is only reported; the window still exists and stays visible.
  EXPECT_TRUE(p_->IsWindow(w));
  EXPECT_TRUE(p_->IsWindowVisible(w));

  p_->ShowWindow(w, ShowMode::Hide);
  PumpFor(50ms);
  EXPECT_FALSE(p_->IsWindowVisible(w));
  EXPECT_EQ(Capture("xdotool search --onlyvisible --name '^closeme$'"), "");
}

TEST_F(QtX11Test, ClipboardIsServedToOtherPrograms) {
  // The text ends in a multi-byte UTF-8 sequence, so it must pass through unchanged as UTF-8.
  const std::string text = "http://localhost:8080/index2.html?file=ab12&path=2026 \xe2\x9c\x93";
  p_->SetClipboardText(text);
  EXPECT_EQ(p_->ClipboardText(), text);
  // xclip asks us for the selection: keep the loop running while it waits.
  auto other = std::async(std::launch::async, [] { return Capture("timeout 10 xclip -o -selection clipboard"); });
  while (other.wait_for(5ms) != std::future_status::ready) p_->ProcessEvents(false);
  // xclip's output, with trailing line breaks stripped, must match the text byte for byte. This
  // works only because the loop above kept answering the selection request.
  EXPECT_EQ(other.get(), text);
}

TEST_F(QtX11Test, PointerAndKeyStateQueries) {
  p_->SetCursorPos({200, 150});
  PumpFor(20ms);
  EXPECT_EQ(p_->CursorPos(), (Point{200, 150}));
  // The first two fields of getmouselocation are x and y.
  EXPECT_EQ(Capture("xdotool getmouselocation | cut -d' ' -f1-2"), "x:200 y:150");

  EXPECT_FALSE(p_->IsKeyDown(VK_SHIFT));
  ASSERT_EQ(Shell("xdotool keydown shift"), 0);
  // No loop step runs between the key press and the query, so IsKeyDown must see the key's state
  // without any event being processed.
  EXPECT_TRUE(p_->IsKeyDown(VK_SHIFT));
  ASSERT_EQ(Shell("xdotool keyup shift"), 0);
  EXPECT_FALSE(p_->IsKeyDown(VK_SHIFT));
  ASSERT_EQ(Shell("xdotool keydown F9"), 0);
  // 0x78 is F9 in the key table.
  EXPECT_TRUE(p_->IsKeyDown(0x78));
  ASSERT_EQ(Shell("xdotool keyup F9"), 0);
  EXPECT_FALSE(p_->IsKeyDown(0x78));

  EXPECT_FALSE(p_->IsKeyDown(VK_LBUTTON));
  ASSERT_EQ(Shell("xdotool mousedown 1"), 0);
  EXPECT_TRUE(p_->IsKeyDown(VK_LBUTTON));
  // Only the left button is down, so the right one reads as up.
  EXPECT_FALSE(p_->IsKeyDown(VK_RBUTTON));
  ASSERT_EQ(Shell("xdotool mouseup 1"), 0);
  EXPECT_FALSE(p_->IsKeyDown(VK_LBUTTON));

  // A confined pointer is put back inside its rectangle.
  p_->ClipCursor(Rect{100, 100, 300, 300});
  ASSERT_EQ(Shell("xdotool mousemove 600 50"), 0);
  // Right and bottom are exclusive, so x is at most 299. A move to (600,50), right of and above
  // the rectangle, is put back at (299,100).
  ASSERT_TRUE(PumpUntil([&] { return p_->CursorPos() == Point{299, 100}; }, 2000ms));
  p_->ClipCursor(std::nullopt);
  ASSERT_EQ(Shell("xdotool mousemove 600 50"), 0);
  PumpFor(50ms);
  // With the confinement lifted by nullopt, the same move stays at (600,50).
  EXPECT_EQ(p_->CursorPos(), (Point{600, 50}));

  EXPECT_GT(p_->DoubleClickTimeMs(), 0u);
  const std::string exe = p_->ExecutablePath();
  // The last 8 characters, the length of "test_x11", must be that name.
  EXPECT_EQ(exe.substr(exe.size() - 8), "test_x11");
  const auto t0 = p_->NowMs();
  p_->Sleep(20);
  // NowMs advances by at least the 20 ms slept.
  EXPECT_GE(p_->NowMs() - t0, 20u);
}

TEST_F(QtX11Test, WindowGeometryStateAndDestruction) {
  const HWND w = p_->CreateWindow(WindowKind::TopLevel);
  const HWND m = p_->CreateWindow(WindowKind::MessageOnly);
  EXPECT_NE(w, m);
  EXPECT_TRUE(p_->IsWindow(m));
  // A message-only window is not visible.
  EXPECT_FALSE(p_->IsWindowVisible(m));
  p_->SetWindowTitle(w, "geometry");
  p_->SetWindowGeometry(w, {40, 60, 340, 260});
  p_->SetWindowFixedSize(w, true);
  p_->ShowWindow(w, ShowMode::Normal);
  ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::Expose, w) > 0; }));
  EXPECT_EQ(p_->WindowGeometry(w), (Rect{40, 60, 340, 260}));
  const std::string geo = Capture("xdotool getwindowgeometry --shell $(xdotool search --name '^geometry$' | head -n1) "
                                  "| tr '\\n' ' '");
  // {40,60,340,260} is 300x200 at (40,60). tr joins the --shell output onto one line for the
  // search.
  EXPECT_NE(geo.find("X=40 Y=60 WIDTH=300 HEIGHT=200"), std::string::npos) << geo;

  // Resizing reports the new client size.
  p_->SetWindowGeometry(w, {40, 60, 440, 310});
  ASSERT_TRUE(PumpUntil([&] {
    const Event* r = Last(EventKind::Resized, w);
    // Waits for the latest Resized to carry 400x250; an earlier Resized with another size does not
    // count.
    return r && r->size == Size{400, 250};
  }));

  // A window destroyed from inside its own handler is gone at once and safe to unwind from.
  p_->SetEventHandler([&](const Event& e) {
    events_.push_back(e);
    // The handler keeps recording and destroys the window from inside the WM_CLOSE dispatch.
    if (e.kind == EventKind::Message && e.msg == WM_CLOSE) p_->DestroyWindow(e.window);
  });
  ASSERT_TRUE(p_->PostMessage(w, WM_CLOSE, 0, 0));
  // IsWindow turns false during the loop step that handled WM_CLOSE.
  ASSERT_TRUE(PumpUntil([&] { return !p_->IsWindow(w); }));
  PumpFor(50ms);
  EXPECT_EQ(Capture("xdotool search --onlyvisible --name '^geometry$'"), "");
  // A destroyed handle reports an empty Rect.
  EXPECT_EQ(p_->WindowGeometry(w), Rect{});
  p_->ShowWindow(w, ShowMode::Normal);  // harmless on a dead handle
}

// A fixed-size window is not resized by the user but the window manager may maximise it: no
// equal minimum and maximum size, and hints that offer maximising but not resizing, also after
// the window's flags changed.
TEST_F(QtX11Test, AFixedSizeWindowCanBeMaximisedButNotResized) {
  const HWND w = p_->CreateWindow(WindowKind::TopLevel);
  p_->SetWindowTitle(w, "fixed");
  p_->SetWindowGeometry(w, {40, 60, 340, 260});
  p_->SetWindowFixedSize(w, true);
  p_->ShowWindow(w, ShowMode::Normal);
  ASSERT_TRUE(PumpUntil([&] { return Count(EventKind::Expose, w) > 0; }));
  // Stay-on-top is changed after showing, so the hints are read after the window's flags changed.
  p_->SetWindowStayOnTop(w, true);
  PumpFor(100ms);
  const std::string id = Capture("xdotool search --name '^fixed$' | head -n1");
  ASSERT_FALSE(id.empty());
  const std::string normal = Capture("xprop -id " + id + " WM_NORMAL_HINTS");
  EXPECT_EQ(normal.find("maximum size"), std::string::npos) << normal;
  const std::string motif = Capture("xprop -id " + id + " _MOTIF_WM_HINTS");
  unsigned flags = 0, functions = 0, decorations = 0;
  // Parses the first three hex fields xprop prints: flags, functions and decorations. Any other
  // count means the property was missing or shaped differently.
  ASSERT_EQ(std::sscanf(motif.c_str(), "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x%x, 0x%x, 0x%x", &flags, &functions,
                        &decorations),
            3)
      << motif;
  EXPECT_TRUE(flags & 1u) << "functions given";
  EXPECT_TRUE(functions & 0x10u) << "maximise offered: " << motif;
  EXPECT_FALSE(functions & 0x03u) << "neither resizing nor all functions: " << motif;
  EXPECT_TRUE(decorations & 0x40u) << "a maximise button: " << motif;
  EXPECT_FALSE(decorations & 0x05u) << "no resize handles: " << motif;
  p_->DestroyWindow(w);
}

}  // namespace

namespace {

class SaveDialogTest : public QtX11Test {
 protected:
  void SetUp() override {
    QtX11Test::SetUp();
    // The directory is named by process id and removed first, so files left by an earlier run do
    // not affect the results.
    dir_ = std::filesystem::temp_directory_path() / ("tovalin-save-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    QtX11Test::TearDown();
  }
  // Runs the dialog while another thread types `keys` into it once it shows.
  std::optional<std::string> RunWith(const std::string& keys, const std::string& fileName = "") {
    SaveFileDialogOptions o;
    o.title = "Save picture";
    o.initialDir = dir_.string();
    o.fileName = fileName;
    o.defaultExt = "jpg";
    o.filters = {{"JPEG Image File (*.jpg)", "*.jpg"}, {"All files", "*"}};
    // The driver starts before the dialog, because RunSaveFileDialog blocks until the dialog
    // closes.
    auto driver = DriveDialog("Save picture", keys);
    auto result = p_->RunSaveFileDialog(o);
    // 0 means the dialog was found and the keys were typed.
    EXPECT_EQ(driver.get(), 0);
    return result;
  }
  std::filesystem::path dir_;
};

TEST_F(SaveDialogTest, TypedNamesGetTheDefaultExtensionAndNoOverwritePrompt) {
  // "shot" has no extension, so the default jpg is added.
  EXPECT_EQ(RunWith("xdotool type --delay 15 shot && xdotool key Return"), (dir_ / "shot.jpg").string());

  // An existing file is chosen without any question.
  { std::ofstream(dir_ / "old.jpg") << "x"; }
  // old.jpg exists. One Return must still finish the dialog, so no confirmation step may appear.
  EXPECT_EQ(RunWith("xdotool type --delay 15 old && xdotool key Return"), (dir_ / "old.jpg").string());

  // A name with its own extension keeps it; the proposed name can be taken as it is.
  EXPECT_EQ(RunWith("xdotool type --delay 15 pic.png && xdotool key Return"), (dir_ / "pic.png").string());
  // Return alone accepts the proposed name.
  EXPECT_EQ(RunWith("xdotool key Return", "screenshot.jpg"), (dir_ / "screenshot.jpg").string());

  EXPECT_EQ(RunWith("xdotool key Escape"), std::nullopt);
}

// The colour chooser: Enter takes the colour it opened with, Escape cancels; the custom colours
// come back either way.
TEST_F(QtX11Test, TheColourChooserAnswersWithItsColourAndTheCustomColours) {
  ColorDialogOptions o;
  o.title = "Pick colour";
  o.color = 0x0000FF;  // red
  o.customColors.assign(16, 0xFFFFFF);
  o.customColors[0] = 0x123456;
  auto run = [&](const std::string& keys) {
    auto driver = DriveDialog("Pick colour", keys);
    ColorDialogAnswer a = p_->RunColorDialog(o);
    EXPECT_EQ(driver.get(), 0);
    return a;
  };
  const ColorDialogAnswer ok = run("xdotool key Return");
  EXPECT_TRUE(ok.accepted);
  // Return accepts the starting colour unchanged.
  EXPECT_EQ(ok.color, 0x0000FF);
  ASSERT_EQ(ok.customColors.size(), 16u);
  EXPECT_EQ(ok.customColors[0], 0x123456);
  EXPECT_EQ(ok.customColors[1], 0xFFFFFF);
  const ColorDialogAnswer cancelled = run("xdotool key Escape");
  EXPECT_FALSE(cancelled.accepted);
  // A cancelled dialog still returns the custom colours, equal to the ones passed in.
  EXPECT_EQ(cancelled.customColors, o.customColors);
}

}  // namespace

namespace {

TEST_F(QtX11Test, OpenUrlHandsTheAddressToTheDesktopOpener) {
  // A stand-in xdg-open first on PATH records what it is asked to open.
  const auto dir = std::filesystem::temp_directory_path() / ("tovalin-open-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto log = dir / "opened.txt";
  {
    std::ofstream script(dir / "xdg-open");
    // The script appends each argument, one per line, to the log file.
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log.string() << "'\n";
  }
  // owner_all includes the execute bit, so the shell can run the script.
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The directory is put first on PATH, so this xdg-open is found before any other.
  setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

  EXPECT_TRUE(p_->OpenUrl("http://localhost:8080/#update"));
  std::string opened;
  // Waits up to 5 s for the log's first line. The result is not asserted; the comparison below
  // fails instead.
  PumpUntil(
      [&] {
        std::ifstream in(log);
        std::getline(in, opened);
        return !opened.empty();
      },
      5000ms);
  EXPECT_EQ(opened, "http://localhost:8080/#update");
  // An empty address is refused.
  EXPECT_FALSE(p_->OpenUrl(""));

  // PATH and the temporary directory are restored only if the test reaches this point.
  setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST_F(QtX11Test, OneLoopStepAlsoHandlesMessagesPostedWhileItRuns) {
  const HWND w = p_->CreateWindow(WindowKind::MessageOnly);
  p_->SetEventHandler([&](const Event& e) {
    events_.push_back(e);
    // Each message below WM_USER+5 posts the next one, so WM_USER leads to six messages, ending
    // with WM_USER+5.
    if (e.kind == EventKind::Message && e.msg < WM_USER + 5) p_->PostMessage(w, e.msg + 1, 0, 0);
  });
  ASSERT_TRUE(p_->PostMessage(w, WM_USER, 0, 0));
  p_->ProcessEvents(false);
  // Exactly one WM_USER+5 after a single non-blocking step: messages posted during the step are
  // handled before it returns.
  EXPECT_EQ(Count(EventKind::Message, w, WM_USER + 5), 1);
}

}  // namespace
