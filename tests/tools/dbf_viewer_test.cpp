/*
 * Tests the DBF viewer. It builds a small table with four field types and a deleted second record,
 * then checks the grid's columns, cells, title and copy action. It checks that opening a table for
 * viewing leaves the table and its index unchanged, both in bytes and in write time, even with
 * stray bytes after the counted records. It checks that a locked table raises an in-use alert and
 * that a folder or missing file leads to the picker. When the built programs and python3-dbfread
 * are present, it checks that the sample run's tables match dbfread's reading. ShownTables
 * replaces the window factory so that openDbfViewer hands its table to the test instead of showing
 * a window.
 */
#include "tools/dbf_viewer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTableView>

#include "platform/dbf/dbf_table.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "tools/screens/dbf_viewer_window.h"

namespace fs = std::filesystem;

namespace {

// A table of every field type the system writes, the second record deleted.
void writeTable(const fs::path& file) {
  qv::DbfStatus status;
  // The fields are a 10-wide character NAME, a 9-wide numeric AMOUNT with 2 decimals, an 8-wide
  // date BORN and a 1-wide logical PAID.
  auto table = qv::DbfTable::create(
      file, {{"NAME", 'C', 10}, {"AMOUNT", 'N', 9, 2}, {"BORN", 'D', 8}, {"PAID", 'L', 1}}, status);
  ASSERT_TRUE(table) << status.message;
  // Values come already padded to field width; the third row covers leading blanks in a character
  // field, a negative number, a blank date and the logical '?'.
  const char* rows[][4] = {{"DOE", "   100.50", "19800101", "T"},
                           {"ROE", "     7.00", "20010228", "F"},
                           {"  LEAD", "    -0.05", "        ", "?"}};
  for (auto& row : rows) {
    table->appendBlank();
    // Field numbers passed to put start at 1, hence f + 1.
    for (int f = 0; f < 4; ++f) table->put(f + 1, row[f]);
  }
  // Record numbers start at 1, so this flags ROE, which the grid must show with "*" in its Del
  // column.
  ASSERT_TRUE(table->goTo(2));
  table->markDeleted();
  table->close();
}

// Records what the window would show.
class ShownTables {
 public:
  ShownTables() {
    // The replacement takes ownership of the table, so a test can inspect it and must close it
    // itself.
    qv::setDbfViewerWindow([this](std::unique_ptr<qv::DbfTable> table, const fs::path& file) {
      files.push_back(file);
      tables.push_back(std::move(table));
    });
  }
  // Reinstalls the normal window so that later tests see real behaviour.
  ~ShownTables() { qv::installDbfViewerWindow(); }
  std::vector<fs::path> files;
  std::vector<std::unique_ptr<qv::DbfTable>> tables;
};

// Compares bytes and write time together, so a rewrite with identical content still shows as a
// change.
struct FileState {
  std::string bytes;
  fs::file_time_type written;
  bool operator==(const FileState&) const = default;
};
FileState stateOf(const fs::path& file) { return {qvtest::readFile(file), fs::last_write_time(file)}; }

TEST(DbfViewer, GridShowsRecordNumberDeletedMarkAndEveryType) {
  qvtest::TempDir dir;
  writeTable(dir / "t.dbf");
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  auto table = qv::openTableForViewing(dir / "t.dbf");
  ASSERT_TRUE(table);
  qv::DbfViewerDialog dialog(nullptr, std::move(table), dir / "t.dbf");
  QAbstractItemModel* grid = dialog.grid()->model();
  // The deleted record is still listed, and the six columns are the record number, the deletion
  // mark and the four fields.
  ASSERT_EQ(grid->rowCount(), 3);
  ASSERT_EQ(grid->columnCount(), 6);
  auto cell = [&](int row, int column) { return qv::kit::fromQt(grid->index(row, column).data().toString()); };
  auto header = [&](int column) { return qv::kit::fromQt(grid->headerData(column, Qt::Horizontal).toString()); };
  EXPECT_EQ(header(0), "Record");
  EXPECT_EQ(header(1), "Del");
  EXPECT_EQ(header(2), "NAME");
  EXPECT_EQ(header(5), "PAID");
  // Numbers lose their padding ("   100.50" becomes "100.50"), character values keep leading
  // blanks ("  LEAD"), and a blank date shows as empty.
  const std::vector<std::vector<std::string>> expected = {{"1", "", "DOE", "100.50", "19800101", "T"},
                                                          {"2", "*", "ROE", "7.00", "20010228", "F"},
                                                          {"3", "", "  LEAD", "-0.05", "", "?"}};
  // Read backwards: each cell moves to its record.
  for (int row = 2; row >= 0; --row)
    for (int column = 0; column < 6; ++column) EXPECT_EQ(cell(row, column), expected[size_t(row)][size_t(column)]) << row << column;
  EXPECT_EQ(qv::kit::fromQt(dialog.windowTitle()), (dir / "t.dbf").string());
  // Chosen cells copy as tab-separated lines.
  QTableView* view = dialog.grid();
  // This selection spans NAME and AMOUNT of the first two records, which gives two lines of two
  // cells each.
  view->selectionModel()->select(QItemSelection(grid->index(0, 2), grid->index(1, 3)), QItemSelectionModel::Select);
  // The copy is the only action attached to the view.
  ASSERT_EQ(view->actions().size(), 1);
  view->actions()[0]->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "DOE\t100.50\nROE\t7.00");
}

