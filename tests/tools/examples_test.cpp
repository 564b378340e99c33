/*
 * Tests the examples tool. They cover the title table, the trees built from a downloaded manifest
 * and from installed files, and the mapping from a tree item's text to an action. They also cover
 * installing an example from a local HTTP server and running one. Install tests queue yes/no
 * answers in advance, then check the prompts, alerts, meter events and files they produce. Run
 * tests read the DialogCall list that the fixture's recorders fill, in place of a real parser or
 * conversion.
 */
#include "tools/examples.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "examples_fixture.h"
#include "tools/example_server.h"

namespace fs = std::filesystem;
using qv::ExampleStep;
using qv::ExamplesMode;

namespace {

using Children = std::vector<std::string>;

// Titles exist for numbers 1 to 8; 0 and 9 fall outside and give an empty string.
TEST(ExampleTitles, EightExamplesByNumber) {
  EXPECT_EQ(qv::exampleTitle(1), "835 Remittance");
  EXPECT_EQ(qv::exampleTitle(3), "837P Professional Claims");
  EXPECT_EQ(qv::exampleTitle(8), "277 Claim Status Response");
  EXPECT_EQ(qv::exampleTitle(0), "");
  EXPECT_EQ(qv::exampleTitle(9), "");
}

TEST(ExampleManifest, BlocksGiveNodesAndNonBlankVariantsGiveChildren) {
  // The second block has no NAME: names are counted over the whole text, so
  // it takes the third block's name and the third block gets none.
  const std::string manifest =
      "<QATEST><NAME>835 Remittance</NAME><MLDBF>  </MLDBF><BASICDBF>x</BASICDBF>"
      "<BASICMYSQLWEB>y</BASICMYSQLWEB><BASICMYSQL></BASICMYSQL></QATEST>\r\n"
      "<QATEST><MLDBF>m</MLDBF><BASICACCESS>z</BASICACCESS></QATEST>\r\n"
      "<QATEST><NAME>837P Professional Claims</NAME><BASICDBF>y</BASICDBF></QATEST>\r\n";
  // The children follow the order of the variant table (DBF, Access, MySQLWeb and so on), not the
  // order of the tags in the text. Access comes from the second block yet stands before MySQLWeb.
  const qv::TextTree tree = qv::availableExamplesTree(manifest, ExamplesMode::Database);
  EXPECT_EQ(tree.root, "Available Examples");
  ASSERT_EQ(tree.nodes.size(), 3u);
  EXPECT_EQ(tree.nodes[0].text, "835 Remittance");
  // Variant values are counted over the whole text too: the first
  // BASICACCESS is the second block's, the second BASICDBF the third's.
  // Blank values offer nothing.
  EXPECT_EQ(tree.nodes[0].children, (Children{"835 Remittance Basic DBF", "835 Remittance Basic Access",
                                              "835 Remittance Basic MySQLWeb"}));
  EXPECT_EQ(tree.nodes[1].text, "837P Professional Claims");
  // The first MLDBF value is blank, so node 0 gets no ML item. Node 1 is offered ML DBF because
  // the second MLDBF value is the second block's "m".
  EXPECT_EQ(tree.nodes[1].children,
            (Children{"837P Professional Claims DBF using the ML option", "837P Professional Claims Basic DBF"}));
  // No variant tag has a third value, so the third node has neither a title nor children.
  EXPECT_EQ(tree.nodes[2].text, "");
  EXPECT_EQ(tree.nodes[2].children, (Children{}));

  const std::string conversion =
      "<QATEST><NAME>834 Benefit Enrollment</NAME><MAPA>a</MAPA><MAPB>b</MAPB><MAPC>c</MAPC></QATEST>";
  // The conversion children are listed ML, SL, Basic. ConversionVariants shows that these use map
  // letters c, b and a.
  EXPECT_EQ(qv::availableExamplesTree(conversion, ExamplesMode::Conversion).nodes.at(0).children,
            (Children{"834 Benefit Enrollment using the ML option", "834 Benefit Enrollment using the SL option",
                      "834 Benefit Enrollment Basic"}));
  // An empty manifest gives no nodes.
  EXPECT_TRUE(qv::availableExamplesTree("", ExamplesMode::Database).nodes.empty());
}

// The database action table, written out: every example has the six Basic
// suffixes, only the 835 the three ML ones.
TEST(ExampleActions, FiftyOneDatabaseActions) {
  // Each row holds the suffix added to a title, the expected schema, the letter after the
  // subfolder name in the map file, the options, the extra file, and whether only example 1 offers
  // the row.
  struct Row {
    const char* suffix;
    const char* schema;
    char mapLetter;
    const char* options;
    const char* extra;
    bool mlOnly;
  };
  const Row rows[] = {
      {" DBF using the ML option", "mldbf.dbs", 'c', "ml", "", true},
      {" Basic DBF", "basicdbf.dbs", 'a', "", "", false},
      {" Basic Access", "basicaccess.dbs", 'a', "", "accessqadbt.mdb", false},
      {" Microsoft SQL using the ML option", "mlmssql.dbs", 'c', "ml", "", true},
      {" Basic Microsoft SQL", "basicmssql.dbs", 'a', "", "", false},
      {" Basic MySQLWeb", "basicmysqlweb.dbs", 'a', "", "", false},
      {" MySQL using the ML option", "mlmysql.dbs", 'c', "ml", "", true},
      {" Basic MySQL", "basicmysql.dbs", 'a', "", "", false},
      {" Basic Oracle", "basicoracle.dbs", 'a', "", "", false},
  };
  int actions = 0;
  // 8 examples times 6 Basic rows give 48 actions, and the 3 ML rows of example 1 make 51.
  for (int n = 1; n <= 8; ++n) {
    for (const Row& row : rows) {
      const std::string text = qv::exampleTitle(n) + row.suffix;
      const auto action = qv::exampleActionFor(text, ExamplesMode::Database);
      // For examples 2 to 8 an ML text must give no action at all.
      if (row.mlOnly && n != 1) {
        EXPECT_FALSE(action) << text;
        continue;
      }
      ASSERT_TRUE(action) << text;
      ++actions;
      // For example, "837P Professional Claims Basic Access" gives subfolder qadbt3, map
      // qadbt3a.cfg, schema basicaccess.dbs and extra file accessqadbt.mdb.
      const std::string subfolder = "qadbt" + std::to_string(n);
      EXPECT_EQ(action->example, n) << text;
      EXPECT_EQ(action->subfolder, subfolder) << text;
      EXPECT_EQ(action->source, "source.x12") << text;
      EXPECT_EQ(action->schema, row.schema) << text;
      EXPECT_EQ(action->map, subfolder + row.mapLetter + ".cfg") << text;
      EXPECT_EQ(action->options, row.options) << text;
      EXPECT_EQ(action->extraFile, row.extra) << text;
    }
  }
  EXPECT_EQ(actions, 51);
}

// Texts whose wording differs from the table's give no action. So do an ML variant of an example
// other than 1, a suffix without a title, a suffix placed first, the tree's root text and the
// empty string.
TEST(ExampleActions, TextsWithoutAnAction) {
  for (const char* text : {"835 Remittance Access with teh ML option", "835 Remittance Access using the ML option",
                           "835 Remittance MySQLWeb with ML option", "835 Remittance Oracle with the ML option",
                           "837I Institutional Claims DBF using the ML option", " Basic DBF", "Available Examples",
                           "Basic DBF 835 Remittance", ""})
    EXPECT_FALSE(qv::exampleActionFor(text, ExamplesMode::Database)) << text;
}

TEST(ExampleActions, ConversionVariants) {
  struct Case {
    const char* text;
    const char* subfolder;
    const char* map;
    const char* options;
    const char* set;
  };
  // Conversion actions use qat<n> subfolders. The options end in a comma. The set name is the
  // first word of the title, and there is never a schema.
  const Case cases[] = {
      {"835 Remittance using the ML option", "qat1", "qat1c.cfg", "ml,", "835"},
      {"837P Professional Claims using the SL option", "qat3", "qat3b.cfg", "sl,", "837P"},
      {"277 Claim Status Response Basic", "qat8", "qat8a.cfg", "", "277"},
  };
  for (const Case& c : cases) {
    const auto action = qv::exampleActionFor(c.text, ExamplesMode::Conversion);
    ASSERT_TRUE(action) << c.text;
    EXPECT_EQ(action->subfolder, c.subfolder);
    EXPECT_EQ(action->map, c.map);
    EXPECT_EQ(action->options, c.options);
    EXPECT_EQ(action->setName, c.set);
    EXPECT_EQ(action->schema, "");
  }
}

TEST(ExampleLocalTree, InstalledFilesInTableOrder) {
  qvtest::TempDir dir;
  const fs::path folder = dir / "qadb";
  // The files are written out of table order. Beside the known schemas there is source.x12, which
  // gives no item, and two subfolders beyond the eight examples.
  for (const char* file : {"qadbt1/basicmysql.dbs", "qadbt1/basicmysqlweb.dbs", "qadbt1/mlaccess.dbs",
                           "qadbt1/basicdbf.dbs", "qadbt1/source.x12", "qadbt2/basicmysqlweb.dbs",
                           "qadbt9/basicdbf.dbs", "qadbt10/basicdbf.dbs"})
    qvtest::writeFile(folder / file, "x");
  // Items follow the schema table order within each subfolder. Of qadbt9 and qadbt10 only one
  // title-less " Basic DBF" item appears.
  const qv::TextTree tree = qv::localExamplesTree(folder, ExamplesMode::Database);
  EXPECT_EQ(tree.root, "Your local X12 Examples");
  std::vector<std::string> texts;
  for (const auto& node : tree.nodes) texts.push_back(node.text);
  EXPECT_EQ(texts, (Children{"835 Remittance Basic DBF", "835 Remittance Access with teh ML option",
                             "835 Remittance Basic MySQLWeb", "835 Remittance Basic MySQL",
                             "837I Institutional Claims Basic MySQLWeb", " Basic DBF"}));
  // The MySQLWeb item runs the MySQLWeb schema, not the MySQL one.
  EXPECT_EQ(qv::exampleActionFor(texts[2], ExamplesMode::Database)->schema, "basicmysqlweb.dbs");
  EXPECT_EQ(qv::exampleActionFor(texts[3], ExamplesMode::Database)->schema, "basicmysql.dbs");
  // The tree can list items that have no action, such as the Access ML item and the title-less
  // one.
  EXPECT_FALSE(qv::exampleActionFor(texts[1], ExamplesMode::Database));
  EXPECT_FALSE(qv::exampleActionFor(texts[5], ExamplesMode::Database));

  // The conversion tree reads qat<n>/qat<n><letter>.cfg and lists the letters a then c: Basic
  // before ML, the reverse of the manifest tree's order.
  qvtest::writeFile(dir / "qa/qat1/qat1c.cfg", "x");
  qvtest::writeFile(dir / "qa/qat1/qat1a.cfg", "x");
  qvtest::writeFile(dir / "qa/qat4/qat4b.cfg", "x");
  texts.clear();
  for (const auto& node : qv::localExamplesTree(dir / "qa", ExamplesMode::Conversion).nodes)
    texts.push_back(node.text);
  EXPECT_EQ(texts, (Children{"835 Remittance Basic", "835 Remittance using the ML option",
                             "271 Eligibility Response using the SL option"}));
  // A folder that does not exist gives an empty tree rather than an alert.
  EXPECT_TRUE(qv::localExamplesTree(dir / "missing", ExamplesMode::Database).nodes.empty());
}

// The server holds a manifest and the files of examples 1 and 3 only. Nothing under qadbt2 is
// served, which is what gives the 404 case.
class ExampleInstall : public qvtest::ExamplesTest {
 protected:
  void SetUp() override {
    qvtest::ExamplesTest::SetUp();
    qvtest::writeFile(served_ / "manifest.xml", "<QATEST><NAME>835 Remittance</NAME></QATEST>");
    for (const char* file : {"qadbt1/source.x12", "qadbt1/qadbt1a.cfg", "qadbt1/basicdbf.dbs", "qadbt1/qadbt1c.cfg",
                             "qadbt3/source.x12", "qadbt3/qadbt3a.cfg", "qadbt3/basicaccess.dbs",
                             "qadbt3/accessqadbt.mdb"})
      qvtest::writeFile(served_ / file, std::string("served ") + file);
    // GTEST_SKIP in SetUp stops the test body from running.
    if (!startServer()) GTEST_SKIP() << "python3 is not available for the local HTTP server";
    writeSettings("DATABASESERVER=" + server_->address() + "/\r\n");
    // folder_ is not created here; an install asks before it makes qadbt<n> under it.
    folder_ = work_ / "qadb";
  }
  fs::path folder_;
};

TEST_F(ExampleInstall, BasicDbfFetchesSourceMapAndSchemaIntoItsSubfolder) {
  // Queued answers are used in the order the questions come.
  ui_.answerYes();  // set up
  ui_.answerYes();  // create the folder
  // On success the install returns the variant's schema file name.
  EXPECT_EQ(qv::performExampleAction("835 Remittance Basic DBF", ExampleStep::Install, folder_, "", ExamplesMode::Database),
            "basicdbf.dbs");
  const auto questions = ui_.promptsOf("yesno");
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].title, "Set up this example?");
  EXPECT_EQ(questions[0].text, "Download and install the 835 Remittance Basic DBF example?");
  EXPECT_EQ(questions[1].title, "Create folder?");
  EXPECT_EQ(questions[1].text, "Create folder " + (folder_ / "qadbt1").string() + " ?");
  EXPECT_TRUE(alerts().empty());
  for (const char* file : {"source.x12", "qadbt1a.cfg", "basicdbf.dbs"})
    EXPECT_EQ(qvtest::readFile(folder_ / "qadbt1" / file), std::string("served qadbt1/") + file);
  // Only the map of the variant's own letter is fetched, even though qadbt1c.cfg is served.
  EXPECT_FALSE(fs::exists(folder_ / "qadbt1/qadbt1c.cfg"));
  // One meter stood open over the three downloads, the example's whole download.
  int opened = 0;
  // Each meter that opened must be closed again by the end.
  for (const auto& event : ui_.meterEvents())
    if (event.op == "open") {
      ++opened;
      EXPECT_FALSE(ui_.meterIsOpen(event.id));
    }
  EXPECT_EQ(opened, 1);
  // Once installed, the example shows up in the local tree.
  EXPECT_EQ(qv::localExamplesTree(folder_, ExamplesMode::Database).nodes.at(0).text, "835 Remittance Basic DBF");
}

