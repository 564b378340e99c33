// Dialogs of the standard dialog sizing: a named, captioned QDialog of a
// fixed size that opens centred on the screen, modal or non-modal.
#pragma once

#include <QDialog>
#include <string>

namespace qv::kit {

class KitDialog : public QDialog {
 public:
  // width and height in pixels.
  KitDialog(QWidget* parent, const std::string& name, const std::string& caption, int width, int height);
  // A dialog sized as fractions of the nominal screen: 480/heightDivisor
  // high by 640/widthDivisor wide.
  static KitDialog* sized(QWidget* parent, const std::string& name, const std::string& caption,
                          double heightDivisor, double widthDivisor);

  // Shows the dialog modally and returns when it is closed.
  int runModal();
  // The same, cascaded from opener (a window of its own raised from a
  // dialog, which must not hide the dialog's caption).
  int runModalCascaded(QWidget* opener);
  // Shows the dialog non-modally; the caller goes on at once. The dialog
  // deletes itself when closed.
  void showModeless();
  // Centres the dialog on the screen.
  void centre();

  // The window rules of the viewers and listings. A window lives until the
  // user closes it: it has no parent (closing the window that opened it
  // leaves it open), is non-modal, deletes itself when closed and opens
  // cascaded from its opener (nullptr: centred).
  void showAsWindow(QWidget* opener);
  // Lets the user resize the dialog; the size it was made with is the
  // starting size and the smallest is minWidth by minHeight.
  void makeResizable(int minWidth, int minHeight);
  // Shows the dialog and waits until it is closed, blocking only the
  // window it was made for (its parent); windows opened while it waits
  // stay usable. Returns the dialog's result.
  int runWithoutFreezing(QWidget* opener);
  // As runWithoutFreezing, where the dialog stands now.
  int runWithoutFreezingInPlace();
};

// Moves a window that is about to be shown to the cascade position below
// and right of opener, stepping further while another visible window
// already stands there, never over the main window's menu and tool bar, and
// keeping it on the screen. Without an opener it is centred on the screen.
// When shown, the window comes to the front with the focus.
void cascadeFrom(QWidget* window, QWidget* opener);

// Centres window on the window over stands in, kept on the screen.
void centreOn(QWidget* window, QWidget* over);
// Moves a window that stands partly off its screen back onto it.
void keepOnScreen(QWidget* window);
// Where a window of size at topLeft stands once kept inside area.
QPoint onScreen(QPoint topLeft, QSize size, const QRect& area);
// A widget property: true on a window placed by cascadeFrom, which is not
// centred again on its parent when shown.
inline constexpr const char* kCascaded = "qvCascaded";

// The screen row just below the main window's menu and tool bar (the lowest
// int when there is no main window shown).
int mainWindowBarsBottom();

// How a control follows its dialog when the dialog is resized.
enum class Follow {
  Width = 1,        // grows with the dialog's width
  Height = 2,       // grows with the dialog's height
  RightEdge = 4,    // keeps its distance to the right edge
  BottomEdge = 8,   // keeps its distance to the bottom edge
};
inline Follow operator|(Follow a, Follow b) { return static_cast<Follow>(static_cast<int>(a) | static_cast<int>(b)); }
// Makes widget (a child of dialog) follow the dialog's size from now on.
void follow(QWidget* dialog, QWidget* widget, Follow how);

// The window new dialogs are parented to: the window a notice concerns
// (ConcernedWindow) when one is set, else the active window, else the main
// window set with setDialogParent.
QWidget* dialogParent();
void setDialogParent(QWidget* window);
// The main window set with setDialogParent (may be nullptr).
QWidget* mainWindow();

// While it lives, the alerts and notices that the core shows concern
// window: they are parented to it and centred on it.
class ConcernedWindow {
 public:
  explicit ConcernedWindow(QWidget* window);
  ~ConcernedWindow();
  ConcernedWindow(const ConcernedWindow&) = delete;
  ConcernedWindow& operator=(const ConcernedWindow&) = delete;

 private:
  QWidget* previous_;
};

}  // namespace qv::kit
