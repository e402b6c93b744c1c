// TCanvas: pen, brush, clip and origin, and the shapes, rasterised pixel-exact by our own code.
#include "framework/graphics/TCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/CanvasSupport.h"

namespace tv {

using namespace canvas_detail;

namespace {


// Sorts spans by row and then by start, drops empty ones, and merges spans on the same row that
// overlap or touch. Spans are half-open [x0, x1), so {5,0,3} and {5,3,6} become {5,0,6}. Subtract
// relies on this form.
void Normalize(std::vector<Span>& spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
  });
  std::vector<Span> out;
  out.reserve(spans.size());
  for (const Span& s : spans) {
    if (s.x1 <= s.x0) continue;
    if (!out.empty() && out.back().y == s.y && s.x0 <= out.back().x1) {
      out.back().x1 = std::max(out.back().x1, s.x1);
    } else {
      out.push_back(s);
    }
  }
  spans.swap(out);
}

// Pixels of a round pen of the given width around a point, as rows of (dy, dx0, dx1).
std::vector<Span> PenShape(int width) {
  // Width 0 or 1 is a single pixel at the point.
  std::vector<Span> rows;
  if (width <= 1) {
    rows.push_back({0, 0, 1});
    return rows;
  }
  // Odd widths sample offsets centred on the pixel, and even widths shift samples by half a pixel
  // so the disc is centred on a pixel corner. Width 3: r2 = 2.25 and the corner offsets give 1 + 1
  // = 2, so all of a 3x3 block is inside. Width 2 gives a 2x2 block.
  const double r2 = (width / 2.0) * (width / 2.0);
  const bool odd = width % 2 == 1;
  const int lo = odd ? -(width / 2) : -(width / 2);
  const int hi = odd ? width / 2 : width / 2 - 1;
  const double c = odd ? 0.0 : 0.5;
  for (int dy = lo; dy <= hi; ++dy) {
    // Starting with x0 > x1 marks a row with no inside sample, which is then skipped.
    int x0 = 1, x1 = 0;
    for (int dx = lo; dx <= hi; ++dx) {
      const double fx = dx + c, fy = dy + c;
      if (fx * fx + fy * fy <= r2) {
        x0 = std::min(x0, dx);
        x1 = std::max(x1, dx + 1);
      }
    }
    if (x1 > x0) rows.push_back({dy, x0, x1});
  }
  return rows;
}

