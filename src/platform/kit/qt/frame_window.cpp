/*
 * Builds the program's main window and fits its rectangle onto the primary screen, whose size is
 * given in text rows and columns. It also creates a tool bar once, fills it with image buttons
 * that have two-row captions, and shows the status bar's own label. Every button click and menu
 * item choice first asks remindOfWaitingChoice whether a waiting choice dialog blocks it, and only
 * then runs its callback through runGuarded. The first toolBar call fixes the button size:
 * addToolButton calls toolBar with the defaults, so custom sizes must be passed before the first
 * button is added.
 */
#include "platform/kit/qt/frame_window.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "platform/kit/error_handler.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/qt/waiting_choice.h"
#include "platform/kit/sizing.h"

namespace qv::kit {

namespace {

// The window's rectangle made to fit the screen's free area: smaller when
// the screen is, and moved back onto it.
QRect keptOnScreen(QRect r) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen there is nothing to fit to, so the rectangle is kept as asked.
  if (!screen) return r;
  const QRect area = screen->availableGeometry();
  r.setWidth(std::min(r.width(), area.width()));
  r.setHeight(std::min(r.height(), area.height()));
  // Qt's right() is left + width - 1, hence the + 1. For example, with an area spanning 0 to 1919
  // and a rectangle 800 wide whose left is 1500, the left is clamped to 1120, so the window ends
  // at 1919.
  r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
  return r;
}

// The status bar shows its own text again when the pointer leaves a tool
// button or a menu closes, whatever prompt was shown meanwhile.
class RestoreStatusText : public QObject {
 public:
  RestoreStatusText(QObject* parent, QStatusBar* bar) : QObject(parent), bar_(bar) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // Clearing the temporary message lets the permanent status label show again; returning false
    // lets the button or menu still handle the event itself.
    if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) bar_->clearMessage();
    return false;
  }

 private:
  QStatusBar* bar_;
};

}  // namespace

FrameWindow::FrameWindow(const std::string& name, const std::string& title, double rowFrom, double rowTo,
                         double columnFrom, double columnTo) {
  setObjectName(QString::fromStdString(name));
  setWindowTitle(toQt(title));
  setFont(standardQFont(1));
  // Each span is the difference in rows or columns times kRow or kColumn, passed through px; the
  // start is the row or column itself scaled the same way.
  const int x = px(columnFrom * kColumn), y = px(rowFrom * kRow);
  const int w = px((columnTo - columnFrom) * kColumn), h = px((rowTo - rowFrom) * kRow);
  setGeometry(keptOnScreen(QRect(x, y, w, h)));
  // The label is added with stretch 1, so it fills the bar; a status tip shown meanwhile covers it
  // until RestoreStatusText clears it.
  status_ = new QLabel(this);
  status_->setObjectName("statusText");
  statusBar()->setObjectName("statusBar");
  statusBar()->addWidget(status_, 1);
}

QToolBar* FrameWindow::toolBar(int buttonWidth, int buttonHeight, int imageSize) {
  // Only the first call creates the bar and stores the sizes; later calls ignore their arguments
  // and return the same bar.
  if (!toolBar_) {
    buttonWidth_ = buttonWidth;
    buttonHeight_ = buttonHeight;
    toolBar_ = addToolBar("Tools");
    toolBar_->setObjectName("toolBar");
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(imageSize, imageSize));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  }
  return toolBar_;
}

QToolButton* FrameWindow::addToolButton(const std::string& name, const std::string& text, const std::string& tip,
                                        const QIcon& image, std::function<void()> onClick, QMenu* dropDown,
                                        std::function<void(QMenu*)> fill) {
  QToolBar* bar = toolBar();
  auto* button = new QToolButton(bar);
  button->setObjectName(QString::fromStdString(name));
  button->setText(twoRowCaption(toQt(text)));
  // The accessible name keeps the caption on one line; only the visible text gets the line break.
  button->setAccessibleName(toQt(text));
  button->setToolTip(toQt(tip));
  button->setStatusTip(toQt(tip));
  button->setIcon(image);
  button->setIconSize(bar->iconSize());
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setFont(standardQFont(4));
  // Two rows of text under the image need a little more than the nominal
  // height in the fonts of this system; the width stays fixed.
  button->setMinimumSize(buttonWidth_, buttonHeight_);
  // A button with a drop-down may grow 16 pixels wider so the menu arrow fits beside the fixed
  // caption width.
  button->setMaximumWidth(buttonWidth_ + (dropDown ? 16 : 0));
  if (onClick)
    QObject::connect(button, &QToolButton::clicked, button, [button, f = std::move(onClick)] {
      // While a choice dialog waits and this button is not marked, the click only brings that
      // dialog forward and the callback does not run.
      if (!remindOfWaitingChoice(button)) runGuarded(f);
    });
  // The filter is parented to the button (or the menu below), so it is deleted along with it.
  button->installEventFilter(new RestoreStatusText(button, statusBar()));
  if (dropDown) {
    button->setMenu(dropDown);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    dropDown->installEventFilter(new RestoreStatusText(dropDown, statusBar()));
    // An empty list still opens as a visible menu that says so, never as an
    // invisible popup that takes the next click.
    QObject::connect(dropDown, &QMenu::aboutToShow, dropDown, [dropDown, fill] {
      // fill runs each time the menu is about to show, before the empty check, so the check sees
      // the items as just refilled.
      if (fill) fill(dropDown);
      if (dropDown->actions().isEmpty()) dropDown->addAction(QStringLiteral("(empty)"))->setEnabled(false);
    });
  }
  bar->addWidget(button);
  return button;
}

void FrameWindow::setStatusText(const std::string& text) { status_->setText(toQt(text)); }

QString twoRowCaption(const QString& text) {
  // middle is half the length rounded down; the strict < keeps the earlier of two equally near
  // blanks. For "A B C", middle is 2 and the blanks at 1 and 3 tie, so the result is "A\nB C".
  const int middle = static_cast<int>(text.size()) / 2;
  int best = -1;
  for (int i = 0; i < text.size(); ++i)
    if (text[i] == ' ' && (best < 0 || std::abs(i - middle) < std::abs(best - middle))) best = i;
  // With no blank, such as a one-word or empty caption, the text stays one row.
  if (best < 0) return text;
  QString out = text;
  out[best] = '\n';
  return out;
}

QAction* addMenuItem(QMenu* menu, const std::string& name, const std::string& caption, const std::string& prompt,
                     std::function<void()> onChoose) {
  QAction* a = menu->addAction(toQt(caption));
  a->setObjectName(QString::fromStdString(name));
  // An empty prompt shows the caption itself as the status tip.
  a->setStatusTip(toQt(prompt.empty() ? caption : prompt));
  if (onChoose)
    QObject::connect(a, &QAction::triggered, a, [a, f = std::move(onChoose)] {
      // This is the same guard as on tool buttons: an unmarked item does nothing but remind the
      // user while a choice waits.
      if (!remindOfWaitingChoice(a)) runGuarded(f);
    });
  return a;
}

}  // namespace qv::kit
