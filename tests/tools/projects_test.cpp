/*
 * Tests the sample-project tools end to end: the served project list becomes names, descriptions
 * and a display tree, and descriptions wrap into short lines. Command files are read into type,
 * source, destination, options and files, and a project is downloaded into a folder numbered by
 * its list position. Local project folders are listed, and a project is run through the runner its
 * type selects. The ProjectDownload fixture serves a list and two command files from a local HTTP
 * server and downloads the list before each test. Runs are checked through the calls recorded in
 * qvtest::dialogCalls rather than real dialogs.
 */
#include "tools/projects.h"

#include <gtest/gtest.h>

#include "examples_fixture.h"
#include "tools/example_server.h"

namespace fs = std::filesystem;
using qv::ExamplesMode;

namespace {

using Lines = std::vector<std::string>;

// Projects keep the order the list serves them in, so Zeta stays first even though its description
// says otherwise. A project without a DESCRIPTION tag gets an empty description, and its tree node
// has no child lines.
TEST(ProjectList, ProjectsByClosingTagWithNameAndDescription) {
  const std::string list =
      "<QAPROJECT><PROJECT>Zeta</PROJECT><DESCRIPTION>Last by name</DESCRIPTION></QAPROJECT>"
      "<QAPROJECT><PROJECT>Alpha</PROJECT><DESCRIPTION>First by name</DESCRIPTION></QAPROJECT>"
      "<QAPROJECT><PROJECT>Mid</PROJECT></QAPROJECT>";
  const auto projects = qv::availableProjects(list);
  ASSERT_EQ(projects.size(), 3u);
  EXPECT_EQ(projects[0].name, "Zeta");
  EXPECT_EQ(projects[1].name, "Alpha");
  EXPECT_EQ(projects[1].description, "First by name");
  EXPECT_EQ(projects[2].description, "");
  const qv::TextTree tree = qv::availableProjectsTree(projects);
  EXPECT_EQ(tree.root, "Available Sample Projects");
  ASSERT_EQ(tree.nodes.size(), 3u);
  // The tree node's children are the description split by descriptionLines; here the text is
  // short, so it stays one line.
  EXPECT_EQ(tree.nodes[0].children, (Lines{"Last by name"}));
  EXPECT_TRUE(tree.nodes[2].children.empty());
}

// Each line runs to the first blank found after its first forty characters, and that blank is
// dropped. A line with no such blank stays whole however long it is. CR LF and LF also end lines,
// and empty text gives no lines at all.
TEST(ProjectList, DescriptionLinesBreakAtTheFirstBlankAfterForty) {
  const std::string forty(40, 'a');
  const std::string hundred(100, 'b');
  struct Case {
    std::string text;
    Lines lines;
  };
  // Worked case: in 39 a's plus " b c", the blank at index 39 lies within the first forty
  // characters and stays. The break falls at the next blank, index 41, giving "aaa… b" and then
  // "c".
  const Case cases[] = {
      {hundred, {hundred}},
      {"short text", {"short text"}},
      // Blanks up to the fortieth character stay in the line.
      {std::string(39, 'a') + " b c", {std::string(39, 'a') + " b", "c"}},
      {forty + " next words here", {forty, "next words here"}},
      {forty + hundred + " tail", {forty + hundred, "tail"}},
      {forty + " " + forty + " x", {forty, forty, "x"}},
      {"one\r\ntwo\nthree", {"one", "two", "three"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::descriptionLines(c.text), c.lines) << c.text;
}

// Repeated TYPE tags are concatenated, so "X12," and "CSV" become "X12,CSV". A missing DESTINATION
// reads as empty, and FILE entries keep their listed order.
TEST(ProjectCommandFile, TagsAreJoinedAndFilesListedInOrder) {
  const auto command = qv::readProjectCommand(
      "<TYPE>X12,</TYPE><TYPE>CSV</TYPE><SOURCE>in.x12</SOURCE><OPTIONS>ow</OPTIONS>"
      "<FILE>a.x12</FILE><FILE>b.cfg</FILE><FILE>c.dbs</FILE>");
  EXPECT_EQ(command.type, "X12,CSV");
  EXPECT_EQ(command.source, "in.x12");
  EXPECT_EQ(command.destination, "");
  EXPECT_EQ(command.options, "ow");
  EXPECT_EQ(command.files, (Lines{"a.x12", "b.cfg", "c.dbs"}));
}

// Conversion types pair X12 with CSV or XML in either direction, and the check ignores case and
// leading blanks. Empty, blank-only and ODBC types are not conversions.
TEST(ProjectTypes, WhichRunnerADatabaseProjectGoesTo) {
  for (const char* type : {"X12,CSV", "X12,XML", "CSV,X12", "XML,X12", " x12,csv"})
    EXPECT_TRUE(qv::projectTypeIsConversion(type)) << type;
  for (const char* type : {"", "   ", "X12,ODBC", "x12,odbc"}) EXPECT_FALSE(qv::projectTypeIsConversion(type)) << type;
}

// The served list's positions map to folders: Zeta to project1, Alpha to project2 and Mid to
// project3. project1's command file mixes unsafe names with fetchable ones, project2 is a database
// project with three files, and Mid has no cmd.xml on the server.
class ProjectDownload : public qvtest::ExamplesTest {
 protected:
  void SetUp() override {
    qvtest::ExamplesTest::SetUp();
    qvtest::writeFile(served_ / "projects.xml",
                      "<QAPROJECT><PROJECT>Zeta</PROJECT><DESCRIPTION>Unsafe names</DESCRIPTION></QAPROJECT>"
                      "<QAPROJECT><PROJECT>Alpha</PROJECT><DESCRIPTION>" + std::string(45, 'd') +
                          " three files</DESCRIPTION></QAPROJECT>"
                          "<QAPROJECT><PROJECT>Mid</PROJECT><DESCRIPTION>No command file</DESCRIPTION></QAPROJECT>");
    qvtest::writeFile(served_ / "project1/cmd.xml",
                      "<FILE>../x</FILE><FILE>/etc/passwd</FILE><FILE>ok.txt</FILE><FILE> my notes.txt</FILE>");
    qvtest::writeFile(served_ / "project1/ok.txt", "ok");
    qvtest::writeFile(served_ / "project1/my notes.txt", "notes");
    // A real file sits at the served root so that a "../x" fetched from project1 would find
    // something if it were not refused.
    qvtest::writeFile(served_ / "x", "outside");
    qvtest::writeFile(served_ / "project2/cmd.xml",
                      "<TYPE>X12,ODBC</TYPE><SOURCE>source.x12</SOURCE><OPTIONS>SCHEMA=basicdbf.dbs</OPTIONS>"
                      "<FILE>source.x12</FILE><FILE>qadbt1a.cfg</FILE><FILE>basicdbf.dbs</FILE>");
    for (const char* file : {"source.x12", "qadbt1a.cfg", "basicdbf.dbs"})
      qvtest::writeFile(served_ / "project2" / file, std::string("served ") + file);
    // Without python3 the server cannot start, and every test of this fixture is skipped instead
    // of failing.
    if (!startServer()) GTEST_SKIP() << "python3 is not available for the local HTTP server";
    // Nothing listens on the conversion server's port: a database project
    // fetched from there would fail.
    writeSettings("DATABASESERVER=" + server_->address() + "\r\nCONVERSIONSERVER=http://127.0.0.1:1\r\n");
    folder_ = work_ / "qadb";
    // If the list download fails, projects_ stays empty and the size assertions in the tests fail.
    const auto list = qv::downloadProjectList(ExamplesMode::Database);
    if (list) projects_ = qv::availableProjects(*list);
  }
  fs::path folder_;
  std::vector<qv::AvailableProject> projects_;
};

// The two queued yes answers are consumed in order: first the download question, then creating the
// project2 folder. The description is saved as desc.txt next to the fetched files.
TEST_F(ProjectDownload, AProjectGoesIntoTheFolderOfItsPositionWithEveryListedFile) {
  ASSERT_EQ(projects_.size(), 3u);
  ui_.answerYes();  // download
  ui_.answerYes();  // create the folder
  EXPECT_TRUE(qv::downloadSampleProject("Alpha", projects_, folder_, ExamplesMode::Database));
  const auto questions = ui_.promptsOf("yesno");
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].title, "Download Project?");
  EXPECT_EQ(questions[0].text, "Would you like to download Alpha?");
  EXPECT_EQ(questions[1].text, "Create folder " + (folder_ / "project2").string() + " ?");
  EXPECT_TRUE(alerts().empty()) << alerts().front();
  EXPECT_EQ(qvtest::readFile(folder_ / "project2/desc.txt"), std::string(45, 'd') + " three files");
  for (const char* file : {"source.x12", "qadbt1a.cfg", "basicdbf.dbs"})
    EXPECT_EQ(qvtest::readFile(folder_ / "project2" / file), std::string("served ") + file);

  // The local listing shows folder project2 as "Project 2". The 45 d's break at the blank at index
  // 45, the first blank after forty.
  const qv::LocalProjects local = qv::localSampleProjects(folder_);
  ASSERT_EQ(local.tree.nodes.size(), 1u);
  EXPECT_EQ(local.tree.root, "Your local Sample Projects");
  EXPECT_EQ(local.tree.nodes[0].text, "Project 2");
  EXPECT_EQ(local.tree.nodes[0].children, (Lines{std::string(45, 'd'), "three files"}));
}

// Zeta is project1. Each refused name gives its own alert quoting it, in listed order, while the
// download still reports success. "my notes.txt" is requested with its blank and stored as
// my_notes.txt.
TEST_F(ProjectDownload, UnsafeFileNamesAreRefusedAndTheRestFetched) {
  ui_.answerYes();
  ui_.answerYes();
  EXPECT_TRUE(qv::downloadSampleProject("Zeta", projects_, folder_, ExamplesMode::Database));
  const auto texts = alerts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("\"../x\""), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("refused"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("\"/etc/passwd\""), std::string::npos) << texts[1];
  EXPECT_EQ(qvtest::readFile(folder_ / "project1/ok.txt"), "ok");
  // A name with a blank is fetched as the server spells it and saved reduced.
  EXPECT_EQ(qvtest::readFile(folder_ / "project1/my_notes.txt"), "notes");
  // Neither the download folder nor the work folder may gain the served root's "x" through "../x".
  EXPECT_FALSE(fs::exists(folder_ / "x"));
  EXPECT_FALSE(fs::exists(work_ / "x"));
}

// Mid is project3. The description still arrives, but the 404 on cmd.xml gives one alert and a
// false result. Because no command file is saved, the local listing skips the folder.
TEST_F(ProjectDownload, WithoutACommandFileOnlyTheDescriptionArrives) {
  ui_.answerYes();
  ui_.answerYes();
  EXPECT_FALSE(qv::downloadSampleProject("Mid", projects_, folder_, ExamplesMode::Database));
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].rfind("Could not download http", 0), 0u) << alerts()[0];
  EXPECT_NE(alerts()[0].find("/cmd.xml: HTTP status 404"), std::string::npos) << alerts()[0];
  EXPECT_EQ(qvtest::readFile(folder_ / "project3/desc.txt"), "No command file");
  EXPECT_FALSE(fs::exists(folder_ / "project3/cmd.xml"));
  EXPECT_TRUE(qv::localSampleProjects(folder_).projects.empty());
}

