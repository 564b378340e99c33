// Every 837 of the shared samples through its form: 837P as CMS-1500 text
// pages and a PDF file, 837I as CMS-1450 and 837D as the ADA form on a
// recording printer. Each has its pages and no error.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "forms/cms1450_form.h"
#include "forms/entry_points.h"
#include "forms/forms_fixture.h"
#include "listings/common/report_pdf.h"
#include "listings/screens/listing_screens.h"
#include "platform/kit/scripted_ui.h"
#include "print/print_test_support.h"

namespace {

using namespace qv;
using namespace qv::forms;

TEST(FormSamples, EverySample837PrintsItsForm) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared sample folder";
  listings::registerListingScreens();  // the PDF writer
  const std::filesystem::path folder = qvtest::sharedDir() / "samples" / "x12";
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  int files = 0;
  for (const std::vector<std::string>& cols : qvtest::sampleIndexRows()) {
    // Only index rows with at least five columns whose fifth column is "837" are used; the fourth
    // column names the kind, 837P, 837I or another.
    if (cols.size() < 5 || cols[4] != "837") continue;
    SCOPED_TRACE(cols[0]);
    ++files;
    qvtest::FormsFixture f((folder / cols[0]).string());
    const int n = listings::claimCountOf(f.table);
    ScriptedUi ui;
    UiScope scope{ui};
    if (cols[3] == "837P") {
      const std::size_t pages = formPages(f.claims(), 1, n, "PROC", kServiceSlotsPerPage).size();
      const std::string text = claimFormTextPages(f.claims(), 1, n);
      std::size_t lines = 0;
      // Counts CRLF line ends; each text page holds 72 lines, so a claim set of 3 pages must give
      // 216.
      for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
      EXPECT_EQ(lines, pages * 72);
      listings::PdfDocument pdf;
      drawClaimFormPdf(pdf, f.claims(), 1, n);
      // The PDF draws the same pages as the text form, one PDF page per formPages entry.
      EXPECT_EQ(pdf.pages().size(), pages);
      std::string error;
      EXPECT_TRUE(listings::writePdfFile(dir / "sample.pdf", pdf, error)) << error;
    } else {
      const bool institutional = cols[3] == "837I";
      print::PageRecorder recorder(600, 600);
      qvtest::RecordingPrinter printer(recorder);
      // 837I goes to CTL702PRTW; every other non-837P kind goes to CTL702PRTX, paged by its DPROC
      // lines.
      const std::string result = institutional ? CTL702PRTW(f.call(), 1, n) : CTL702PRTX(f.call(), 1, n);
      EXPECT_EQ(result, "");
      const std::size_t pages =
          institutional ? formPages(f.claims(), 1, n, "IREVCODE", kRevenueLinesPerPage).size()
                        : formPages(f.claims(), 1, n, "DPROC", kServiceSlotsPerPage).size();
      EXPECT_EQ(recorder.pages().size(), pages);
      // The recorder must also see the document end, not just its pages.
      EXPECT_TRUE(recorder.ended());
    }
  }
  // More than ten 837 files guards against an index that matched almost nothing.
  EXPECT_GT(files, 10);
}

}  // namespace
