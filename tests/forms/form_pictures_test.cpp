// The pictures the program draws of the blank forms: on every page of the
// three forms, over the test claims and every 837 of the shared samples,
// each value printed lies inside a box of its form's picture, no caption
// of the picture runs into a value, and the picture stays on its 80 cells
// by 62 lines.
#include <gtest/gtest.h>

#include <cstdio>

#include "forms/entry_points.h"
#include "forms/form_pictures.h"
#include "forms/forms_fixture.h"
#include "listings/claims/claim_list.h"
#include "platform/kit/scripted_ui.h"
#include "print/print_test_support.h"

namespace {

using namespace qv;
using namespace qv::forms;

struct Area {
  double top, left, bottom, right;
};

bool holds(const print::CellRect& box, const Area& a) {
  constexpr double kSlack = 0.03;  // a value ending on a rule shared with its neighbour
  return box.top <= a.top + kSlack && box.left <= a.left + kSlack && box.bottom >= a.bottom - kSlack &&
         box.right >= a.right - kSlack;
}

bool overlaps(const Area& a, const Area& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Where a text of the page lies in rows and cells: its cell's height; as
// wide as its characters (a value's are one cell each; a caption's, in the
// small proportional type, are taken at 0.6 of its height).
Area areaOf(const print::RecordedItem& item, const print::PrintGrid& grid) {
  const double height = item.font.height / grid.lineHeight;
  const double charWidth = item.font.width > 0 ? item.font.width : 0.6 * item.font.height;
  const double width = static_cast<double>(item.text.size()) * charWidth / grid.columnWidth;
  return {item.row, item.column, item.row + height, item.column + width};
}

bool isValue(const print::RecordedItem& item) {
  return item.kind == print::RecordedItem::Kind::Text && item.font.family == "Courier New";
}

// The faults of one page, one line each.
std::vector<std::string> pageFaults(const print::RecordedPage& page) {
  std::vector<print::CellRect> boxes;
  std::vector<Area> values, captions;
  std::vector<std::string> faults;
  char buffer[160];
  for (const print::RecordedItem& item : page.items) {
    if (item.kind == print::RecordedItem::Kind::Frame) {
      const print::CellRect& c = item.cells;
      if (c.top < 0 || c.left < 0 || c.bottom > kFormPictureCells.bottom || c.right > kFormPictureCells.right)
        faults.push_back("a rule off the picture");
      if (c.bottom > c.top && c.right > c.left) boxes.push_back(c);
    } else if (item.kind == print::RecordedItem::Kind::Text) {
      (isValue(item) ? values : captions).push_back(areaOf(item, page.grid));
    }
  }
  if (boxes.empty()) faults.push_back("no picture");
  for (const print::RecordedItem& item : page.items) {
    if (!isValue(item)) continue;
    const Area a = areaOf(item, page.grid);
    bool inBox = false;
    for (const print::CellRect& box : boxes) inBox = inBox || holds(box, a);
    if (!inBox) {
      std::snprintf(buffer, sizeof buffer, "\"%s\" at row %.2f cell %.2f is in no box", item.text.c_str(), item.row,
                    item.column);
      faults.push_back(buffer);
    }
    for (const Area& c : captions)
      if (overlaps(a, c)) {
        std::snprintf(buffer, sizeof buffer, "\"%s\" at row %.2f cell %.2f runs into a caption at %.2f %.2f",
                      item.text.c_str(), item.row, item.column, c.top, c.left);
        faults.push_back(buffer);
      }
  }
  return faults;
}

enum class Form { Cms1500, Cms1450, Ada };

// Prints every claim of the file on a recording printer (no form.cfg: the
// picture is printed) and gives the faults of all pages.
std::vector<std::string> formFaults(const std::string& file, Form form, std::size_t& pages) {
  qvtest::FormsFixture f(file);
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  ScriptedUi ui;
  UiScope scope{ui};
  print::PageRecorder recorder(600, 600);
  qvtest::RecordingPrinter printer(recorder);
  const int n = listings::claimCountOf(f.table);
  if (form == Form::Cms1500) CTL702PRTI(f.call(), 1, n);
  else if (form == Form::Cms1450) CTL702PRTW(f.call(), 1, n);
  else CTL702PRTX(f.call(), 1, n);
  pages = recorder.pages().size();
  std::vector<std::string> faults;
  for (std::size_t p = 0; p < recorder.pages().size(); ++p)
    for (const std::string& fault : pageFaults(recorder.pages()[p]))
      faults.push_back("page " + std::to_string(p + 1) + ": " + fault);
  return faults;
}

std::string joined(const std::vector<std::string>& lines, std::size_t most = 20) {
  std::string out;
  for (std::size_t i = 0; i < lines.size() && i < most; ++i) out += lines[i] + "\n";
  return out;
}

TEST(FormPictures, EveryValueOfTheTestClaimsInItsBox) {
  const std::pair<const char*, Form> cases[] = {
      {"forms/837p_forms.x12", Form::Cms1500},
      {"forms/837i_forms.x12", Form::Cms1450},
      {"listings/837d_one_claim.x12", Form::Ada},
  };
  for (const auto& [file, form] : cases) {
    SCOPED_TRACE(file);
    std::size_t pages = 0;
    const std::vector<std::string> faults = formFaults(qvtest::fixture(file).string(), form, pages);
    EXPECT_GT(pages, 0u);
    EXPECT_TRUE(faults.empty()) << joined(faults);
  }
}

TEST(FormPictures, EveryValueOfTheSample837sInItsBox) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared sample folder";
  const std::filesystem::path folder = qvtest::sharedDir() / "samples" / "x12";
  int files = 0;
  for (const std::vector<std::string>& cols : qvtest::sampleIndexRows()) {
    if (cols.size() < 5 || cols[4] != "837") continue;
    SCOPED_TRACE(cols[0]);
    ++files;
    const Form form = cols[3] == "837I" ? Form::Cms1450 : cols[3] == "837D" ? Form::Ada : Form::Cms1500;
    std::size_t pages = 0;
    const std::vector<std::string> faults = formFaults((folder / cols[0]).string(), form, pages);
    EXPECT_TRUE(faults.empty()) << joined(faults);
  }
  EXPECT_GT(files, 10);
}

}  // namespace
