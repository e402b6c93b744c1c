/*
 * Runs the save dialog: RunSaveFileDialog sets up a non-native QFileDialog in save mode, turns the
 * description and pattern pairs into Qt name filters and, when asked, adds a PicturePreview column
 * to the dialog's grid layout. That column follows the dialog's currentChanged signal. The dialog
 * runs in RunDialogLoop with its owner, and the result and selection are read after the loop
 * returns. PicturePreview shows a size label and a thumbnail of at most 150x150, and its button
 * opens the full picture in a modal window of its own.
 */
#include "platform/qt/SaveFileDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/DialogLoop.h"

namespace tv::platform::qt {

namespace {

// The preview column beside the file list: a size label, a pane and a button that opens the
// picture in a window of its own.
class PicturePreview : public QWidget {
 public:
  // The label, pane and button are children of the preview and are freed with it; Show(QString())
  // puts it in its empty state.
  PicturePreview(const SaveFileDialogOptions& o, QWidget* parent) : QWidget(parent), o_(o) {
    setObjectName("picturePreview");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setObjectName("previewLabel");
    pane_ = new QLabel(this);
    pane_->setObjectName("previewPane");
    pane_->setAlignment(Qt::AlignCenter);
    pane_->setFrameShape(QFrame::StyledPanel);
    pane_->setMinimumSize(150, 150);
    button_ = new QToolButton(this);
    button_->setObjectName("previewButton");
    button_->setText(QStringLiteral("\u2922"));
    button_->setToolTip(QString::fromStdString(o.previewHint));
    QObject::connect(button_, &QToolButton::clicked, this, [this] { OpenWindow(); });
    column->addWidget(label_);
    column->addWidget(pane_, 1);
    column->addWidget(button_, 0, Qt::AlignLeft);
    Show(QString());
  }

  // Shows the file when it loads as a picture, "(None)" otherwise.
  void Show(const QString& path) {
    // The reader is built even for an empty path but reads only for a non-empty one; a file that
    // is not a picture yields a null pixmap and the empty state.
    QImageReader reader(path);
    picture_ = QPixmap();
    if (!path.isEmpty()) picture_ = QPixmap::fromImage(reader.read());
    if (picture_.isNull()) {
      label_->setText(QString::fromStdString(o_.previewLabel));
      pane_->setPixmap(QPixmap());
      pane_->setText(QString::fromStdString(o_.previewNone));
      button_->setEnabled(false);
      return;
    }
    // The format string takes two int arguments, the width and then the height.
    label_->setText(QString::asprintf(o_.previewSizeFormat.c_str(), picture_.width(), picture_.height()));
    // Pictures are only ever scaled down, keeping their aspect: a 600x300 picture in a 150x150 box
    // shows as 150x75, while a 100x80 picture shows as it is.
    const QSize box = pane_->contentsRect().size().boundedTo(QSize(150, 150));
    pane_->setPixmap(picture_.width() > box.width() || picture_.height() > box.height()
                         ? picture_.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : picture_);
    button_->setEnabled(true);
  }

 private:
  void OpenWindow() {
    if (picture_.isNull()) return;
    // A modal dialog run by exec; the layout, scroll area and label belong to it and go when it
    // returns.
    QDialog window(this);
    window.setWindowTitle(QString::fromStdString(o_.previewHint));
    window.setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* scroll = new QScrollArea(&window);
    auto* image = new QLabel;
    image->setPixmap(picture_);
    scroll->setWidget(image);
    scroll->setAlignment(Qt::AlignCenter);
    layout->addWidget(scroll);
    // Leaves 16 pixels each way beyond the picture, then caps the size at three quarters of the
    // screen's available area: on a 1920x1080 area at most 1440x810.
    QSize size = picture_.size() + QSize(16, 16);
    if (QScreen* screen = this->screen()) {
      const QSize most = screen->availableGeometry().size() * 3 / 4;
      size = size.boundedTo(most);
    }
    window.resize(size);
    window.exec();  // Esc closes it
  }

  SaveFileDialogOptions o_;
  QLabel* label_ = nullptr;
  QLabel* pane_ = nullptr;
  QToolButton* button_ = nullptr;
  QPixmap picture_;
};

}  // namespace

std::optional<std::string> RunSaveFileDialog(const SaveFileDialogOptions& o, QWindow* owner) {
  // QFileDialog is a widget and needs a QApplication; under a plain QGuiApplication nothing is
  // shown.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
  QFileDialog dlg(nullptr, QString::fromStdString(o.title), QString::fromStdString(o.initialDir));
  // With DontConfirmOverwrite the dialog asks nothing about existing files, and the chosen path is
  // returned as it is.
  dlg.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const auto& [desc, pattern] : o.filters) {
    // Patterns like "*.png;*.jpg" become "*.png *.jpg", and a description such as "Images" becomes
    // "Images (*.png *.jpg)" unless it already ends with that parenthesis.
    const QString pats = QString::fromStdString(pattern).split(';', Qt::SkipEmptyParts).join(' ');
    const QString d = QString::fromStdString(desc);
    filters << (d.endsWith('(' + pats + ')') ? d : d + " (" + pats + ")");
  }
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  // The suffix is added by the dialog only when the typed name has none.
  if (!o.defaultExt.empty()) dlg.setDefaultSuffix(QString::fromStdString(o.defaultExt));
  if (!o.fileName.empty()) dlg.selectFile(QString::fromStdString(o.fileName));
  if (o.picturePreview) {
    // The non-native dialog lays itself out on a grid: the preview takes a column of its own.
    if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
      auto* preview = new PicturePreview(o, &dlg);
      // The preview goes in a new column to the right and spans every existing row.
      grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
      QObject::connect(&dlg, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
        preview->Show(path);
      });
    }
  }
  RunDialogLoop(dlg, owner);
  const int result = dlg.result();
  const QStringList files = dlg.selectedFiles();
  // Cancelling, or accepting with nothing selected, gives nothing; otherwise the first selected
  // path is returned.
  if (result != QDialog::Accepted || files.isEmpty()) return std::nullopt;
  return files.first().toStdString();
}

}  // namespace tv::platform::qt
