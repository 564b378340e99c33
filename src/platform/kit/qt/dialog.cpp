#include "platform/kit/qt/dialog.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QScreen>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <limits>
#include <vector>

#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/sizing.h"

namespace qv::kit {

namespace {

// Installs the watcher that keeps dialogs with the window that raised them.
void watchDialogs();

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

int KitDialog::runModalCascaded(QWidget* opener) {
  setModal(true);
  cascadeFrom(this, opener ? opener->window() : nullptr);
  return exec();
}

void KitDialog::showModeless() {
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  centre();
  show();
}

void KitDialog::centre() {
  // A dialog belongs to the window that raised it: it stands over that
  // window, not wherever the screen's middle happens to be.
  QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
  if (over && over->isVisible()) {
    centreOn(this, over);
    return;
  }
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  move(area.center() - QPoint(width() / 2, height() / 2));
}

QPoint onScreen(QPoint topLeft, QSize size, const QRect& area) {
  // Right and bottom edges first, so a window larger than the screen keeps
  // its caption and left edge in sight.
  topLeft.setX(std::min(topLeft.x(), area.right() + 1 - size.width()));
  topLeft.setY(std::min(topLeft.y(), area.bottom() + 1 - size.height()));
  topLeft.setX(std::max(topLeft.x(), area.left()));
  topLeft.setY(std::max(topLeft.y(), area.top()));
  return topLeft;
}

namespace {

QRect screenAreaOf(const QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

}  // namespace

void centreOn(QWidget* window, QWidget* over) {
  const QRect frame = over->window()->frameGeometry();
  const QPoint wanted = frame.center() - QPoint(window->width() / 2, window->height() / 2);
  window->move(onScreen(wanted, window->frameGeometry().size().expandedTo(window->size()), screenAreaOf(over)));
}

void keepOnScreen(QWidget* window) {
  const QPoint now = window->pos();
  const QPoint kept = onScreen(now, window->frameGeometry().size().expandedTo(window->size()), screenAreaOf(window));
  if (kept != now) window->move(kept);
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
  cascadeFrom(this, opener);
  return runWithoutFreezingInPlace();
}

int KitDialog::runWithoutFreezingInPlace() {
  // Window-modal to its parent only: the windows it opens have no parent
  // and take input while it waits.
  setWindowModality(Qt::WindowModal);
  return exec();
}

namespace {

// Raises a window and gives it the focus each time it is shown, so a new
// window never opens hidden behind the one that opened it.
class ToFrontOnShow : public QObject {
 public:
  explicit ToFrontOnShow(QWidget* window) : QObject(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* window = static_cast<QWidget*>(watched);
      window->raise();
      window->activateWindow();
      // A window opened as a dialog closes (the preview after "Send to:")
      // would lose the front to the window the window manager gives the
      // focus back to: once that is done, it takes the front again.
      QPointer<QWidget> guard(window);
      QTimer::singleShot(150, window, [guard] {
        if (guard && guard->isVisible() && !guard->isActiveWindow() && !QApplication::activeModalWidget()) {
          guard->raise();
          guard->activateWindow();
        }
      });
    }
    return false;
  }
};

void comeToFrontWhenShown(QWidget* window) {
  static const QString kName = QStringLiteral("qv_to_front");
  if (window->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return;
  auto* filter = new ToFrontOnShow(window);
  filter->setObjectName(kName);
  window->installEventFilter(filter);
}

}  // namespace

int mainWindowBarsBottom() {
  auto* main = qobject_cast<QMainWindow*>(mainParent().data());
  if (!main || !main->isVisible()) return std::numeric_limits<int>::min();
  int bottom = main->frameGeometry().top();
  if (QWidget* central = main->centralWidget())
    return std::max(bottom, central->mapToGlobal(QPoint(0, 0)).y());
  for (QWidget* bar : main->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (bar->isVisible() && (qobject_cast<QMenuBar*>(bar) || qobject_cast<QToolBar*>(bar)))
      bottom = std::max(bottom, bar->mapToGlobal(QPoint(0, bar->height())).y());
  return bottom;
}

void cascadeFrom(QWidget* window, QWidget* opener) {
  watchDialogs();
  window->setProperty(kCascaded, true);
  comeToFrontWhenShown(window);
  if (!opener) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) window->move(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
    return;
  }
  // One title bar down and right, so the opener's caption stays readable.
  const QPoint step(32, 32);
  const QRect area = opener->screen() ? opener->screen()->availableGeometry() : QRect(0, 0, 640, 480);
  QPoint target = opener->frameGeometry().topLeft() + step;
  // The main window's menu and tool bar stay in sight: nothing opens over
  // them while the main window is where the window would go.
  const int barsBottom = mainWindowBarsBottom();
  QWidget* main = mainParent().data();
  auto clearOfBars = [&](QPoint p) {
    if (!main || main == window || p.y() >= barsBottom) return p;
    const QRect mainFrame = main->frameGeometry();
    const QRect placed(p, window->frameGeometry().size().expandedTo(window->size()));
    if (placed.right() < mainFrame.left() || placed.left() > mainFrame.right()) return p;
    p.setY(barsBottom);
    return p;
  };
  auto keepOnScreen = [&](QPoint p) {
    p = clearOfBars(p);
    if (p.x() + window->width() > area.right()) p.setX(area.left());
    if (p.y() + window->height() > area.bottom()) p.setY(std::max(area.top(), std::min(barsBottom, area.bottom() - window->height())));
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

namespace {

// The window a dialog just closed gave the front back to: until another
// window is active, new dialogs belong to it.
QPointer<QWidget>& returnedTo() {
  static QPointer<QWidget> w;
  return w;
}

// Counts the windows shown, so that a window opened by the answer of a
// dialog (a preview after "Send to:") keeps the front.
int& windowsShown() {
  static int n = 0;
  return n;
}

constexpr const char* kRaisedFrom = "qvRaisedFrom";
// The count of windows shown when a window was shown.
constexpr const char* kShownAt = "qvShownAt";

// Watches every window of the application: a dialog opens centred on the
// window that raised it (its parent), every window is kept on the screen,
// and when a dialog closes the window that raised it comes back to the
// front with the keyboard focus.
class DialogWatcher : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip) return false;
    switch (event->type()) {
      case QEvent::Show:
        shown(widget);
        break;
      case QEvent::Hide:
        if (!widget->isVisible()) hidden(widget);
        break;
      case QEvent::WindowActivate:
        if (widget != returnedTo().data() && !qobject_cast<QDialog*>(widget)) returnedTo() = nullptr;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static void shown(QWidget* window) {
    window->setProperty(kShownAt, ++windowsShown());
    auto* dialog = qobject_cast<QDialog*>(window);
    QWidget* raiser = dialog && dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (raiser && raiser->isVisible()) {
      dialog->setProperty(kRaisedFrom, QVariant::fromValue(QPointer<QWidget>(raiser)));
      // A dialog the caller placed itself (cascaded) stays where it was put.
      if (!dialog->property(kCascaded).toBool()) centreOn(dialog, raiser);
    }
    keepOnScreen(window);
    // The window manager may place it once more when it maps it.
    QPointer<QWidget> guard(window);
    QTimer::singleShot(0, window, [guard] {
      if (guard && guard->isVisible()) keepOnScreen(guard);
    });
  }

  static void hidden(QWidget* window) {
    const QPointer<QWidget> raiser = window->property(kRaisedFrom).value<QPointer<QWidget>>();
    if (!raiser || !raiser->isVisible()) return;
    // A window opened while it was up (the preview a print's meter was
    // showing the way to) keeps the front: the meter closes after it.
    if (windowsShown() != window->property(kShownAt).toInt()) return;
    returnedTo() = raiser;
    const int shownBefore = windowsShown();
    raiser->raise();
    raiser->activateWindow();
    // Once the window manager has given the focus where it likes, the
    // raiser takes it back, unless the dialog's answer opened a window.
    QTimer::singleShot(0, raiser, [raiser, shownBefore] {
      if (raiser && raiser->isVisible() && windowsShown() == shownBefore && !QApplication::activeModalWidget()) {
        raiser->raise();
        raiser->activateWindow();
      }
    });
  }
};

void watchDialogs() {
  static bool watching = false;
  if (watching || !qApp) return;
  watching = true;
  qApp->installEventFilter(new DialogWatcher(qApp));
}

}  // namespace

QWidget* dialogParent() {
  watchDialogs();
  if (QWidget* w = concerned().data()) return w;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
  QWidget* active = QApplication::activeWindow();
  // The focus may still be on its way back to the window a dialog closed
  // over: the next dialog belongs to that window, not to the main window.
  if (QWidget* back = returnedTo().data(); back && back->isVisible() && (!active || active == mainParent().data()))
    return back;
  if (active) return active;
  return mainParent().data();
}

void setDialogParent(QWidget* window) { mainParent() = window; }

QWidget* mainWindow() { return mainParent().data(); }

ConcernedWindow::ConcernedWindow(QWidget* window) : previous_(concerned().data()) { concerned() = window; }

ConcernedWindow::~ConcernedWindow() { concerned() = previous_; }

}  // namespace qv::kit
