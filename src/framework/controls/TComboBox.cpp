/*
 * Implements a drop-down list combo box and its pop-up list window. TComboBox keeps the items, the
 * selected index and the caption in step; syncing_ marks the caption changes the combo makes
 * itself, so CM_TEXTCHANGED does not map them back to an index. The list is a borderless
 * stay-on-top form created the first time the combo drops down and owned by the combo. It tracks a
 * highlighted hotIndex_ and topIndex_ for scrolling. Every close goes through CloseList, which
 * hides the list, optionally turns the highlight into a user selection (raising OnChange), and
 * raises OnCloseUp. The closing_ flag blocks re-entry while hiding, and suppressDrop_ keeps a
 * click that closed the list from reopening it.
 */
#include "framework/controls/TComboBox.h"

#include <algorithm>
#include <cctype>

#include "framework/Application.h"
#include "framework/Utf8.h"
#include "framework/controls/Look.h"
#include "framework/graphics/TCanvas.h"
#include "platform/Platform.h"

namespace tv {

namespace {
constexpr int kButtonWidth = 16;
constexpr int kListScrollWidth = 16;

// Only code points below 128 are case-folded, so typing matches ASCII letters in either case and
// other characters exactly.
char32_t FoldAscii(char32_t c) { return c < 128 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c; }

}  // namespace

// ---- TComboBox -----------------------------------------------------------------------------------------

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
  // A new combo is 145 x 21 pixels, takes part in tab navigation and uses the window colour.
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  SetColor(clWindow);
  items_.OnChange = [this] {
    // The text follows the item it shows; an index past the end selects nothing.
    if (itemIndex_ >= items_.Count()) {
      Select(-1);
    } else if (itemIndex_ >= 0) {
      syncing_ = true;
      // The caption is set again from the current item, so an edited item's text shows in the box.
      SetCaption(items_[itemIndex_]);
      syncing_ = false;
    }
    // An open list is laid out again because its size and scroll bar depend on the items.
    if (list_ && list_->Visible()) list_->OpenBelow();
    Invalidate();
  };
}

TComboBox::~TComboBox() = default;

void TComboBox::BeforeDestruction() {
  if (list_ && list_->Visible()) {
    // closing_ is set before hiding so that the list's Deactivate and CloseList do nothing while
    // the combo is destroyed.
    list_->closing_ = true;
    list_->Hide();
  }
  TWinControl::BeforeDestruction();
}

bool TComboBox::Select(int index) {
  // Any out-of-range index means no selection: the caption is then emptied and the index becomes
  // -1.
  if (index < 0 || index >= items_.Count()) index = -1;
  const bool changed = index != itemIndex_;
  itemIndex_ = index;
  syncing_ = true;
  // The caption is always rewritten, even when the index is unchanged; OnChange is not raised here
  // but only through UserSelect.
  SetCaption(index >= 0 ? items_[index] : std::string());
  syncing_ = false;
  if (changed) Invalidate();
  return changed;
}

void TComboBox::SetItemIndex(int index) { Select(index); }

void TComboBox::UserSelect(int index) {
  if (Select(index)) Change();
}

int TComboBox::ItemHeight() const { return text::FontLineHeight(Font()); }

bool TComboBox::DroppedDown() const { return list_ && list_->Visible(); }

void TComboBox::SetDroppedDown(bool v) {
  if (v == DroppedDown()) return;
  if (!v) {
    // Closing through this setter never picks the highlighted item but does reactivate the form.
    CloseList(false, true);
    return;
  }
  if (!Showing() || !IsEnabledInTree()) return;
  ComponentGuard guard(this);
  // OnDropDown runs before the list is created and sized, so a handler can still fill the items;
  // the guard stops the opening if the combo is gone.
  DropDown();
  if (!guard) return;
  if (!list_) list_ = Create<TComboListForm>(this);
  // The highlight starts on the selected item, and OpenBelow then scrolls it into view through
  // SetHotIndex.
  list_->hotIndex_ = itemIndex_;
  list_->topIndex_ = 0;
  list_->OpenBelow();
  Invalidate();
}

