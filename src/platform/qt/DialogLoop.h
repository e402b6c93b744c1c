#pragma once
// Qt's own dialogs run for the framework: above their owner, but not modal for Qt.
class QDialog;
class QWindow;

namespace tv::platform::qt {

// Shows the dialog above `owner` (when given) and runs a nested event loop until it finishes. Not
// modal for Qt: our framework disables the owner itself, and our other windows (the capture overlay
// shown by the hot key meanwhile) keep taking input.
void RunDialogLoop(QDialog& dialog, QWindow* owner);

}  // namespace tv::platform::qt
