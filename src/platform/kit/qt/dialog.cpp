#include "platform/kit/qt/dialog.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>

#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/sizing.h"

namespace qv::kit {

namespace {

QPointer<QWidget>& mainParent() {
  static QPointer<QWidget> p;
  return p;
}

}  // namespace

KitDialog::KitDialog(QWidget* parent, const std::string& name, const std::string& caption, int width,
                     int height)
    : QDialog(parent) {
  setObjectName(QString::fromStdString(name));
  setWindowTitle(toQt(caption));
  setFont(standardQFont(1));
  setFixedSize(width, height);
  centre();
}

KitDialog* KitDialog::sized(QWidget* parent, const std::string& name, const std::string& caption,
                            double heightDivisor, double widthDivisor) {
  const UnitRect r = dialogSize(heightDivisor, widthDivisor);
  return new KitDialog(parent, name, caption, px(r.width), px(r.height));
}

int KitDialog::runModal() {
  setModal(true);
  centre();
  return exec();
}

void KitDialog::showModeless() {
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  centre();
  show();
}

void KitDialog::centre() {
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  move(area.center() - QPoint(width() / 2, height() / 2));
}

QWidget* dialogParent() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return mainParent().data();
}

void setDialogParent(QWidget* window) { mainParent() = window; }

}  // namespace qv::kit
