// Canvas operations at the sizes a form's back buffer and a captured picture have.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "framework/graphics/TBitmap.h"
#include "BenchMain.h"

namespace {

// Argument 32 picks 32-bit pixels and any other value 24-bit. The bitmap and brush are set up
// outside the loop, so only the full-frame FillRect is timed.
void BM_FillRect(benchmark::State& state) {
  tv::TBitmap b(1920, 1080, state.range(0) == 32 ? tv::pf32bit : tv::pf24bit);
  b.Canvas().Brush().SetColor(tv::clBtnFace);
  for (auto _ : state) b.Canvas().FillRect({0, 0, 1920, 1080});
}
BENCHMARK(BM_FillRect)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_WideLine(benchmark::State& state) {
  tv::TBitmap b(1920, 1080);
  b.Canvas().Pen().SetWidth(3);
  // The pen moves back to (10, 10) on each iteration, so every LineTo draws the same 3-pixel-wide
  // segment instead of continuing from the previous end point.
  for (auto _ : state) {
    b.Canvas().MoveTo(10, 10);
    b.Canvas().LineTo(1900, 1000);
  }
}
BENCHMARK(BM_WideLine)->Unit(benchmark::kMicrosecond);

void BM_TextOut(benchmark::State& state) {
  tv::TBitmap b(400, 40);
  for (auto _ : state) b.Canvas().TextOut(2, 2, "Exceeded the number of available image saves");
}
BENCHMARK(BM_TextOut)->Unit(benchmark::kMicrosecond);

// The source and target share size and format, so each Draw copies one whole frame.
void BM_DrawPicture(benchmark::State& state) {
  tv::TBitmap src(1920, 1080, tv::pf32bit), dst(1920, 1080, tv::pf32bit);
  for (auto _ : state) dst.Canvas().Draw(0, 0, src);
}
BENCHMARK(BM_DrawPicture)->Unit(benchmark::kMillisecond);

}  // namespace

TOVALIN_BENCH_MAIN()
