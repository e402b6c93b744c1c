// Painting in the program's skin: a full repaint of the main window and of one button, cold (every
// cached look painted again from the skin) and from the caches (only copied to the window).
//
// The windows live on the fake platform, so a repaint ends with the form's buffer handed over as
// pixels; no X server is involved.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "controls/sButton.h"
#include "framework/Application.h"
#include "framework/Form.h"
#include "platform/fake/FakePlatform.h"
#include "skin/DarkMetroSkin.h"
#include "skin/sSkinManager.h"

namespace {

// The application over the fake platform, for the whole run.
struct Program {
  tv::platform::FakePlatform* fake = nullptr;
  tv::TApplication* app = nullptr;
  std::filesystem::path dir;

  Program() {
    auto p = std::make_unique<tv::platform::FakePlatform>();
    fake = p.get();
    tv::platform::SetPlatform(std::move(p));
    dir = std::filesystem::temp_directory_path() / ("tovalin-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    fake->SetExecutablePath((dir / "Tovalin").string());
    app = new tv::TApplication();
    app->SetTitle("Tovalin");
  }
  ~Program() {
    delete tv::Form2;  // the program's own windows go first, as at the program's end
    delete tv::Form1;
    delete app;
    tv::platform::SetPlatform(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Made on first use, ended in main() while the timers' and Qt's own state still exist.
std::unique_ptr<Program> gProgram;
Program& TheProgram() {
  if (!gProgram) gProgram = std::make_unique<Program>();
  return *gProgram;
}

// The main window as the program shows it, in its skin.
tv::TForm1& MainWindow() {
  static tv::TForm1* form = [] {
    Program& p = TheProgram();
    p.app->CreateForm<tv::TForm1>(&tv::Form1);
    p.app->CreateForm<tv::TForm2>(&tv::Form2);
    tv::Form1->Show();
    p.app->ProcessMessages();
    return tv::Form1;
  }();
  return *form;
}

void BM_MainWindowRepaintCold(benchmark::State& state) {
  tv::TForm1& form = MainWindow();
  if (!form.sSkinManager1->Active()) state.SkipWithError("the skin did not load");
  for (auto _ : state) {
    form.sSkinManager1->RepaintForms();  // every control's cached look goes stale
    TheProgram().app->ProcessMessages();
  }
}
BENCHMARK(BM_MainWindowRepaintCold)->Unit(benchmark::kMicrosecond);

void BM_MainWindowRepaintFromCache(benchmark::State& state) {
  tv::TForm1& form = MainWindow();
  for (auto _ : state) {
    form.Invalidate();
    TheProgram().app->ProcessMessages();
  }
}
BENCHMARK(BM_MainWindowRepaintFromCache)->Unit(benchmark::kMicrosecond);

// One 75 x 25 button alone on a small skinned form.
struct ButtonForm {
  tv::TForm* form = nullptr;
  tv::TsButton* button = nullptr;
  tv::TsSkinManager* manager = nullptr;
  ButtonForm() {
    Program& p = TheProgram();
    form = p.app->CreateForm<tv::TForm>();
    form->SetBorderStyle(tv::bsNone);
    form->SetClientWidth(91);
    form->SetClientHeight(41);
    manager = new tv::TsSkinManager(form);
    manager->SetSkinDirectory("/nonexistent-skins");
    tv::AddDarkMetroSkin(*manager);
    button = new tv::TsButton(form);
    button->SetParent(form);
    button->SetBounds(8, 8, 75, 25);
    button->SetCaption("Save Image");
    manager->SetSkinName(tv::kDarkMetroSkinName);
    form->Show();
    p.app->ProcessMessages();
  }
};

ButtonForm& OneButton() {
  static ButtonForm f;
  return f;
}

void BM_ButtonRepaintCold(benchmark::State& state) {
  ButtonForm& f = OneButton();
  if (!f.button->SkinData().Skinned()) state.SkipWithError("the button is not skinned");
  const std::uint64_t before = f.button->SkinData().CacheGeneration();
  for (auto _ : state) {
    f.button->SkinData().SetBGChanged(true);
    f.button->Invalidate();
    TheProgram().app->ProcessMessages();
  }
  if (f.button->SkinData().CacheGeneration() == before) state.SkipWithError("the cache was not painted");
}
BENCHMARK(BM_ButtonRepaintCold)->Unit(benchmark::kMicrosecond);

void BM_ButtonRepaintFromCache(benchmark::State& state) {
  ButtonForm& f = OneButton();
  TheProgram().app->ProcessMessages();
  const std::uint64_t before = f.button->SkinData().CacheGeneration();
  for (auto _ : state) {
    f.button->Invalidate();
    TheProgram().app->ProcessMessages();
  }
  if (f.button->SkinData().CacheGeneration() != before) state.SkipWithError("the cache was painted again");
}
BENCHMARK(BM_ButtonRepaintFromCache)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gProgram.reset();
  return 0;
}