void TComboBox::CloseList(bool pick, bool refocus) {
  // This does nothing when there is no list, when the list is hidden, or while a close is already
  // in progress, so nested closes run once.
  if (!list_ || !list_->Visible() || list_->closing_) return;
  ComponentGuard guard(this);
  list_->closing_ = true;
  // The highlighted index is read before hiding, because the pick happens after the list is gone.
  const int picked = list_->hotIndex_;
  list_->Hide();
  list_->closing_ = false;
  Invalidate();
  if (refocus) {
    if (TForm* form = ParentForm(); form && form->Showing()) platform::GetPlatform().ActivateWindow(form->Handle());
  }
  // A pick with no highlight selects nothing; OnCloseUp is raised in every case unless the combo
  // was destroyed during OnChange.
  if (pick && picked >= 0) {
    UserSelect(picked);
    if (!guard) return;
  }
  CloseUp();
}

void TComboBox::Change() { RaiseEvent(OnChange, this); }
void TComboBox::DropDown() { RaiseEvent(OnDropDown, this); }
void TComboBox::CloseUp() { RaiseEvent(OnCloseUp, this); }

TRect TComboBox::ButtonRect() const {
  // The button is 16 pixels wide at the right, inside the 2 pixel sunken frame.
  const TRect r = ClientRect().Inflated(-2, -2);
  return {r.Right - kButtonWidth, r.Top, r.Right, r.Bottom};
}

void TComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && IsEnabledInTree()) {
    ComponentGuard guard(this);
    if (CanFocus() && !Focused()) {
      SetFocus();
      if (!guard) return;
    }
    if (suppressDrop_) {
      // This click closed the list (it took the activation away); it does not open it again.
      suppressDrop_ = false;
    } else {
      // A left press toggles the list, so a press on an open combo closes it.
      SetDroppedDown(!DroppedDown());
    }
    if (!guard) return;
  }
  TWinControl::MouseDown(button, shift, x, y);
}

void TComboBox::MouseEnter() {
  hot_ = true;
  Invalidate();
  TWinControl::MouseEnter();
}

void TComboBox::MouseLeave() {
  hot_ = false;
  Invalidate();
  TWinControl::MouseLeave();
}

bool TComboBox::WantsKey(std::uint16_t key) const {
  // Reports all four arrow keys as keys the combo wants.
  return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT;
}

void TComboBox::KeyDown(std::uint16_t& key, TShiftState shift) {
  ComponentGuard guard(this);
  TWinControl::KeyDown(key, shift);
  if (!guard || key == 0 || !IsEnabledInTree()) return;
  if (DroppedDown()) {
    // The list normally has the keys; pass them on if they come here.
    list_->KeyDown(key, shift);
    return;
  }
  if (key == VK_F4 || ((shift & ssAlt) && (key == VK_DOWN || key == VK_UP))) {
    key = 0;
    SetDroppedDown(true);
    return;
  }
  if (shift & (ssAlt | ssCtrl)) return;
  const int last = items_.Count() - 1;
  if (last < 0) return;
  // A page moves one row less than the drop-down count, and at least one. Example: DropDownCount 8
  // and index 10 give 3 on Page Up.
  const int page = std::max(1, dropDownCount_ - 1);
  int next = itemIndex_;
  switch (key) {
    case VK_UP:
    case VK_LEFT:
      // With nothing selected, every arrow goes to the first item, and Page Down counts from index
      // 0.
      next = itemIndex_ < 0 ? 0 : std::max(0, itemIndex_ - 1);
      break;
    case VK_DOWN:
    case VK_RIGHT:
      next = itemIndex_ < 0 ? 0 : std::min(last, itemIndex_ + 1);
      break;
    case VK_HOME:
      next = 0;
      break;
    case VK_END:
      next = last;
      break;
    case VK_PRIOR:
      next = std::max(0, itemIndex_ - page);
      break;
    case VK_NEXT:
      next = std::min(last, std::max(0, itemIndex_) + page);
      break;
    default:
      return;
  }
  key = 0;
  UserSelect(next);
}

void TComboBox::KeyPress(char32_t& key) {
  ComponentGuard guard(this);
  TWinControl::KeyPress(key);
  // Control characters and DEL do not search.
  if (!guard || key < 0x20 || key == 0x7F || !IsEnabledInTree()) return;
  // Typing selects the next item that starts with the character.
  const int n = items_.Count();
  const char32_t want = FoldAscii(key);
  for (int step = 1; step <= n; ++step) {
    // The search starts just after the current item and wraps around. Example: with 5 items and
    // index 3 it tries 4, 0, 1, 2 and then 3 itself. With no items the loop does not run.
    const int i = ((itemIndex_ < 0 ? -1 : itemIndex_) + step) % n;
    // Only the first character of each item is compared.
    if (FoldAscii(utf8::Decode(items_[i], 0)) == want) {
      key = 0;
      if (DroppedDown()) {
        // While the list is open, typing only moves the highlight; the selection changes when the
        // list closes with a pick.
        list_->SetHotIndex(i);
      } else {
        UserSelect(i);
      }
      return;
    }
  }
}

