#include "platform/kit/qt/dialog.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QEvent>
#include <vector>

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

namespace {

QPointer<QWidget>& concerned() {
  static QPointer<QWidget> w;
  return w;
}

// Remembers where each child stood against the dialog's size when it began
// to follow, and moves or stretches it by the change of size.
class FollowFilter : public QObject {
 public:
  explicit FollowFilter(QWidget* dialog) : QObject(dialog), dialog_(dialog), startSize_(dialog->size()) {}
  void add(QWidget* widget, Follow how) { entries_.push_back({widget, widget->geometry(), static_cast<int>(how)}); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == dialog_ && event->type() == QEvent::Resize) {
      const QSize now = dialog_->size();
      const int dw = now.width() - startSize_.width();
      const int dh = now.height() - startSize_.height();
      for (const Entry& e : entries_) {
        if (!e.widget) continue;
        QRect g = e.start;
        if (e.how & static_cast<int>(Follow::Width)) g.setWidth(std::max(1, g.width() + dw));
        if (e.how & static_cast<int>(Follow::Height)) g.setHeight(std::max(1, g.height() + dh));
        if (e.how & static_cast<int>(Follow::RightEdge)) g.moveLeft(g.left() + dw);
        if (e.how & static_cast<int>(Follow::BottomEdge)) g.moveTop(g.top() + dh);
        e.widget->setGeometry(g);
      }
    }
    return false;
  }

 private:
  struct Entry {
    QPointer<QWidget> widget;
    QRect start;
    int how;
  };
  QWidget* dialog_;
  QSize startSize_;
  std::vector<Entry> entries_;
};

}  // namespace

void KitDialog::showAsWindow(QWidget* opener) {
  // A parent would take the window with it when it closes.
  if (parentWidget()) setParent(nullptr, windowFlags() | Qt::Window);
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  cascadeFrom(this, opener);
  show();
}

void KitDialog::makeResizable(int minWidth, int minHeight) {
  const QSize start = size();
  setMinimumSize(std::min(minWidth, start.width()), std::min(minHeight, start.height()));
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setSizeGripEnabled(true);
  resize(start);
}

int KitDialog::runWithoutFreezing(QWidget* opener) {
  // Window-modal to its parent only: the windows it opens have no parent
  // and take input while it waits.
  setWindowModality(Qt::WindowModal);
  cascadeFrom(this, opener);
  return exec();
}

void cascadeFrom(QWidget* window, QWidget* opener) {
  if (!opener) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) window->move(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
    return;
  }
  // One title bar down and right, so the opener's caption stays readable.
  const QPoint step(32, 32);
  const QRect area = opener->screen() ? opener->screen()->availableGeometry() : QRect(0, 0, 640, 480);
  QPoint target = opener->frameGeometry().topLeft() + step;
  auto keepOnScreen = [&](QPoint p) {
    if (p.x() + window->width() > area.right()) p.setX(area.left());
    if (p.y() + window->height() > area.bottom()) p.setY(area.top());
    return p;
  };
  target = keepOnScreen(target);
  for (int tries = 0; tries < 32; ++tries) {
    bool taken = false;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != window && w->isVisible() && (w->frameGeometry().topLeft() - target).manhattanLength() < 8) {
        taken = true;
        break;
      }
    if (!taken) break;
    target = keepOnScreen(target + step);
  }
  window->move(target);
}

void follow(QWidget* dialog, QWidget* widget, Follow how) {
  static const QString kName = QStringLiteral("qv_follow");
  auto* filter = static_cast<FollowFilter*>(dialog->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
  if (!filter) {
    filter = new FollowFilter(dialog);
    filter->setObjectName(kName);
    dialog->installEventFilter(filter);
  }
  filter->add(widget, how);
}

QWidget* dialogParent() {
  if (QWidget* w = concerned().data()) return w;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return mainParent().data();
}

void setDialogParent(QWidget* window) { mainParent() = window; }

QWidget* mainWindow() { return mainParent().data(); }

ConcernedWindow::ConcernedWindow(QWidget* window) : previous_(concerned().data()) { concerned() = window; }

ConcernedWindow::~ConcernedWindow() { concerned() = previous_; }

}  // namespace qv::kit
