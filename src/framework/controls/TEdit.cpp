/*
 * Implements a single-line UTF-8 edit field whose caret and anchor are byte offsets into the
 * control's Text; they become character counts only at the SelStart, SelLength and CaretPos
 * accessors. Edits by keys, clipboard and SetSelText go through ReplaceSelection. It cuts the
 * input to its first line and to the room MaxLength leaves, then stores the new text through
 * SetTextFromEdit with syncing_ set so WndProc can tell an edit from text set by the program. It
 * then scrolls and raises OnChange. Key and mouse handlers move caret_ and anchor_ through
 * SetCaretByte, or move anchor_ before calling ReplaceSelection. Paint draws the text in three
 * runs split at the selection, shifted by scrollX_, which EnsureCaretVisible keeps in range.
 */
#include "framework/controls/TEdit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "framework/controls/Look.h"
#include "framework/graphics/TCanvas.h"
#include "platform/Platform.h"

namespace tv {

// ---- TEdit ----------------------------------------------------------------------------------------------

namespace {

// Bytes of 0x80 and above count as word characters, so every byte of a non-ASCII UTF-8 character
// joins a word; the cast to unsigned char keeps negative char values away from std::isalnum.
bool IsWordChar(const std::string& s, std::size_t pos) {
  const auto c = static_cast<unsigned char>(s[pos]);
  return c >= 0x80 || std::isalnum(c) || c == '_';
}

// A single line: the text up to the first line break.
std::string FirstLine(const std::string& text) {
  // Keeps only the text before the first "\r" or "\n", e.g. "ab\r\ncd" gives "ab"; inserted and
  // pasted text passes through here, so editing never puts a line break into the field.
  const std::size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetColor(clWindow);
  SetCursor(crIBeam);
  // Runs after SetBounds so that, with AutoSize on, the font-derived height replaces the default
  // height of 21.
  AdjustHeight();
}

void TEdit::SetReadOnly(bool v) {
  if (v == readOnly_) return;
  readOnly_ = v;
  Invalidate();
}

void TEdit::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  AdjustHeight();
}

void TEdit::SetBorderStyle(TFormBorderStyle s) {
  // Every style other than bsNone is folded to bsSingle, so borderStyle_ only holds the two values
  // TextArea and AdjustHeight test.
  if (s != bsNone) s = bsSingle;
  if (s == borderStyle_) return;
  borderStyle_ = s;
  AdjustHeight();
  Invalidate();
}

void TEdit::AdjustHeight() {
  if (!autoSize_) return;
  // The font's cell plus room for the sunken frame, as the classic edit sizes itself.
  SetHeight(text::FontLineHeight(Font()) + (borderStyle_ == bsSingle ? 8 : 2));
}

// Steps charPos characters forward with utf8::Next and stops at the end of the text, so a position
// past the end maps to Text().size(); on "aéb", charPos 2 gives byte 3 because é takes two bytes.
std::size_t TEdit::ByteFromChar(int charPos) const {
  const std::string& s = Text();
  std::size_t i = 0;
  for (int n = 0; n < charPos && i < s.size(); ++n) i = utf8::Next(s, i);
  return i;
}

int TEdit::CharFromByte(std::size_t bytePos) const { return utf8::Count(Text().substr(0, bytePos)); }

int TEdit::CharCount() const { return utf8::Count(Text()); }
int TEdit::SelStart() const { return CharFromByte(SelStartByte()); }
// End minus start in characters; never negative, because SelStartByte and SelEndByte order caret_
// and anchor_.
int TEdit::SelLength() const { return CharFromByte(SelEndByte()) - SelStart(); }
int TEdit::CaretPos() const { return CharFromByte(caret_); }
std::string TEdit::SelText() const { return Text().substr(SelStartByte(), SelEndByte() - SelStartByte()); }

void TEdit::SetSelStart(int v) {
  const std::size_t b = ByteFromChar(std::max(0, v));
  anchor_ = caret_ = b;
  EnsureCaretVisible();
  Invalidate();
}

void TEdit::SetSelLength(int v) {
  const int start = SelStart();
  // The anchor stays at the current start and the caret moves by v characters, clamped at 0; with
  // start 5 and v -2 the selection covers characters 3 to 5 with the caret at 3.
  anchor_ = ByteFromChar(start);
  caret_ = ByteFromChar(std::max(0, start + v));
  EnsureCaretVisible();
  Invalidate();
}

void TEdit::SelectAll() {
  anchor_ = 0;
  caret_ = Text().size();
  EnsureCaretVisible();
  Invalidate();
}

void TEdit::SetCaretByte(std::size_t pos, bool extend) {
  // Clamping to the text length lets callers pass any byte offset; with extend false the anchor
  // follows and the selection collapses to the caret.
  caret_ = std::min(pos, Text().size());
  if (!extend) anchor_ = caret_;
  EnsureCaretVisible();
  Invalidate();
}

void TEdit::SetSelText(const std::string& text) { ReplaceSelection(text); }

void TEdit::ClearSelection() { ReplaceSelection(std::string()); }

void TEdit::CopyToClipboard() {
  if (caret_ != anchor_) platform::GetPlatform().SetClipboardText(SelText());
}

void TEdit::CutToClipboard() {
  // Cutting needs a writable field and a non-empty selection, while copying works on a read-only
  // field too.
  if (readOnly_ || caret_ == anchor_) return;
  CopyToClipboard();
  ClearSelection();
}

void TEdit::PasteFromClipboard() {
  if (readOnly_) return;
  const std::string text = FirstLine(platform::GetPlatform().ClipboardText());
  if (!text.empty()) ReplaceSelection(text);
}

void TEdit::SetTextFromEdit(const std::string& text) {
  // syncing_ marks the caption change as an edit, so the CM_TEXTCHANGED branch in WndProc neither
  // resets the caret nor raises Change a second time.
  syncing_ = true;
  SetCaption(text);
  syncing_ = false;
}

bool TEdit::ReplaceSelection(const std::string& input) {
  const std::string& text = Text();
  const std::size_t start = SelStartByte();
  const std::size_t end = SelEndByte();
  std::string insert = FirstLine(input);
  // The limit counts the characters left after the selection is removed; with MaxLength 5 and "bc"
  // selected in "abcd", 2 are kept and at most 3 characters of the input go in.
  if (maxLength_ > 0) {
    const int kept = utf8::Count(text) - utf8::Count(text.substr(start, end - start));
    insert = utf8::Head(insert, std::max(0, maxLength_ - kept));
  }
  // Nothing to insert and nothing selected: no text change, no OnChange, and modified_ stays as it
  // was.
  if (insert.empty() && start == end) return false;
  const std::string next = text.substr(0, start) + insert + text.substr(end);
  // Caret and anchor are set before the text changes, already as offsets into the new string, at
  // the end of the inserted text.
  anchor_ = caret_ = start + insert.size();
  modified_ = true;
  // SetCaption can run handlers that destroy this control; the guard reports that, and the method
  // then returns without touching members.
  ComponentGuard guard(this);
  SetTextFromEdit(next);
  if (!guard) return true;
  EnsureCaretVisible();
  Invalidate();
  Change();
  return true;
}

void TEdit::Change() { RaiseEvent(OnChange, this); }

// Skips non-word characters to the left, then the word itself, landing on its first character; in
// "foo  bar", from 5 it goes to 0 and from 8 to 5.
std::size_t TEdit::WordLeft(std::size_t pos) const {
  const std::string& s = Text();
  while (pos > 0 && !IsWordChar(s, utf8::Prev(s, pos))) pos = utf8::Prev(s, pos);
  while (pos > 0 && IsWordChar(s, utf8::Prev(s, pos))) pos = utf8::Prev(s, pos);
  return pos;
}

// Skips the rest of the current word, then the gap after it, landing on the start of the next word
// or the end; in "foo  bar", from 0 it goes to 5.
std::size_t TEdit::WordRight(std::size_t pos) const {
  const std::string& s = Text();
  while (pos < s.size() && IsWordChar(s, pos)) pos = utf8::Next(s, pos);
  while (pos < s.size() && !IsWordChar(s, pos)) pos = utf8::Next(s, pos);
  return pos;
}

bool TEdit::WantsKey(std::uint16_t key) const {
  return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

void TEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
  ComponentGuard guard(this);
  // The base handler runs first; when it consumes the key (sets it to 0) or destroys the control,
  // nothing further is done.
  TWinControl::KeyDown(key, shift);
  if (!guard || key == 0) return;
  const std::string& s = Text();
  const bool extend = (shift & ssShift) != 0;
  const bool ctrl = (shift & ssCtrl) != 0;
  const bool hasSel = caret_ != anchor_;
  switch (key) {
    case VK_LEFT:
      // A plain Left with a selection collapses it to its start instead of moving a character;
      // Right below collapses to the end.
      if (hasSel && !extend && !ctrl)
        SetCaretByte(SelStartByte(), false);
      else
        SetCaretByte(ctrl ? WordLeft(caret_) : utf8::Prev(s, caret_), extend);
      break;
    case VK_RIGHT:
      if (hasSel && !extend && !ctrl)
        SetCaretByte(SelEndByte(), false);
      else
        SetCaretByte(ctrl ? WordRight(caret_) : utf8::Next(s, caret_), extend);
      break;
    case VK_HOME:
      SetCaretByte(0, extend);
      break;
    case VK_END:
      SetCaretByte(s.size(), extend);
      break;
    case VK_BACK:
      if (readOnly_) break;
      // With no selection the anchor moves back one character (one word with Ctrl), so the shared
      // ReplaceSelection deletes that span.
      if (!hasSel) anchor_ = ctrl ? WordLeft(caret_) : utf8::Prev(s, caret_);
      ReplaceSelection(std::string());
      break;
    case VK_DELETE:
      // Shift+Delete is cut; it comes before the read-only check because CutToClipboard makes that
      // check itself.
      if (extend && !ctrl) {
        CutToClipboard();
        break;
      }
      if (readOnly_) break;
      if (!hasSel) anchor_ = ctrl ? WordRight(caret_) : utf8::Next(s, caret_);
      ReplaceSelection(std::string());
      break;
    case VK_INSERT:
      if (ctrl && !extend)
        CopyToClipboard();
      else if (extend && !ctrl)
        PasteFromClipboard();
      else
        return;
      break;
    case 'A':
    case 'C':
    case 'X':
    case 'V':
      // Only Ctrl alone triggers these; with Shift or Alt the key is left unconsumed for other
      // handling.
      if (!ctrl || extend || (shift & ssAlt)) return;
      if (key == 'A') SelectAll();
      if (key == 'C') CopyToClipboard();
      if (key == 'X') CutToClipboard();
      if (key == 'V') PasteFromClipboard();
      break;
    default:
      return;
  }
  // Only handled keys are zeroed; cases that return leave the key for other handlers.
  key = 0;
}

void TEdit::KeyPress(char32_t& key) {
  ComponentGuard guard(this);
  TWinControl::KeyPress(key);
  if (!guard || key == 0) return;
  // Control characters (Backspace, Ctrl+letters, Enter, Escape) are keys, not text.
  if (key < 0x20 || key == 0x7F || readOnly_) return;
  const std::string ch = utf8::Encode(key);
  // An empty encoding inserts nothing and leaves the key unconsumed.
  if (ch.empty()) return;
  ReplaceSelection(ch);
  key = 0;
}

TRect TEdit::TextArea() const {
  const int inset = borderStyle_ == bsSingle ? 3 : 1;
  return ClientRect().Inflated(-inset, -inset);
}

int TEdit::TextX(std::size_t bytePos) const {
  // The x of a byte offset is the width of the text before it, measured from the text area's left
  // edge and shifted left by scrollX_.
  return TextArea().Left - scrollX_ + text::TextWidthOf(Font(), Text().substr(0, bytePos));
}

// Measures every character boundary and keeps the nearest to x; on a tie the earlier position
// wins, because only a strictly smaller distance replaces best.
int TEdit::CharPosFromX(int x) const {
  const std::string& s = Text();
  int best = 0;
  int n = 0;
  int bestDist = std::abs(x - TextX(0));
  for (std::size_t i = 0; i < s.size();) {
    i = utf8::Next(s, i);
    ++n;
    const int d = std::abs(x - TextX(i));
    if (d < bestDist) {
      bestDist = d;
      best = n;
    }
  }
  return best;
}

void TEdit::EnsureCaretVisible() {
  const TRect area = TextArea();
  const int width = std::max(1, area.Width() - 1);
  const int caretX = text::TextWidthOf(Font(), Text().substr(0, caret_));
  const int textW = text::TextWidthOf(Font(), Text());
  if (caretX - scrollX_ < 0) scrollX_ = caretX;
  // With a width of 100, a caret at 250 and scrollX_ 0, scrollX_ becomes 150, putting the caret at
  // the right edge.
  if (caretX - scrollX_ > width) scrollX_ = caretX - width;
  // No blank beyond the end of the text while it could show more.
  scrollX_ = std::clamp(scrollX_, 0, std::max(0, textW - width));
  if (caretX - scrollX_ > width) scrollX_ = caretX - width;
}

void TEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && IsEnabledInTree()) {
    ComponentGuard guard(this);
    if (CanFocus() && !Focused()) {
      // mouseFocusing_ tells DoEnter that focus came from a click, so AutoSelect does not select
      // all the text the click then places the caret in.
      mouseFocusing_ = true;
      SetFocus();
      mouseFocusing_ = false;
      if (!guard) return;
    }
    // The second press of a double click leaves the caret where it is so DblClick can grow the
    // selection from it.
    if (!(shift & ssDouble)) {
      SetCaretByte(ByteFromChar(CharPosFromX(x)), (shift & ssShift) != 0);
      selecting_ = true;
    }
  }
  TWinControl::MouseDown(button, shift, x, y);
}

