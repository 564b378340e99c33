// A batch export (mode 109 with a request of type CSV, XML or DBF) through the
// viewer hub: each interchange of the file is exported under its part name
// and the parts are joined into the request's base name.
#include <gtest/gtest.h>

#include "app/screens/register_screens.h"
#include "base/state.h"
#include "export/registries_scope.h"
#include "listings/listing_fixture.h"
#include "platform/dbf/dbf_table.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "tools/projects.h"
#include "viewer/viewer_hub.h"

namespace qv {
namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(ExportBatch, TwoInterchangesJoinIntoOneCsvXmlAndDbf) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd(dir.path());
  qvtest::ExportRegistriesScope registries(qvtest::ExportRegistriesScope::Start::WithScreens);
  ScriptedUi ui;
  UiScope scope(ui);
  const std::filesystem::path file = qvtest::fixture("x12/two_interchanges.x12");  // 835s: 1 and 2 CLPs
  ParseRequest request;
  request.type = "CSV";
  request.source = file.string();
  request.slot3 = dir.path().string();
  request.options = "HO";
  request.destination = "all";
  viewX12File("P", 0, "", file, dir.path(), ViewerOutputMode::Export, dir.path(), true, &request);
  ASSERT_TRUE(std::filesystem::exists(dir / "all.csv"));
  const std::string csv = qvtest::readFile(dir / "all.csv");
  EXPECT_EQ(count(csv, "\r\n"), 4u);  // one header, three claims
  EXPECT_TRUE(csv.starts_with("CLAIMPATCTL,"));
  EXPECT_EQ(count(csv, "CLAIMPATCTL"), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "all_ISA1.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir / "all_ISA2.csv"));

  // The joined file exists: without OW nothing is written.
  qvtest::writeFile(dir / "all.csv", "kept");
  viewX12File("P", 0, "", file, dir.path(), ViewerOutputMode::Export, dir.path(), true, &request);
  EXPECT_EQ(qvtest::readFile(dir / "all.csv"), "kept");
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].title, "File Exists");
  request.options = "HO,OW";
  viewX12File("P", 0, "", file, dir.path(), ViewerOutputMode::Export, dir.path(), true, &request);
  EXPECT_EQ(qvtest::readFile(dir / "all.csv"), csv);

  request.type = "XML";
  viewX12File("P", 0, "", file, dir.path(), ViewerOutputMode::Export, dir.path(), true, &request);
  const std::string xml = qvtest::readFile(dir / "all.xml");
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<EXPORTDATA>"));
  EXPECT_EQ(count(xml, "<EXPORTDATA>"), 1u);
  EXPECT_EQ(count(xml, "<CLAIM>"), 3u);
  EXPECT_TRUE(xml.ends_with("</CLAIM>\r\n</EXPORTDATA>"));

  request.type = "DBF";
  viewX12File("P", 0, "", file, dir.path(), ViewerOutputMode::Export, dir.path(), true, &request);
  DbfStatus status;
  const auto dbf = DbfTable::openReadOnly(dir / "all.dbf", status);
  ASSERT_TRUE(dbf) << status.message;
  EXPECT_EQ(dbf->recordCount(), 3);
  EXPECT_FALSE(std::filesystem::exists(dir / "all_ISA2.dbf"));
  EXPECT_TRUE(ui.promptsOf("alert").size() == 1u);  // only the File Exists above
}

// An 837 of one interchange in mode 109: the claim list hands the request
// to the export, which writes the base name itself (no parts).
TEST(ExportBatch, ClaimListOfOneInterchangeWritesTheBaseName) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd(dir.path());
  qvtest::ExportRegistriesScope registries(qvtest::ExportRegistriesScope::Start::WithScreens);
  ScriptedUi ui;
  UiScope scope(ui);
  const std::filesystem::path file = qvtest::fixture("x12/837p_two_claims.x12");
  ParseRequest request;
  request.type = "CSV";
  request.source = file.string();
  request.slot3 = dir.path().string();
  request.destination = "claims";
  viewX12File("P", 0, "", file, dir.path(), ViewerOutputMode::Export, dir.path(), true, &request);
  const std::string csv = qvtest::readFile(dir / "claims.csv");
  EXPECT_EQ(count(csv, "\r\n"), 2u);  // two CLMs, no header
  EXPECT_TRUE(csv.starts_with("DOE,JOHN,A,"));
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

