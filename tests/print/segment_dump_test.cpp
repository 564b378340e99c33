// The segment dump: pieces, prefixes, marks and notes against pages and
// texts written by hand from the layout rules (tests/fixtures/print/dump-*),
// and the destinations.
#include "print/segment_dump.h"

#include <gtest/gtest.h>

#include "platform/kit/scripted_ui.h"
#include "print/entry_points.h"
#include "print/print_test_support.h"
#include "test_support.h"

using namespace qv;
using namespace qv::print;

namespace {

enum Answer { Printer = 0, File = 1, Clipboard = 2, Cancel = 3, Closed = -1 };

// A fixture copied into the current (temporary) folder, so that the page
// header names it by its plain name; loaded as the browser holds it.
struct DumpedFile {
  explicit DumpedFile(const std::string& fileName) : name(fileName), here(dir.path()) {
    std::filesystem::copy_file(qvtest::fixture("print/" + fileName), dir / fileName);
    table = qvtest::loadX12Fixture(dir / fileName);
  }
  SegmentDump dump() const {
    return {name, table.delimiters().terminator, &table, table.rowCount(), qvtest::fixedPrintTime()};
  }
  std::string name;
  qvtest::TempDir dir;
  qvtest::CurrentDir here;
  SegmentTable table;
};

std::string golden(const std::string& name) { return qvtest::readFile(qvtest::fixture("print/" + name)); }

// Notes on the rows behind pieces 4 (notes, never marks), 5 (both marks),
// 6 (a one-character note that does not count), 7 (nRows - 3, the last
// piece that shows notes) and 8 (nRows - 2: none shown).
void noteTheCrLfFile(SegmentTable& table) {
  table.setSegmentNote(3, "Segment has data element errors");
  table.setSegmentNote(4, "Unexpected segment");
  table.setElementNote(4, "Invalid code value");
  table.setSegmentNote(5, "X ");
  table.setElementNote(5, "Data element too long");
  table.setSegmentNote(6, "Segment exceeds maximum use");
  table.setSegmentNote(7, "Never shown");
  table.setElementNote(7, "Never shown");
}

}  // namespace

// The cutting rules through "File" (the text of the lines), on the files
// that show them: CR LF after every terminator (two dropped bytes count,
// so a piece after a line end holds 78 visible bytes), a 200-byte segment
// in three pieces, the closing CR LF making one more, empty piece; and a
// file whose terminator is LF (kept, ending the pieces; a CR before it
// dropped).
TEST(SegmentDump, FileTextFollowsTheCuttingRules) {
  struct Case {
    const char* file;
    bool notes;
    const char* golden;
  };
  for (const Case& c : {Case{"dump-crlf.x12", true, "dump-crlf.txt"}, Case{"dump-lf.x12", false, "dump-lf.txt"}}) {
    SCOPED_TRACE(c.file);
    DumpedFile file(c.file);
    if (c.notes) {
      ASSERT_EQ(file.table.rowCount(), 10u);
      noteTheCrLfFile(file.table);
    }
    ScriptedUi ui;
    UiScope scope(ui);
    ui.answerChoice(File);
    ui.answerText((file.dir / "x12data.txt").string());
    printSegmentDump(file.dump());
    EXPECT_EQ(qvtest::readFile(file.dir / "x12data.txt"), golden(c.golden) + '\x1a');
    // The file question and the notice of the run; nothing else.
    ASSERT_EQ(ui.prompts().size(), 3u);
    EXPECT_EQ(ui.prompts()[1].title, "Destination File");
    EXPECT_EQ(ui.prompts()[1].text, "x12data.txt");
    EXPECT_EQ(ui.prompts()[2].kind, "notice");
    EXPECT_EQ(ui.prompts()[2].title, "Print X12 File....");
    EXPECT_EQ(ui.prompts()[2].text, "Printing X12 File ....");
  }
}

// "Clipboard" gets the same lines as "File" (without the closing 0x1A).
TEST(SegmentDump, ClipboardHoldsTheSameLines) {
  DumpedFile file("dump-crlf.x12");
  noteTheCrLfFile(file.table);
  ScriptedUi ui;
  UiScope scope(ui);
  ui.answerChoice(Clipboard);
  printSegmentDump(file.dump());
  EXPECT_EQ(ui.clipboardText(), golden("dump-crlf.txt"));
}