void TEdit::MouseMove(TShiftState shift, int x, int y) {
  // selecting_ set by a left press extends the selection while dragging; MouseUp and DoExit clear
  // it.
  if (selecting_) SetCaretByte(ByteFromChar(CharPosFromX(x)), true);
  TWinControl::MouseMove(shift, x, y);
}

void TEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) selecting_ = false;
  TWinControl::MouseUp(button, shift, x, y);
}

void TEdit::DblClick() {
  // A double-click selects the word under the caret.
  const std::string& s = Text();
  // Grows over word characters both ways from the caret; between two non-word characters the
  // selection stays empty.
  std::size_t start = caret_, end = caret_;
  while (start > 0 && IsWordChar(s, utf8::Prev(s, start))) start = utf8::Prev(s, start);
  while (end < s.size() && IsWordChar(s, end)) end = utf8::Next(s, end);
  anchor_ = start;
  caret_ = end;
  EnsureCaretVisible();
  Invalidate();
  TWinControl::DblClick();
}

void TEdit::DoEnter() {
  if (autoSelect_ && !mouseFocusing_) SelectAll();
  Invalidate();
  TWinControl::DoEnter();
}

void TEdit::DoExit() {
  selecting_ = false;
  Invalidate();
  TWinControl::DoExit();
}

