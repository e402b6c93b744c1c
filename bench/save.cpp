// "Save Image" of a full-screen picture: the BMP round trip, JPEG at quality 100 and the file,
// with the save dialog answered at once; 1920 x 1080 and 3840 x 2160. Over the fake platform, so
// only the program's own work is measured.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchMain.h"
#include "BenchPictures.h"
#include "BenchProgram.h"
#include "framework/graphics/TBitmap.h"

namespace {

void BM_SaveImage(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  bench::Program program(w, h);
  tv::TBitmap grabbed = bench::Desktop(w, h);
  tv::TBitmap picture(grabbed);
  picture.SetPixelFormat(tv::pf32bit);  // as a grab hands it over
  tv::HandOff(picture, true);
  const std::string path = (program.Dir() / "saved.jpg").string();
  for (auto _ : state) {
    program.Fake().QueueSaveDialogAnswer(path);
    tv::Form1->ToolButton14Click(nullptr);
  }
  if (!std::filesystem::exists(path)) state.SkipWithError("nothing saved");
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_SaveImage)->Apply(bench::ScreenSizes);

}  // namespace

TOVALIN_BENCH_MAIN()
