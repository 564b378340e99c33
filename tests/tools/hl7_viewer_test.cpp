/*
 * Exercises the HL7 viewer: cutting raw bytes into segments, reading the five encoding characters
 * from MSH, numbered field lines with their names, segment and field name lookup, loading with a
 * progress meter, and the opening flow. That flow chooses between the viewer window, error alerts
 * and the yes/no questions asked for a non-HL7 file. A ScriptedUi installed through UiScope
 * captures prompts and meter events. In the Hl7Opening fixture the viewer window is replaced by a
 * recording hook, and the global run mode is set before each test and restored after it.
 */
#include "tools/hl7_viewer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/state.h"
#include "platform/kit/launcher.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "tools/entry_points.h"

namespace fs = std::filesystem;

namespace {

// Copies each segment view out so results compare as plain strings.
std::vector<std::string> segmentsOf(const qv::Hl7Message& m) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < m.segmentCount(); ++i) out.emplace_back(m.segment(i));
  return out;
}

// Cuts bytes in blocks of blockSize, as a load reads them.
qv::Hl7Message cutInBlocks(std::string_view bytes, std::size_t blockSize) {
  qv::Hl7SegmentCutter cutter;
  // substr clamps the final block, so a block size larger than the input feeds everything in a
  // single add.
  for (std::size_t at = 0; at < bytes.size(); at += blockSize) cutter.add(bytes.substr(at, blockSize));
  return cutter.finish();
}

struct MessageCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> segments;
  std::string delimiters;  // field, component, repetition, escape, subcomponent
};

TEST(Hl7Message, SegmentsAndDelimitersOfSmallFiles) {
  // Each case gives the segments expected after cutting and the five characters CTL61400B reports
  // for positions 1 to 5; where MSH has fewer encoding characters the missing ones keep their
  // defaults, so MSH|^~ still ends in \&.
  const MessageCase cases[] = {
      {"standard delimiters", "MSH|^~\\&|A\rPID|1\r", {"MSH|^~\\&|A", "PID|1"}, "|^~\\&"},
      {"another subcomponent character", "MSH|^~\\#|A\r", {"MSH|^~\\#|A"}, "|^~\\#"},
      {"other delimiters throughout", "MSH*!@$%*A\r", {"MSH*!@$%*A"}, "*!@$%"},
      {"encoding characters cut short keep the rest at default", "MSH|^~|A\r", {"MSH|^~|A"}, "|^~\\&"},
      {"CR LF", "MSH|^~\\&|A\r\nPID|1\r\n", {"MSH|^~\\&|A", "PID|1"}, "|^~\\&"},
      {"LF only", "MSH|^~\\&|A\nPID|1\n", {"MSH|^~\\&|A", "PID|1"}, "|^~\\&"},
      {"blank lines", "MSH|^~\\&|A\r\n\r\n\nPID|1\r\r", {"MSH|^~\\&|A", "PID|1"}, "|^~\\&"},
      {"no final line end", "MSH|^~\\&|A\rPID|1|LAST", {"MSH|^~\\&|A", "PID|1|LAST"}, "|^~\\&"},
      {"byte-order mark", "\xEF\xBB\xBFMSH|^~\\&|A\r", {"MSH|^~\\&|A"}, "|^~\\&"},
      {"other control bytes dropped", "MSH|^~\\&|A\rPID|1\t2\x01|3\r", {"MSH|^~\\&|A", "PID|12|3"}, "|^~\\&"},
      {"Windows-1252 bytes kept", "MSH|^~\\&|A\rPID|1||Ren\xE9\r", {"MSH|^~\\&|A", "PID|1||Ren\xE9"}, "|^~\\&"},
      {"empty file", "", {}, "|^~\\&"},
  };
  for (const MessageCase& c : cases) {
    // Every block size cuts the same: a line end, a CR LF or the
    // byte-order mark may fall across two reads.
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{1} << 20}) {
      const qv::Hl7Message m = cutInBlocks(c.bytes, block);
      EXPECT_EQ(segmentsOf(m), c.segments) << c.what << ", blocks of " << block;
    }
    // Delimiters are read from the first segment only; an empty file passes an empty view and
    // still gets the defaults.
    const qv::Hl7Message m = qv::hl7MessageFromBytes(c.bytes);
    const std::string_view msh = m.segmentCount() ? m.segment(0) : std::string_view{};
    std::string delimiters;
    for (int n = 1; n <= 5; ++n) delimiters += qv::CTL61400B(msh, n);
    EXPECT_EQ(delimiters, c.delimiters) << c.what;
    // Positions outside 1 to 5, including 0 and negatives, return the text Err instead of a
    // character.
    for (int n : {0, 6, -1}) EXPECT_EQ(qv::CTL61400B(msh, n), "Err") << c.what << " position " << n;
  }
}

