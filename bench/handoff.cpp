// The hand-off of a grabbed picture to the main window: JPEG at quality 100, the two temporary
// files in the working directory, the picture reloaded from the BMP, the files deleted; for
// 1920 x 1080 and 3840 x 2160 screens. The windows run over the fake platform, so only the
// program's own work is measured (with the scroll ranges, focus and the undo restart that follow).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Unit2/Unit2.h"
#include "framework/graphics/TBitmap.h"
#include "BenchPictures.h"
#include "BenchProgram.h"
#include "BenchMain.h"

namespace {

using bench::Program;

void BM_HandOff(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  Program program(w, h);
  tv::TBitmap grabbed = bench::Desktop(w, h);
  for (auto _ : state) {
    state.PauseTiming();
    tv::TBitmap bitmap(grabbed);  // what the grab would have made
    state.ResumeTiming();
    tv::HandOff(bitmap, true);
  }
  if (tv::Form1->Picture().Width() != w || tv::Form1->Picture().Height() != h) state.SkipWithError("wrong picture");
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_HandOff)->Apply(bench::ScreenSizes);

}  // namespace

TOVALIN_BENCH_MAIN()