// One Cancel ends the whole example: the file under way stops, the later
// ones are not begun, and it is told once.
TEST_F(ExampleInstall, OneCancelEndsTheWholeDownloadAndSavesNothing) {
  ui_.answerYes();  // set up
  ui_.answerYes();  // create the folder
  // Every meter reports a cancel. Because the first cancel ends the whole example, only one cancel
  // event is expected.
  ui_.cancelMeters();
  qv::performExampleAction("835 Remittance Basic DBF", ExampleStep::Install, folder_, "", ExamplesMode::Database);
  int offered = 0;
  for (const auto& event : ui_.meterEvents())
    if (event.op == "cancel") ++offered;
  EXPECT_EQ(offered, 1);
  const auto texts = alerts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("cancelled"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("qadbt1/source.x12"), std::string::npos) << texts[0];
  // Only the mark that the folder holds downloads.
  EXPECT_EQ(fs::directory_iterator(folder_ / "qadbt1")->path().filename(), ".downloaded");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "qadbt1"), fs::directory_iterator()), 1);
}

TEST_F(ExampleInstall, BasicAccessAlsoFetchesTheAccessDatabase) {
  // A folder that already exists skips the "Create folder?" question.
  fs::create_directories(folder_ / "qadbt3");
  ui_.answerYes();  // set up; the folder exists, so no second question
  qv::performExampleAction("837P Professional Claims Basic Access", ExampleStep::Install, folder_, "",
                           ExamplesMode::Database);
  EXPECT_EQ(ui_.promptsOf("yesno").size(), 1u);
  for (const char* file : {"source.x12", "qadbt3a.cfg", "basicaccess.dbs", "accessqadbt.mdb"})
    EXPECT_EQ(qvtest::readFile(folder_ / "qadbt3" / file), std::string("served qadbt3/") + file);
}

