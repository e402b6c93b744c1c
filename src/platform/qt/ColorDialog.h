#pragma once
// The system's colour chooser: Qt's own (non-native) colour dialog, above its owner but not modal
// for Qt (the framework disables the owner itself).
#include "platform/Platform.h"

class QWindow;

namespace tv::platform::qt {

// Runs the dialog in a nested event loop. Without a widget application it answers "cancelled"
// with the custom colours unchanged.
ColorDialogAnswer RunColorDialog(const ColorDialogOptions& options, QWindow* owner);

}  // namespace tv::platform::qt
