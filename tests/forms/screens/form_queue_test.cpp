// A CMS-1500 of a sample printed on a real queue (the CUPS test server of
// scripts/cups-test-server.sh): the job CUPS spooled holds the recorder's
// pages, and each word of its text starts at a cell the recorder placed a
// character in.
#include <gtest/gtest.h>

#include <QPrinter>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <regex>
#include <thread>

#include "forms/entry_points.h"
#include "forms/forms_fixture.h"
#include "platform/kit/scripted_ui.h"
#include "print/print_test_support.h"
#include "print/screens/print_sinks.h"
#include "print/screens/send_to_dialog.h"

namespace {

using namespace qv;
namespace fs = std::filesystem;

std::string run(const std::string& command) { return qvtest::commandOutput(command); }

// Collects the entries of folder whose file name begins with prefix (rfind at position 0 is a
// starts-with test, so an empty prefix takes every entry); the error_code overload makes a missing
// or unreadable folder give an empty list instead of throwing.
std::vector<fs::path> filesIn(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
  return found;
}

TEST(FormQueue, Cms1500OfASampleOnARealQueue) {
  const char* server = std::getenv("CUPS_SERVER");
  const char* out = std::getenv("QV_PRINT_OUT");
  const char* spool = std::getenv("QV_PRINT_SPOOL");
  if (!server || !out || !spool) GTEST_SKIP() << "no CUPS test server (scripts/cups-test-server.sh)";
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared sample folder";
  qvtest::QueueLock queue(out);
  qvtest::FormsFixture f(
      (qvtest::sharedDir() / "samples/x12/Inteligenz_X12Parser/tests/OopFactory.X12.Hipaa.Tests.Unit/Claims/"
                             "TestData/ProfessionalClaim1.txt")
          .string());
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "form.cfg", "<ARTSWITCH>OFF</ARTSWITCH>");
  qvtest::CurrentDir here(dir.path());
  ScriptedUi ui;
  UiScope scope(ui);
  const int n = listings::claimCountOf(f.table);
  // The recorder at the resolution the printer sinks paint at.
  print::PageRecorder recorder(2400, 2400);
  {
    qvtest::RecordingPrinter recording(recorder);
    EXPECT_EQ(forms::CTL702PRTI(f.call(), 1, n), "");
  }
  ASSERT_FALSE(recorder.pages().empty());
  print::registerPrintScreens();
  EXPECT_EQ(forms::CTL702PRTI(f.call(), 1, n), "");
  print::PrintPreview* preview = print::lastPrintPreview();
  ASSERT_NE(preview, nullptr);
  // The output folder's contents before printing, so the PDF that CUPS writes is the one path
  // missing from this list.
  const auto before = filesIn(out, "");
  std::string error;
  ASSERT_TRUE(preview->print());
  ASSERT_TRUE(preview->waitUntilDone(error)) << error;
  std::vector<fs::path> after;
  // Polls every 100 ms for up to 300 rounds (about 30 seconds) until the folder holds more entries
  // than before.
  for (int i = 0; i < 300 && after.size() <= before.size(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    after = filesIn(out, "");
  }
  ASSERT_GT(after.size(), before.size()) << "CUPS-PDF wrote no file";
  fs::path written;
  for (const auto& p : after)
    if (std::find(before.begin(), before.end(), p) == before.end()) written = p;
  // Waits up to 50 × 100 ms for pdfinfo to report a Pages line, since the file can exist before it
  // is complete.
  for (int i = 0; i < 50 && run("pdfinfo '" + written.string() + "' 2>/dev/null").find("Pages:") == std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string info = run("pdfinfo '" + written.string() + "'");
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +" + std::to_string(recorder.pages().size()) + "\n")))
      << info;
  // The spooled job: every word of page 1 starts at a recorded character.
  fs::path job;
  // Takes the newest spool entry starting with "d" by write time, the spooled job being read back.
  for (const auto& p : filesIn(spool, "d"))
    if (job.empty() || fs::last_write_time(p) > fs::last_write_time(job)) job = p;
  ASSERT_FALSE(job.empty());
  const std::string bbox = run("pdftotext -f 1 -l 1 -bbox '" + job.string() + "' -");
  const print::RecordedPage& page = recorder.pages()[0];
  const double inch = 72;
  std::size_t words = 0;
  const std::regex word("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]+)<");
  for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it) {
    const double x = std::stod((*it)[1]);
    const std::string text = (*it)[2];
    bool placed = false;
    for (const print::RecordedItem& item : page.items) {
      // Converts a recorded column to points: 1/8 inch origin plus column × columnWidth over the
      // recorder's 2400 per inch, times 72; e.g. column 35 with columnWidth 240 gives (0.125 +
      // 3.5) × 72 = 261 points.
      const double itemX = (0.125 + item.column * page.grid.columnWidth / 2400) * inch;
      // A word counts as placed when some recorded item starts with the same character within one
      // point of the word's left edge.
      if (item.text[0] == text[0] && std::fabs(itemX - x) < 1.0) placed = true;
    }
    EXPECT_TRUE(placed) << text << " at " << x;
    ++words;
  }
  // More than 20 words guards against a page whose text could not be read, which would pass the
  // loop vacuously.
  EXPECT_GT(words, 20u);
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"); shots && *shots)
    run("pdftoppm -r 60 -png -f 1 -l 1 '" + written.string() + "' '" + std::string(shots) + "/forms_cups_cms1500'");
}

}  // namespace
