#pragma once
// What every skinned control adds to its plain framework control: the skin data with its section,
// which sees the control's messages first (the manager's commands among them), and the pointer and
// focus that make the control hot. The skin data repaints its cached look when it is stale, resized,
// asked for in another state or over another parent background; a caption or a move alone reuses it.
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
        if (skinData_->Hot() != was && HasHotLook()) this->Invalidate();
        break;
      }
      default:
        break;
    }
    Base::WndProc(m);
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
