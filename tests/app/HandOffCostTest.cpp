// A guard on the hand-off's cost that cannot flake: the process CPU time of a full-screen hand-off
// (JPEG at quality 100, both files, the picture loaded back, the undo restart) measured against a
// plain copy of the same picture's bytes in the same process, both the best of several runs. Only
// a ratio is checked, with a wide margin; absolute times live in bench/.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "Unit2/Unit2.h"
#include "app/ProgramFixture.h"

namespace tv::testing {
namespace {

double CpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename F>
double BestCpuSeconds(int runs, F&& f) {
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < runs; ++i) {
    const double start = CpuSeconds();
    f();
    best = std::min(best, CpuSeconds() - start);
  }
  return best;
}

// Detail like a desktop's: flat panels, gradients and noisy blocks.
TBitmap Desktop(int w, int h) {
  platform::PixelBuffer b;
  b.width = w;
  b.height = h;
  b.pixels.resize(static_cast<std::size_t>(w) * h);
  std::uint32_t seed = 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const bool detail = (x / 64 + y / 64) % 5 == 0;
      const std::uint32_t v = detail ? seed >> 24 : static_cast<std::uint32_t>(x * 255 / w);
      b.pixels[static_cast<std::size_t>(y) * w + x] =
          0xFF000000u | (detail ? 255 - v : 90u) << 16 |
          (detail ? v : static_cast<std::uint32_t>(y * 255 / h)) << 8 | v;
    }
  return TBitmap(b);
}

class HandOffCost : public ProgramFixture {};

TEST_F(HandOffCost, StaysWithinAFewDozenCopiesOfThePicture) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "costs are guarded in optimised builds without sanitizers";
#endif
  constexpr int kW = 1920, kH = 1080;
  const TBitmap grabbed = Desktop(kW, kH);
  const std::size_t bytes = static_cast<std::size_t>(kW) * kH * 4;
  std::vector<std::uint8_t> from(bytes, 1), to(bytes, 2);
  const double copy = BestCpuSeconds(9, [&] {
    std::memcpy(to.data(), from.data(), bytes);
    from[to[bytes / 2] % bytes] ^= 1;  // keeps the copy from being left out
  });
  const double handOff = BestCpuSeconds(5, [&] {
    TBitmap bitmap(grabbed);
    HandOff(bitmap, true);
  });
  ASSERT_EQ(Form1->Picture().Width(), kW);
  ASSERT_TRUE(errors.empty()) << errors.front();
  const double ratio = handOff / std::max(copy, 1e-6);
  RecordProperty("cpu_ratio_to_copy", static_cast<int>(ratio));
  // 30 to 50 here, libjpeg's share most of it; a stray write per row, conversion passes or a
  // compressor fed pixel by pixel show as a multiple of that.
  EXPECT_LT(ratio, 120.0) << "hand-off " << handOff * 1e3 << " ms of CPU, copy " << copy * 1e3 << " ms";
}

}  // namespace
}  // namespace tv::testing
