// The export screens: the field selection dialog driven by its buttons,
// and the map generator's three dialogs.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <cstdlib>
#include <string>

#include "export/fields/export_map.h"
#include "export/field_selection.h"
#include "export/registries_scope.h"
#include "export/screens/export_screens.h"
#include "export/screens/field_selection_dialog.h"
#include "export/screens/generator_dialogs.h"
#include "listings/listing_fixture.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "viewer/modal_script.h"

namespace qv::exporting {
namespace {

using qvtest::TempDir;

// The ASSERT returns only from click, not from the calling test. processEvents lets the work
// queued by the click finish before the caller checks the dialog.
void click(QWidget* window, const char* name) {
  auto* button = window->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
  QApplication::processEvents();
}

// Collects the first-column text of each row of the named table. A missing view yields an empty
// list, so checks against it fail by comparison rather than by crashing.
std::vector<std::string> gridLines(QWidget* window, const char* name) {
  auto* view = window->findChild<QTableView*>(name);
  std::vector<std::string> lines;
  if (!view) return lines;
  for (int r = 0; r < view->model()->rowCount(); ++r)
    lines.push_back(kit::fromQt(view->model()->index(r, 0).data().toString()));
  return lines;
}

// Writes the window's picture to QV_SCREENSHOT_DIR when it is set (the
// user guide's pictures are made this way).
void saveShot(QWidget* w, const char* name) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  // An empty QV_SCREENSHOT_DIR is treated the same as an unset one.
  if (!out || !*out) return;
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(QString::fromStdString(std::string(out) + "/" + name + ".png")));
}

// Sets the current row that oAdd and oRemove act on. In the export test, selecting row 1 and
// clicking Add twice adds rows 1 and 2, so Add moves the current row down one.
void selectRow(QWidget* window, const char* name, int row) {
  auto* view = window->findChild<QTableView*>(name);
  view->setCurrentIndex(view->model()->index(row, 0));
}

// Loads an X12 fixture and prepares the dialog state with per-set claim numbering, maps kept in
// folder. EXPECT_TRUE does not stop the test, so a failed preparation still reaches the
// dereference.
std::shared_ptr<FieldSelection> stateOver(const char* fixture, const std::string& setType, FieldSelectionMode mode,
                                          const std::filesystem::path& folder) {
  const SegmentTable table = qvtest::loadX12Text(qvtest::readFile(qvtest::fixture(fixture)));
  FieldSelectionCall call;
  // The shared table is a copy of the local one; the claim starts are found on the local one.
  call.sharedTable = std::make_shared<SegmentTable>(table);
  call.claimStarts = findClaimStarts(table, ClaimNumbering::Set);
  call.setType = setType;
  call.selectionMode = mode;
  call.numbering = ClaimNumbering::Set;
  call.mapFolder = folder;
  std::optional<FieldSelection> state = prepareFieldSelection(call);
  EXPECT_TRUE(state);
  return std::make_shared<FieldSelection>(std::move(*state));
}

