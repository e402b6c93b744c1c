#pragma once
// The mouse capture of the process: which control receives every mouse message while it holds the
// mouse, and the platform capture of its window that goes with it. Controls capture while a button
// is down; a popup window holds it until it closes.
namespace tv {

class TControl;

// The control holding the mouse, or nullptr.
TControl* GetCaptureControl();
// Gives the mouse to the control (its host window takes the platform capture), or releases it. The
// capture ends when the last button is released.
void SetCaptureControl(TControl* control);
// Gives the mouse to the control until SetCaptureControl changes it (a popup window that closes
// on a press outside it).
void HoldCapture(TControl* control);
// Whether the capture outlasts the buttons (HoldCapture).
bool CaptureHeld();
// Releases the capture when the control or one of its descendants holds it.
void ReleaseCaptureWithin(const TControl* control);

}  // namespace tv
