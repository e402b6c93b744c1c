#include "controls/sPanel.h"

namespace tv {

TsPanel::TsPanel(TComponent* owner)
    : TPanel(owner), skinData_(std::make_unique<TsCommonData>(this, COC_TsPanel, "TsPanel")) {}

TsPanel::~TsPanel() = default;

void TsPanel::Paint(TCanvas& canvas) {
  TPanel::Paint(canvas);
  RaiseEvent(OnPaint, this, canvas);
}

}  // namespace tv
