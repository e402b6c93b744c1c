/*
 * Converts between the framework's colour values and QColor, then runs Qt's colour dialog through
 * RunDialogLoop, carrying the custom colours in and back out.
 */
#include "platform/qt/ColorDialog.h"

#include <algorithm>

#include <QApplication>
#include <QColorDialog>

#include "platform/qt/DialogLoop.h"

namespace tv::platform::qt {

namespace {

// TColor keeps red in its low byte: 0x00332211 becomes QColor(0x11, 0x22, 0x33), and ToColorRef
// packs it back the same way.
QColor FromColorRef(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TColor ToColorRef(const QColor& c) {
  return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

}  // namespace

ColorDialogAnswer RunColorDialog(const ColorDialogOptions& o, QWindow* owner) {
  ColorDialogAnswer answer;
  answer.customColors = o.customColors;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return answer;
  const int customSlots = std::min(static_cast<int>(o.customColors.size()), QColorDialog::customCount());
  for (int i = 0; i < customSlots; ++i) QColorDialog::setCustomColor(i, FromColorRef(o.customColors[i]));

  QColorDialog dlg(FromColorRef(o.color));
  dlg.setOption(QColorDialog::DontUseNativeDialog);
  if (!o.title.empty()) dlg.setWindowTitle(QString::fromStdString(o.title));
  RunDialogLoop(dlg, owner);

  // Custom colours are read back whether or not the dialog was accepted; entries beyond Qt's slot
  // count keep their passed-in values.
  for (int i = 0; i < customSlots; ++i) answer.customColors[i] = ToColorRef(QColorDialog::customColor(i));
  if (dlg.result() == QDialog::Accepted) {
    answer.accepted = true;
    answer.color = ToColorRef(dlg.selectedColor());
  }
  return answer;
}

}  // namespace tv::platform::qt