// An unknown name asks nothing at all. A No answer to the download question leaves the download
// folder uncreated.
TEST_F(ProjectDownload, ANameNotListedOrAnswerNoDownloadsNothing) {
  EXPECT_FALSE(qv::downloadSampleProject("Unknown", projects_, folder_, ExamplesMode::Database));
  EXPECT_TRUE(ui_.prompts().empty());
  ui_.answerNo();
  EXPECT_FALSE(qv::downloadSampleProject("Alpha", projects_, folder_, ExamplesMode::Database));
  EXPECT_FALSE(fs::exists(folder_));
}

using ProjectRun = qvtest::ExamplesTest;

// Local folders are matched regardless of case, so Project1 counts. Only numbers one to ten are
// listed, each needs cmd.xml, and desc.txt is optional; items appear as "Project N".
TEST_F(ProjectRun, OnlyProjectsOneToTenWithACommandFileAreListed) {
  const fs::path folder = work_ / "qadb";
  qvtest::writeFile(folder / "Project1/cmd.xml", "<SOURCE>one.x12</SOURCE>");
  qvtest::writeFile(folder / "project10/cmd.xml", "<SOURCE>ten.x12</SOURCE>");
  qvtest::writeFile(folder / "project10/desc.txt", "Tenth");
  qvtest::writeFile(folder / "project11/cmd.xml", "<SOURCE>eleven.x12</SOURCE>");
  qvtest::writeFile(folder / "project2/desc.txt", "No command file");
  const qv::LocalProjects local = qv::localSampleProjects(folder);
  std::vector<std::string> names;
  for (const auto& node : local.tree.nodes) names.push_back(node.text);
  EXPECT_EQ(names, (Lines{"Project 1", "Project 10"}));
  EXPECT_EQ(local.tree.nodes[1].children, (Lines{"Tenth"}));

  // The source is resolved inside the project's folder and handed to the recorded dialog. Unlisted
  // names, a project without cmd.xml, a description line and empty text each return false without
  // any dialog call.
  EXPECT_TRUE(qv::runSampleProject("Project 10", folder, "QV", ExamplesMode::Database));
  ASSERT_EQ(qvtest::dialogCalls().size(), 1u);
  EXPECT_EQ(qvtest::dialogCalls()[0].request.source, (folder / "project10/ten.x12").string());
  for (const char* text : {"Project 11", "Project 2", "Tenth", ""})
    EXPECT_FALSE(qv::runSampleProject(text, folder, "QV", ExamplesMode::Database)) << text;
  EXPECT_EQ(qvtest::dialogCalls().size(), 1u);
}