// The pixels of a line: width 1 without the end point, wider pens with round caps.
// A line of no length draws nothing, whatever the width (so a rubber band erased from its own
// start point leaves no hole).
void AddLine(std::vector<Span>& spans, TPoint a, TPoint b, int width, const std::vector<Span>& shape) {
  // Bresenham stepping that stamps the pen shape at each visited pixel.
  if (a == b) return;
  int x = a.X, y = a.Y;
  const int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
  const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
  int err = dx + dy;
  // A 1-pixel line leaves out its end pixel, so the next segment starting there paints it once.
  const bool includeEnd = width > 1;
  for (;;) {
    const bool atEnd = x == b.X && y == b.Y;
    if (atEnd && !includeEnd) break;
    for (const Span& r : shape) spans.push_back({y + r.y, x + r.x0, x + r.x1});
    if (atEnd) break;
    // e2 against dy decides an x step and e2 against dx a y step; both steps are taken on a
    // diagonal.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Even-odd fill of a polygon, sampled at pixel centres.
void AddPolygonFill(std::vector<Span>& spans, const std::vector<TPoint>& pts) {
  // Fewer than three points fill nothing.
  if (pts.size() < 3) return;
  int top = pts[0].Y, bottom = pts[0].Y;
  for (const TPoint& p : pts) {
    top = std::min(top, p.Y);
    bottom = std::max(bottom, p.Y);
  }
  std::vector<double> xs;
  for (int y = top; y <= bottom; ++y) {
    const double cy = y + 0.5;
    xs.clear();
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const TPoint& p = pts[i];
      const TPoint& q = pts[(i + 1) % pts.size()];
      // Row centres sit at y + 0.5 and vertices at whole numbers, so a vertex never lies on a
      // sample row, and horizontal edges never count as crossings.
      if ((p.Y <= cy && q.Y > cy) || (q.Y <= cy && p.Y > cy)) {
        xs.push_back(p.X + (cy - p.Y) * (q.X - p.X) / static_cast<double>(q.Y - p.Y));
      }
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings are paired, which gives the even-odd rule. A pixel is filled when its
    // centre x + 0.5 lies in [xs[i], xs[i+1]); crossings at 2.0 and 5.0 fill pixels 2 to 4.
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      const int x0 = static_cast<int>(std::ceil(xs[i] - 0.5));
      const int x1 = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
      spans.push_back({y, x0, x1});
    }
  }
}

// Rows of an ellipse inscribed in [l, r) x [t, b), sampled at pixel centres.
void EllipseRows(int l, int t, int r, int b, std::vector<Span>& rows) {
  // Pixel x is in a row when its centre lies within half of the centre line. For the box 0..4 x
  // 0..4, row 0 has fy = -0.75 and half = 1.32, giving x0 = ceil(0.18) = 1 and x1 = floor(2.82) +
  // 1 = 3, so pixels 1 and 2.
  const double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  const double rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  // A box with no width or no height yields no rows.
  if (rx <= 0 || ry <= 0) return;
  for (int y = t; y < b; ++y) {
    const double fy = (y + 0.5 - cy) / ry;
    const double k = 1.0 - fy * fy;
    if (k < 0) continue;
    const double half = rx * std::sqrt(k);
    const int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
    const int x1 = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
    if (x1 > x0) rows.push_back({y, x0, x1});
  }
}

// j only moves forward, because in sorted, non-overlapping input a b span that ends before one a
// span also ends before every later a span. k then walks the b spans that overlap s, and the gaps
// between them are emitted, so the output stays normalized.
std::vector<Span> Subtract(const std::vector<Span>& a, const std::vector<Span>& b) {
  // a and b normalized; returns a minus b.
  std::vector<Span> out;
  std::size_t j = 0;
  for (const Span& s : a) {
    while (j < b.size() && (b[j].y < s.y || (b[j].y == s.y && b[j].x1 <= s.x0))) ++j;
    int cur = s.x0;
    std::size_t k = j;
    while (k < b.size() && b[k].y == s.y && b[k].x0 < s.x1) {
      if (b[k].x0 > cur) out.push_back({s.y, cur, b[k].x0});
      cur = std::max(cur, b[k].x1);
      ++k;
    }
    if (cur < s.x1) out.push_back({s.y, cur, s.x1});
  }
  return out;
}

}  // namespace

TCanvas::TCanvas(TBitmap* target) : target_(target) {}
TCanvas::~TCanvas() = default;

TRect TCanvas::DeviceClip() const {
  // clip_ is held in device coordinates and is always limited to the bitmap; without a target the
  // clip is empty.
  TRect whole{0, 0, target_ ? target_->Width() : 0, target_ ? target_->Height() : 0};
  return clip_ ? IntersectRect(*clip_, whole) : whole;
}

// Reported in logical coordinates by undoing the origin.
TRect TCanvas::ClipRect() const { return DeviceClip().Offsetted(-origin_.X, -origin_.Y); }
// The origin is applied when the clip is set, so a later origin change does not move the clip.
void TCanvas::SetClipRect(const TRect& r) { clip_ = r.Offsetted(origin_.X, origin_.Y); }
void TCanvas::IntersectClipRect(const TRect& r) {
  // Narrows the current clip instead of replacing it.
  clip_ = IntersectRect(DeviceClip(), r.Offsetted(origin_.X, origin_.Y));
}

