// The request runner: options, folder expansion, the parse log, the run's
// exit status, and the batch run of the program itself.
#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "../tables/tables_helpers.h"
#include "base/state.h"
#include "parse/entry_points.h"
#include "parse/run/runner.h"
#include "parse/schema/build_tables.h"
#include "platform/kit/scripted_ui.h"

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

// Keeps the program-wide state of one test from the next.
struct StateGuard {
  qv::ProgramState saved = qv::state();
  ~StateGuard() { qv::state() = saved; }
};

// run fills the fixed arguments of CTLD61203: the model string, empty second and fourth arguments,
// and "." for both folder arguments. Tests vary only the source, options, mode and schema. An
// empty schema leaves the schema to the options, as the SCHEMA= call in the build tables tests
// shows.
std::string run(const std::string& source, const std::string& options,
                qv::RunnerMode mode = qv::RunnerMode::WithoutDialog, const std::string& schema = "") {
  return qv::CTLD61203("V7K2P612", "", source, "", options, ".", ".", mode, schema);
}

// After maskTimes replaces dates with MM/DD/YY and clock times with TT:TT:TT, every log starts
// with this text, lines ending in CRLF. A WithDialog run that has no dialog produces exactly this
// and nothing more.
const char* kHeader =
    "Vexa Software Model V7K2P612 Quorvane Log\r\n"
    "Started MM/DD/YY  TT:TT:TT\r\n"
    "Parser Version Number :  1.25C-31\r\n"
    "   Sub Version Number :  1.25C-31\r\n"
    "\r\n";

}  // namespace

