// Handlers that destroy their sender, or another control, while the framework is still walking the
// tree. Run under AddressSanitizer to see the faults these guard against.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/AppFixture.h"
#include "framework/Form.h"
#include "framework/graphics/TCanvas.h"

using namespace tv;
using platform::MouseButton;

namespace {

class LifetimeTest : public tv::testing::FormFixture {
 protected:
  TWinControl* Panel(TAlign align, int size) {
    auto* p = Place<TWinControl>(0, 0, size, size);
    p->SetAlign(align);
    return p;
  }
};

}  // namespace

// Widening the form makes the framework lay out the three aligned panels, and that raises the top
// panel's OnResize while the pass is still running. The handler frees both a sibling and its own
// sender.
TEST_F(LifetimeTest, AResizeHandlerThatFreesItsSenderOrASiblingEndsTheAlignPassSafely) {
  TWinControl* top = Panel(alTop, 20);
  TWinControl* client = Panel(alClient, 10);
  TWinControl* bottom = Panel(alBottom, 15);
  // Each guard reads false once its component has been destroyed. That lets the checks below ask
  // whether a control is alive without touching a freed pointer.
  ComponentGuard topAlive(top), clientAlive(client), bottomAlive(bottom);
  // The top panel frees itself and the bottom one when the form's width changes.
  top->OnResize = [&](TObject*) {
    // The bottom panel goes first, while the sender is still alive and the pass may not have
    // reached it yet. Deleting top after that frees the sender while its own OnResize call is
    // still on the stack.
    delete bottom;
    delete top;
  };
  // Only the width changes, and top is the only panel with a handler, so this one call sets off
  // both deletions.
  form->SetClientWidth(300);
  EXPECT_FALSE(topAlive);
  EXPECT_FALSE(bottomAlive);
  ASSERT_TRUE(clientAlive);
  // The survivor is laid out for what is left.
  EXPECT_EQ(client->BoundsRect(), (TRect{0, 0, 300, 100}));
  EXPECT_TRUE(errors.empty());
}

// The pointer crosses from a to b, and a's OnMouseLeave frees b before b receives the move that
// brought the pointer over it.
TEST_F(LifetimeTest, AMouseLeaveHandlerThatFreesTheControlUnderThePointerEndsTheDispatch) {
  auto* a = Place<TControl>(0, 0, 50, 50);
  auto* b = Place<TControl>(100, 0, 50, 50);
  // b gets a non-default cursor so the final check can show that the pointer no longer resolves to
  // b.
  b->SetCursor(crHandPoint);
  ComponentGuard bAlive(b);
  int bMoves = 0;
  b->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++bMoves; };
  a->OnMouseLeave = [&](TObject*) { delete b; };
  // At (10, 10) the pointer is inside a, which spans 0..50, so the next move counts as leaving a.
  fake->MouseMove(h(), 10, 10);
  // The point (110, 10) lies inside b, which spans 100..150.
  fake->MouseMove(h(), 110, 10);  // leaves a for b; a's leave handler frees b
  app->ProcessMessages();
  EXPECT_FALSE(bAlive);
  // b's move handler never ran, so dispatch stopped once the leave handler had freed the target.
  EXPECT_EQ(bMoves, 0);
  // The pointer is over the form now.
  fake->MouseMove(h(), 111, 10);
  app->ProcessMessages();
  EXPECT_EQ(fake->Window(h())->cursor, platform::Cursor::Default);
  EXPECT_TRUE(errors.empty());
}