TEST(Hl7Message, DelimiterLinesOfTheViewer) {
  const qv::Hl7Delimiters d = qv::readHl7Delimiters("MSH|^~\\#|A");
  // The viewer lists the delimiters in another order than CTL61400B: field, component,
  // subcomponent, repetition, then escape.
  EXPECT_EQ(qv::hl7DelimiterLines(d), (std::vector<std::string>{
                                          "(|) - Composite Delimiter",
                                          "(^) - Sub Composite Delimiter",
                                          "(#) - Sub-sub Composite Delimiter",
                                          "(~) - Repeat Field Seperator",
                                          "(\\) - Escape Character",
                                      }));
}

// Builds the detail view of one segment as one CTLD61401A line per field from hl7SegmentFields,
// with '|' as the default separator.
std::vector<std::string> detailLines(std::string_view segment, char separator = '|') {
  std::vector<std::string> out;
  for (const qv::Hl7Field& f : qv::hl7SegmentFields(segment, separator)) out.push_back(qv::CTLD61401A(f));
  return out;
}

TEST(Hl7Detail, PidShowsEveryFieldWithItsName) {
  // Each line is the 1-based field number with '>' padded to six columns, then the value padded to
  // 24 columns, then the field name.
  EXPECT_EQ(detailLines("PID|1||123456||DOE^JANE^Q|SMITH|19700101|F"),
            (std::vector<std::string>{
                "1>    PID                     Segment Name",
                "2>    1                       Set ID - Patient ID",
                "3>                            Patient ID (External ID)",
                "4>    123456                  Patient ID (Internal ID)",
                "5>                            Alternate Patient ID - PID",
                "6>    DOE^JANE^Q              Patient Name",
                "7>    SMITH                   Mother\x92s Maiden Name",
                "8>    19700101                Date/Time of Birth",
                "9>    F                       Sex",
            }));
  // A value longer than its column is shown whole; a trailing empty field
  // is a field too; past field 30 there is no name.
  std::string pid = "PID|1|ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Fields 3 through 31 are added as 29 empty separators and X lands in field 32, for 31
  // separators and 32 lines in all.
  for (int i = 3; i <= 31; ++i) pid += "|";
  pid += "X";
  const std::vector<std::string> lines = detailLines(pid);
  ASSERT_EQ(lines.size(), 32u);
  // The 26-letter value is wider than its 24-column slot, so the name follows with no gap.
  EXPECT_EQ(lines[2], "3>    ABCDEFGHIJKLMNOPQRSTUVWXYZPatient ID (External ID)");
  EXPECT_EQ(lines[30], "31>                           Patient Death Indicator");
  EXPECT_EQ(lines[31], "32>   X                       ");
  // The trailing '|' gives an empty third field, so there are three lines.
  EXPECT_EQ(detailLines("NTE|1|").size(), 3u);
}

TEST(Hl7Detail, MshFieldsAreNumberedFromTheSeparator) {
  // MSH-1 is the field separator itself; MSH-2 the encoding characters.
  EXPECT_EQ(detailLines("MSH|^~\\&|REGADT|GOODHOSP|RSPACK|GOODHOSP|202401151200||ADT^A01|MSG00001|P|2.5.1"),
            (std::vector<std::string>{
                "1>    MSH                     Segment Name",
                "2>    |                       Field Separator",
                "3>    ^~\\&                    Encoding Characters",
                "4>    REGADT                  Sending Application",
                "5>    GOODHOSP                Sending Facility",
                "6>    RSPACK                  Receiving Application",
                "7>    GOODHOSP                Receiving Facility",
                "8>    202401151200            Date/Time Of Message",
                "9>                            Security",
                "10>   ADT^A01                 Message Type",
                "11>   MSG00001                Message Control ID",
                "12>   P                       Processing ID",
                "13>   2.5.1                   Version ID",
            }));
  // With '#' as the separator, that character is shown as field 2.
  EXPECT_EQ(detailLines("MSH#^~\\&#APP", '#')[1], "2>    #                       Field Separator");
  // A bare MSH gives only the name line, with no separator field.
  EXPECT_EQ(detailLines("MSH").size(), 1u);
}

