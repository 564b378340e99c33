// Downloaded examples and projects against a local server on 127.0.0.1: a
// refused schema never comes back through another door, a project's dialog
// shows and runs the project's own schema, its map folders stay inside it,
// long lists read in one pass, and what a killed download left is removed.
#include "parse/entry_points.h"  // before Qt: its "slots" macro clashes with a member name
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <unistd.h>

#include "base/tags.h"
#include "examples_fixture.h"
#include "parse/schema/build_tables.h"
#include "parse/schema/table_options.h"
#include "parse/screens/parser_dialog.h"
#include "platform/net/download.h"
#include "tools/examples.h"
#include "tools/projects.h"

namespace fs = std::filesystem;
using qv::ExampleStep;
using qv::ExamplesMode;

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A schema whose DBF table is made in the folder given (absolute).
std::string schemaWritingInto(const fs::path& folder) {
  return "[transactions]\r\n835=qadbt1a.cfg\r\n[database]\r\nTABLE=REMITS\r\nTRANSACTIONTYPE=835\r\nDRIVER=DBFNTX\r\n"
         "DIRECTORY=" +
         folder.string() + "\r\nKEYFIELD=CLAIMID\r\nFIELD=CLAIMID\r\n";
}

class DownloadedSchema : public qvtest::ExamplesTest {
 protected:
  void SetUp() override {
    ExamplesTest::SetUp();
    outside_ = work_ / "outside";
    fs::create_directories(outside_);
    qvtest::writeFile(served_ / "qadbt1/source.x12", "ISA");
    qvtest::writeFile(served_ / "qadbt1/qadbt1a.cfg", "map");
    qvtest::writeFile(served_ / "qadbt1/basicdbf.dbs", schemaWritingInto(outside_));
    if (!startServer()) GTEST_SKIP() << "python3 is not available for the local HTTP server";
    writeSettings("DATABASESERVER=" + server_->address() + "\r\n");
  }
  fs::path outside_;
};

// The schema was refused when its example ran; the same schema opened
// later from the menu's dialog, built there, or run in batch is refused as
// well, and it is never offered as the last schema used.
TEST_F(DownloadedSchema, ARefusedSchemaIsRefusedAtEveryDoorAndNeverRemembered) {
  const fs::path folder = work_ / "qadb";
  ui_.answerYes();
  ui_.answerYes();
  qv::performExampleAction("835 Remittance Basic DBF", ExampleStep::Install, folder, "", ExamplesMode::Database);
  const fs::path schema = folder / "qadbt1/basicdbf.dbs";
  ASSERT_TRUE(fs::exists(schema));
  EXPECT_EQ(namesIn(folder / "qadbt1"),
            (std::vector<std::string>{".downloaded", "basicdbf.dbs", "qadbt1a.cfg", "source.x12"}));

  // No download folder is named at any of these doors.
  const std::string refused = qv::downloadedSchemaRefusal(schema);
  EXPECT_NE(refused.find("a downloaded schema keeps its tables inside its folder"), std::string::npos) << refused;
  const std::string built = qv::buildSchemaTables(schema);
  EXPECT_EQ(built.find("Tables Created"), std::string::npos) << built;
  EXPECT_NE(built.find("<ERROR> Unable to Create Tables : " + refused), std::string::npos) << built;
  const std::string log = qv::CTLD61203("V7K2P612", "X12,ODBC", (folder / "qadbt1/source.x12").string(), "", "",
                                        work_.path().string(), work_.path().string(), qv::RunnerMode::WithoutDialog,
                                        schema.string());
  EXPECT_NE(log.find(refused), std::string::npos) << log;
  EXPECT_TRUE(fs::is_empty(outside_));

  // The dialog says why at once, Begin runs nothing and keeps nothing.
  {
    qv::ParserDialog dialog(nullptr, work_.path().string(), work_.path().string(),
                            qv::ParseRequest{"", "in.x12", "", "", "", ""}, schema.string(), "V7K2P612");
    const std::string status = dialog.findChild<QLabel*>("oStatus")->text().toStdString();
    EXPECT_NE(status.find(refused), std::string::npos) << status;
    dialog.begin();
    EXPECT_EQ(dialog.result(), 0);  // not accepted: nothing runs
  }
  EXPECT_EQ(qv::lastUsedSchema("V7K2P612"), "");
  qv::rememberUsedSchema("V7K2P612", schema.string());
  EXPECT_EQ(qv::lastUsedSchema("V7K2P612"), "");
  // A schema of the user's own, even beside the download, stays usable.
  qvtest::writeFile(work_ / "mine/own.dbs", schemaWritingInto(outside_));
  EXPECT_EQ(qv::downloadedSchemaRefusal(work_ / "mine/own.dbs"), "");
}

using ProjectDialog = qvtest::ExamplesTest;