void TComboBox::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_TEXTCHANGED:
      // Text set by the program selects the item with that text, or nothing.
      if (!syncing_) {
        const int index = items_.IndexOf(Caption());
        // Text that names no item is cleared together with the index, so the caption always shows
        // an item or nothing.
        if (index < 0 && !Caption().empty()) {
          itemIndex_ = -1;
          syncing_ = true;
          SetCaption(std::string());
          syncing_ = false;
        } else {
          itemIndex_ = index;
        }
      }
      break;
    case CM_EXIT:
      // Losing the focus closes the list without a pick and without reactivating the form.
      CloseList(false, false);
      break;
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
      if (!Visible() || !Enabled()) CloseList(false, false);
      break;
    default:
      break;
  }
  TWinControl::WndProc(m);
}

void TComboBox::ListItemColors(bool selected, TColor& back, TColor& text) const {
  // Selected rows use the highlight colours, and other rows use the list colour with window text.
  back = selected ? clHighlight : ListColor();
  text = selected ? clHighlightText : clWindowText;
}

void TComboBox::PaintListScrollBar(TCanvas& canvas, const TRect& bar, const TRect& up, const TRect& thumb,
                                   const TRect& down) {
  canvas.Brush().SetColor(cl3DLight);
  canvas.FillRect(bar);
  Look().ButtonFace(canvas, up, false);
  Look().DrawArrow(canvas, up, TArrow::Up, clBtnText);
  Look().ButtonFace(canvas, down, false);
  Look().DrawArrow(canvas, down, TArrow::Down, clBtnText);
  Look().ButtonFace(canvas, thumb, false);
}