TEST(Hl7Detail, PiecesCountsAndGridLines) {
  // CTL61400C takes 1-based pieces with the segment id as piece 1; piece 4 is the last one, and
  // any piece past it is empty.
  EXPECT_EQ(qv::CTL61400C("PID|1||X", 1, '|'), "PID");
  EXPECT_EQ(qv::CTL61400C("PID|1||X", 4, '|'), "X");  // the last piece whole
  EXPECT_EQ(qv::CTL61400C("PID|1||X", 5, '|'), "");
  // CTL61400E counts separators, not pieces: PID|1||X has three, and PID|1| has two although it
  // splits into three pieces.
  EXPECT_EQ(qv::CTL61400E("PID|1||X", '|'), 3);
  EXPECT_EQ(qv::CTL61400E("PID|1|", '|'), 2);
  EXPECT_EQ(qv::CTLD61400A(1, "MSH|^~\\&"), "1>    MSH|^~\\&");
  // A six-digit number fills the whole column, so the segment text follows the '>' directly.
  EXPECT_EQ(qv::CTLD61400A(123456, "PID|1"), "123456>PID|1");
  EXPECT_EQ(qv::hl7SegmentTypeText("OBX|1|NM", '|'), "- Segment Type : OBX");
}

TEST(Hl7Names, SegmentsAndFieldsByIdAndNumber) {
  struct NameCase {
    const char* id;
    std::string_view segment;
  } segments[] = {
      {"MSH", "Message Header"},         {"PV2", "Patient Visit"},   {"GT1", "Guarnator Information"},
      {"IN3", "Insurance Information"},  {"PR1", "Procedure Information"}, {"OBX", "Observation Information"},
      {"ZPI", ""},                        {"PV3", ""},                {"", ""},
  };
  // Unknown or empty ids give an empty name; PV2 is known while PV3 is not.
  for (const NameCase& c : segments) EXPECT_EQ(qv::CTL61400D(c.id), c.segment) << c.id;

  struct FieldCase {
    const char* id;
    int field;
    std::string_view name;
  } fields[] = {
      {"OBX", 0, "Segment Name"}, {"OBX", 1, ""},  {"ZPI", 0, ""},
      {"EVN", 6, "Event Occurred"}, {"EVN", 7, ""},
      {"MSH", 1, "Field Separator"}, {"MSH", 19, "Principal Language Of Message"}, {"MSH", 20, ""},
      {"PID", 5, "Patient Name"}, {"PID", 6, "Mother\x92s Maiden Name"},
      {"PID", 30, "Patient Death Indicator"}, {"PID", 31, ""}, {"PID", -1, ""},
  };
  // Field 0 is the segment name, and a field past a segment's last named one, or a negative one,
  // gives empty text, as MSH 20 and PID 31 show.
  for (const FieldCase& c : fields) EXPECT_EQ(qv::CTL61400F(c.id, c.field), c.name) << c.id << " " << c.field;
}

TEST(Hl7Load, HandWrittenAdtAndOruFiles) {
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  // CTL61400 returns the loaded message or null; it runs under the scripted UI, so its meter
  // events and any prompts are captured.
  const auto adt = qv::CTL61400(qvtest::fixture("tools/hl7/adt_a01_cr.hl7"));
  ASSERT_NE(adt, nullptr);
  ASSERT_EQ(adt->segmentCount(), 8u);
  EXPECT_EQ(qv::hl7SegmentId(adt->segment(7), '|'), "DG1");
  // hl7SegmentFields keeps the segment id at index 0, so pid[5] is PID-5 and pid[19] is PID-19,
  // carrying both value and name.
  const std::vector<qv::Hl7Field> pid = qv::hl7SegmentFields(adt->segment(2), '|');
  ASSERT_EQ(pid.size(), 20u);
  EXPECT_EQ(pid[5].value, "DOE^JANE^Q");
  EXPECT_EQ(pid[19].value, "123-45-6789");
  EXPECT_EQ(pid[19].name, "SSN Number - Patient");
  EXPECT_EQ(qv::hl7SegmentName(qv::hl7SegmentId(adt->segment(5), '|')), "Guarnator Information");

  const auto oru = qv::CTL61400(qvtest::fixture("tools/hl7/oru_r01_lf.hl7"));
  ASSERT_NE(oru, nullptr);
  ASSERT_EQ(oru->segmentCount(), 7u);
  EXPECT_EQ(oru->segment(6), "NTE|1||FASTING SAMPLE");
  EXPECT_EQ(qv::hl7Piece(oru->segment(4), 6, '|'), "196");

  // The meter: opened with its texts, moved, closed.
  ASSERT_FALSE(ui.meterEvents().empty());
  EXPECT_EQ(ui.meterEvents().front().op, "open");
  // The open event carries the meter texts joined with '|'; only the first 27 characters are
  // compared.
  EXPECT_EQ(ui.meterEvents().front().text.substr(0, 27), "Please Stand By..|Loading|");
  EXPECT_EQ(ui.meterEvents().back().op, "close");
  EXPECT_TRUE(ui.prompts().empty());

  // A file of 3 MB moves the meter once per block read, not per byte, and
  // ends at 100.
  qvtest::TempDir dir;
  std::string big;
  while (big.size() < 3'000'000) big += "OBX|1|NM|2093-3^CHOLESTEROL^LN||196|mg/dL|<200|N|||F\r";
  qvtest::writeFile(dir / "big.hl7", "MSH|^~\\&|LAB\r" + big);
  // Drops the events of the two earlier loads so only this load's meter moves are counted.
  ui.clear();
  const auto loaded = qv::loadHl7Message(dir / "big.hl7");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->segmentCount(), 1 + big.size() / 53);
  std::vector<double> moves;
  for (const auto& e : ui.meterEvents())
    if (e.op == "value") moves.push_back(e.value);
  ASSERT_FALSE(moves.empty());
  // At most four value events for about 3,000,000 bytes shows the meter moves per large block
  // read; the last value must reach 100.
  EXPECT_LE(moves.size(), 4u);
  EXPECT_DOUBLE_EQ(moves.back(), 100.0);
}