namespace {

// One raiser of a windowed control: how to hang a handler on it, and how to make the framework
// raise it through the input path a user would take.
struct Raiser {
  // The name is used only in SCOPED_TRACE, to tell failing iterations apart.
  const char* name;
  // This wraps a no-argument handler in a lambda that matches the event's own signature and
  // ignores every parameter.
  std::function<void(TWinControl* c, std::function<void()> handler)> install;
  // This drives the event through the fake platform's input calls rather than by calling the
  // handler, so the framework's real dispatch path runs.
  std::function<void(platform::FakePlatform* fake, TForm* form, TWinControl* c)> trigger;
};

// Each entry pairs an install with a trigger. The point (15, 15) falls inside the control that the
// test places at (10, 10) with size 20, and (55, 15) falls inside the sibling placed at (50, 10).
std::vector<Raiser> Raisers() {
  using H = std::function<void()>;
  auto click = [](platform::FakePlatform* f, TForm* form, TWinControl*) {
    f->Click(form->Handle(), MouseButton::Left, 15, 15);
  };
  // Positive 240 is used for the wheel-up entries and negative 240 for wheel-down. OnMouseWheel
  // reuses 240.
  auto wheel = [](int delta) {
    return [delta](platform::FakePlatform* f, TForm* form, TWinControl*) { f->Wheel(form->Handle(), delta, 15, 15); };
  };
  // Focus comes first so the keystrokes are routed to c. The full down, char, up sequence lets the
  // OnKeyDown, OnKeyPress and OnKeyUp entries all share one trigger.
  auto keys = [](platform::FakePlatform* f, TForm* form, TWinControl* c) {
    c->SetFocus();
    f->KeyDown(form->Handle(), 'A');
    f->Char(form->Handle(), "a");
    f->KeyUp(form->Handle(), 'A');
  };
  return {
      {"OnClick", [](TWinControl* c, H h) { c->OnClick = [h](TObject*) { h(); }; }, click},
      {"OnDblClick", [](TWinControl* c, H h) { c->OnDblClick = [h](TObject*) { h(); }; },
       [](platform::FakePlatform* f, TForm* form, TWinControl*) {
         f->DoubleClick(form->Handle(), MouseButton::Left, 15, 15);
       }},
      {"OnMouseDown", [](TWinControl* c, H h) { c->OnMouseDown = [h](TObject*, TMouseButton, TShiftState, int, int) { h(); }; },
       click},
      {"OnMouseUp", [](TWinControl* c, H h) { c->OnMouseUp = [h](TObject*, TMouseButton, TShiftState, int, int) { h(); }; },
       click},
      {"OnMouseMove", [](TWinControl* c, H h) { c->OnMouseMove = [h](TObject*, TShiftState, int, int) { h(); }; },
       [](platform::FakePlatform* f, TForm* form, TWinControl*) { f->MouseMove(form->Handle(), 15, 15); }},
      {"OnMouseEnter", [](TWinControl* c, H h) { c->OnMouseEnter = [h](TObject*) { h(); }; },
       [](platform::FakePlatform* f, TForm* form, TWinControl*) { f->MouseMove(form->Handle(), 15, 15); }},
      {"OnMouseLeave", [](TWinControl* c, H h) { c->OnMouseLeave = [h](TObject*) { h(); }; },
       [](platform::FakePlatform* f, TForm* form, TWinControl*) {
         f->MouseMove(form->Handle(), 15, 15);
         // Moving from (15, 15) to (55, 15) takes the pointer out of c, which raises c's
         // OnMouseLeave.
         f->MouseMove(form->Handle(), 55, 15);  // onto the sibling
       }},
      {"OnMouseWheel",
       [](TWinControl* c, H h) { c->OnMouseWheel = [h](TObject*, TShiftState, int, TPoint, bool&) { h(); }; }, wheel(240)},
      {"OnMouseWheelUp", [](TWinControl* c, H h) { c->OnMouseWheelUp = [h](TObject*, TShiftState, TPoint, bool&) { h(); }; },
       wheel(240)},
      {"OnMouseWheelDown",
       [](TWinControl* c, H h) { c->OnMouseWheelDown = [h](TObject*, TShiftState, TPoint, bool&) { h(); }; }, wheel(-240)},
      {"OnResize", [](TWinControl* c, H h) { c->OnResize = [h](TObject*) { h(); }; },
       [](platform::FakePlatform*, TForm* form, TWinControl* c) {
         // Anchored on both left and right, c stretches when the form widens by 10, and that
         // stretch is what raises its OnResize.
         c->SetAnchors(akLeft | akTop | akRight);
         form->SetClientWidth(form->ClientWidth() + 10);
       }},
      {"OnEnter", [](TWinControl* c, H h) { c->OnEnter = [h](TObject*) { h(); }; },
       [](platform::FakePlatform*, TForm*, TWinControl* c) { c->SetFocus(); }},
      {"OnExit", [](TWinControl* c, H h) { c->OnExit = [h](TObject*) { h(); }; },
       [](platform::FakePlatform*, TForm* form, TWinControl* c) {
         // c has to hold the focus first, so that clearing the form's focused control makes it
         // lose focus and raise OnExit.
         c->SetFocus();
         form->SetFocusedControl(nullptr);
       }},
      {"OnKeyDown", [](TWinControl* c, H h) { c->OnKeyDown = [h](TObject*, std::uint16_t&, TShiftState) { h(); }; }, keys},
      {"OnKeyPress", [](TWinControl* c, H h) { c->OnKeyPress = [h](TObject*, char32_t&) { h(); }; }, keys},
      {"OnKeyUp", [](TWinControl* c, H h) { c->OnKeyUp = [h](TObject*, std::uint16_t&, TShiftState) { h(); }; }, keys},
  };
}

}  // namespace

