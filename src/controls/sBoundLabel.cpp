/*
 * Creates the bound label when Active turns on and frees it when it turns off; each change to
 * caption, layout or indent re-places the label through Sync.
 */
#include "controls/sBoundLabel.h"

#include "framework/controls/TLabel.h"

namespace tv {

void TsBoundLabel::SetActive(bool v) {
  if (v == active_) return;
  active_ = v;
  if (!active_) {
    // Label() is null once the life token has expired, so a label its parent already destroyed is
    // not freed twice.
    if (TLabel* l = Label()) l->Free();
    label_ = nullptr;
    return;
  }
  // The control owns the new label, and the life token lets Label() notice if it is destroyed
  // elsewhere.
  label_ = Create<TLabel>(control_);
  labelLife_ = label_->LifeToken();
  label_->SetCaption(caption_);
  Sync();
}

void TsBoundLabel::SetCaption(const std::string& v) {
  caption_ = v;
  if (TLabel* l = Label()) l->SetCaption(v);
  Sync();
}

void TsBoundLabel::SetLayout(TsCaptionLayout v) {
  if (v == layout_) return;
  layout_ = v;
  Sync();
}

void TsBoundLabel::SetIndent(int v) {
  if (v == indent_) return;
  indent_ = v;
  Sync();
}

void TsBoundLabel::Sync() {
  TLabel* label = Label();
  if (!label || !control_) return;
  if (label->Parent() != control_->Parent()) label->SetParent(control_->Parent());
  label->SetVisible(control_->Visible());
  label->SetEnabled(control_->Enabled());
  const int w = label->Width(), h = label->Height();
  const int cl = control_->Left(), ct = control_->Top(), cw = control_->Width(), ch = control_->Height();
  switch (layout_) {
    case sclLeft:
      // Gap of 4 plus Indent, centred on the control: a control at (100,50) of height 21 and a
      // 30x13 label give (66,54).
      label->SetBounds(cl - w - 4 - indent_, ct + (ch - h) / 2, w, h);
      break;
    case sclTopLeft:
      label->SetBounds(cl, ct - h - 2 - indent_, w, h);
      break;
    case sclTopCenter:
      label->SetBounds(cl + (cw - w) / 2, ct - h - 2 - indent_, w, h);
      break;
    case sclTopRight:
      label->SetBounds(cl + cw - w, ct - h - 2 - indent_, w, h);
      break;
    case sclBottomLeft:
      label->SetBounds(cl, ct + ch + 2 + indent_, w, h);
      break;
  }
}

}  // namespace tv