// A database-type project in Database mode goes to the parser runner with its dialog. The schema
// argument stays empty; instead, the SCHEMA option is rewritten to the project's own basicdbf.dbs,
// while MAP names a file the project lacks and is left as written.
TEST_F(ProjectRun, ASchemaOptionRunsTheDatabaseParserWithThatSchema) {
  const fs::path project = work_ / "qadb/project1";
  qvtest::writeFile(project / "cmd.xml",
                    "<TYPE>X12,ODBC</TYPE><SOURCE>source.x12</SOURCE><DESTINATION></DESTINATION>"
                    "<OPTIONS>SCHEMA=basicdbf.dbs,MAP=elsewhere.cfg</OPTIONS>");
  qvtest::writeFile(project / "basicdbf.dbs", "x");
  EXPECT_TRUE(qv::runSampleProject("Project 1", work_ / "qadb", "QV", ExamplesMode::Database));
  ASSERT_EQ(qvtest::dialogCalls().size(), 1u);
  const qvtest::DialogCall& call = qvtest::dialogCalls()[0];
  EXPECT_EQ(call.kind, "parser");
  EXPECT_EQ(call.mode, qv::RunnerMode::WithDialog);
  EXPECT_EQ(call.schema, "");
  EXPECT_EQ(call.request.type, "X12,ODBC");
  EXPECT_EQ(call.request.source, (project / "source.x12").string());
  // The schema is the project's file; a map the project does not hold keeps its name.
  EXPECT_EQ(call.request.options, "SCHEMA=" + (project / "basicdbf.dbs").string() + ",MAP=elsewhere.cfg");
  EXPECT_EQ(fs::path(call.startFolder), fs::current_path());
  // The project's schema keeps its tables and maps inside the project.
  EXPECT_EQ(fs::path(call.downloadFolder), project);
}