// Each case gives the option string, the fields readParseOptions must set, and its event lines
// joined with "|". Events carry a label without the value: "MAP=837p.cfg" logs "Map = " while
// o.map holds "837p.cfg". Tokens are split at commas and matched ignoring case. A blank before DS
// stops the match, but blanks after it do not. DSN= is not DS. Unknown tokens such as SL, HO and
// UNKNOWN set nothing and log nothing.
TEST(Runner, OptionsAreReadTokenByToken) {
  struct Case {
    std::string options;
    bool mapLog, ds, err, debug;
    std::string map, mapPath, defaultMapPath, parseLog, events;
  } cases[] = {
      {"MAPLOG,DEBUG,MAP=837p.cfg", true, false, false, true, "837p.cfg", "", "", "",
       "Map Log ON.|Debug is on.|Map = |"},
      {", DS", false, false, false, false, "", "", "", "", ""},  // blank before DS: not DS
      {"DS ", false, true, false, false, "", "", "", "", "Delete Source File Set to Yes.|"},  // blanks after it count
      {"DS", false, true, false, false, "", "", "", "", "Delete Source File Set to Yes.|"},
      {"ds", false, true, false, false, "", "", "", "", "Delete Source File Set to Yes.|"},
      {"DSN=prod", false, false, false, false, "", "", "", "", ""},  // a DSN= option deletes nothing
      {"ERRORS", false, false, true, false, "", "", "", "", "Error Files Set to Yes.|"},
      {"MAPPATH= maps ,DEFAULTMAPPATH=def", false, false, false, false, "", "maps", "def", "",
       "MapPath = |DefaultMapPath = |"},
      {"PARSELOG=run1.log", false, false, false, false, "", "", "", "run1.log",
       "Parselog = |Parse Log Set to : run1.log|"},
      {"SL,HO,UNKNOWN", false, false, false, false, "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> events;
    // The events vector is filled only when a pointer is passed; the SCHEMA= call below passes
    // none.
    const qv::RequestOptions o = qv::readParseOptions(c.options, &events);
    std::string joined;
    for (const auto& e : events) joined += e + "|";
    EXPECT_EQ(o.mapLog, c.mapLog) << c.options;
    EXPECT_EQ(o.deleteSource, c.ds) << c.options;
    EXPECT_EQ(o.errorFiles, c.err) << c.options;
    EXPECT_EQ(o.debug, c.debug) << c.options;
    EXPECT_EQ(o.map, c.map) << c.options;
    EXPECT_EQ(o.mapPath, c.mapPath) << c.options;
    EXPECT_EQ(o.defaultMapPath, c.defaultMapPath) << c.options;
    EXPECT_EQ(o.parseLog, c.parseLog) << c.options;
    EXPECT_EQ(joined, c.events) << c.options;
  }
  // SCHEMA= sets schemaGiven as well as schema, and its value ends at the next comma with the
  // surrounding blanks trimmed, so " a.dbs " becomes "a.dbs".
  const qv::RequestOptions schema = qv::readParseOptions("SCHEMA= a.dbs ,MAPLOG");
  EXPECT_TRUE(schema.schemaGiven);
  EXPECT_EQ(schema.schema, "a.dbs");
}

TEST(Runner, FolderRunParsesEveryFileInNameOrder) {
  TablesFolder folder;
  StateGuard guard;
  // RunMode is changed before the run so the last assertion can show the runner puts it back
  // afterwards.
  qv::state().RunMode = qv::RunMode::StatusOnly;
  // CTL61201 builds the tables from claims.dbs first, so the parse has tables to add records to.
  qv::CTL61201("claims.dbs");
  fs::create_directories(folder / "in/sub");
  // The copies are made in c, a, b order, so a sorted result cannot come from creation order. The
  // "in/sub" folder is not returned by CTLD61103A, and a missing folder gives an empty list.
  for (const char* name : {"c.x12", "a.x12", "b.x12"}) fs::copy_file(folder / "claims.837i", folder / "in" / name);
  EXPECT_EQ(qv::CTLD61103A("in"), (std::vector<std::string>{"a.x12", "b.x12", "c.x12"}));
  EXPECT_TRUE(qv::CTLD61103A("nothere").empty());

  // 255 blanks as options give no option events: the masked log runs straight from the header into
  // the three folder lines checked below.
  const std::string log = run("in", std::string(255, ' '), qv::RunnerMode::WithoutDialog, "claims.dbs");
  const std::string written = folder.read("parse.log");
  // The file on disk is the returned log followed by a single 0x1a byte.
  EXPECT_EQ(written, log + "\x1a");
  const std::string masked = maskTimes(log);
  EXPECT_TRUE(masked.starts_with(std::string(kHeader) +
                                 "TT:TT:TT - Parameter 1 and 2 are empty. Start User Interface \r\n"
                                 "TT:TT:TT - The source is a Folder.\r\n"
                                 "TT:TT:TT - Source Folder : in\r\n"))
      << masked;
  const std::size_t a = log.find("Source file =in/a.x12"), b = log.find("Source file =in/b.x12"),
                    c = log.find("Source file =in/c.x12");
  ASSERT_NE(a, std::string::npos) << log;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(qv::state().exitStatus, 0) << log;
  // parseFileIndex ends at 3, one for each file parsed.
  EXPECT_EQ(qv::state().parseFileIndex, 3);
  EXPECT_EQ(qv::state().RunMode, qv::RunMode::StatusOnly);  // back to what it was
}

TEST(Runner, ParseLogOptionAndDeleteSourceOnlyAfterSuccess) {
  TablesFolder folder;
  StateGuard guard;
  qv::CTL61201("claims.dbs");
  fs::copy_file(folder / "claims.837i", folder / "keep.x12");
  fs::copy_file(folder / "claims.837i", folder / "gone.x12");
  // DSN=x must not be read as DS, so keep.x12 survives. PARSELOG sends the log to run1.log, so
  // parse.log is never created.
  run("keep.x12", "DSN=x,PARSELOG=run1.log", qv::RunnerMode::WithoutDialog, "claims.dbs");
  EXPECT_TRUE(fs::exists(folder / "keep.x12"));
  EXPECT_FALSE(fs::exists(folder / "parse.log"));
  EXPECT_TRUE(contains(folder.read("run1.log"), " - Parse Log Set to : run1.log\r\n"));

  // With DS, the source is deleted once the run ends with exitStatus 0.
  run("gone.x12", "DS", qv::RunnerMode::WithoutDialog, "claims.dbs");
  EXPECT_FALSE(fs::exists(folder / "gone.x12")) << folder.read("parse.log");
  EXPECT_EQ(qv::state().exitStatus, 0);

  // A run that fails (its map is missing) keeps its source.
  writeFile(folder / "nomap.dbs", "837I=absent.cfg\r\nTABLE=T\r\nTRANSACTIONTYPE=837I\r\nDRIVER=DBFNTX\r\n");
  fs::copy_file(folder / "claims.837i", folder / "kept.x12");
  // DS is given, but the failed run leaves kept.x12 in place and a non-zero exitStatus.
  run("kept.x12", "DS", qv::RunnerMode::WithoutDialog, "nomap.dbs");
  EXPECT_TRUE(fs::exists(folder / "kept.x12"));
  EXPECT_NE(qv::state().exitStatus, 0);
}

TEST(Runner, MissingSourceOrSchemaFailsTheRunWithItsReason) {
  TablesFolder folder;
  StateGuard guard;
  // ScriptedUi records every prompt while the UiScope is alive, so the test can count alerts
  // instead of a window opening.
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  // A missing source stops the run right after the error line; nothing else follows the header.
  std::string log = maskTimes(run("absent.x12", "", qv::RunnerMode::WithoutDialog, "claims.dbs"));
  EXPECT_EQ(log, std::string(kHeader) +
                     "TT:TT:TT - Parameter 1 and 2 are empty. Start User Interface \r\n"
                     "TT:TT:TT - <ERROR> Source file or folder not found : absent.x12\r\n");
  EXPECT_EQ(qv::state().exitStatus, 1);
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_TRUE(contains(ui.promptsOf("alert")[0].text, "absent.x12"));

  // Reset to 0 so the next check proves the schema failure sets exitStatus to 1 by itself.
  qv::state().exitStatus = 0;
  log = run("claims.837i", "", qv::RunnerMode::WithoutDialog, "absent.dbs");
  EXPECT_TRUE(contains(log, " - <ERROR> Database schema not found : absent.dbs\r\n")) << log;
  EXPECT_TRUE(contains(folder.read("parse.log"), "Database schema not found : absent.dbs"));
  EXPECT_EQ(qv::state().exitStatus, 1);
}

TEST(Runner, SourceProblemsGetOneAlertNamingTheFileAndTheReason) {
  TablesFolder folder;
  StateGuard guard;
  writeFile(folder / "locked.x12", "ISA*00*");
  // With no permissions the open fails with "Permission denied" for any user but root.
  fs::permissions(folder / "locked.x12", fs::perms::none);
  // A named pipe exists on disk but is neither a regular file nor a folder, which gives the third
  // reason.
  ASSERT_EQ(mkfifo((folder / "pipe.x12").c_str(), 0600), 0);
  // Root can read the locked file anyway, so that case is skipped under root.
  const bool root = geteuid() == 0;  // root reads a file without permissions
  struct Case {
    const char* source;
    qv::RunnerMode mode;
    const char* alert;  // "" when the dialog already told it
    const char* logLine;
  } cases[] = {
      {"", qv::RunnerMode::WithDialog, "", "<ERROR> No source file or folder given."},
      {"", qv::RunnerMode::WithoutDialog, "<ERROR> No source file or folder given.\n",
       "<ERROR> No source file or folder given."},
      {"pipe.x12", qv::RunnerMode::WithoutDialog,
       "<ERROR> Source is neither a regular file nor a folder : pipe.x12\n",
       "<ERROR> Source is neither a regular file nor a folder : pipe.x12"},
      {"locked.x12", qv::RunnerMode::WithoutDialog,
       "<ERROR> Source file cannot be read : locked.x12 (Permission denied)\n",
       "<ERROR> Source file cannot be read : locked.x12 (Permission denied)"},
  };
  for (const Case& c : cases) {
    if (root && std::string(c.source) == "locked.x12") continue;
    qv::ScriptedUi ui;
    qv::UiScope scope(ui);
    qv::state().exitStatus = 0;
    // The installed dialog completes the request with empty options and the given schema, so
    // WithDialog runs reach the source checks. The WithDialog case then expects the log line but
    // no alert.
    qv::setParserDialog([](const qv::RunRequest&, qv::ParseRequest request, const std::string& schema) {
      return qv::completeParseRequest(std::move(request), "", schema);
    });
    // Calls CTLD61203 directly with "X12,ODBC" as the second argument instead of going through
    // run().
    const std::string log = qv::CTLD61203("V7K2P612", "X12,ODBC", c.source, "", "", ".", ".", c.mode, "claims.dbs");
    // Cleared before the assertions, so a failed case still leaves no dialog installed for later
    // tests; the next test asserts there is none.
    qv::setParserDialog(nullptr);
    EXPECT_TRUE(contains(log, c.logLine)) << c.source << log;
    EXPECT_EQ(qv::state().exitStatus, 1) << c.source;
    if (*c.alert == 0) {
      EXPECT_TRUE(ui.promptsOf("alert").empty()) << c.source;
    } else {
      ASSERT_EQ(ui.promptsOf("alert").size(), 1u) << c.source;
      EXPECT_EQ(ui.promptsOf("alert")[0].text, c.alert);
    }
  }
  fs::permissions(folder / "locked.x12", fs::perms::owner_all);
}

TEST(Runner, DialogModeWithoutTheDialogRunsNothingAndStillWritesTheLog) {
  TablesFolder folder;
  StateGuard guard;
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  ASSERT_FALSE(qv::parserDialog());
  qv::CTL61201("claims.dbs");
  // In WithDialog mode with no dialog installed, nothing runs. The log is only the header, it is
  // still written to parse.log with the 0x1a byte, and one alert says the feature is missing.
  const std::string log = run("claims.837i", "", qv::RunnerMode::WithDialog);
  EXPECT_EQ(maskTimes(log), kHeader);
  EXPECT_EQ(folder.read("parse.log"), log + "\x1a");
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].text, "Not available in this build.");

  // An installed dialog completes the request; "Exit" leaves the type empty.
  static int calls = 0;
  qv::setParserDialog([](const qv::RunRequest&, qv::ParseRequest request, const std::string& schema) {
    ++calls;
    // The dialog's options string "MAPLOG" is read like command options, which is why "Map Log
    // ON." shows up in the log.
    return qv::completeParseRequest(std::move(request), "MAPLOG", schema);
  });
  const std::string viaDialog = run("claims.837i", "", qv::RunnerMode::WithDialog, "claims.dbs");
  qv::setParserDialog(nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(contains(viaDialog, " - Map Log ON.\r\n")) << viaDialog;
  // The added record shows the request the dialog completed was actually parsed.
  EXPECT_TRUE(contains(viaDialog, "Added Record Key=ICLM001")) << viaDialog;
}