TEST_F(ExampleInstall, FilesMissingOnTheServerAreToldAndNotSaved) {
  ui_.answerYes();
  ui_.answerYes();
  // 837I is example 2, and nothing under qadbt2 is served, so each of its three files gets a 404.
  qv::performExampleAction("837I Institutional Claims Basic DBF", ExampleStep::Install, folder_, "",
                           ExamplesMode::Database);
  const auto texts = alerts();
  ASSERT_EQ(texts.size(), 3u);  // source, map and schema each
  for (const std::string& text : texts) {
    EXPECT_EQ(text.rfind("Could not download http", 0), 0u) << text;
    EXPECT_NE(text.find("DATABASESERVER= in the [EXAMPLES] section of v7.ini"), std::string::npos) << text;
    EXPECT_NE(text.find("404"), std::string::npos) << text;
  }
  // The subfolder is still created and holds only the mark.
  EXPECT_TRUE(fs::is_directory(folder_ / "qadbt2"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "qadbt2"), fs::directory_iterator()), 1);  // the mark
  EXPECT_TRUE(fs::exists(folder_ / "qadbt2/.downloaded"));
}

TEST_F(ExampleInstall, NoToEitherQuestionFetchesNothing) {
  // A No to the first question declines the set-up, so no folder is made.
  ui_.answerNo();
  qv::performExampleAction("835 Remittance Basic DBF", ExampleStep::Install, folder_, "", ExamplesMode::Database);
  EXPECT_FALSE(fs::exists(folder_));
  // A Yes then a No declines the folder.
  ui_.answerYes();
  ui_.answerNo();
  qv::performExampleAction("835 Remittance Basic DBF", ExampleStep::Install, folder_, "", ExamplesMode::Database);
  EXPECT_FALSE(fs::exists(folder_));
  // A text of no action asks nothing.
  qv::performExampleAction("835 Remittance Access using the ML option", ExampleStep::Install, folder_, "",
                           ExamplesMode::Database);
  // One question, then two, then none for a text without an action make three.
  EXPECT_EQ(ui_.promptsOf("yesno").size(), 3u);
}

