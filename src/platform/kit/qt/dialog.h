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
  // Shows the dialog non-modally; the caller goes on at once. The dialog
  // deletes itself when closed.
  void showModeless();
  // Centres the dialog on the screen.
  void centre();
};

// The window new dialogs are parented to: the active window, else the main
// window set with setDialogParent.
QWidget* dialogParent();
void setDialogParent(QWidget* window);

}  // namespace qv::kit
