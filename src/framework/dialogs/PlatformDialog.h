#pragma once
// Running one of the platform's own modal dialogs (file, colour) on behalf of our forms.
#include <functional>

#include "platform/WinDefs.h"

namespace tv {

// Calls `call` with the dialog's owner window (the active form, else the main form, else 0). The
// owner takes no input meanwhile; other windows (the capture overlay) do. Our forms keep painting
// while the platform's loop runs.
void RunPlatformDialog(const std::function<void(HWND owner)>& call);

}  // namespace tv
