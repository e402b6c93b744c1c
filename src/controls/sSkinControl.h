#pragma once
// What every skinned control adds to its plain framework control: the skin data with its section,
// the manager's commands, and the look's state (hot, focused, pressed) that marks the cached look
// stale whenever it changes.
#include <memory>

#include "framework/Control.h"
#include "framework/controls/Look.h"
#include "skin/sCommonData.h"

namespace tv {

template <class Base>
class TsSkinControl : public Base {
 public:
  TsSkinControl(TComponent* owner, int kind, const char* className)
      : Base(owner), className_(className), skinData_(std::make_unique<TsCommonData>(this, kind, className)) {
    skinData_->UpdateIndexes();
  }

  TsCommonData& SkinData() { return *skinData_; }
  const TsCommonData& SkinData() const { return *skinData_; }
  // The skin data is the look's data: it sees the control's messages first (the manager's
  // commands among them).
  TLookData* LookData() override { return skinData_.get(); }
  const char* ClassName() const override { return className_; }
  // Whether the skin paints this control now (a valid section of an active skin).
  bool SkinPainted() const { return skinData_->Skinned(); }

  // A control repaints itself when its look changed: the cached look is stale then.
  void Invalidate() override {
    skinData_->SetBGChanged(true);
    Base::Invalidate();
  }

  void WndProc(TMessage& m) override {
    switch (m.Msg) {
      case CM_MOUSEENTER:
      case CM_MOUSELEAVE:
      case CM_ENTER:
      case CM_EXIT: {
        const bool pointer = m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE;
        const bool on = m.Msg == CM_MOUSEENTER || m.Msg == CM_ENTER;
        const bool was = skinData_->Hot();
        if (pointer)
          skinData_->SetMouseAbove(on);
        else
          skinData_->SetFocused(on);
        if (skinData_->Hot() != was && HasHotLook()) Invalidate();
        break;
      }
      case CM_ENABLEDCHANGED:
      case CM_TEXTCHANGED:
      case CM_FONTCHANGED:
      case CM_COLORCHANGED:
        skinData_->SetBGChanged(true);
        break;
      default:
        break;
    }
    Base::WndProc(m);
  }

  void SetBounds(int left, int top, int width, int height) override {
    if (width != this->Width() || height != this->Height()) skinData_->SetBGChanged(true);
    Base::SetBounds(left, top, width, height);
  }

 protected:
  // Whether the control's section has a hot look apart from its normal one.
  bool HasHotLook() const {
    const TsSkinManager* m = skinData_->Manager();
    const int i = skinData_->SectionIndex();
    return m && i >= 0 && i < static_cast<int>(m->gd().size()) && m->gd()[static_cast<std::size_t>(i)].States >= 2;
  }

 private:
  const char* className_;
  std::unique_ptr<TsCommonData> skinData_;
};

}  // namespace tv