// In Database mode the four X12/CSV/XML conversion types go to the conversion runner, and ODBC or
// an empty type goes to the parser. In Conversion mode both listed types go to the conversion
// runner.
TEST_F(ProjectRun, TheRunnerFollowsTheCommandFilesType) {
  struct Case {
    ExamplesMode mode;
    const char* type;
    const char* runner;
  };
  const Case cases[] = {
      {ExamplesMode::Database, "X12,CSV", "conversion"}, {ExamplesMode::Database, "XML,X12", "conversion"},
      {ExamplesMode::Database, "CSV,X12", "conversion"}, {ExamplesMode::Database, "X12,XML", "conversion"},
      {ExamplesMode::Database, "X12,ODBC", "parser"},    {ExamplesMode::Database, "", "parser"},
      {ExamplesMode::Conversion, "X12,CSV", "conversion"}, {ExamplesMode::Conversion, "", "conversion"},
  };
  const fs::path project = work_ / "qadb/project3";
  for (const Case& c : cases) {
    // The recorded calls are cleared per case, so the count of one belongs to this case alone.
    qvtest::dialogCalls().clear();
    qvtest::writeFile(project / "cmd.xml", std::string("<TYPE>") + c.type +
                                               "</TYPE><SOURCE>in.x12</SOURCE><DESTINATION>out</DESTINATION>"
                                               "<OPTIONS>ow</OPTIONS>");
    EXPECT_TRUE(qv::runSampleProject("Project 3", work_ / "qadb", "QV", c.mode));
    ASSERT_EQ(qvtest::dialogCalls().size(), 1u) << c.type;
    const qvtest::DialogCall& call = qvtest::dialogCalls()[0];
    EXPECT_EQ(call.kind, c.runner) << c.type;
    EXPECT_EQ(call.request.type, c.type);
    EXPECT_EQ(call.request.source, (project / "in.x12").string());
    EXPECT_EQ(call.request.options, "ow");
    // Both runners hand the destination folder to their dialog in slot 3.
    EXPECT_EQ(call.request.slot3, (project / "out").string());
  }
}