// A sample project whose TYPE is CSV runs the claim export (before, the
// conversion runner took it as an X12 to CSV conversion).
TEST(ExportBatch, ASampleProjectOfTypeCsvExportsItsClaims) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd(dir.path());
  qvtest::ExportRegistriesScope registries(qvtest::ExportRegistriesScope::Start::WithScreens);
  ScriptedUi ui;
  UiScope scope(ui);
  const std::filesystem::path project = dir / "qadb/project1";
  qvtest::writeFile(project / "in.835", qvtest::readFile(qvtest::fixture("x12/835_two_claims.x12")));
  qvtest::writeFile(project / "cmd.xml",
                    "<TYPE>CSV</TYPE><SOURCE>in.835</SOURCE><DESTINATION>claims</DESTINATION><OPTIONS>HO</OPTIONS>");
  EXPECT_TRUE(runSampleProject("Project 1", dir / "qadb", "QV", ExamplesMode::Database));
  ASSERT_TRUE(std::filesystem::exists(project / "claims.csv"));
  const std::string csv = qvtest::readFile(project / "claims.csv");
  EXPECT_EQ(count(csv, "\r\n"), 3u);
  EXPECT_NE(csv.find("PCN0077"), std::string::npos);
  EXPECT_NE(csv.find("PCN0078"), std::string::npos);
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

// A request of type 835 writes the .835 file of each interchange and joins
// them into the request's base name: whole interchanges one after the
// other, the parts erased; a joined file that exists is kept without OW.
TEST(ExportBatch, TwoInterchangesOfARemittanceJoinIntoOne835File) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd(dir.path());
  qvtest::ExportRegistriesScope registries(qvtest::ExportRegistriesScope::Start::WithScreens);
  ScriptedUi ui;
  UiScope scope(ui);
  const std::filesystem::path project = dir / "qadb/project1";
  qvtest::writeFile(project / "in.835", qvtest::readFile(qvtest::fixture("x12/two_interchanges.x12")));  // 1 and 2 CLPs
  qvtest::writeFile(project / "cmd.xml", "<TYPE>835</TYPE><SOURCE>in.835</SOURCE><DESTINATION>remits</DESTINATION>");
  EXPECT_TRUE(runSampleProject("Project 1", dir / "qadb", "QV", ExamplesMode::Database));
  ASSERT_TRUE(std::filesystem::exists(project / "remits.835"));
  const std::string joined = qvtest::readFile(project / "remits.835");
  EXPECT_EQ(count(joined, "ISA*"), 2u);
  EXPECT_EQ(count(joined, "IEA*"), 2u) << joined;
  EXPECT_EQ(count(joined, "CLP*"), 3u);
  EXPECT_TRUE(joined.starts_with("ISA*"));
  EXPECT_FALSE(std::filesystem::exists(project / "remits_ISA1.835"));
  EXPECT_FALSE(std::filesystem::exists(project / "remits_ISA2.835"));
  EXPECT_TRUE(ui.promptsOf("alert").empty());

  qvtest::writeFile(project / "remits.835", "kept");
  runSampleProject("Project 1", dir / "qadb", "QV", ExamplesMode::Database);
  EXPECT_EQ(qvtest::readFile(project / "remits.835"), "kept");
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].title, "File Exists");
}

// A batch export that writes nothing says why and fails the run: a source
// that cannot be read, one that is no X12, one without claims.
TEST(ExportBatch, NothingExportedIsSaidAndFailsTheRun) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd(dir.path());
  qvtest::ExportRegistriesScope registries(qvtest::ExportRegistriesScope::Start::WithScreens);
  const std::filesystem::path project = dir / "qadb/project1";
  qvtest::writeFile(project / "notx12.txt", "hello\r\n");
  qvtest::writeFile(project / "noclaims.835", qvtest::kTestIsa + "GS*HP*S*R*20240101*1200*1*X*005010X221A1~"
                                                  "ST*835*1~BPR*I*0*C~TRN*1*T*1~SE*4*1~GE*1*1~IEA*1*000000001~");
  struct Case {
    const char* source;
    const char* said;
  } cases[] = {{"missing.835", "missing.835 cannot be read. Nothing was exported."},
               {"notx12.txt", "Nothing was exported."},
               {"noclaims.835", "noclaims.835 holds no claims. Nothing was exported."}};
  for (const Case& c : cases) {
    ScriptedUi ui;
    UiScope scope(ui);
    state().exitStatus = 0;
    qvtest::writeFile(project / "cmd.xml", std::string("<TYPE>CSV</TYPE><SOURCE>") + c.source +
                                               "</SOURCE><DESTINATION>out</DESTINATION>");
    runSampleProject("Project 1", dir / "qadb", "QV", ExamplesMode::Database);
    EXPECT_FALSE(std::filesystem::exists(project / "out.csv")) << c.source;
    const auto alerts = ui.promptsOf("alert");
    ASSERT_EQ(alerts.size(), 1u) << c.source;
    EXPECT_TRUE(alerts[0].text.ends_with(c.said)) << alerts[0].text;
    EXPECT_NE(state().exitStatus, 0) << c.source;
  }
  state().exitStatus = 0;
}

}  // namespace
}  // namespace qv
