/*
 * Tracks the application's forms and each form's platform window in two parallel vectors kept at
 * the same indexes, along with the active form and a screen-wide cursor. SetCursor pushes that
 * cursor to every form window through the platform. Width and Height ask the platform for the
 * primary screen size on every call.
 */
#include "framework/Screen.h"

#include <algorithm>


namespace tv {

TScreen* Screen = nullptr;

platform::Cursor ToPlatformCursor(TCursor cursor) {
  switch (cursor) {
    case crCross:
      return platform::Cursor::Cross;
    case crHandPoint:
      return platform::Cursor::Hand;
    case crIBeam:
      return platform::Cursor::IBeam;
    case crSizeWE:
      return platform::Cursor::SizeWE;
    case crSizeNS:
      return platform::Cursor::SizeNS;
    case crHourGlass:
      return platform::Cursor::Wait;
    case crNo:
      return platform::Cursor::No;
    case crArrow:
      return platform::Cursor::Arrow;
    // Any other id, crDefault included, maps to the platform's default shape.
    default:
      return platform::Cursor::Default;
  }
}

int TScreen::Width() const { return platform::GetPlatform().PrimaryScreenSize().width; }
int TScreen::Height() const { return platform::GetPlatform().PrimaryScreenSize().height; }

TForm* TScreen::Forms(int index) const {
  // Out-of-range indexes, negative ones included, give nullptr rather than touching the vector.
  if (index < 0 || index >= FormCount()) return nullptr;
  return forms_[static_cast<std::size_t>(index)];
}

void TScreen::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  // Applies at once to every window; crDefault gives each control its own again at the next move.
  if (!platform::HasPlatform()) return;
  for (HWND w : windows_) platform::GetPlatform().SetWindowCursor(w, ToPlatformCursor(cursor));
}

void TScreen::AddForm(TForm* form, HWND window) {
  // Adding a form that is already listed does nothing, so neither vector ever holds a duplicate
  // entry and the indexes stay paired.
  if (std::find(forms_.begin(), forms_.end(), form) != forms_.end()) return;
  forms_.push_back(form);
  windows_.push_back(window);
}

void TScreen::RemoveForm(TForm* form) {
  if (auto it = std::find(forms_.begin(), forms_.end(), form); it != forms_.end()) {
    // The window is erased at the form's index before the form itself is erased, because the
    // iterator's position is needed to find it; both vectors stay aligned.
    windows_.erase(windows_.begin() + (it - forms_.begin()));
    forms_.erase(it);
  }
  // The active form is cleared even when the form was not in the list, so it never points at a
  // removed form.
  if (activeForm_ == form) activeForm_ = nullptr;
}

}  // namespace tv
