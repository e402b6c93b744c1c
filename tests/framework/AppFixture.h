#pragma once
// A test fixture with the fake platform installed and an application object over it. Errors that
// reach the default error box are collected in `errors` instead of going to stderr.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "platform/fake/FakePlatform.h"

namespace tv::testing {

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto p = std::make_unique<platform::FakePlatform>();
    fake = p.get();
    platform::SetPlatform(std::move(p));
    app = new TApplication();
    app->SetTitle("Tovalin");
    app->SetExceptionPresenter([this](const std::string& text) { errors.push_back(text); });
  }

  void TearDown() override {
    delete app;
    app = nullptr;
    platform::SetPlatform(nullptr);
    fake = nullptr;
  }

  // The pixel of the last presented image as 0x00BBGGRR.
  TColor PresentedPixel(HWND window, int x, int y) const {
    platform::PixelBuffer b = fake->LastImage(window);
    if (x < 0 || y < 0 || x >= b.width || y >= b.height) return -1;
    const std::uint32_t p = b.At(x, y);
    return static_cast<TColor>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
  }

  platform::FakePlatform* fake = nullptr;
  TApplication* app = nullptr;
  std::vector<std::string> errors;
};

// A shown borderless form of 200 x 100 client pixels, the main form of the application.
class FormFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    form = app->CreateForm<TForm>();
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    form->Show();
    app->ProcessMessages();
  }
  HWND h() const { return form->Handle(); }

  // A control of type T on `parent` (the form by default), owned by the form.
  template <class T>
  T* Place(int left, int top, int width, int height, TWinControl* parent = nullptr) {
    auto* c = new T(form);
    c->SetParent(parent ? parent : form);
    c->SetBounds(left, top, width, height);
    return c;
  }

  TForm* form = nullptr;
};

}  // namespace tv::testing