// The test runs every raiser twice, once freeing c and once freeing the sibling. Each iteration
// places fresh controls and deletes whatever survives, so the next iteration starts from an empty
// form.
TEST_F(LifetimeTest, EveryRaiserSurvivesAHandlerThatFreesItsSenderOrASibling) {
  for (const Raiser& raiser : Raisers()) {
    for (const bool freeSender : {true, false}) {
      SCOPED_TRACE(std::string(raiser.name) + (freeSender ? ": frees its sender" : ": frees a sibling"));
      auto* c = Place<TWinControl>(10, 10, 20, 20);
      // TabStop lets SetFocus and the VK_TAB press below land on c.
      c->SetTabStop(true);
      auto* sibling = Place<TWinControl>(50, 10, 20, 20);
      // The handler and the cleanup read through weak references, whose Get returns null once the
      // control is destroyed. Deleting that null is a no-op in C++, so a repeated call or the
      // cleanup does nothing to a control that is already gone.
      TWeak<TWinControl> weakC = c, weakSibling = sibling;
      int calls = 0;
      raiser.install(c, [&, freeSender] {
        ++calls;
        if (freeSender)
          delete weakC.Get();
        else
          delete weakSibling.Get();
      });
      raiser.trigger(fake, form, c);
      app->ProcessMessages();
      // At least one call is required, not exactly one, because a trigger may raise the event more
      // than once.
      EXPECT_GE(calls, 1);
      EXPECT_EQ(weakC.Get() == nullptr, freeSender);
      EXPECT_EQ(weakSibling.Get() == nullptr, !freeSender);
      // The form goes on working: pointer, keys and painting reach what is left.
      fake->MouseMove(h(), 15, 15);
      fake->Click(h(), MouseButton::Left, 55, 15);
      fake->KeyDown(h(), VK_TAB);
      app->ProcessMessages();
      delete weakC.Get();
      delete weakSibling.Get();
      // Clearing the focus and moving the pointer to (190, 90), away from both controls, leave the
      // form with no pointer or focus target before the emptiness check.
      form->SetFocusedControl(nullptr);
      fake->MouseMove(h(), 190, 90);
      app->ProcessMessages();
      EXPECT_EQ(form->ControlCount(), 0);
      EXPECT_TRUE(errors.empty());
    }
  }
}

// The first control's Paint frees a later sibling during the paint pass. On a second pass it frees
// the whole form.
TEST_F(LifetimeTest, APaintThatFreesTheFormOrASiblingEndsThePaintPass) {
  class Painter : public TControl {
   public:
    using TControl::TControl;
    void Paint(TCanvas& canvas) override {
      canvas.Brush().SetColor(clRed);
      canvas.FillRect(ClientRect());
      // The hook runs after the fill, so the red rectangle is already drawn when the hook may
      // delete something.
      if (onPaint) onPaint();
    }
    std::function<void()> onPaint;
  };
  auto* first = Place<Painter>(0, 0, 10, 10);
  auto* second = Place<Painter>(20, 0, 10, 10);
  ComponentGuard secondAlive(second);
  first->onPaint = [&] { delete second; };
  form->Invalidate();
  app->ProcessMessages();
  EXPECT_FALSE(secondAlive);
  // The freed sibling does not stop the first control's own pixels from being presented.
  EXPECT_EQ(PresentedPixel(h(), 5, 5), clRed);

  ComponentGuard formAlive(form);
  // form is a fixture member, so the lambda captures this to reach it. This deletes the form from
  // inside its own paint pass.
  first->onPaint = [this] { delete form; };
  form->Invalidate();
  app->ProcessMessages();
  EXPECT_FALSE(formAlive);
  EXPECT_TRUE(errors.empty());
}
