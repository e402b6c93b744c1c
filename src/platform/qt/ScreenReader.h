#pragma once
// Reads screen pixels from the X server. With the MIT-SHM extension the server writes them into
// a segment shared with us, so a full-screen picture does not travel through the socket; without
// it (a remote display) they come with a plain GetImage.
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace tv::platform::qt {

class ScreenReader {
 public:
  ScreenReader(xcb_connection_t* c, xcb_window_t root);
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Whether the root window's pixels are 32-bit words 0x00RRGGBB, the only layout Read handles.
  bool Usable() const { return usable_; }
  bool UsesSharedMemory() const { return shmAvailable_; }

  // Copies the root window's area (x, y, w, h), which must lie on the screen, into `dst` (rows of
  // `dstStride` pixels), with alpha 255. False when the server refused.
  bool Read(int x, int y, int w, int h, std::uint32_t* dst, std::size_t dstStride);
  // Frees the shared segment kept between grabs.
  void Release();

 private:
  bool ReadShared(int x, int y, int w, int h, std::uint32_t* dst, std::size_t dstStride);
  bool ReadPlain(int x, int y, int w, int h, std::uint32_t* dst, std::size_t dstStride);

  xcb_connection_t* c_;
  xcb_window_t root_;
  bool usable_ = false;
  bool shmAvailable_ = false;
  // The segment, kept for the next grab (fresh pages would cost the server and us a fault each).
  int shmId_ = -1;
  void* shmMem_ = nullptr;
  std::size_t shmSize_ = 0;
  std::uint32_t shmSeg_ = 0;
};

// Copies `w` pixels setting their alpha to 255 (vectorised by the compiler).
void CopyOpaque(const std::uint32_t* src, std::uint32_t* dst, std::size_t w);

}  // namespace tv::platform::qt