TEST_F(ExampleInstall, AFolderThatCannotBeCreatedIsToldAndNothingFetched) {
  // Creating a folder under a plain file fails with ENOTDIR. That error is told as "DOS error"
  // followed by the errno number, and the file is left as it was.
  qvtest::writeFile(work_ / "plainfile", "x");  // a file where the folder should go
  ui_.answerYes();
  ui_.answerYes();
  qv::performExampleAction("835 Remittance Basic DBF", ExampleStep::Install, work_ / "plainfile", "",
                           ExamplesMode::Database);
  EXPECT_EQ(alerts(), (Children{"DOS error " + std::to_string(ENOTDIR)}));
  EXPECT_EQ(qvtest::readFile(work_ / "plainfile"), "x");
}

TEST_F(ExampleInstall, TheManifestComesFromTheModesServer) {
  // In database mode the manifest is read from the server named by DATABASESERVER.
  const auto manifest = qv::downloadExamplesManifest(ExamplesMode::Database);
  ASSERT_TRUE(manifest);
  EXPECT_EQ(*manifest, "<QATEST><NAME>835 Remittance</NAME></QATEST>");
  // The conversion server is not set: one message says which setting names it.
  EXPECT_FALSE(qv::downloadExamplesManifest(ExamplesMode::Conversion));
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0], "No examples server is set: name one with CONVERSIONSERVER= in the [EXAMPLES] section "
                         "of v7.ini.");
}

