#pragma once
// The skinned scroll box ("PANEL_LOW" unless told otherwise). Each scroll bar is made of five
// parts, each painted from its own section: the two arrow buttons ("SCROLLBTNTOP"/"BOTTOM" or
// "SCROLLBTNLEFT"/"RIGHT"), the track before the thumb ("SCROLLBAR1V"/"H"), the track after it
// ("SCROLLBAR2V"/"H") and the thumb ("SCROLLSLIDERV"/"H"). A part is hot while the pointer is over
// it and pressed while the left button holds it.
#include <array>
#include <cstdint>
#include <memory>

#include "controls/sSkinControl.h"
#include "controls/sSkinPart.h"
#include "framework/controls/TScrollBox.h"

namespace tv {

enum TsScrollPart : std::uint8_t { spNone, spFirstButton, spTrackBefore, spThumb, spTrackAfter, spSecondButton };

struct TsScrollHit {
  TScrollBarKind Kind = sbVertical;
  TsScrollPart Part = spNone;
  bool operator==(const TsScrollHit&) const = default;
};

class TsScrollBox : public TsSkinControl<TScrollBox> {
 public:
  explicit TsScrollBox(TComponent* owner);

  // The part of a bar under a point of the box (spNone off the bars).
  TsScrollHit PartAt(TPoint p) const;
  // Where a part is now, in the box's coordinates (empty when the bar or the part is not shown).
  TRect PartRect(TScrollBarKind kind, TsScrollPart part) const;
  // The section a part is painted from.
  static const char* PartSection(TScrollBarKind kind, TsScrollPart part);
  // 0 normal, 1 hot, 2 pressed.
  int PartState(TScrollBarKind kind, TsScrollPart part) const;
  TsScrollHit HotPart() const { return hot_; }
  TsScrollHit PressedPart() const { return pressed_; }

  void Paint(TCanvas& canvas) override;
  void PaintClient(TCanvas& canvas, const TRect& rect) override;
  void WndProc(TMessage& message) override;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  void SetHot(TsScrollHit hit);
  void SetPressedPart(TsScrollHit hit);
  void PaintSkinnedScrollBar(TCanvas& canvas, TScrollBarKind kind);
  TsSkinPart& Part(TScrollBarKind kind, TsScrollPart part);

  // The parts' sections, vertical bar first, made when first painted.
  std::array<std::unique_ptr<TsSkinPart>, 10> parts_;
  TsScrollHit hot_;
  TsScrollHit pressed_;
};

}  // namespace tv
