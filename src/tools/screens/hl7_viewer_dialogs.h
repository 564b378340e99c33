// The HL7 viewer's two modal dialogs: the message ("o61400": delimiters,
// one grid line per segment) and the segment detail ("o61401": one line per
// field with its name). Their lines come from tools/hl7_viewer.h; the grid
// of the message draws only the lines in view, so a file of a million
// segments opens at once.
#pragma once

#include <memory>
#include <string_view>

#include "platform/kit/qt/dialog.h"
#include "tools/hl7_viewer.h"

class QTableView;
class QListWidget;

namespace qv {

class Hl7ViewerDialog : public kit::KitDialog {
 public:
  Hl7ViewerDialog(QWidget* parent, const Hl7ViewerCall& call);

  // "Select": the detail of the highlighted segment (none: nothing).
  void selectCurrent();

  QTableView* grid() const { return grid_; }
  const Hl7ViewerCall& call() const { return call_; }

 private:
  Hl7ViewerCall call_;
  QTableView* grid_ = nullptr;
};

class Hl7SegmentDialog : public kit::KitDialog {
 public:
  Hl7SegmentDialog(QWidget* parent, std::string_view segment, const Hl7Delimiters& delimiters);
  QListWidget* lines() const { return lines_; }

 private:
  QListWidget* lines_ = nullptr;
};

// Shows the viewer modally and returns when it is closed.
void showHl7Viewer(const Hl7ViewerCall& call);
// Shows the detail of one segment modally.
void showHl7SegmentDetail(std::string_view segment, const Hl7Delimiters& delimiters, QWidget* parent);

// Registers the viewer with the tools core; its loads run off the GUI
// thread.
void installHl7ViewerWindow();

}  // namespace qv
