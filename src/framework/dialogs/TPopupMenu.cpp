/*
 * Pop-up menus. TMenuItem forms a tree in which each item gets its own command id. TPopupMenu
 * shows a borderless, stay-on-top TPopupMenuForm listing the root's visible items and runs a modal
 * loop until that form closes. It then posts WM_COMMAND with the picked item's command to its own
 * hidden window, whose WndProc finds the item and calls Click. The click therefore runs after
 * Popup has returned and the form is gone. The form handles mouse, keys and accelerator letters,
 * and paints through the current menu look, which SetMenuLook can replace.
 */
#include "framework/dialogs/TPopupMenu.h"

#include <algorithm>
#include <cctype>

#include "framework/Application.h"
#include "framework/MessageWindow.h"
#include "framework/controls/Look.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCanvas.h"
#include "platform/Platform.h"

namespace tv {

namespace {

UINT NextCommand() {
  // Starts at 1 and only counts up, so ids are nonzero and never handed out twice.
  static UINT next = 1;
  return next++;
}

constexpr int kBorder = 3;
constexpr int kGutter = 20;
constexpr int kRightMargin = 20;
constexpr int kSeparatorHeight = 8;

// The accelerator letter of a caption ('&' before it), folded to lower case; 0 when none.
char32_t AccelOf(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    const auto c = static_cast<unsigned char>(caption[i + 1]);
    return c < 0x80 ? static_cast<char32_t>(std::tolower(c)) : 0;
  }
  return 0;
}

}  // namespace

// ---- TMenuItem -------------------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(NextCommand()) {}

// Each child's destructor removes it from items_, so deleting from the back shrinks the vector
// until the loop ends.
TMenuItem::~TMenuItem() {
  if (parent_) parent_->Remove(this);
  while (!items_.empty()) delete items_.back();
}

void TMenuItem::SetDefault(bool v) {
  // Setting a default clears the flag on every sibling, so through this setter a parent has at
  // most one default item.
  if (v && parent_)
    for (TMenuItem* sibling : parent_->items_) sibling->default_ = false;
  default_ = v;
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item || item == this) return;
  if (item->parent_) item->parent_->Remove(item);
  // Out-of-range indexes are clamped, so Insert(99, item) on three items appends at index 3. An
  // item that already has a parent is moved rather than shared.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(UINT command) {
  // Searches this item first, then the children depth-first in order.
  if (command_ == command) return this;
  for (TMenuItem* i : items_)
    if (TMenuItem* found = i->Find(command)) return found;
  return nullptr;
}

void TMenuItem::Click() {
  // Clicks on a disabled item are ignored.
  if (enabled_) RaiseEvent(OnClick, this);
}

// ---- TPopupMenu ---------------------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) {
  // The hidden window receives the WM_COMMAND that Popup posts after the menu closes.
  window_ = AllocateHWnd([this](TMessage& m) { WndProc(m); });
}

TPopupMenu::~TPopupMenu() {
  DeallocateHWnd(window_);
  window_ = 0;
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Drops the pointers to the popup component and the open form when either is destroyed.
  if (operation == opRemove && component == popupComponent_) popupComponent_ = nullptr;
  if (operation == opRemove && component == form_) form_ = nullptr;
}

void TPopupMenu::DoPopup() { RaiseEvent(OnPopup, this); }

void TPopupMenu::WndProc(TMessage& m) {
  if (m.Msg == WM_COMMAND) {
    // The root item has a command id too but is never clicked. WM_COMMAND is not passed to
    // DefWindowProc.
    if (TMenuItem* item = items_->Find(static_cast<UINT>(m.WParam)); item && item != items_) item->Click();
    return;
  }
  m.Result = DefWindowProc(window_, m.Msg, m.WParam, m.LParam);
}

void TPopupMenu::CloseMenu() {
  if (form_) form_->Finish(nullptr);
}

void TPopupMenu::Popup(int x, int y) {
  // A second Popup while the menu is open does nothing.
  if (form_ || !Application) return;
  ComponentGuard guard(this);
  // OnPopup may change the items before the form is built; if the handler destroyed the menu,
  // nothing is shown.
  DoPopup();
  if (!guard) return;
  auto* form = Create<TPopupMenuForm>(this, this);
  // A menu with no visible items shows nothing.
  if (form->Entries().empty()) {
    delete form;
    return;
  }
  form_ = form;
  ComponentGuard formGuard(form);
  // At the point, or flipped to its left / above it when there is no room, and on the screen.
  const platform::Size screen = platform::GetPlatform().PrimaryScreenSize();
  const int w = form->Width();
  const int h = form->Height();
  int left = x, top = y;
  // Flips left when the menu would overflow: at x 1850 with width 150 on a 1920 screen, left
  // becomes 1700.
  if (left + w > screen.width) left = x - w >= 0 ? x - w : screen.width - w;
  if (top + h > screen.height) top = y - h >= 0 ? y - h : screen.height - h;
  form->SetBounds(std::max(0, left), std::max(0, top), w, h);
  TMenuItem* picked = nullptr;
  try {
    form->Show();
    // Capturing the mouse sends presses outside the menu to MouseDown, which closes it.
    if (formGuard && !form->Closed()) HoldCapture(form);
    // The loop ends when the menu or the form is destroyed or the form has closed.
    Application->RunModalLoop([&] { return !guard || !formGuard || form->Closed(); });
    if (formGuard) {
      picked = form->Picked();
      form->Finish(nullptr);
    }
  } catch (...) {
    if (formGuard) {
      form->Finish(nullptr);
      delete form;
    }
    // form_ is cleared only if the menu still exists.
    if (guard) form_ = nullptr;
    throw;
  }
  if (formGuard) delete form;
  if (!guard) return;
  form_ = nullptr;
  // Posting rather than calling runs the item's click from the message loop, after the form is
  // gone.
  if (picked && window_) PostMessage(window_, WM_COMMAND, picked->Command(), 0);
}

