// TForm: painting the control tree into the back buffer and presenting it.
#include "framework/Form.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCanvas.h"
#include "platform/Platform.h"

namespace tv {

void TForm::Invalidate() { invalid_ = true; }

void TForm::UpdateWindow() {
  if (!Showing() || hiddenByParent_) return;
  ComponentGuard guard(this);
  if (invalid_) PaintWindow();
  if (!guard) return;
  if (frameInvalid_ && HasFrame()) PaintFrame();
  if (presentPending_) {
    presentPending_ = false;
    platform::GetPlatform().PresentWindow(handle_, buffer_->View());
    buffer_->ReleaseView();  // the platform keeps its own copy
  }
}

namespace {

// Sets the canvas up for one control: origin at its top-left, clipped, default pen, brush in its
// colour, its font.
void PrepareCanvas(TCanvas& canvas, const TControl& control, const TRect& bounds, const TRect& clip) {
  canvas.ResetClip();
  canvas.SetOrigin(bounds.TopLeft());
  canvas.SetClipRect(clip.Offsetted(-bounds.Left, -bounds.Top));
  canvas.Pen().Assign(TPen());
  canvas.Brush().Assign(TBrush());
  canvas.Brush().SetColor(control.Color());
  canvas.Font().Assign(control.Font());
}

// Paints the control, then its children above it, each clipped to its parent. A handler may free
// any control (the form too) while this runs: the walk goes on only with the ones still alive.
void PaintControl(TCanvas& canvas, TControl* control, const TRect& parentClip, TPoint origin) {
  if (!control->Visible()) return;
  const TRect r = control->BoundsRect().Offsetted(origin.X, origin.Y);
  const TRect clip = IntersectRect(r, parentClip);
  if (clip.IsEmpty()) return;
  TCanvasSaver saved(canvas);
  PrepareCanvas(canvas, *control, r, clip);
  ComponentGuard guard(control);
  control->Paint(canvas);
  if (!guard || !control->IsWindowed()) return;
  TChildSnapshot(*static_cast<TWinControl*>(control)).ForEach([&](TControl* child) {
    PaintControl(canvas, child, clip, r.TopLeft());
  });
}

}  // namespace

void TForm::PaintWindow() {
  invalid_ = false;  // an error while painting is shown once, not on every pass
  presentPending_ = true;
  // The buffer stays alive for this pass even if a handler frees the form.
  const std::shared_ptr<TBitmap> buffer = buffer_;
  TCanvas& c = buffer->Canvas();
  TCanvasSaver saved(c);
  const TRect client = ClientRect();
  PrepareCanvas(c, *this, {0, 0, client.Width(), client.Height()}, client);
  c.FillRect(client);
  ComponentGuard guard(this);
  Paint(c);
  if (!guard) return;
  TChildSnapshot(*this).ForEach([&](TControl* child) { PaintControl(c, child, client, {0, 0}); });
}

void TForm::Paint(TCanvas&) { RaiseEvent(OnPaint, this); }

}  // namespace tv
