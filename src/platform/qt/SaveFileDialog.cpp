#include "platform/qt/SaveFileDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QStringList>
#include <QWindow>

namespace tv::platform::qt {

std::optional<std::string> RunSaveFileDialog(const SaveFileDialogOptions& o, QWindow* owner) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
  QFileDialog dlg(nullptr, QString::fromStdString(o.title), QString::fromStdString(o.initialDir));
  dlg.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const auto& [desc, pattern] : o.filters) {
    const QString pats = QString::fromStdString(pattern).split(';', Qt::SkipEmptyParts).join(' ');
    const QString d = QString::fromStdString(desc);
    filters << (d.endsWith('(' + pats + ')') ? d : d + " (" + pats + ")");
  }
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  if (!o.defaultExt.empty()) dlg.setDefaultSuffix(QString::fromStdString(o.defaultExt));
  if (!o.fileName.empty()) dlg.selectFile(QString::fromStdString(o.fileName));
  // Not modal for Qt: our framework disables the owner, and our other windows (the capture overlay
  // shown by the hot key meanwhile) keep taking input. It stays above its owner.
  dlg.setWindowModality(Qt::NonModal);
  if (owner) {
    dlg.winId();
    if (QWindow* h = dlg.windowHandle()) h->setTransientParent(owner);
  }
  QEventLoop loop;
  QObject::connect(&dlg, &QDialog::finished, &loop, &QEventLoop::quit);
  dlg.show();
  dlg.raise();
  dlg.activateWindow();
  loop.exec();
  const int result = dlg.result();
  const QStringList files = dlg.selectedFiles();
  if (result != QDialog::Accepted || files.isEmpty()) return std::nullopt;
  return files.first().toStdString();
}

}  // namespace tv::platform::qt
