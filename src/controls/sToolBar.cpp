/*
 * Gives each tool button that joins the bar its own skin data and takes it away again when the
 * button leaves. WndProc watches the control-list change message before passing it on.
 * ButtonSkinData reads that data back, but only for buttons whose parent is this bar.
 */
#include "controls/sToolBar.h"

namespace tv {

namespace {

// Skin data that a tool bar gave one of its buttons.
class TsToolButtonData : public TsCommonData {
 public:
  explicit TsToolButtonData(TToolButton* button) : TsCommonData(button, COC_TsToolButton, "TToolButton") {}
};

}  // namespace

TsToolBar::TsToolBar(TComponent* owner) : TsSkinControl<TToolBar>(owner, COC_TsToolBar, "TsToolBar") {}

TsCommonData* TsToolBar::ButtonSkinData(TToolButton& button) const {
  if (button.Parent() != this) return nullptr;
  return dynamic_cast<TsToolButtonData*>(button.AttachedLookData());
}

void TsToolBar::WndProc(TMessage& m) {
  if (m.Msg == CM_CONTROLLISTCHANGE) {
    auto* button = dynamic_cast<TToolButton*>(reinterpret_cast<TControl*>(m.WParam));
    // A nonzero LParam is treated as the button joining the bar. A button that already carries
    // look data keeps it.
    if (button && m.LParam && !button->AttachedLookData()) {
      auto data = std::make_unique<TsToolButtonData>(button);
      data->UpdateIndexes();
      button->AttachLookData(std::move(data));
    } else if (button && !m.LParam && !button->HasState(csDestroying) &&
               dynamic_cast<TsToolButtonData*>(button->AttachedLookData())) {
      // Only data of this bar's own kind is removed, and not while the button is being destroyed.
      button->AttachLookData(nullptr);
    }
  }
  TsSkinControl<TToolBar>::WndProc(m);
}

}  // namespace tv
