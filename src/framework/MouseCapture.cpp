/*
 * Keeps the process's single capture control as a weak reference plus a held flag.
 * SetCaptureControl mirrors each change onto the platform capture of the control's host window and
 * always clears the flag, so HoldCapture sets it only after that call.
 */
#include "framework/MouseCapture.h"

#include "framework/ControlHost.h"
#include "framework/WinControl.h"
#include "platform/Platform.h"

namespace tv {
namespace {

TWeak<TControl> gCapture;
bool gHeld = false;

}  // namespace

TControl* GetCaptureControl() { return gCapture.Get(); }

void SetCaptureControl(TControl* control) {
  gHeld = false;
  // Giving the capture to its current holder leaves the platform capture alone, but the held flag
  // has already been cleared.
  if (control == gCapture.Get()) return;
  gCapture = TWeak<TControl>(control);
  if (!platform::HasPlatform()) return;
  auto& p = platform::GetPlatform();
  if (control) {
    if (TControlHost* host = control->Host()) p.SetCapture(host->HostWindow());
  } else {
    p.ReleaseCapture();
  }
}

void HoldCapture(TControl* control) {
  SetCaptureControl(control);
  gHeld = control != nullptr;
}

bool CaptureHeld() { return gHeld && gCapture.Get(); }

void ReleaseCaptureWithin(const TControl* control) {
  TControl* held = GetCaptureControl();
  if (!held || !control) return;
  // Walks from the holder up through its parents, so the capture is released when `control` is the
  // holder or any ancestor of it.
  for (const TControl* c = held; c; c = c->Parent())
    if (c == control) {
      SetCaptureControl(nullptr);
      return;
    }
}

}  // namespace tv