// A downloaded command file reaches only its own folder: a SOURCE,
// DESTINATION or file option that is absolute or climbs out (also through
// a link inside the folder) stops the project with an alert naming it, and
// nothing runs. Names inside the folder are taken from there.
TEST_F(ProjectRun, ACommandFileThatReachesOutsideItsFolderIsRefused) {
  const fs::path project = work_ / "qadb/project4";
  fs::create_directories(project);
  // The link "up" points at the work folder, so "up/evil.cfg" is textually inside the project but
  // resolves outside it once the link is followed.
  fs::create_directory_symlink(work_.path(), project / "up");
  struct Case {
    const char* name;
    std::string source, destination, options;
    const char* refused;  // in the alert; "" when the project runs
  };
  // Each refused value is matched in the alert exactly as the command file spells it, backslashes
  // included.
  const std::vector<Case> cases = {
      {"destination climbs out", "in.x12", "../../../outside", "", "DESTINATION \"../../../outside\""},
      {"absolute source", "/tmp", "out", "", "SOURCE \"/tmp\""},
      {"absolute parse log", "in.x12", "out", "OW,PARSELOG=/tmp/parse.log", "PARSELOG=/tmp/parse.log"},
      {"out file climbs out", "in.x12", "out", "OUTFILE=..\\x.csv", "OUTFILE=..\\x.csv"},
      {"schema by absolute path", "in.x12", "out", "SCHEMA=/etc/evil.dbs", "SCHEMA=/etc/evil.dbs"},
      {"map through a link", "in.x12", "out", "MAP=up/evil.cfg", "MAP=up/evil.cfg"},
      {"inside", "data/in.x12", "out", "OW,PARSELOG=run.log,OUTFILE=out.csv", ""},
      {"names as listed", "my claims.x12", "out", "OW,PARSELOG=run.log,OUTFILE=out.csv,MAP=my map.cfg", ""},
  };
  // Listed files with blanks were saved under their safe names.
  qvtest::writeFile(project / "my_claims.x12", "x");
  qvtest::writeFile(project / "my_map.cfg", "x");
  // Every case rewrites cmd.xml and clears both the UI prompts and the recorded calls, so alerts
  // and calls are counted per case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::dialogCalls().clear();
    ui_.clear();
    qvtest::writeFile(project / "cmd.xml", "<TYPE>X12,CSV</TYPE><SOURCE>" + c.source + "</SOURCE><DESTINATION>" +
                                               c.destination + "</DESTINATION><OPTIONS>" + c.options + "</OPTIONS>");
    // runSampleProject returns true even when it refuses the project; the refusal shows only as
    // the alert and the absence of a dialog call.
    EXPECT_TRUE(qv::runSampleProject("Project 4", work_ / "qadb", "QV", ExamplesMode::Database));
    const auto alerts = ui_.promptsOf("alert");
    if (*c.refused == '\0') {
      EXPECT_TRUE(alerts.empty());
      ASSERT_EQ(qvtest::dialogCalls().size(), 1u);
      const qv::ParseRequest& request = qvtest::dialogCalls()[0].request;
      const std::string options =
          "OW,PARSELOG=" + (project / "run.log").string() + ",OUTFILE=" + (project / "out.csv").string();
      // The accepted cases resolve PARSELOG and OUTFILE to full paths in the project, keeping the
      // option order. In the second case the blank-containing names map to their saved
      // my_claims.x12 and my_map.cfg.
      if (c.source == "data/in.x12") {
        EXPECT_EQ(request.source, (project / "data/in.x12").string());
        EXPECT_EQ(request.options, options);
      } else {
        EXPECT_EQ(request.source, (project / "my_claims.x12").string());
        EXPECT_EQ(request.options, options + ",MAP=" + (project / "my_map.cfg").string());
      }
    } else {
      EXPECT_TRUE(qvtest::dialogCalls().empty()) << "the project ran";
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_NE(alerts[0].text.find(std::string("its ") + c.refused + " names a place outside its folder"),
                std::string::npos)
          << alerts[0].text;
    }
  }
}