// ---- TPopupMenuForm -----------------------------------------------------------------------------------

TPopupMenuForm::TPopupMenuForm(TComponent* owner, TPopupMenu* menu) : TForm(owner) {
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  SetColor(clMenu);
  TMenuItem* root = menu->Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    if (!item->Visible()) continue;
    entries_.push_back(item);
    // One guard per entry; an item destroyed while the menu is open is skipped when painting and
    // picking.
    guards_.emplace_back(item);
  }
  Measure();
}

void TPopupMenuForm::Measure() {
  // Rows are the font's line height plus 6, but never under 17 pixels.
  itemHeight_ = std::max(text::FontLineHeight(Font()) + 6, 17);
  TFont bold = Font();
  bold.SetStyle(fsBold);
  int width = 0;
  int y = kBorder;
  tops_.clear();
  for (TMenuItem* item : entries_) {
    tops_.push_back(y);
    if (item->IsLine()) {
      y += kSeparatorHeight;
      continue;
    }
    // Default items are measured in bold because they are painted bold.
    const TSize s = text::MeasureText(item->Default() ? bold : Font(), item->Caption(), DT_SINGLELINE);
    width = std::max(width, s.cx);
    y += itemHeight_;
  }
  // The width wraps the widest caption: 100 gives 3 * 2 + 20 + 100 + 20 = 146.
  SetBounds(Left(), Top(), kBorder * 2 + kGutter + width + kRightMargin, y + kBorder);
}

TRect TPopupMenuForm::EntryRect(int index) const {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return {};
  const int top = tops_[static_cast<std::size_t>(index)];
  const int h = entries_[static_cast<std::size_t>(index)]->IsLine() ? kSeparatorHeight : itemHeight_;
  // Each row spans the client width minus the border on both sides; a separator is
  // kSeparatorHeight tall.
  return {kBorder, top, ClientWidth() - kBorder, top + h};
}

int TPopupMenuForm::EntryAt(TPoint p) const {
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
    if (EntryRect(i).Contains(p)) return i;
  return -1;
}

void TPopupMenuForm::SetHotIndex(int index) {
  // Separators and out-of-range indexes become -1, so the highlight never rests on them.
  if (index >= 0 && (index >= static_cast<int>(entries_.size()) || entries_[static_cast<std::size_t>(index)]->IsLine()))
    index = -1;
  if (index == hot_) return;
  hot_ = index;
  Invalidate();
}

void TPopupMenuForm::Finish(TMenuItem* picked) {
  // closed_ makes Finish take effect once; later calls keep the first pick.
  if (closed_) return;
  closed_ = true;
  picked_ = picked;
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  if (Visible()) Hide();
}

void TPopupMenuForm::Step(int direction) {
  const int n = static_cast<int>(entries_.size());
  if (n == 0) return;
  int i = hot_;
  for (int tries = 0; tries < n; ++tries) {
    // Wraps around. From -1, moving down starts at the first entry and moving up at the last; with
    // 4 entries, down from 3 goes to 0. After n tries over only separators, nothing changes.
    i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
    if (!entries_[static_cast<std::size_t>(i)]->IsLine()) {
      SetHotIndex(i);
      return;
    }
  }
}

void TPopupMenuForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A press outside the menu (the menu holds the mouse) closes it.
  if (!ClientRect().Contains({x, y})) {
    Finish(nullptr);
    return;
  }
  TForm::MouseDown(button, shift, x, y);
}

void TPopupMenuForm::MouseMove(TShiftState shift, int x, int y) {
  SetHotIndex(EntryAt({x, y}));
  TForm::MouseMove(shift, x, y);
}

void TPopupMenuForm::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const int i = EntryAt({x, y});
  if (i >= 0 && guards_[static_cast<std::size_t>(i)]) {
    TMenuItem* item = entries_[static_cast<std::size_t>(i)];
    // Releasing over a separator or a disabled item leaves the menu open.
    if (!item->IsLine() && item->Enabled()) {
      Finish(item);
      return;
    }
  }
  TForm::MouseUp(button, shift, x, y);
}