// A project's dialog shows, builds and runs the schema of its command file,
// not the schema used last; a schema chosen in the dialog is the one run.
TEST_F(ProjectDialog, ShowsBuildsAndRunsTheProjectsOwnSchema) {
  qvtest::writeFile(work_ / "last.dbs", "[transactions]\r\n");
  qv::rememberUsedSchema("V7K2P612", (work_ / "last.dbs").string());
  const fs::path project = work_ / "qadb/project1";
  qvtest::writeFile(project / "project.dbs", "[transactions]\r\n[database]\r\nTABLE=PROJ\r\nTRANSACTIONTYPE=835\r\n");
  struct Case {
    const char* what;
    std::string options;
    std::string shown;        // the dialog's schema
    std::string optionsLeft;  // the options field
  };
  // In this order: a run begun keeps its schema as the last one used.
  const std::vector<Case> cases = {
      {"none: the last one used", "OW", (work_ / "last.dbs").string(), "OW"},
      {"the project's schema", "OW,SCHEMA=" + (project / "project.dbs").string() + ",DEBUG",
       (project / "project.dbs").string(), "OW,DEBUG"},
      {"the last of two", "SCHEMA=a.dbs,SCHEMA=" + (project / "project.dbs").string(),
       (project / "project.dbs").string(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qv::ParserDialog dialog(nullptr, work_.path().string(), work_.path().string(),
                            qv::ParseRequest{"X12,ODBC", "in.x12", "", c.options, "", ""}, "", "V7K2P612");
    EXPECT_EQ(dialog.schema(), c.shown);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("oOptions")->text().toStdString(), c.optionsLeft);
    dialog.begin();
    const qv::RequestOptions run = qv::readRequestOptions(dialog.request().options);
    EXPECT_EQ(run.schema, c.shown);
  }
}

using ProjectPaths = qvtest::ExamplesTest;

// MAPPATH= and DEFAULTMAPPATH= name folders the engine writes a default map
// into: a project's are confined to its folder like its other paths.
TEST_F(ProjectPaths, MapFoldersStayInsideTheProject) {
  const fs::path project = work_ / "qadb/project2";
  fs::create_directories(project / "maps");
  struct Case {
    const char* options;
    const char* refused;  // "" when it runs
    std::string runsWith;
  };
  const std::vector<Case> cases = {
      {"MAPPATH=/tmp", "MAPPATH=/tmp", ""},
      {"DEFAULTMAPPATH=../..", "DEFAULTMAPPATH=../..", ""},
      {"OW,mappath=..\\outside", "MAPPATH=..\\outside", ""},
      {"MAPPATH=maps,DEFAULTMAPPATH=maps", "",
       "MAPPATH=" + (project / "maps").string() + ",DEFAULTMAPPATH=" + (project / "maps").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    qvtest::dialogCalls().clear();
    ui_.clear();
    qvtest::writeFile(project / "cmd.xml", std::string("<TYPE>X12,ODBC</TYPE><SOURCE>in.x12</SOURCE><OPTIONS>") +
                                               c.options + "</OPTIONS>");
    EXPECT_TRUE(qv::runSampleProject("Project 2", work_ / "qadb", "QV", ExamplesMode::Database));
    const auto alerts = ui_.promptsOf("alert");
    if (*c.refused) {
      EXPECT_TRUE(qvtest::dialogCalls().empty());
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_NE(alerts[0].text.find(std::string("its ") + c.refused + " names a place outside its folder"),
                std::string::npos)
          << alerts[0].text;
    } else {
      EXPECT_TRUE(alerts.empty());
      ASSERT_EQ(qvtest::dialogCalls().size(), 1u);
      EXPECT_EQ(qvtest::dialogCalls()[0].request.options, c.runsWith);
    }
  }
}

// The lists read every tag in one pass, with the answers of the n-th read.
TEST(DownloadLists, EveryPairReadOnceAnswersAsTheNthPair) {
  const std::vector<std::string> texts = {
      "",
      "<NAME>a</NAME><name>B</name>",
      "<NAME>a</NAME><NAME>open to the end",
      "<NAME>x<NAME>y</NAME></NAME>",
      "<QATEST><BASICDBF> </BASICDBF></QATEST><QATEST><NAME>2</NAME><BASICDBF>y</BASICDBF></QATEST>",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    for (const char* tag : {"NAME", "BASICDBF"}) {
      const qv::TagContents all = qv::allTagContents(text, tag);
      for (long n = 1; n <= 4; ++n) EXPECT_EQ(all.nth(std::size_t(n)), qv::nthTagContents(text, tag, n)) << n;
    }
  }
  // A long list: one block per example, read whole.
  std::string manifest;
  for (int i = 0; i < 20000; ++i)
    manifest += "<QATEST><NAME>Example " + std::to_string(i) + "</NAME><BASICDBF>" + (i % 2 ? "y" : "") +
                "</BASICDBF></QATEST>";
  const qv::TextTree tree = qv::availableExamplesTree(manifest, ExamplesMode::Database);
  ASSERT_EQ(tree.nodes.size(), 20000u);
  EXPECT_EQ(tree.nodes[19999].text, "Example 19999");
  EXPECT_EQ(tree.nodes[19999].children, (std::vector<std::string>{"Example 19999 Basic DBF"}));
  EXPECT_TRUE(tree.nodes[19998].children.empty());
}

// What a download killed with its process left is removed when its folder
// is next listed; a running download's file, and other files, stay.
TEST(DownloadLeftovers, TheHiddenPartsOfDeadDownloadsAreRemoved) {
  qvtest::TempDir dir;
  const fs::path project = dir / "qadb/project1";
  fs::create_directories(project);
  qvtest::writeFile(project / "cmd.xml", "<SOURCE>a.x12</SOURCE>");
  // A process id that cannot run: above the kernel's largest.
  const std::string dead = ".source.x12.part-99999999-0123456789abcdef";
  const std::string mine = ".map.cfg.part-" + std::to_string(::getpid()) + "-0123456789abcdef";
  for (const std::string& name : {dead, mine, std::string("notes.part-1-x"), std::string("a.x12")})
    qvtest::writeFile(project / name, "x");
  (void)qv::localSampleProjects(dir / "qadb");
  EXPECT_EQ(namesIn(project), (std::vector<std::string>{mine, "a.x12", "cmd.xml", "notes.part-1-x"}));
  qvtest::writeFile(dir / "qadb/qadbt2" / dead, "x");
  (void)qv::localExamplesTree(dir / "qadb", ExamplesMode::Database);
  EXPECT_TRUE(fs::is_empty(dir / "qadb/qadbt2"));
}

}  // namespace