TEST(BatchRun, ProgramParsesAFolderAndExitsWithTheRunsStatus) {
  // QV_BINARY_DIR points at the build output. The test skips when the program binary is absent
  // there.
  const fs::path program = fs::path(QV_BINARY_DIR) / "quorvane";
  if (!fs::exists(program)) GTEST_SKIP() << "program not built";
  TablesFolder folder;
  qv::CTL61201("claims.dbs");
  fs::create_directories(folder / "in");
  fs::copy_file(folder / "claims.837i", folder / "in/one.x12");
  fs::copy_file(folder / "claims.837i", folder / "in/two.x12");
  // Every command runs inside the test folder with the display variables removed, Qt's offscreen
  // platform, and the runtime folder in the test folder, so no window can open. The command's two
  // arguments are the source and the schema.
  const std::string prefix = "cd '" + folder.path().string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                             "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR='" + folder.path().string() + "' '" +
                             program.string() + "' ";
  int status = -1;
  // commandOutput returns the merged stdout and stderr and stores the raw wait status, so
  // WEXITSTATUS extracts the exit code.
  std::string out = commandOutput(prefix + "in claims.dbs 2>&1", &status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  const std::string log = folder.read("parse.log");
  EXPECT_TRUE(maskTimes(log).starts_with(kHeader)) << log;
  EXPECT_EQ(countOf(log, "Added Record Key=ICLM001"), 2) << log;  // DBF and SQLite, first file only (LOOKUP)

  // Same missing-map schema as in the runner test: the batch program must exit non-zero and print
  // "Mapping Error" to both its output and parse.log.
  writeFile(folder / "nomap.dbs", "837I=absent.cfg\r\nTABLE=T\r\nTRANSACTIONTYPE=837I\r\nDRIVER=DBFNTX\r\n");
  out = commandOutput(prefix + "in/one.x12 nomap.dbs 2>&1", &status);
  EXPECT_NE(WEXITSTATUS(status), 0) << out;
  EXPECT_TRUE(contains(out, "Mapping Error")) << out;
  EXPECT_TRUE(contains(folder.read("parse.log"), "Mapping Error")) << folder.read("parse.log");

  // A schema that does not exist: no batch run, and without a display the
  // program says so and ends instead of waiting in an unseen window.
  out = commandOutput(prefix + "in/one.x12 absent.dbs 2>&1", &status);
  // A missing schema gives exit code 2, apart from the non-zero status of a run that fails while
  // parsing.
  EXPECT_EQ(WEXITSTATUS(status), 2) << out;
  EXPECT_TRUE(contains(out, "absent.dbs")) << out;
}