TEST_F(ExampleInstall, WithoutAServerAnInstallSaysSoOnceAndCreatesNothing) {
  // An empty [EXAMPLES] section removes the server that SetUp named.
  writeSettings("");
  ui_.answerYes();
  qv::performExampleAction("835 Remittance Basic DBF", ExampleStep::Install, folder_, "", ExamplesMode::Database);
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_NE(alerts()[0].find("DATABASESERVER="), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_));
}

using ExampleRun = qvtest::ExamplesTest;

// These tests need no server, only files laid out as an install would leave them.
TEST_F(ExampleRun, DatabaseExampleOpensTheParserDialogPresetWithItsSchema) {
  const fs::path folder = work_ / "qadb";
  qvtest::writeFile(folder / "qadbt2/basicmysqlweb.dbs", "x");
  qvtest::writeFile(folder / "qadbt2/source.x12", "x");
  const std::string text = qv::localExamplesTree(folder, ExamplesMode::Database).nodes.at(0).text;
  EXPECT_EQ(text, "837I Institutional Claims Basic MySQLWeb");
  EXPECT_EQ(qv::performExampleAction(text, ExampleStep::Run, folder, "QV", ExamplesMode::Database),
            "basicmysqlweb.dbs");
  ASSERT_EQ(qvtest::dialogCalls().size(), 1u);
  const qvtest::DialogCall& call = qvtest::dialogCalls()[0];
  EXPECT_EQ(call.kind, "parser");
  EXPECT_EQ(call.mode, qv::RunnerMode::WithDialog);
  EXPECT_EQ(call.schema, (folder / "qadbt2/basicmysqlweb.dbs").string());
  EXPECT_EQ(call.request.source, (folder / "qadbt2/source.x12").string());
  // The parser keeps the example's tables inside the example's own subfolder.
  EXPECT_EQ(fs::path(call.downloadFolder), folder / "qadbt2");  // its tables stay in the example's folder
  EXPECT_EQ(call.request.type, "");
  EXPECT_EQ(call.request.options, "");
  // The working folder is the current folder, which SetUp set to work_.
  EXPECT_EQ(fs::path(call.workingFolder), fs::current_path());

  qvtest::dialogCalls().clear();
  // The ML variant passes "ml" as the request's options.
  qvtest::writeFile(folder / "qadbt1/mldbf.dbs", "x");
  qv::performExampleAction("835 Remittance DBF using the ML option", ExampleStep::Run, folder, "QV",
                           ExamplesMode::Database);
  ASSERT_EQ(qvtest::dialogCalls().size(), 1u);
  EXPECT_EQ(qvtest::dialogCalls()[0].request.options, "ml");
}