void TComboBox::Paint(TCanvas& canvas) {
  TRect r = ClientRect();
  const bool enabled = IsEnabledInTree();
  // SunkenFrame shrinks r, so the fill and the field below are inside the frame.
  Look().SunkenFrame(canvas, r);
  canvas.Brush().SetColor(enabled ? Color() : clBtnFace);
  canvas.FillRect(r);
  const TRect button = ButtonRect();
  // The button is drawn pressed, and its arrow shifted one pixel, while the list is open.
  Look().ButtonFace(canvas, button, DroppedDown());
  TRect arrow = button;
  if (DroppedDown()) arrow.Offset(1, 1);
  Look().DrawArrow(canvas, arrow, TArrow::Down, enabled ? clBtnText : clGrayText);
  TRect field{r.Left + 1, r.Top + 1, button.Left - 1, r.Bottom - 1};
  canvas.Font().Assign(Font());
  // The highlight shows only while focused and closed; with the list open the highlight is in the
  // list instead.
  const bool focused = Focused() && !DroppedDown();
  if (focused) {
    canvas.Brush().SetColor(clHighlight);
    canvas.FillRect(field);
  }
  TRect text = field;
  text.Left += 2;
  Look().DrawCaption(canvas, Caption(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS,
                       enabled, focused ? clHighlightText : Font().Color());
  if (focused) Look().DrawFocus(canvas, field);
}

// ---- TComboListForm --------------------------------------------------------------------------------------

TComboListForm::TComboListForm(TComboBox* combo) : TForm(combo), combo_(combo) {
  // A frameless form kept above others, so it can float below the combo like a pop-up.
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  SetColor(clWindow);
}

int TComboListForm::VisibleCount() const {
  // The count of rows shown is the number of items capped at DropDownCount, and at least 1, so an
  // empty list still shows one blank row.
  return std::max(1, std::min(combo_->Items().Count(), combo_->DropDownCount()));
}

bool TComboListForm::HasScrollBar() const { return combo_->Items().Count() > combo_->DropDownCount(); }

TRect TComboListForm::ItemRect(int index) const {
  const int h = combo_->ItemHeight();
  const int right = ClientWidth() - 1 - (HasScrollBar() ? kListScrollWidth : 0);
  // The 1 pixel frame is skipped. Example: item height 13, topIndex_ 2 and index 4 give a top of 1
  // + 2*13 = 27.
  const int top = 1 + (index - topIndex_) * h;
  return {1, top, right, top + h};
}

int TComboListForm::ItemAt(TPoint p) const {
  const int h = combo_->ItemHeight();
  const int right = ClientWidth() - 1 - (HasScrollBar() ? kListScrollWidth : 0);
  // Points on the frame or on the scroll bar hit no item.
  if (p.X < 1 || p.X >= right || p.Y < 1 || h <= 0) return -1;
  const int row = (p.Y - 1) / h;
  if (row >= VisibleCount()) return -1;
  const int index = topIndex_ + row;
  return index < combo_->Items().Count() ? index : -1;
}

void TComboListForm::ScrollTo(int top) {
  // Scrolling stops when the last row is at the bottom. Example: 20 items and 8 visible rows allow
  // topIndex_ 0 to 12.
  const int maxTop = std::max(0, combo_->Items().Count() - VisibleCount());
  top = std::clamp(top, 0, maxTop);
  if (top == topIndex_) return;
  topIndex_ = top;
  Invalidate();
}

void TComboListForm::SetHotIndex(int index) {
  // -1 is accepted and clears the highlight; other out-of-range values are ignored.
  if (index < -1 || index >= combo_->Items().Count()) return;
  if (index != hotIndex_) {
    hotIndex_ = index;
    Invalidate();
  }
  if (index >= 0) {
    if (index < topIndex_) ScrollTo(index);
    // A row below the view is scrolled to the bottom. Example: index 15 with topIndex_ 0 and 8
    // rows scrolls to 8.
    if (index >= topIndex_ + VisibleCount()) ScrollTo(index - VisibleCount() + 1);
  }
}

void TComboListForm::OpenBelow() {
  Font().Assign(combo_->Font());
  // The height is all visible rows plus the 1 pixel frame top and bottom.
  const int h = VisibleCount() * combo_->ItemHeight() + 2;
  // As wide as the box, or wider when an item would not fit.
  int widest = 0;
  for (const std::string& item : combo_->Items().Items()) widest = std::max(widest, text::TextWidthOf(combo_->Font(), item));
  // The 8 pixels allow for the frame and the 2 pixel text indent.
  const int w = std::max(combo_->Width(), widest + 8 + (HasScrollBar() ? kListScrollWidth : 0));
  const TPoint below = combo_->ClientToScreen({0, combo_->Height()});
  const platform::Size screen = platform::GetPlatform().PrimaryScreenSize();
  int top = below.Y;
  // A list that would pass the bottom of the primary screen opens above the combo, or is pinned to
  // the bottom of the screen when there is no room above either.
  if (top + h > screen.height) {
    const int above = combo_->ClientToScreen({0, 0}).Y - h;
    top = above >= 0 ? above : std::max(0, screen.height - h);
  }
  const int left = std::clamp(below.X, 0, std::max(0, screen.width - w));
  SetBounds(left, top, w, h);
  SetHotIndex(hotIndex_);
  Invalidate();
  if (!Visible()) Show();
}

void TComboListForm::Paint(TCanvas& canvas) {
  TForm::Paint(canvas);
  const TRect r = ClientRect();
  canvas.Brush().SetColor(combo_->ListColor());
  canvas.FillRect(r);
  canvas.Brush().SetColor(clWindowFrame);
  canvas.FrameRect(r);
  canvas.Font().Assign(combo_->Font());
  const int count = combo_->Items().Count();
  for (int i = topIndex_; i < count && i < topIndex_ + VisibleCount(); ++i) {
    const TRect ir = ItemRect(i);
    TColor back = clWindow, textColor = clWindowText;
    combo_->ListItemColors(i == hotIndex_, back, textColor);
    canvas.Brush().SetColor(back);
    canvas.FillRect(ir);
    TRect text = ir;
    text.Left += 2;
    Look().DrawCaption(canvas, combo_->Items()[i], text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, true,
                       textColor);
  }
  if (HasScrollBar()) {
    // A plain bar: the upper half scrolls up, the lower half down; the thumb shows the place.
    const TRect bar{r.Right - 1 - kListScrollWidth, 1, r.Right - 1, r.Bottom - 1};
    const TRect up{bar.Left, bar.Top, bar.Right, bar.Top + kListScrollWidth};
    const TRect down{bar.Left, bar.Bottom - kListScrollWidth, bar.Right, bar.Bottom};
    const int track = down.Top - up.Bottom;
    // The thumb is proportional to the visible share of the items, but never shorter than 8
    // pixels. Example: a 72 pixel track, 8 of 20 items visible and topIndex_ 6 give a thumb of 28
    // and a position of (72-28)*6/12 = 22.
    const int thumb = std::max(8, track * VisibleCount() / count);
    const int maxTop = count - VisibleCount();
    const int pos = maxTop > 0 ? (track - thumb) * topIndex_ / maxTop : 0;
    combo_->PaintListScrollBar(canvas, bar, up, {bar.Left, up.Bottom + pos, bar.Right, up.Bottom + pos + thumb}, down);
  }
}

void TComboListForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  ComponentGuard guard(this);
  if (!ClientRect().Contains({x, y})) {
    // A press outside the list (the window holds the mouse) closes it.
    combo_->CloseList(false, true);
    return;
  }
  if (HasScrollBar() && x >= ClientWidth() - 1 - kListScrollWidth) {
    // The halves are measured over the whole client height, and each press scrolls by a single
    // row.
    ScrollTo(topIndex_ + (y < ClientHeight() / 2 ? -1 : 1));
    return;
  }
  if (int i = ItemAt({x, y}); i >= 0) SetHotIndex(i);
  if (guard) TForm::MouseDown(button, shift, x, y);
}

