// Writes a PNG of the whole X screen, or of a rectangle of it: e2e_x11shot FILE.png [X Y W H]
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: %s FILE.png [X Y W H]\n", argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1;
  // The whole X desktop, whichever output is the primary one.
  QRect all = screen->virtualGeometry();
  if (argc == 6)
    all = QRect(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])) & all;
  const QRect at = all.translated(-screen->geometry().topLeft());
  const QImage image = screen->grabWindow(0, at.x(), at.y(), all.width(), all.height()).toImage();
  if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "x11shot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