class Hl7Opening : public ::testing::Test {
 protected:
  // The hook records each viewer call and the run mode seen while the window is open, in place of
  // a real window.
  void SetUp() override {
    qv::setHl7ViewerWindow([this](const qv::Hl7ViewerCall& call) {
      calls_.push_back(call);
      runModeWhileOpen_ = qv::state().RunMode;
    });
    // StatusOnly before the call makes it visible whether the viewer switched the mode and put it
    // back.
    qv::state().RunMode = qv::RunMode::StatusOnly;
  }
  void TearDown() override {
    // Clearing the hook and resetting run mode and exit status keeps this fixture's global changes
    // out of later tests.
    qv::setHl7ViewerWindow({});
    qv::state().RunMode = qv::RunMode::Interactive;
    qv::state().exitStatus = 0;
  }
  qvtest::TempDir dir_;
  qv::ScriptedUi ui_;
  qv::UiScope scope_{ui_};
  qv::LaunchRecorder launches_;
  std::vector<qv::Hl7ViewerCall> calls_;
  qv::RunMode runModeWhileOpen_ = qv::RunMode::StatusOnly;  // not yet seen
};

TEST_F(Hl7Opening, AnHl7FileOpensTheViewerWithRunModeOneUntilItCloses) {
  const fs::path file = dir_ / "adt.hl7";
  // A byte-order mark and a lower-case msh are still accepted, and the five characters after the
  // id give field '#' through subcomponent '%'.
  qvtest::writeFile(file, "\xEF\xBB\xBFmsh#!@$%#APP\rPID#1\r");
  qv::CTLD61400(dir_.path(), file);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].file, file);
  EXPECT_EQ(calls_[0].message->segmentCount(), 2u);
  EXPECT_EQ(calls_[0].delimiters.field, '#');
  EXPECT_EQ(calls_[0].delimiters.subcomponent, '%');
  // The mode seen inside the window differs from the one that is back in place after it.
  EXPECT_EQ(runModeWhileOpen_, qv::RunMode::Parsing);
  EXPECT_EQ(qv::state().RunMode, qv::RunMode::StatusOnly);
  EXPECT_TRUE(ui_.prompts().empty());
}