TEST(DbfViewer, ViewingChangesNothingOnDisk) {
  qvtest::TempDir dir;
  writeTable(dir / "t.dbf");
  {
    qv::DbfStatus status;
    auto table = qv::DbfTable::open(dir / "t.dbf", status);
    // An index is made here so the test can check that viewing leaves it untouched as well.
    ASSERT_TRUE(table->createIndex(qv::IndexKind::Ntx, dir / "t.ntx", "NAME"));
    table->close();
  }
  std::string bytes = qvtest::readFile(dir / "t.dbf");
  // Dropping the last byte and appending five leaves partial data after the counted records.
  bytes.pop_back();
  bytes += " HALF";  // a record cut short after the counted ones
  qvtest::writeFile(dir / "t.dbf", bytes);
  // These snapshots are taken before viewing and compared after the table is closed.
  const FileState table = stateOf(dir / "t.dbf"), index = stateOf(dir / "t.ntx");
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  ShownTables shown;
  qv::openDbfViewer(dir / "t.dbf");
  ASSERT_EQ(shown.tables.size(), 1u);
  // The trailing partial bytes do not count as a record, so three are reported.
  EXPECT_EQ(shown.tables[0]->recordCount(), 3);
  shown.tables[0]->close();
  EXPECT_EQ(stateOf(dir / "t.dbf"), table);
  EXPECT_EQ(stateOf(dir / "t.ntx"), index);
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

TEST(DbfViewer, LockedTableIsInUseAndCancelledPickerShowsNothing) {
  qvtest::TempDir dir;
  writeTable(dir / "t.dbf");
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  ShownTables shown;
  {
    qv::DbfStatus status;
    // While this open table lives, the viewer must find the file in use; leaving the block closes
    // it.
    auto run = qv::DbfTable::open(dir / "t.dbf", status);  // a run holds it
    ASSERT_TRUE(run);
    qv::openDbfViewer(dir / "t.dbf");
  }
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].text,
            (dir / "t.dbf").string() + " is in use by a run or another program. Try again when it has finished.");
  EXPECT_TRUE(shown.tables.empty());
  // A folder: the picker starts there; cancelled, nothing is shown.
  ui.clear();
  // A folder starts the picker there; with no answer queued, the pick is cancelled.
  qv::openDbfViewer(dir.path());
  ASSERT_EQ(ui.promptsOf("open").size(), 1u);
  EXPECT_EQ(ui.promptsOf("open")[0].title, "Select a DBF file");
  EXPECT_TRUE(shown.tables.empty());
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  // Picked: shown.
  ui.answerText((dir / "t.dbf").string());
  // A missing file also goes to the picker, which now answers t.dbf, so that file is the one
  // shown.
  qv::openDbfViewer(dir / "missing.dbf");
  ASSERT_EQ(shown.files.size(), 1u);
  EXPECT_EQ(shown.files[0], dir / "t.dbf");
}

}  // namespace