// DS (delete the source files) from a downloaded project deletes nothing
// unless the user says yes to a question that names the files.
TEST_F(ProjectRun, DeletingTheSourceFilesIsAskedNamingThem) {
  // Each pass queues one answer; No runs first, then Yes.
  const fs::path project = work_ / "qadb/project5";
  qvtest::writeFile(project / "in/a.x12", "a");
  qvtest::writeFile(project / "in/b.x12", "b");
  qvtest::writeFile(project / "cmd.xml",
                    "<TYPE>X12,CSV</TYPE><SOURCE>in</SOURCE><DESTINATION>out</DESTINATION><OPTIONS>OW,DS,HO</OPTIONS>");
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    qvtest::dialogCalls().clear();
    ui_.clear();
    if (yes) {
      ui_.answerYes();
    } else {
      ui_.answerNo();
    }
    EXPECT_TRUE(qv::runSampleProject("Project 5", work_ / "qadb", "QV", ExamplesMode::Database));
    const auto questions = ui_.promptsOf("yesno");
    ASSERT_EQ(questions.size(), 1u);
    // The question names the resolved source folder, followed by each file on its own line
    // indented two spaces.
    EXPECT_NE(questions[0].text.find((project / "in").string() + ":\n  a.x12\n  b.x12"), std::string::npos)
        << questions[0].text;
    ASSERT_EQ(qvtest::dialogCalls().size(), 1u);
    // A No drops only DS and keeps OW and HO in their order, while a Yes passes the options
    // unchanged.
    EXPECT_EQ(qvtest::dialogCalls()[0].request.options, yes ? "OW,DS,HO" : "OW,HO");
  }
}

}  // namespace
