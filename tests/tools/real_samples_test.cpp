// The X12 file tools on copies of the real sample files, checked by an
// independent script (tests/tools/check_real_samples.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/kit/scripted_ui.h"
#include "platform/files/files.h"
#include "test_support.h"
#include "tools/deidentifier.h"
#include "tools/file_compare.h"
#include "tools/file_info.h"
#include "base/identity.h"
#include "viewer/viewer_hub.h"

namespace fs = std::filesystem;

namespace {

const std::string kScript = std::string(QV_SOURCE_DIR) + "/tests/tools/check_real_samples.py";

// What the viewer hub shows of a file as a text report (the segment lines of
// the whole file): its number of lines and of alerts on the way.
std::pair<std::size_t, std::size_t> viewedInHub(const fs::path& file, qv::ScriptedUi& ui) {
  const std::size_t alertsBefore = ui.promptsOf("alert").size();
  const std::string text = qv::viewX12File(qv::kProductCode, 0, "", file, file.parent_path(), qv::ViewerOutputMode::Text,
                                           file.parent_path(), true);
  return {static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
          ui.promptsOf("alert").size() - alertsBefore};
}

// The strict reader's lines without the claim numbers (CLP01 is masked).
std::string envelopeLines(const std::string& read) {
  std::string out;
  for (std::string_view line : qv::splitLines(read))
    if (!line.starts_with("CLP=")) out += std::string(line) + "\n";
  return out;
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
      const auto shown = viewedInHub(copy.copy, ui);
      EXPECT_GT(shown.first, 0u) << name;
      EXPECT_EQ(shown, viewedInHub(file, ui)) << name;
      // The copy reads as its source does in the strict reader: the same
      // verdict, envelopes, counts and control numbers.
      if (qvtest::haveStrictX12Reader()) {
        const auto source = qvtest::strictX12Read(file);
        const auto masked = qvtest::strictX12Read(copy.copy);
        EXPECT_EQ(masked.first, source.first) << name << ": " << masked.second;
        if (source.first) {
          EXPECT_EQ(envelopeLines(masked.second), envelopeLines(source.second)) << name;
        }
      }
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
