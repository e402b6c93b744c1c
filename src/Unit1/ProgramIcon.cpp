#include "Unit1/ProgramIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tv {

namespace {

constexpr int kSize = 128;

struct Rgba {
  double r, g, b, a;
};

// Coverage of a shape from its signed distance (negative inside), one pixel of soft edge.
double Cover(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

// Distance to a rounded rectangle centred at (cx, cy) with half sizes hx, hy and corner radius r.
double RoundRect(double x, double y, double cx, double cy, double hx, double hy, double r) {
  const double qx = std::abs(x - cx) - hx + r;
  const double qy = std::abs(y - cy) - hy + r;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - r;
}

double Box(double x, double y, double left, double top, double right, double bottom) {
  return RoundRect(x, y, (left + right) / 2, (top + bottom) / 2, (right - left) / 2, (bottom - top) / 2, 1.5);
}

Rgba Over(Rgba dst, Rgba src) {
  const double a = src.a + dst.a * (1 - src.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](double s, double d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), a};
}

// The corner marks of a selection: an L in each corner of the square [lo, hi].
double CornerMarks(double x, double y, double lo, double hi, double len, double thick) {
  double d = 1e9;
  for (double cx : {lo, hi})
    for (double cy : {lo, hi}) {
      const double sx = cx == lo ? 1 : -1;
      const double sy = cy == lo ? 1 : -1;
      const double x0 = std::min(cx, cx + sx * len), x1 = std::max(cx, cx + sx * len);
      const double y0 = std::min(cy, cy + sy * len), y1 = std::max(cy, cy + sy * len);
      const double tx0 = std::min(cx, cx + sx * thick), tx1 = std::max(cx, cx + sx * thick);
      const double ty0 = std::min(cy, cy + sy * thick), ty1 = std::max(cy, cy + sy * thick);
      d = std::min({d, Box(x, y, x0, ty0, x1, ty1), Box(x, y, tx0, y0, tx1, y1)});
    }
  return d;
}

}  // namespace

TBitmap DrawProgramIcon() {
  TBitmap icon(kSize, kSize, pf32bit);
  for (int py = 0; py < kSize; ++py) {
    auto* row = reinterpret_cast<std::uint32_t*>(icon.ScanLine(py));
    for (int px = 0; px < kSize; ++px) {
      const double x = px + 0.5;
      const double y = py + 0.5;
      // A dark tile with a blue sheen from the top.
      const double t = y / kSize;
      Rgba c{0, 0, 0, 0};
      c = Over(c, {0.16 - 0.08 * t, 0.36 - 0.16 * t, 0.62 - 0.22 * t, Cover(RoundRect(x, y, 64, 64, 60, 60, 22))});
      // White selection marks around a lens.
      c = Over(c, {1, 1, 1, Cover(CornerMarks(x, y, 22, 106, 30, 9))});
      const double r = std::hypot(x - 64, y - 64);
      c = Over(c, {1, 1, 1, Cover(std::abs(r - 21) - 4.5)});
      // The pen's red dot in the lens.
      c = Over(c, {0.93, 0.24, 0.22, Cover(r - 9)});
      auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      row[px] = (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
    }
  }
  icon.SetAlphaFormat(afDefined);
  return icon;
}

}  // namespace tv
