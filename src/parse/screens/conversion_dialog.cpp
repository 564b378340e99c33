/*
 * Builds the modal conversion dialog and the small button choosers that set its type. The
 * constructor lays out the type line and the source, destination and options fields from the
 * incoming ParseRequest, and its buttons open choosers or pickers that write back into those
 * fields or into request_.type. Begin and Exit both copy the field text into request_ through
 * readFields and set finished_; Exit also clears the type, which is how a caller tells that the
 * dialog was left. Closing the window or rejecting it goes through exitDialog, and
 * installConversionDialog registers completeConversionInDialog with setConversionDialog so that a
 * run can show the dialog.
 */
#include "parse/screens/conversion_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "base/state.h"
#include "parse/run/conversion_runner.h"
#include "parse/screens/layout.h"
#include "platform/files/files.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"

namespace qv {

namespace {

// Moves a widget down so that it starts below another (with a small gap).
void keepBelow(QWidget* widget, const QWidget* above, int gap = 2) {
  // The lowest allowed top is the bottom edge of above plus the gap: above at y 40 with height 20
  // gives 62. A widget is only ever moved down, never up.
  const int minimumY = above->y() + above->height() + gap;
  if (widget->y() < minimumY) widget->move(widget->x(), minimumY);
}

constexpr std::string_view kDialogCaption = "X12 Conversion";

// A small modal chooser: one button per choice, one under the other.
std::optional<std::string> chooseOne(QWidget* parent, const std::string& name, const std::string& caption,
                                     double heightDivisor, const std::vector<std::string>& choices) {
  // Each button's lambda keeps its own copy of choice and sets chosen before it accepts. A chooser
  // closed without a click leaves chosen as nullopt. Rows start at 1 and step by 1, so three
  // choices stack at rows 1, 2 and 3.
  const kit::UnitRect size = kit::dialogSize(heightDivisor, 2.5);
  kit::KitDialog dialog(parent, name, caption, kit::px(size.width), kit::px(size.height));
  std::optional<std::string> chosen;
  double row = 1;
  for (const std::string& choice : choices) {
    kit::addButton(&dialog, "o" + choice, choice, {row, 9, 4, 1.2}, [&dialog, &chosen, choice] {
      chosen = choice;
      dialog.accept();
    });
    row += 1;
  }
  dialog.runModal();
  return chosen;
}

}  // namespace

std::optional<std::string> chooseSourceFormat(QWidget* parent) {
  return chooseOne(parent, "o61104", "Source Format", 3, {"X12", "CSV", "XML"});
}

std::optional<std::string> chooseX12OutputType(QWidget* parent) {
  return chooseOne(parent, "o61102", "Parser Output Type", 4, {"CSV", "XML"});
}

// For example, X12 then XML gives "X12,XML", while CSV gives "CSV,X12" without a second chooser.
std::string chooseConversionType(QWidget* parent, const std::string& currentType) {
  const std::optional<std::string> source = chooseSourceFormat(parent);
  if (!source) return currentType;
  if (matchesKey(*source, "X12")) {
    const std::optional<std::string> target = chooseX12OutputType(parent);
    // When the second chooser is closed, the type is the bare source, such as "X12".
    return target ? *source + "," + *target : *source;
  }
  return *source + ",X12";
}

std::string pickDestinationFolder(const std::string& type, const std::string& workingFolder) {
  // An ODBC type opens no picker. The empty answer becomes nullopt in usablePath, so the
  // destination field keeps its text.
  if (matchesKey(type, "ODBC")) return {};
  return ui().pickFolder("Destination Folder", workingFolder);
}

ConversionDialog::ConversionDialog(QWidget* parent, std::string startFolder, std::string workingFolder,
                                   ParseRequest request)
    : kit::KitDialog(parent, "o61101", std::string(kDialogCaption), 0, 0),
      startFolder_(std::move(startFolder)),
      workingFolder_(std::move(workingFolder)),
      request_(std::move(request)) {
  // The minimum equals the starting size, so the dialog can only grow; the maximum is left
  // unbounded.
  const kit::UnitRect size = kit::dialogSize(1.2, 1.4);
  // The starting size; the dialog can grow so long paths can be read.
  setMinimumSize(kit::px(size.width), kit::px(size.height));
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(kit::px(size.width), kit::px(size.height));
  centre();

  // Buttons count columns of 9.6 pixels, labels and fields of 9.
  const double field = kit::kWholeColumn;
  kit::addButton(this, "oExit", "Exit", {0.5, 16, 3, 1.2}, [this] { exitDialog(); });
  kit::addButton(this, "oBegin", "Begin", {0.5, 10, 3, 1.2}, [this] { begin(); });
  QWidget* typeButton = kit::addButton(this, "oType", "-", {2, 2, 1.5, 1.2}, [this] { chooseType(); });
  QLabel* typeCaption = kit::addLabel(this, "oTypeCaption", "I/O Type : ", {2, 5, 5, 1.2, 1, field});
  typeCaption->adjustSize();
  keepRightOf(typeCaption, typeButton);
  type_ = kit::addLabel(this, "oTypeValue", std::string(trimBlanks(request_.type)), {2, 11, 12, 1.2, 1, field});
  keepRightOf(type_, typeCaption);
  QLabel* sourceLabel = kit::addLabel(this, "oSourceLabel", "Source : ", {3.7, 2, 4, 1.2, 1, field});
  sourceLabel->adjustSize();
  QWidget* sourceFolder =
      kit::addButton(this, "oSourceFolder", "Folder", {3.5, 5.5, 3, 1.2}, [this] { chooseSourceFolder(); });
  keepRightOf(sourceFolder, sourceLabel);
  QWidget* sourceFile = kit::addButton(this, "oSourceFile", "File", {3.5, 9.5, 3, 1.2}, [this] { chooseSourceFile(); });
  keepRightOf(sourceFile, sourceFolder);
  source_ = kit::addEdit(this, "oSource", std::string(trimBlanks(request_.source)), {4.5, 2, 25, 1.2, 1, field});
  // The edit is pushed under the Folder button so that the two cannot overlap.
  keepBelow(source_, sourceFolder);
  QLabel* destinationLabel = kit::addLabel(this, "oDestinationLabel", "Destination : ", {6.2, 2, 6, 1.2, 1, field});
  destinationLabel->adjustSize();
  QWidget* destinationFolder =
      kit::addButton(this, "oDestinationFolder", "Folder", {6, 8, 3, 1.2}, [this] { chooseDestinationFolder(); });
  keepRightOf(destinationFolder, destinationLabel);
  destination_ =
      kit::addEdit(this, "oDestination", std::string(trimBlanks(request_.slot3)), {7, 2, 25, 1.2, 1, field});
  keepBelow(destination_, destinationFolder);
  // A second "-" button opens the same type chooser as the first.
  QWidget* typeButton2 = kit::addButton(this, "oType2", "-", {9, 2, 1.5, 1.2}, [this] { chooseType(); });
  QLabel* optionsLabel = kit::addLabel(this, "oOptionsLabel", "Options :", {9, 5, 5, 1.2, 1, field});
  optionsLabel->adjustSize();
  keepRightOf(optionsLabel, typeButton2);
  options_ = kit::addEdit(this, "oOptions", std::string(trimBlanks(request_.options)), {10, 2, 25, 1.2, 1, field});
  keepBelow(options_, typeButton2);
  // Each tooltip shows the full text, since a path can be wider than its field.
  for (QLineEdit* edit : {source_, destination_, options_}) edit->setToolTip(edit->text());
  fitFieldsToWidth();
}

void ConversionDialog::resizeEvent(QResizeEvent* event) {
  kit::KitDialog::resizeEvent(event);
  fitFieldsToWidth();
}

// Fields and the type line follow the dialog's width.
void ConversionDialog::fitFieldsToWidth() {
  for (QWidget* w : {static_cast<QWidget*>(source_), static_cast<QWidget*>(destination_),
                     static_cast<QWidget*>(options_), static_cast<QWidget*>(type_)}) {
    // A field that is still null is skipped, so the call does nothing harmful before the
    // constructor has built it.
    if (!w) continue;
    // Each field stretches to 12 pixels short of the right edge and is never narrower than 40. A
    // dialog 400 wide with a field at x 20 gives a width of 368.
    w->resize(std::max(40, width() - w->x() - 12), w->height());
  }
}

void ConversionDialog::readFields() {
  request_.source = kit::fromQt(source_->text());
  // The destination text goes into both slot3 and destination, so the two always match after a
  // read.
  request_.slot3 = kit::fromQt(destination_->text());
  request_.destination = request_.slot3;
  request_.options = kit::fromQt(options_->text());
}

void ConversionDialog::begin() {
  readFields();
  // Setting finished_ keeps closeEvent and reject from running exitDialog afterwards and clearing
  // the type after Begin.
  finished_ = true;
  accept();
}

void ConversionDialog::exitDialog() {
  readFields();
  // An empty type is how the caller learns that the dialog was left without Begin.
  request_.type.clear();
  finished_ = true;
  accept();
}

void ConversionDialog::closeEvent(QCloseEvent* event) {
  // Closing the window before Begin or Exit counts as Exit.
  if (!finished_) exitDialog();
  event->accept();
}

void ConversionDialog::reject() {
  // A reject before finishing goes through exitDialog, which accepts the dialog. The base reject
  // runs only once the dialog has finished.
  if (!finished_) {
    exitDialog();
    return;
  }
  kit::KitDialog::reject();
}

void ConversionDialog::chooseType() {
  // When the first chooser is closed, the old type comes back, so the label does not change.
  request_.type = chooseConversionType(this, request_.type);
  type_->setText(kit::toQt(request_.type));
}

std::optional<std::string> ConversionDialog::usablePath(const std::string& picked) {
  // An empty answer means the picker was cancelled; no warning is shown.
  if (picked.empty()) return std::nullopt;
  std::optional<std::string> path = pathWithoutBlanks(picked);
  // When pathWithoutBlanks gives nullopt, the user is warned and the caller leaves its field as it
  // was.
  if (!path) ui().alert(std::string(kPathHasBlankWarning));
  return path;
}

void ConversionDialog::chooseSourceFile() {
  if (auto path = usablePath(ui().pickOpenFile("Select X12 File", workingFolder_, "*.*"))) {
    source_->setText(kit::toQt(*path));
    source_->setToolTip(source_->text());
  }
}

void ConversionDialog::chooseSourceFolder() {
  if (auto path = usablePath(ui().pickFolder("Source Folder", workingFolder_))) {
    source_->setText(kit::toQt(*path));
    source_->setToolTip(source_->text());
  }
}

void ConversionDialog::chooseDestinationFolder() {
  // For an ODBC type the picker answers with an empty text, so the field stays unchanged.
  if (auto path = usablePath(pickDestinationFolder(request_.type, workingFolder_))) {
    destination_->setText(kit::toQt(*path));
    destination_->setToolTip(destination_->text());
  }
}

ParseRequest completeConversionInDialog(const std::string& startFolder, const std::string& workingFolder,
                                        ParseRequest request) {
  ConversionDialog dialog(kit::dialogParent(), startFolder, workingFolder, std::move(request));
  dialog.runModal();
  // After runModal returns, request_ holds what Begin or Exit read from the fields.
  return dialog.request();
}

void installConversionDialog() {
  setConversionDialog([](const RunRequest& door, ParseRequest request) {
    // The runner's folders are filesystem paths and are turned into strings for the dialog.
    return completeConversionInDialog(door.startFolder.string(), door.workingFolder.string(), std::move(request));
  });
}

}  // namespace qv
