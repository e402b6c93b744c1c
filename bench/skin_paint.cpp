// Painting in the program's skin: a full repaint of the main window and of one button, cold (every
// cached look painted again from the skin) and from the caches (only copied to the window).
//
// The windows live on the fake platform, so a repaint ends with the form's buffer handed over as
// pixels; no X server is involved.
#include <benchmark/benchmark.h>

#include "controls/sButton.h"
#include "framework/Form.h"
#include "skin/DarkMetroSkin.h"
#include "skin/sSkinManager.h"
#include "BenchMain.h"
#include "BenchProgram.h"

namespace {

void BM_MainWindowRepaintCold(benchmark::State& state) {
  bench::Program program(1920, 1080);
  if (!tv::Form1->sSkinManager1->Active()) state.SkipWithError("the skin did not load");
  for (auto _ : state) {
    tv::Form1->sSkinManager1->RepaintForms();  // every control's cached look goes stale
    tv::Application->ProcessMessages();
  }
}
BENCHMARK(BM_MainWindowRepaintCold)->Unit(benchmark::kMicrosecond);

void BM_MainWindowRepaintFromCache(benchmark::State& state) {
  bench::Program program(1920, 1080);
  for (auto _ : state) {
    tv::Form1->Invalidate();
    tv::Application->ProcessMessages();
  }
}
BENCHMARK(BM_MainWindowRepaintFromCache)->Unit(benchmark::kMicrosecond);

// One 75 x 25 button alone on a small skinned form beside the program's windows.
struct ButtonForm {
  bench::Program program{1920, 1080};
  tv::TsButton* button = nullptr;
  ButtonForm() {
    auto* form = tv::Application->CreateForm<tv::TForm>();
    form->SetBorderStyle(tv::bsNone);
    form->SetClientWidth(91);
    form->SetClientHeight(41);
    auto* manager = new tv::TsSkinManager(form);
    manager->SetSkinDirectory("/nonexistent-skins");
    tv::AddDarkMetroSkin(*manager);
    button = new tv::TsButton(form);
    button->SetParent(form);
    button->SetBounds(8, 8, 75, 25);
    button->SetCaption("Save Image");
    manager->SetSkinName(tv::kDarkMetroSkinName);
    form->Show();
    tv::Application->ProcessMessages();
  }
};

void BM_ButtonRepaintCold(benchmark::State& state) {
  ButtonForm f;
  if (!f.button->SkinData().Skinned()) state.SkipWithError("the button is not skinned");
  const std::uint64_t before = f.button->SkinData().CacheGeneration();
  for (auto _ : state) {
    f.button->SkinData().SetBGChanged(true);
    f.button->Invalidate();
    tv::Application->ProcessMessages();
  }
  if (f.button->SkinData().CacheGeneration() == before) state.SkipWithError("the cache was not painted");
}
BENCHMARK(BM_ButtonRepaintCold)->Unit(benchmark::kMicrosecond);

void BM_ButtonRepaintFromCache(benchmark::State& state) {
  ButtonForm f;
  const std::uint64_t before = f.button->SkinData().CacheGeneration();
  for (auto _ : state) {
    f.button->Invalidate();
    tv::Application->ProcessMessages();
  }
  if (f.button->SkinData().CacheGeneration() != before) state.SkipWithError("the cache was painted again");
}
BENCHMARK(BM_ButtonRepaintFromCache)->Unit(benchmark::kMicrosecond);

}  // namespace

TOVALIN_BENCH_MAIN()