void TPopupMenuForm::KeyDown(std::uint16_t& key, TShiftState shift) {
  switch (key) {
    case VK_ESCAPE:
    case VK_LEFT:
      Finish(nullptr);
      break;
    case VK_UP:
      Step(-1);
      break;
    case VK_DOWN:
      Step(1);
      break;
    case VK_HOME:
      // Resetting hot_ first makes Step start from the top or bottom end.
      hot_ = -1;
      Step(1);
      break;
    case VK_END:
      hot_ = -1;
      Step(-1);
      break;
    case VK_RETURN:
    case VK_SPACE:
      if (hot_ >= 0 && guards_[static_cast<std::size_t>(hot_)] && entries_[static_cast<std::size_t>(hot_)]->Enabled())
        Finish(entries_[static_cast<std::size_t>(hot_)]);
      break;
    default:
      TForm::KeyDown(key, shift);
      return;
  }
  // Keys handled here are zeroed so nothing else acts on them.
  key = 0;
}

void TPopupMenuForm::WndProc(TMessage& m) {
  if (m.Msg == WM_CHAR) {
    // The accelerator letter picks its item.
    const auto ch = static_cast<char32_t>(m.WParam);
    // ASCII characters are lower-cased to match AccelOf; other characters are compared as they
    // are.
    const char32_t want = ch < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(ch))) : ch;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!guards_[i] || entries_[i]->IsLine() || !entries_[i]->Enabled()) continue;
      if (AccelOf(entries_[i]->Caption()) == want && want != 0) {
        Finish(entries_[i]);
        break;
      }
    }
    // Every character is consumed, whether or not it matched an item.
    m.Result = 1;
    return;
  }
  TForm::WndProc(m);
}

void TPopupMenuForm::Deactivate() {
  TForm::Deactivate();
  // Losing activation closes the menu without a pick.
  Finish(nullptr);
}

TMenuPaintInfo TPopupMenuForm::PaintInfo() const {
  TMenuPaintInfo info;
  info.Client = ClientRect();
  info.Gutter = kGutter;
  info.RightMargin = kRightMargin;
  info.Font = Font();
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    // Entries whose item was destroyed are left out of the paint.
    if (!guards_[static_cast<std::size_t>(i)]) continue;
    const TMenuItem* item = entries_[static_cast<std::size_t>(i)];
    TMenuPaintItem p;
    p.Caption = item->Caption();
    p.Rect = EntryRect(i);
    p.Line = item->IsLine();
    p.Default = item->Default();
    p.Checked = item->Checked();
    p.Enabled = item->Enabled();
    p.Hot = i == hot_;
    info.Items.push_back(std::move(p));
  }
  return info;
}

void TPopupMenuForm::Paint(TCanvas& canvas) {
  TForm::Paint(canvas);
  const TRect r = ClientRect();
  // The look paints into an off-screen 32-bit bitmap, which is then drawn in one go.
  TBitmap picture(r.Width(), r.Height(), pf32bit);
  MenuLook().Paint(picture, PaintInfo());
  canvas.Draw(0, 0, picture);
}

// ---- the looks ---------------------------------------------------------------------------------------

void TClassicMenuLook::Paint(TBitmap& target, const TMenuPaintInfo& info) {
  TCanvas& canvas = target.Canvas();
  TRect r = info.Client;
  canvas.Brush().SetColor(clMenu);
  canvas.FillRect(r);
  Look().Frame3D(canvas, r, cl3DLight, cl3DDkShadow);
  Look().Frame3D(canvas, r, clBtnHighlight, clBtnShadow);
  for (const TMenuPaintItem& item : info.Items) {
    const TRect& er = item.Rect;
    if (item.Line) {
      Look().EtchedHLine(canvas, er.Left + 1, er.Right - 1, er.Top + er.Height() / 2 - 1);
      continue;
    }
    if (item.Hot) {
      canvas.Brush().SetColor(clHighlight);
      canvas.FillRect(er);
    }
    canvas.Font().Assign(info.Font);
    if (item.Default) canvas.Font().SetStyle(fsBold);
    const TColor text = item.Hot ? clHighlightText : clMenuText;
    if (item.Checked) Look().DrawCheck(canvas, {er.Left, er.Top, er.Left + info.Gutter, er.Bottom}, text);
    const TRect tr{er.Left + info.Gutter, er.Top, er.Right - info.RightMargin, er.Bottom};
    // A disabled item under the highlight is drawn with the enabled flag set and in clGrayText,
    // rather than in the disabled style.
    if (!item.Enabled && item.Hot) {
      Look().DrawCaption(canvas, item.Caption, tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE, true, clGrayText);
    } else {
      Look().DrawCaption(canvas, item.Caption, tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE, item.Enabled, text);
    }
  }
}

namespace {
TClassicMenuLook gClassicMenu;
TMenuLook* gMenuLook = &gClassicMenu;
}  // namespace

TMenuLook& MenuLook() { return *gMenuLook; }
// Passing null restores the classic look.
void SetMenuLook(TMenuLook* look) { gMenuLook = look ? look : &gClassicMenu; }

}  // namespace tv
