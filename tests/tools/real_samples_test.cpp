// The X12 file tools on copies of the real sample files, checked by an
// independent script (tests/tools/check_real_samples.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/kit/scripted_ui.h"
#include "platform/files/files.h"
#include "test_support.h"
#include "tools/deidentifier.h"
#include "tools/file_compare.h"
#include "tools/file_info.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace fs = std::filesystem;

namespace {

const std::string kScript = std::string(QV_SOURCE_DIR) + "/tests/tools/check_real_samples.py";

// The number of segments the viewers load from a file (0 when it does not load).
std::size_t viewerSegments(const fs::path& file) {
  const qv::InterchangeStart start = qv::readInterchangeStart(file);
  if (!start.ok()) return 0;
  std::vector<std::string> alerts;
  const qv::SegmentTable table = qv::loadX12File(file, start.delimiters, *start.isaOffset, &alerts);
  return table.rowCount();
}

TEST(RealSamples, ToolsAgreeWithAnIndependentReading) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared samples";
  qvtest::TempDir dir;
  const fs::path samples = qvtest::sharedDir() / "samples" / "x12";
  ASSERT_EQ(std::system(("python3 '" + kScript + "' prepare '" + samples.string() + "' '" + dir.path().string() + "'")
                            .c_str()),
            0);
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  std::ofstream info(dir / "info.tsv");
  std::string text;
  std::error_code ec;
  ASSERT_TRUE(qv::readWholeFile(dir / "files.tsv", text, ec));
  int compared = 0;
  for (std::string_view line : qv::splitLines(text)) {
    const std::string name(line.substr(0, line.find('\t')));
    const std::string twin(line.substr(line.find('\t') + 1));
    const fs::path file = dir / name;
    const qv::DeidentifyResult copy = qv::deidentifyFile(file);
    if (copy.written) {
      const std::size_t loaded = viewerSegments(copy.copy);
      EXPECT_GT(loaded, 0u) << name;
      EXPECT_EQ(loaded, viewerSegments(file)) << name;
    }
    const qv::FileInformation counted = qv::readFileInformation(file);
    info << name << '\t' << counted.claims << '\t' << counted.claimsTotalCents << '\t' << counted.remittances << '\t'
         << counted.remittanceTotalCents << '\t' << counted.serviceLines << '\t' << counted.serviceTotalCents << '\n';
    if (!copy.written) continue;
    EXPECT_EQ(qv::compareReport(qv::compareFiles(file, file)), "") << name;
    if (!twin.empty()) {
      EXPECT_EQ(qv::compareReport(qv::compareFiles(file, dir / twin)), "") << name;
      ++compared;
    }
  }
  info.close();
  EXPECT_GT(compared, 50);
  EXPECT_EQ(std::system(("python3 '" + kScript + "' check '" + dir.path().string() + "'").c_str()), 0);
}

}  // namespace
