// A batch export (mode 109 with a request of type CSV or XML) through the
// viewer hub: each interchange of the file is exported under its part name
// and the parts are joined into the request's base name.
#include <gtest/gtest.h>

#include "app/screens/register_screens.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "viewer/viewer_hub.h"

namespace qv {
namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(ExportBatch, TwoInterchangesJoinIntoOneCsvAndOneXml) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd(dir.path());
  registerScreens();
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
}

}  // namespace
}  // namespace qv