void TCanvas::LineTo(int x, int y) {
  const TPoint from = penPos_;
  // The pen position moves even when the pen is clear and nothing is drawn.
  penPos_ = {x, y};
  if (pen_.Style() == psClear) return;
  std::vector<Span> spans;
  AddLine(spans, {from.X + origin_.X, from.Y + origin_.Y}, {x + origin_.X, y + origin_.Y}, pen_.Width(),
          PenShape(pen_.Width()));
  Normalize(spans);
  Apply(SurfaceOf(target_, DeviceClip()), spans, pen_.Mode(), pen_.Color());
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  // With fewer than two points there is no segment, and the pen position is not touched.
  if (pen_.Style() == psClear || points.size() < 2) return;
  std::vector<Span> spans;
  const auto shape = PenShape(pen_.Width());
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    AddLine(spans, {points[i].X + origin_.X, points[i].Y + origin_.Y},
            {points[i + 1].X + origin_.X, points[i + 1].Y + origin_.Y}, pen_.Width(), shape);
  Normalize(spans);
  Apply(SurfaceOf(target_, DeviceClip()), spans, pen_.Mode(), pen_.Color());
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  std::vector<TPoint> dev;
  // Points are moved to device coordinates once, and the last vertex is joined back to the first
  // below.
  for (const TPoint& p : points) dev.push_back({p.X + origin_.X, p.Y + origin_.Y});
  std::vector<Span> fill, outline;
  if (brush_.Style() != bsClear) AddPolygonFill(fill, dev);
  if (pen_.Style() != psClear) {
    const auto shape = PenShape(pen_.Width());
    for (std::size_t i = 0; i < dev.size(); ++i)
      AddLine(outline, dev[i], dev[(i + 1) % dev.size()], pen_.Width(), shape);
  }
  Normalize(fill);
  Normalize(outline);
  const Surface s = SurfaceOf(target_, DeviceClip());
  // Fill pixels under the outline are removed, so each pixel is painted once, in either brush or
  // pen colour, both with the pen mode.
  Apply(s, Subtract(fill, outline), pen_.Mode(), brush_.Color());
  Apply(s, outline, pen_.Mode(), pen_.Color());
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  TRect r = Normalized(left, top, right, bottom).Offsetted(origin_.X, origin_.Y);
  if (r.IsEmpty()) return;
  std::vector<Span> fill, outline;
  if (pen_.Style() == psClear) {
    // Without a pen the filled area is one pixel smaller on the right and bottom.
    if (brush_.Style() != bsClear) fill = RectSpans({r.Left, r.Top, r.Right - 1, r.Bottom - 1});
  } else {
    const int w = pen_.Width();
    // A thin or psInsideFrame pen draws a frame t pixels thick inside r: the top and bottom t rows
    // are full, and the other rows get t columns at each side. For r = 0,0,10,6 with t = 2, rows
    // 0, 1, 4 and 5 are full, rows 2 and 3 get columns 0-1 and 8-9, and the fill is 2..8 x 2..4.
    if (w <= 1 || pen_.Style() == psInsideFrame) {
      const int t = std::max(1, w);
      fill = brush_.Style() != bsClear ? RectSpans(r.Inflated(-t, -t)) : std::vector<Span>{};
      for (int y = r.Top; y < r.Bottom; ++y) {
        if (y < r.Top + t || y >= r.Bottom - t) {
          outline.push_back({y, r.Left, r.Right});
        } else {
          // min and max keep both side spans inside r when r is narrower than 2t.
          outline.push_back({y, r.Left, std::min(r.Left + t, r.Right)});
          outline.push_back({y, std::max(r.Right - t, r.Left), r.Right});
        }
      }
    } else {
      // A wide pen is centred on the outline through the corner pixels.
      if (brush_.Style() != bsClear) fill = RectSpans(r.Inflated(-1, -1));
      const auto shape = PenShape(w);
      // The corners are the outermost pixels, since r.Right and r.Bottom are exclusive.
      const TPoint c[4] = {{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}};
      for (int i = 0; i < 4; ++i) AddLine(outline, c[i], c[(i + 1) % 4], w, shape);
    }
  }
  Normalize(fill);
  Normalize(outline);
  const Surface s = SurfaceOf(target_, DeviceClip());
  // Fill is applied before the outline.
  Apply(s, Subtract(fill, outline), pen_.Mode(), brush_.Color());
  Apply(s, outline, pen_.Mode(), pen_.Color());
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  const TRect r = Normalized(left, top, right, bottom).Offsetted(origin_.X, origin_.Y);
  if (r.IsEmpty()) return;
  std::vector<Span> outer, inner;
  EllipseRows(r.Left, r.Top, r.Right, r.Bottom, outer);
  // A clear pen counts as width 0, so the fill then covers the whole outer ellipse.
  const int w = pen_.Style() == psClear ? 0 : pen_.Width();
  if (w > 0) {
    // The pen ring is the outer ellipse minus one inset by the pen width on every side, and the
    // brush fills only that inset ellipse.
    EllipseRows(r.Left + w, r.Top + w, r.Right - w, r.Bottom - w, inner);
  } else {
    inner = outer;
  }
  Normalize(outer);
  Normalize(inner);
  const Surface s = SurfaceOf(target_, DeviceClip());
  if (brush_.Style() != bsClear) Apply(s, inner, pen_.Mode(), brush_.Color());
  if (w > 0) Apply(s, Subtract(outer, inner), pen_.Mode(), pen_.Color());
}