// The dialog opens at a size that shows its descriptions whole and many
// rows, Begin answers Enter, and a resized dialog lays its controls out
// again: the lists grow, the buttons below them stay clear of them.
TEST(FieldSelectionDialog, OpensReadableBeginsOnEnterAndLaysOutWhenResized) {
  qvtest::ExportRegistriesScope registries;
  TempDir dir;
  ScriptedUi ui;
  UiScope scope(ui);
  ui.answerChoice(0);  // CSV
  auto state = stateOver("listings/837p_two_clms.x12", "837", FieldSelectionMode::Export, dir.path());
  QWidget* dialog = showFieldSelectionDialog(state);
  auto* available = dialog->findChild<QTableView*>("oAvailable");
  auto* selected = dialog->findChild<QTableView*>("oExportFields");
  ASSERT_TRUE(available && selected);
  QApplication::processEvents();
  // Whole names: the widest description fits the list without scrolling.
  int widest = 0;
  for (const ExportFieldDefinition& row : state->catalogue)
    widest = std::max(widest, available->fontMetrics().horizontalAdvance(kit::toQt(row.description)));
  EXPECT_GE(available->viewport()->width(), widest);
  // Dividing the list's height by the default row height counts the visible rows; at least 15 must
  // fit.
  EXPECT_GE(available->height() / available->verticalHeader()->defaultSectionSize(), 15);
  EXPECT_TRUE(dialog->findChild<QPushButton*>("oBegin")->isDefault());
  EXPECT_FALSE(dialog->findChild<QPushButton*>("oExit")->isDefault());

  // Each lower button must overlap neither list and must end inside the dialog. The header label
  // must stay clear of the selected list.
  auto clearOfTheLists = [&] {
    for (const char* name : {"oGenerate", "oSave", "oHeader"}) {
      const QRect button = dialog->findChild<QPushButton*>(name)->geometry();
      EXPECT_FALSE(button.intersects(available->geometry())) << name;
      EXPECT_FALSE(button.intersects(selected->geometry())) << name;
      EXPECT_LE(button.bottom(), dialog->height()) << name;
    }
    EXPECT_FALSE(dialog->findChild<QLabel*>("oHeaderLabel")->geometry().intersects(selected->geometry()));
  };
  clearOfTheLists();
  const int listHeight = available->height();
  dialog->resize(dialog->width() + 200, dialog->height() + 300);
  QApplication::processEvents();
  // The available list takes all 300 extra pixels of height.
  EXPECT_EQ(available->height(), listHeight + 300);
  clearOfTheLists();
  dialog->close();
  QApplication::processEvents();
}

TEST(FieldSelectionDialog, ExportModeAddsRemovesTogglesTheHeaderAndSaves) {
  qvtest::ExportRegistriesScope registries;
  TempDir dir;
  ScriptedUi ui;
  UiScope scope(ui);
  ui.answerChoice(0);  // CSV
  auto state = stateOver("listings/837p_two_clms.x12", "837", FieldSelectionMode::Export, dir.path());
  // The state starts from one empty name. After the two adds, the grid lists only the added
  // fields.
  state->selection = {""};
  QWidget* dialog = showFieldSelectionDialog(state);
  EXPECT_EQ(dialog->objectName(), "CTLD70204");
  EXPECT_EQ(kit::fromQt(dialog->windowTitle()), "Export Data to CSV");
  EXPECT_FALSE(dialog->isModal());
  // Export mode has no Print button; the print-layout test checks the reverse, no Begin.
  EXPECT_EQ(dialog->findChild<QPushButton*>("oPrint"), nullptr);
  const std::vector<std::string> available = gridLines(dialog, "oAvailable");
  // This 837 fixture gives 231 catalogue rows, one of the 837 sizes the samples test accepts.
  ASSERT_EQ(available.size(), 231u);
  EXPECT_EQ(available[0], "Subscriber First Name");

  selectRow(dialog, "oAvailable", 1);
  click(dialog, "oAdd");
  click(dialog, "oAdd");
  EXPECT_EQ(gridLines(dialog, "oExportFields"),
            (std::vector<std::string>{"Subscriber Last Name", "Subscriber Middle Initial"}));
  selectRow(dialog, "oExportFields", 0);
  click(dialog, "oRemove");
  EXPECT_EQ(gridLines(dialog, "oExportFields"), std::vector<std::string>{"Subscriber Middle Initial"});

  auto* label = dialog->findChild<QLabel*>("oHeaderLabel");
  EXPECT_EQ(kit::fromQt(label->text()), "Header in file is OFF");
  click(dialog, "oHeader");
  EXPECT_EQ(kit::fromQt(label->text()), "Header in file is ON");
  // Turning the header on sets the state's headerFlag as well as the label.
  EXPECT_EQ(state->headerFlag, "HO");
  saveShot(dialog, "export_field_selection");

  click(dialog, "oSave");
  // Save writes v7837p.xml into the map folder. Read back, it holds the one field still selected.
  EXPECT_EQ(readXmlMap(qvtest::readFile(dir / "v7837p.xml")), ExportMap{"SUBMI"});

  // Begin answers the notice while no export engine is in the build, and
  // the dialog stays with the user's selection.
  click(dialog, "oBegin");
  // Begin leaves an alert and keeps the dialog open with its selection; only Exit hides it.
  EXPECT_EQ(ui.promptsOf("alert").back().text, "Not available in this build.");
  EXPECT_TRUE(dialog->isVisible());
  click(dialog, "oExit");
  EXPECT_FALSE(dialog->isVisible());
}

