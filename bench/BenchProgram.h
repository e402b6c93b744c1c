#pragma once
// The program's two windows over the fake platform, in a working directory of their own, so that
// a benchmark measures only the program's own work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "framework/Application.h"
#include "framework/dialogs/Dialogs.h"
#include "platform/fake/FakePlatform.h"

namespace bench {

// The two screen sizes, wall time per run and the CPU time of every thread of the process.
inline void ScreenSizes(benchmark::internal::Benchmark* b) {
  b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

class Program {
 public:
  Program(int w, int h) {
    dir_ = std::filesystem::temp_directory_path() / ("tovalin-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    auto p = std::make_unique<tv::platform::FakePlatform>();
    p->SetScreenSize({w, h});
    fake_ = p.get();
    tv::platform::SetPlatform(std::move(p));
    app_ = std::make_unique<tv::TApplication>();
    app_->SetTitle("Tovalin");
    tv::InstallDialogs();
    app_->CreateForm<tv::TForm1>(&tv::Form1);
    app_->CreateForm<tv::TForm2>(&tv::Form2);
    tv::Form1->Show();
    app_->ProcessMessages();
  }
  ~Program() {
    delete tv::Form2;
    delete tv::Form1;
    tv::Form2 = nullptr;
    tv::Form1 = nullptr;
    app_.reset();
    tv::platform::SetPlatform(nullptr);
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  tv::platform::FakePlatform& Fake() { return *fake_; }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  tv::platform::FakePlatform* fake_ = nullptr;
  std::filesystem::path dir_;
  std::filesystem::path old_;
  std::unique_ptr<tv::TApplication> app_;
};

}  // namespace bench