void TCanvas::FillRect(const TRect& rect) {
  // A clear brush draws nothing.
  if (brush_.Style() == bsClear) return;
  TRect r = Normalized(rect.Left, rect.Top, rect.Right, rect.Bottom).Offsetted(origin_.X, origin_.Y);
  r = IntersectRect(r, DeviceClip());
  if (r.IsEmpty()) return;
  // Pixels are written directly, with no pen mode, after clipping.
  const Surface s = SurfaceOf(target_, DeviceClip());
  const TColor rgb = ColorToRGB(brush_.Color());
  const std::uint8_t px[4] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb), 0xFF};
  // Fill the first row pixel by pixel, then copy it to the others.
  std::uint8_t* first = s.At(r.Left, r.Top);
  // Only s.bpp bytes of px are copied, so the 0xFF alpha byte is written only to 32-bit surfaces.
  for (int x = r.Left; x < r.Right; ++x) std::memcpy(first + static_cast<std::size_t>(x - r.Left) * s.bpp, px, static_cast<std::size_t>(s.bpp));
  const std::size_t rowBytes = static_cast<std::size_t>(r.Width()) * s.bpp;
  for (int y = r.Top + 1; y < r.Bottom; ++y) std::memcpy(s.At(r.Left, y), first, rowBytes);
}

// Draws a 1-pixel frame in the brush colour, always with pmCopy, whatever the pen is.
void TCanvas::FrameRect(const TRect& rect) {
  const TRect r = Normalized(rect.Left, rect.Top, rect.Right, rect.Bottom).Offsetted(origin_.X, origin_.Y);
  if (r.IsEmpty()) return;
  std::vector<Span> spans;
  for (int y = r.Top; y < r.Bottom; ++y) {
    // For a one-row rect, the top test already covers the only row.
    if (y == r.Top || y == r.Bottom - 1) {
      spans.push_back({y, r.Left, r.Right});
    } else {
      spans.push_back({y, r.Left, r.Left + 1});
      spans.push_back({y, r.Right - 1, r.Right});
    }
  }
  Normalize(spans);
  Apply(SurfaceOf(target_, DeviceClip()), spans, pmCopy, brush_.Color());
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  const TRect r = Normalized(rect.Left, rect.Top, rect.Right, rect.Bottom).Offsetted(origin_.X, origin_.Y);
  if (r.IsEmpty()) return;
  std::vector<Span> spans;
  auto dot = [&](int x, int y) {
    // Only pixels with an even x + y are taken, so the frame is dotted on a checkerboard tied to
    // device coordinates.
    if (((x + y) & 1) == 0) spans.push_back({y, x, x + 1});
  };
  for (int x = r.Left; x < r.Right; ++x) {
    dot(x, r.Top);
    // The checks keep a one-row or one-column rect from getting the same edge twice.
    if (r.Bottom - 1 > r.Top) dot(x, r.Bottom - 1);
  }
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    dot(r.Left, y);
    if (r.Right - 1 > r.Left) dot(r.Right - 1, y);
  }
  Normalize(spans);
  Apply(SurfaceOf(target_, DeviceClip()), spans, pmNot, clBlack);
}

TColor TCanvas::Pixels(int x, int y) const {
  const TPoint d{x + origin_.X, y + origin_.Y};
  // A point outside the clip reads as clInvalid even when it lies inside the bitmap.
  if (!target_ || !DeviceClip().Contains(d)) return clInvalid;
  return target_->PixelColor(d.X, d.Y);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  const TPoint d{x + origin_.X, y + origin_.Y};
  // Writes outside the clip are ignored.
  if (!target_ || !DeviceClip().Contains(d)) return;
  target_->SetPixelColor(d.X, d.Y, color);
}

void TCanvas::RestoreState(const TCanvasState& s) {
  pen_ = s.pen;
  brush_ = s.brush;
  // The font is reassigned only when it differs from the saved one.
  if (!font_.SameAs(s.font)) font_.Assign(s.font);
  penPos_ = s.penPos;
  origin_ = s.origin;
  clip_ = s.clip;
}

}  // namespace tv

