#pragma once
// The save-file dialog: Qt's own (non-native) file dialog, above its owner but not modal for Qt.
#include <optional>
#include <string>

#include "platform/Platform.h"

class QWindow;

namespace tv::platform::qt {

// Runs the dialog in a nested event loop and returns the chosen path, or nothing when cancelled or
// when no widget application runs. `owner`, when given, becomes the dialog's transient parent.
std::optional<std::string> RunSaveFileDialog(const SaveFileDialogOptions& options, QWindow* owner);

}  // namespace tv::platform::qt