TEST(FieldSelectionDialog, PrintLayoutButtonsPrintAndClose) {
  qvtest::ExportRegistriesScope registries;
  TempDir dir;
  ScriptedUi ui;
  UiScope scope(ui);
  auto state = stateOver("export/two_claims.835", "835", FieldSelectionMode::PrintLayout, dir.path());
  state->selection = {"CLAIMPATCTL"};
  QWidget* dialog = showFieldSelectionDialog(state);
  EXPECT_EQ(kit::fromQt(dialog->windowTitle()), "Print Field Select");
  EXPECT_EQ(dialog->findChild<QPushButton*>("oBegin"), nullptr);
  EXPECT_EQ(gridLines(dialog, "oPrintFields"), std::vector<std::string>{"Claim Patient Control Number"});
  saveShot(dialog, "export_print_layout");
  // The clipboard choice is scripted before Print so the layout's text can be read back from
  // ScriptedUi.
  ui.answerChoice(2);  // Clipboard
  click(dialog, "oPrint");
  // Each claim's patient control number is written as a space-padded line ending in CRLF, followed
  // by one empty CRLF line. The dialog closes after printing.
  EXPECT_EQ(ui.clipboardText(), "PCN0077              \r\nPCN0078              \r\n\r\n");
  EXPECT_FALSE(dialog->isVisible());
}

TEST(GeneratorDialogs, ButtonsAndTheCountEntry) {
  qvtest::ExportRegistriesScope registries;
  {
    // ModalScript runs the action on the modal dialog with that object name while the run function
    // waits for its answer.
    qvtest::ModalScript script;
    script.then("CTL702MAPE", [](QWidget* d) {
      EXPECT_EQ(kit::fromQt(d->windowTitle()), "Select Transaction Type");
      // The dialog holds eight buttons.
      EXPECT_EQ(d->findChildren<QPushButton*>().size(), 8);
      d->findChild<QPushButton*>("o276")->click();
    });
    // The o276 button yields 7, and closing the window yields 1; the file type dialog likewise
    // gives 2 for oXml and 1 when closed.
    EXPECT_EQ(runTransactionTypeDialog(), 7);
  }
  {
    qvtest::ModalScript script;
    script.then("CTL702MAPE", [](QWidget* d) { d->close(); });
    EXPECT_EQ(runTransactionTypeDialog(), 1);
  }
  {
    qvtest::ModalScript script;
    script.then("CTL702MAPB", [](QWidget* d) {
      EXPECT_EQ(kit::fromQt(d->windowTitle()), "Number of service lines to include?");
      auto* entry = d->findChild<QLineEdit*>("oCount");
      // The entry opens with the default passed in, leading space kept.
      EXPECT_EQ(kit::fromQt(entry->text()), " 10");
      entry->setText("12345");
      d->findChild<QPushButton*>("oContinue")->click();
    });
    // Typing "12345" returns "123": only the first three characters come back.
    EXPECT_EQ(runCountDialog(" 10", "Number of service lines to include?"), "123");
  }
  {
    qvtest::ModalScript script;
    script.then("CTL702MAPC", [](QWidget* d) { d->findChild<QPushButton*>("oXml")->click(); });
    EXPECT_EQ(runFileTypeDialog(), 2);
  }
  {
    qvtest::ModalScript script;
    script.then("CTL702MAPC", [](QWidget* d) { d->close(); });
    EXPECT_EQ(runFileTypeDialog(), 1);
  }
}

}  // namespace
}  // namespace qv::exporting
