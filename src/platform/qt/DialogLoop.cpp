/*
 * Runs a Qt dialog above an owner window, without Qt modality, until it finishes.
 */
#include "platform/qt/DialogLoop.h"

#include <QDialog>
#include <QEventLoop>
#include <QWindow>

namespace tv::platform::qt {

void RunDialogLoop(QDialog& dialog, QWindow* owner) {
  dialog.setWindowModality(Qt::NonModal);
  if (owner) {
    // winId() creates the native window, so windowHandle() exists before the transient parent is
    // set.
    dialog.winId();
    if (QWindow* h = dialog.windowHandle()) h->setTransientParent(owner);
  }
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  loop.exec();
}

}  // namespace tv::platform::qt
