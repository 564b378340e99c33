// The frame window: a main window with a menu bar, a tool bar of image
// buttons (two text rows each, a tool tip, optionally a drop-down menu)
// and a status bar. Menu items show their prompt in the status bar while
// highlighted.
#pragma once

#include <QMainWindow>
#include <functional>
#include <string>

class QToolBar;
class QToolButton;
class QMenu;
class QLabel;

namespace qv::kit {

class FrameWindow : public QMainWindow {
 public:
  // A window named name with title, spanning text rows rowFrom to rowTo and
  // columns columnFrom to columnTo of the standard sizing.
  FrameWindow(const std::string& name, const std::string& title, double rowFrom, double rowTo,
              double columnFrom, double columnTo);

  // The tool bar, created on first use with buttons of the given size and
  // images of the given size.
  QToolBar* toolBar(int buttonWidth = 80, int buttonHeight = 50, int imageSize = 32);
  // Adds a button; its text is laid out in two rows. A drop-down menu, when
  // given, opens from the arrow beside the button; fill (when given) is
  // called to refill it each time before it shows.
  QToolButton* addToolButton(const std::string& name, const std::string& text, const std::string& tip,
                             const QIcon& image, std::function<void()> onClick, QMenu* dropDown = nullptr,
                             std::function<void(QMenu*)> fill = {});

  // The status bar's fixed text.
  void setStatusText(const std::string& text);
  QLabel* statusLabel() const { return status_; }

 private:
  QToolBar* toolBar_ = nullptr;
  QLabel* status_ = nullptr;
  int buttonWidth_ = 80;
  int buttonHeight_ = 50;
};

// Splits a caption into two rows at the blank nearest its middle ("Database
// Parser" -> "Database\nParser"); a one-word caption stays one row.
QString twoRowCaption(const QString& text);

// Adds a menu item with a status-bar prompt (the caption when empty).
QAction* addMenuItem(QMenu* menu, const std::string& name, const std::string& caption,
                     const std::string& prompt, std::function<void()> onChoose);

}  // namespace qv::kit