void TEdit::WndProc(TMessage& m) {
  TWinControl::WndProc(m);
  switch (m.Msg) {
    case CM_TEXTCHANGED:
      // Without syncing_ the text came from the program, and old byte offsets may not fit it, so
      // caret, anchor and scroll are reset.
      if (!syncing_) {
        // Text set by the program: caret at the start, nothing selected.
        caret_ = anchor_ = 0;
        scrollX_ = 0;
        Invalidate();
        Change();
      }
      break;
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
      // A new font changes the height and every text width, so height and scroll are recomputed.
      AdjustHeight();
      EnsureCaretVisible();
      break;
    default:
      break;
  }
}

void TEdit::Paint(TCanvas& canvas) {
  TRect r = ClientRect();
  const bool enabled = IsEnabledInTree();
  // PaintFace returns true when it painted the face; then the frame and fill are skipped and Color
  // is kept even when disabled.
  const bool skinned = Look().PaintFace(canvas, *this, Focused() && enabled ? lsHot : lsNormal);
  const TColor back = enabled || skinned ? Color() : clBtnFace;
  if (!skinned) {
    if (borderStyle_ == bsSingle) Look().SunkenFrame(canvas, r);
    canvas.Brush().SetColor(back);
    canvas.FillRect(r);
  }
  const TRect area = TextArea();
  canvas.IntersectClipRect(area);
  canvas.Font().Assign(Font());
  const std::string& s = Text();
  const int y = area.Top + (area.Height() - canvas.TextHeight("Wg")) / 2;
  const bool focused = Focused();
  // When unfocused, a and b are both 0, so the highlighted run is empty and all the text is drawn
  // in the normal colours.
  const std::size_t a = focused ? SelStartByte() : 0;
  const std::size_t b = focused ? SelEndByte() : 0;
  // Each run is drawn at its own TextX, so the three pieces line up where unbroken text would
  // stand.
  auto run = [&](std::size_t from, std::size_t to, TColor bg, TColor fg) {
    if (to <= from) return;
    canvas.Brush().SetColor(bg);
    canvas.Font().SetColor(fg);
    canvas.TextOut(TextX(from), y, s.substr(from, to - from));
  };
  const TColor fg = enabled ? Font().Color() : clGrayText;
  run(0, a, back, fg);
  run(a, b, clHighlight, clHighlightText);
  run(b, s.size(), back, fg);
  if (focused && enabled) {
    const int cx = TextX(caret_);
    canvas.Brush().SetColor(clWindowText);
    canvas.FillRect({cx, y, cx + 1, y + canvas.TextHeight("Wg")});
  }
}

}  // namespace tv