TEST_F(Hl7Opening, ANonHl7FileIsToldAndMayOpenInTheTextEditor) {
  const fs::path file = dir_ / "claims.x12";
  // A file starting like X12 fails the MSH check and goes down the non-HL7 path.
  qvtest::writeFile(file, "ISA*00*...~");
  const std::string alert = " MSH segment is unreadable. This may not be a standard HL7 file.";
  const std::string continueQuestion = "Do you wish to Continue to try and read this file?";
  const std::string notepadQuestion = "Do you wish to use Notepad?";
  struct Case {
    std::vector<bool> answers;
    std::vector<std::string> questions;
    bool launched;
  } cases[] = {
      {{false}, {continueQuestion}, false},
      {{true, false}, {continueQuestion, notepadQuestion}, false},
      {{true, true}, {continueQuestion, notepadQuestion}, true},
  };
  // Answers are scripted in order: a No to the first question ends the flow before the second is
  // asked, and only two Yes answers launch the opener on the file.
  for (const Case& c : cases) {
    ui_.clear();
    for (bool yes : c.answers) yes ? ui_.answerYes() : ui_.answerNo();
    // Launches accumulate across cases, so the count is compared with its value before this call.
    const std::size_t launchesBefore = launches_.launches().size();
    qv::CTLD61400(dir_.path(), file);
    const auto alerts = ui_.promptsOf("alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, alert);
    EXPECT_EQ(alerts[0].title, "Alert");
    std::vector<std::string> asked;
    for (const auto& q : ui_.promptsOf("yesno")) asked.push_back(q.text);
    EXPECT_EQ(asked, c.questions);
    if (asked.size() == 2) {
      EXPECT_EQ(ui_.promptsOf("yesno")[0].title, " WARNING : This may not be a standard HL7 file.");
      EXPECT_EQ(ui_.promptsOf("yesno")[1].title, " Load Non Standard file into Notepad.");
    }
    ASSERT_EQ(launches_.launches().size(), launchesBefore + (c.launched ? 1 : 0));
    if (c.launched) {
      EXPECT_EQ(launches_.launches().back(), (std::vector<std::string>{qv::openerProgram(), file.string()}));
    }
    // No case reaches the viewer window, and the run mode is left as SetUp set it.
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(qv::state().RunMode, qv::RunMode::StatusOnly);
  }
}

TEST_F(Hl7Opening, MissingAndUnreadableFiles) {
  // CTL61400A on a missing file: "no file " + name.
  const fs::path missing = dir_ / "gone.hl7";
  // CTL61400A returns false and alerts when the file does not exist.
  EXPECT_FALSE(qv::CTL61400A(missing));
  ASSERT_EQ(ui_.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui_.promptsOf("alert")[0].text, "no file " + missing.string());

  // The viewer on a missing file asks for one in the initial folder;
  // cancelled, nothing opens.
  ui_.clear();
  qv::CTLD61400(dir_.path(), missing);
  ASSERT_EQ(ui_.promptsOf("open").size(), 1u);
  EXPECT_EQ(ui_.promptsOf("open")[0].title, "Select HL7 File");
  EXPECT_TRUE(calls_.empty());

  // A folder opens but cannot be read: the read error, then the viewer ends
  // without the questions of a non-HL7 file.
  ui_.clear();
  const fs::path folder = dir_ / "folder.hl7";
  fs::create_directory(folder);
  // A directory named like an HL7 file gets past the open step but fails the read, and only that
  // one prompt is shown.
  qv::CTLD61400(dir_.path(), folder);
  ASSERT_EQ(ui_.prompts().size(), 1u);
  EXPECT_EQ(ui_.prompts()[0].text, " <ERROR> MSH Check FC-Read #21 " + folder.string());
  EXPECT_TRUE(calls_.empty());

  // A file without read permission (root reads every file, so not as root).
  if (::geteuid() != 0) {
    ui_.clear();
    const fs::path locked = dir_ / "locked.hl7";
    qvtest::writeFile(locked, "MSH|^~\\&|A\r");
    // With all permissions removed the open fails; CTL61400A and CTL61400 report it with different
    // texts, and CTL61400 returns null.
    fs::permissions(locked, fs::perms::none);
    EXPECT_FALSE(qv::CTL61400A(locked));
    EXPECT_EQ(ui_.promptsOf("alert")[0].text, "<ERROR> MSH Check FC-Open #13 " + locked.string());
    EXPECT_EQ(qv::CTL61400(locked), nullptr);
    EXPECT_EQ(ui_.promptsOf("alert")[1].text, "Cfile <ERROR> FC-Open #13 " + locked.string());
  }
}

TEST_F(Hl7Opening, WithoutTheDialogTheViewerIsNotAvailable) {
  // With no window hook installed, a valid file only brings an alert and the run mode stays
  // unchanged.
  qv::setHl7ViewerWindow({});
  const fs::path file = dir_ / "adt.hl7";
  qvtest::writeFile(file, "MSH|^~\\&|A\r");
  qv::CTLD61400(dir_.path(), file);
  ASSERT_EQ(ui_.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui_.promptsOf("alert")[0].text, "Not available in this build.");
  EXPECT_EQ(qv::state().RunMode, qv::RunMode::StatusOnly);
}

}  // namespace