TEST_F(ExampleRun, ConversionExampleConvertsToCsvAndOffersTheWayBack) {
  // A stale output.csv is laid down first; the side effect checks that the run erased it before
  // the dialog opened.
  const fs::path sub = work_ / "qa/qat3";
  qvtest::writeFile(sub / "qat3b.cfg", "x");
  qvtest::writeFile(sub / "output.csv", "left from an earlier run");
  bool staleCsvErased = false;
  // The first dialog stands for a conversion that writes output.csv.
  qvtest::conversionSideEffects().push_back([&](const qv::ParseRequest&) {
    staleCsvErased = !fs::exists(sub / "output.csv");
    qvtest::writeFile(sub / "output.csv", "a,b\r\n");
  });
  // The questions come in this order: view the CSV, then convert it back.
  ui_.answerNo();   // view the CSV file
  ui_.answerYes();  // convert it back
  qv::performExampleAction("837P Professional Claims using the SL option", ExampleStep::Run, work_ / "qa", "QV",
                           ExamplesMode::Conversion);
  EXPECT_TRUE(staleCsvErased);
  const std::string csv = (sub / "output.csv").string();
  const std::string map = (sub / "qat3b.cfg").string();
  ASSERT_EQ(qvtest::dialogCalls().size(), 2u);
  const qv::ParseRequest& there = qvtest::dialogCalls()[0].request;
  EXPECT_EQ(there.type, "X12,CSV");
  EXPECT_EQ(there.source, (sub / "source.x12").string());
  // slot3 carries the example's subfolder.
  EXPECT_EQ(there.slot3, sub.string());
  // The variant's "sl," comes first, then ow, ho and the outfile and map settings. The way back
  // drops ho and writes new<set>.x12.
  EXPECT_EQ(there.options, "sl,ow,ho,outfile=" + csv + ",map=" + map);
  const qv::ParseRequest& back = qvtest::dialogCalls()[1].request;
  EXPECT_EQ(back.type, "CSV,X12");
  EXPECT_EQ(back.source, csv);
  EXPECT_EQ(back.options, "sl,ow,outfile=" + (sub / "new837P.x12").string() + ",map=" + map);
  const auto questions = ui_.promptsOf("yesno");
  // The second conversion call finds the side-effect queue empty, so nothing writes new837P.x12.
  ASSERT_EQ(questions.size(), 2u);  // new837P.x12 was not written: no offer to view it
  EXPECT_EQ(questions[0].title, "View CSV File?");
  EXPECT_EQ(questions[0].text, "View the " + csv + " CSV file?");
  EXPECT_EQ(questions[1].title, "Convert Back to CSV File?");
  EXPECT_EQ(questions[1].text, "Convert the " + csv + " CSV file back to an X12 837P file?");
}

// No side effect writes output.csv, so no question is asked. A Basic variant has empty options, so
// the option string starts with ow.
TEST_F(ExampleRun, NoCsvWrittenAsksNothingMore) {
  qvtest::writeFile(work_ / "qa/qat1/qat1a.cfg", "x");
  qv::performExampleAction("835 Remittance Basic", ExampleStep::Run, work_ / "qa", "QV", ExamplesMode::Conversion);
  ASSERT_EQ(qvtest::dialogCalls().size(), 1u);
  EXPECT_EQ(qvtest::dialogCalls()[0].request.options.rfind("ow,ho,outfile=", 0), 0u);
  EXPECT_TRUE(ui_.promptsOf("yesno").empty());
}

}  // namespace
