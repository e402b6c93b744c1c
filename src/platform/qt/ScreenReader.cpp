/*
 * Grabs screen areas from the root window of an X server through xcb. The constructor finds the
 * root's screen and allows reading only for 32-bit true-colour pixels with red, green and blue in
 * the low three bytes in LSB-first order, and it probes MIT-SHM. Read tries the shared path first
 * and, after a failure there, uses only the plain path. The shared path keeps one segment attached
 * to the server and grows it when an area is larger; Release detaches it. The plain path fetches
 * GetImage replies in bands of rows, and both paths copy rows through CopyOpaque into the caller's
 * strided buffer.
 */
#include "platform/qt/ScreenReader.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>

namespace tv::platform::qt {

namespace {

// GetImage replies are bounded by the server's request size; larger areas go in bands of rows.
constexpr std::size_t kPlainBandBytes = std::size_t{4} << 20;

}  // namespace

void CopyOpaque(const std::uint32_t* src, std::uint32_t* dst, std::size_t w) {
  // Setting the top byte makes each pixel opaque: 0x00123456 becomes 0xFF123456.
  for (std::size_t x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
}

ScreenReader::ScreenReader(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {
  if (!c_ || !root_) return;
  const xcb_setup_t* setup = xcb_get_setup(c_);
  xcb_screen_t* screen = nullptr;
  // If no screen has this root, the reader stays unusable.
  for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it))
    if (it.data->root == root_) screen = it.data;
  if (!screen || (screen->root_depth != 24 && screen->root_depth != 32)) return;
  bool fourBytes = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == screen->root_depth) fourBytes = f.data->bits_per_pixel == 32;
  bool rgb = false;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual)
        rgb = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
              v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
  // All three conditions together mean that each pixel is a 32-bit LSB-first word with red in bits
  // 16 to 23, the layout the copy loops assume.
  usable_ = fourBytes && rgb && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  if (!usable_) return;
  // Shared memory works only on the machine of the server; a remote display says no here or at
  // the first attach.
  xcb_shm_query_version_reply_t* v = xcb_shm_query_version_reply(c_, xcb_shm_query_version(c_), nullptr);
  shmAvailable_ = v != nullptr;
  std::free(v);
}

ScreenReader::~ScreenReader() {
  // The detach request is sent only while the connection works; otherwise only our own attachment
  // is dropped.
  if (shmMem_ && xcb_connection_has_error(c_) == 0) Release();
  if (shmMem_) ::shmdt(shmMem_);
}

bool ScreenReader::Read(int x, int y, int w, int h, std::uint32_t* dst, std::size_t dstStride) {
  // Empty or negative areas fail without contacting the server.
  if (!usable_ || w <= 0 || h <= 0) return false;
  if (shmAvailable_) {
    if (ReadShared(x, y, w, h, dst, dstStride)) return true;
    shmAvailable_ = false;  // do not try again on every grab
  }
  return ReadPlain(x, y, w, h, dst, dstStride);
}

bool ScreenReader::ReadShared(int x, int y, int w, int h, std::uint32_t* dst, std::size_t dstStride) {
  // Four bytes a pixel: 1920x1080 needs 8294400 bytes. A segment at least that large is reused,
  // and a smaller grab uses only its start.
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  if (bytes > shmSize_) {
    // The smaller segment is given up before a larger one is made.
    Release();
    const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    // Attached read-only on our side, since only the server writes into it.
    void* mem = ::shmat(id, nullptr, SHM_RDONLY);
    // Marked for removal at once: it goes when both sides have detached, even after a crash.
    ::shmctl(id, IPC_RMID, nullptr);
    if (mem == reinterpret_cast<void*>(-1)) return false;
    const xcb_shm_seg_t seg = xcb_generate_id(c_);
    xcb_generic_error_t* err =
        xcb_request_check(c_, xcb_shm_attach_checked(c_, seg, static_cast<std::uint32_t>(id), 0));
    if (err) {
      std::free(err);
      ::shmdt(mem);
      return false;
    }
    // The new segment is recorded only after the server has accepted it.
    shmId_ = id;
    shmMem_ = mem;
    shmSize_ = bytes;
    shmSeg_ = seg;
  }
  xcb_generic_error_t* err = nullptr;
  xcb_shm_get_image_reply_t* r = xcb_shm_get_image_reply(
      c_,
      xcb_shm_get_image(c_, root_, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                        static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), ~0u,
                        XCB_IMAGE_FORMAT_Z_PIXMAP, shmSeg_, 0),
      &err);
  std::free(err);
  // A missing reply counts as failure, and Read then uses the plain path from now on.
  if (!r) return false;
  std::free(r);
  const auto* src = static_cast<const std::uint32_t*>(shmMem_);
  // The shared image holds packed rows of w pixels, which are spread out to the caller's stride.
  for (int row = 0; row < h; ++row)
    CopyOpaque(src + static_cast<std::size_t>(row) * w, dst + static_cast<std::size_t>(row) * dstStride,
               static_cast<std::size_t>(w));
  return true;
}

void ScreenReader::Release() {
  if (!shmMem_) return;
  xcb_shm_detach(c_, shmSeg_);
  // Flushing sends the detach before our own detach, so the segment, already marked for removal,
  // goes once both sides have let go.
  xcb_flush(c_);
  ::shmdt(shmMem_);
  shmMem_ = nullptr;
  shmId_ = -1;
  shmSize_ = 0;
}

bool ScreenReader::ReadPlain(int x, int y, int w, int h, std::uint32_t* dst, std::size_t dstStride) {
  // Rows per request are 4 MiB divided by one row's bytes, and never fewer than 1. At w 1920 a row
  // is 7680 bytes, giving 546 rows, so a 1080-row grab takes two requests of 546 and 534 rows.
  const int band =
      static_cast<int>(std::max<std::size_t>(1, kPlainBandBytes / (static_cast<std::size_t>(w) * 4)));
  for (int top = 0; top < h; top += band) {
    const int rows = std::min(band, h - top);
    xcb_get_image_reply_t* r =
        xcb_get_image_reply(c_,
                            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(x),
                                          static_cast<std::int16_t>(y + top), static_cast<std::uint16_t>(w),
                                          static_cast<std::uint16_t>(rows), ~0u),
                            nullptr);
    // A failed band fails the whole read, even though earlier bands are already in dst.
    if (!r) return false;
    const auto* src = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(r));
    const bool complete =
        xcb_get_image_data_length(r) >= static_cast<int>(static_cast<std::size_t>(w) * rows * 4);
    if (complete)
      for (int row = 0; row < rows; ++row)
        CopyOpaque(src + static_cast<std::size_t>(row) * w,
                   dst + static_cast<std::size_t>(top + row) * dstStride, static_cast<std::size_t>(w));
    std::free(r);
    if (!complete) return false;
  }
  return true;
}

}  // namespace tv::platform::qt