namespace {

// The sample run's tables (samples/ built and parsed as run.sh does) as the
// viewer's grid shows them, against python3-dbfread.
TEST(DbfViewer, SampleRunTablesAgreeWithDbfread) {
  const fs::path bin = QV_BINARY_DIR;
  // The test skips rather than fails when the programs have not been built.
  if (!fs::exists(bin / "quorvane") || !fs::exists(bin / "quorvane-build-tables")) GTEST_SKIP() << "programs not built";
  if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbfread";
  qvtest::TempDir dir;
  const fs::path samples = fs::path(QV_SOURCE_DIR) / "samples";
  fs::create_directories(dir / "in");
  for (const char* name : {"837p.cfg", "835.cfg", "sample.dbs"}) fs::copy_file(samples / name, dir / name);
  for (const char* name : {"professional.837p", "remittance.835"}) fs::copy_file(samples / name, dir / "in" / name);
  // Each command runs in the temporary folder on Qt's offscreen platform, so no display is needed.
  const std::string inDir = "cd '" + dir.path().string() + "' && QT_QPA_PLATFORM=offscreen ";
  ASSERT_EQ(std::system((inDir + "'" + (bin / "quorvane-build-tables").string() + "' sample.dbs >/dev/null 2>&1").c_str()), 0);
  // The tables are built from sample.dbs first, then the in folder is parsed into them; both
  // commands must exit with 0.
  ASSERT_EQ(std::system((inDir + "'" + (bin / "quorvane").string() + "' in sample.dbs >/dev/null 2>&1").c_str()), 0);
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  int tables = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().extension() != ".dbf") continue;
    ++tables;
    // The grid: every cell of every record, one line per record.
    qv::DbfViewerDialog dialog(nullptr, qv::openTableForViewing(entry.path()), entry.path());
    QAbstractItemModel* grid = dialog.grid()->model();
    std::string shown;
    for (int row = 0; row < grid->rowCount(); ++row) {
      // Starting at column 2 skips the record number and deletion mark, which dbfread does not
      // print; fields are joined with '|' as in the script.
      for (int column = 2; column < grid->columnCount(); ++column)
        shown += (column > 2 ? "|" : "") + qv::kit::fromQt(grid->index(row, column).data().toString());
      shown += "\n";
    }
    // The script decodes raw values as cp1252, trims character fields on the right and others on
    // both sides, and prints live records followed by deleted ones.
    const std::string command =
        "/usr/bin/python3 -c 'import dbfread,sys\n"
        "t=dbfread.DBF(sys.argv[1], raw=True, encoding=\"cp1252\", load=True)\n"
        "for r in t.records + t.deleted:\n"
        "  print(\"|\".join((v.decode(\"cp1252\").rstrip(\" \") if f.type==\"C\" else v.decode(\"cp1252\").strip(\" \")) "
        "for f,v in zip(t.fields, r.values())))' '" + entry.path().string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string expected;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) expected.append(buffer, n);
    pclose(pipe);
    EXPECT_FALSE(shown.empty()) << entry.path();
    EXPECT_EQ(shown, expected) << entry.path();
  }
  // The sample run must produce at least two .dbf tables for the comparison to mean anything.
  EXPECT_GE(tables, 2);
}

}  // namespace