// On paper: the header on every page, the lines from row 6, the notes of
// the piece at row 58 on rows 59 and 60 before the page ends, and the end
// rule and line at rows 55 and 56 of the last page.
TEST(SegmentDump, PrinterPagesMatchTheLayout) {
  struct Case {
    const char* file;
    std::size_t notedRow;  // 0: the crlf notes
    const char* golden;
    std::size_t pages;
  };
  for (const Case& c : {Case{"dump-crlf.x12", 0, "dump-crlf-pages.txt", 1},
                        Case{"dump-pages.x12", 52, "dump-pages-pages.txt", 2}}) {
    SCOPED_TRACE(c.file);
    DumpedFile file(c.file);
    if (c.notedRow == 0) {
      noteTheCrLfFile(file.table);
    } else {
      file.table.setSegmentNote(c.notedRow, "Segment has data element errors");
      file.table.setElementNote(c.notedRow, "Invalid character in data element");
    }
    ScriptedUi ui;
    UiScope scope(ui);
    PageRecorder recorder;
    qvtest::RecordingPrinter printer(recorder);
    ui.answerChoice(Printer);
    printSegmentDump(file.dump());
    EXPECT_EQ(recorder.describe(), golden(c.golden));
    EXPECT_EQ(recorder.pages().size(), c.pages);
    EXPECT_EQ(ui.promptsOf("notice").size(), 1u);
    EXPECT_TRUE(ui.promptsOf("alert").empty());
  }
}

// A file gone since it was loaded dumps empty: header, end rule and end
// line on the printer, an empty text elsewhere.
TEST(SegmentDump, FileGoneDumpsEmpty) {
  DumpedFile file("dump-crlf.x12");
  std::filesystem::remove(file.dir / file.name);
  {
    ScriptedUi ui;
    UiScope scope(ui);
    PageRecorder recorder;
    qvtest::RecordingPrinter printer(recorder);
    ui.answerChoice(Printer);
    printSegmentDump(file.dump());
    const std::string expected =
        "document Preview X12 File.\n"
        "page 1 portrait\n"
        "text 0.50 0.00 ANSI X12 837 File Printing (80 column segment dump)\n"
        "text 1.50 52.00       Page :  1\n"
        "text 2.50 0.00   File : dump-crlf.x12\n"
        "text 2.50 52.00 Print Time : 09:05:07\n"
        "text 3.50 52.00 Print Date : 03/04/26\n"
        "text 4.50 0.00 " + std::string(80, '=') + "\n"
        "text 55.00 0.00 " + std::string(80, '=') + "\n"
        "text 56.00 50.00 End of X12 File Printing.\n"
        "end page\n"
        "end document\n";
    EXPECT_EQ(recorder.describe(), expected);
  }
  ScriptedUi ui;
  UiScope scope(ui);
  ui.answerChoice(Clipboard);
  printSegmentDump(file.dump());
  ASSERT_EQ(ui.promptsOf("clipboard").size(), 1u);
  EXPECT_EQ(ui.clipboardText(), "");
}

// Cancel, a closed question and a cancelled file dialog output nothing and
// say nothing; no printer is taken.
TEST(SegmentDump, NothingIsOutputWithoutADestination) {
  struct Case {
    const char* name;
    Answer answer;
    bool cancelFile;
  };
  for (const Case& c : {Case{"cancel", Cancel, false}, Case{"closed", Closed, false}, Case{"no file", File, true}}) {
    SCOPED_TRACE(c.name);
    DumpedFile file("dump-crlf.x12");
    ScriptedUi ui;
    UiScope scope(ui);
    PageRecorder recorder;
    qvtest::RecordingPrinter printer(recorder);
    if (c.answer == Closed)
      ui.answerCancel();
    else
      ui.answerChoice(c.answer);
    if (c.cancelFile) ui.answerCancel();
    printSegmentDump(file.dump());
    EXPECT_EQ(printer.made, 0);
    EXPECT_TRUE(ui.promptsOf("notice").empty());
    EXPECT_TRUE(ui.promptsOf("alert").empty());
    EXPECT_TRUE(ui.promptsOf("clipboard").empty());
    EXPECT_EQ(ui.pendingAnswers(), 0u);
  }
}

// A row count larger than the table (a caller's count, not the table's)
// reads no notes past the table's rows: the pieces beyond them print bare.
TEST(SegmentDump, PiecesPastTheTableReadNoNotes) {
  DumpedFile file("dump-crlf.x12");
  SegmentTable small = qvtest::loadX12Fixture(qvtest::fixture("print/msg-3.864"));
  ASSERT_EQ(small.rowCount(), 11u);
  small.setSegmentNote(11, "Noted last row");
  ScriptedUi ui;
  UiScope scope(ui);
  ui.answerChoice(Clipboard);
  CTL702PRTA(file.name, '~', small, 1000);
  const std::string text = ui.clipboardText();
  // Piece 12 stands for row 11; pieces 13 and 14 lie past the table.
  EXPECT_NE(text.find("\r\n*9> GE*1*17~\r\n          - Segment Error : Noted last row\r\n10> IEA*1*000000001~\r\n11> \r\n"),
            std::string::npos)
      << text;
}