void TComboListForm::MouseMove(TShiftState shift, int x, int y) {
  if (int i = ItemAt({x, y}); i >= 0) SetHotIndex(i);
  TForm::MouseMove(shift, x, y);
}

void TComboListForm::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const int i = ItemAt({x, y});
  if (i >= 0) {
    // Releasing over an item picks it, even when the press happened elsewhere.
    hotIndex_ = i;
    combo_->CloseList(true, true);
    return;
  }
  TForm::MouseUp(button, shift, x, y);
}

bool TComboListForm::DoMouseWheelDown(TShiftState, TPoint) {
  ScrollTo(topIndex_ + 1);
  return true;
}

bool TComboListForm::DoMouseWheelUp(TShiftState, TPoint) {
  ScrollTo(topIndex_ - 1);
  return true;
}

void TComboListForm::KeyDown(std::uint16_t& key, TShiftState shift) {
  const int count = combo_->Items().Count();
  // A page is one row less than the visible rows, and at least one.
  const int page = std::max(1, VisibleCount() - 1);
  switch (key) {
    case VK_ESCAPE:
      key = 0;
      combo_->CloseList(false, true);
      return;
    case VK_RETURN:
    case VK_TAB:
    case VK_F4:
      key = 0;
      // Enter, Tab and F4 close the list and select the highlighted item; Escape closes it without
      // a pick.
      combo_->CloseList(true, true);
      return;
    case VK_UP:
    case VK_DOWN:
      if (shift & ssAlt) {
        key = 0;
        combo_->CloseList(true, true);
        return;
      }
      if (count > 0) {
        const int next = key == VK_UP ? std::max(0, hotIndex_ - 1) : std::min(count - 1, hotIndex_ + 1);
        // With no highlight, both arrows start at the first item.
        SetHotIndex(hotIndex_ < 0 ? 0 : next);
      }
      key = 0;
      return;
    case VK_HOME:
      if (count > 0) SetHotIndex(0);
      key = 0;
      return;
    case VK_END:
      if (count > 0) SetHotIndex(count - 1);
      key = 0;
      return;
    case VK_PRIOR:
      if (count > 0) SetHotIndex(std::max(0, hotIndex_ - page));
      key = 0;
      return;
    case VK_NEXT:
      if (count > 0) SetHotIndex(std::min(count - 1, std::max(0, hotIndex_) + page));
      key = 0;
      return;
    default:
      TForm::KeyDown(key, shift);
  }
}

void TComboListForm::WndProc(TMessage& m) {
  if (m.Msg == WM_CHAR) {
    // Typing while the list is open moves the highlight.
    auto ch = static_cast<char32_t>(m.WParam);
    // The character goes through the combo's own search, which moves the highlight while the list
    // is open; Result 1 keeps it from the base form.
    combo_->KeyPress(ch);
    m.Result = 1;
    return;
  }
  TForm::WndProc(m);
}

void TComboListForm::Deactivate() {
  TForm::Deactivate();
  // Nothing happens for a close already in progress or for a list that is already hidden.
  if (closing_ || !Visible()) return;
  // A click on the box itself took the activation away: that click only closes the list.
  const platform::Point cursor = platform::GetPlatform().CursorPos();
  const TPoint local = combo_->ScreenToClient({cursor.x, cursor.y});
  // When the activation was lost to a left press on the combo, that same press will reach the
  // combo's MouseDown next, and suppressDrop_ keeps it from reopening the list.
  combo_->suppressDrop_ = combo_->ClientRect().Contains(local) && platform::GetPlatform().IsKeyDown(VK_LBUTTON);
  combo_->CloseList(false, false);
}

}  // namespace tv
