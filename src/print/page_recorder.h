// A PageSink that keeps what was drawn: the pages of the Qt sinks before
// they paint them, and the record that tests compare with the expected
// pages.
//
//   PageRecorder recorder(1200, 1200);
//   writeLineReportPages(recorder, report);
//   EXPECT_EQ(recorder.describe(), expectedText);
#pragma once

#include <string>
#include <vector>

#include "print/page_sink.h"

namespace qv::print {

struct RecordedItem {
  enum class Kind { Text, Image, Frame } kind = Kind::Text;
  double row = 0;      // text: the top of its cell
  double column = 0;
  PrintFont font;
  std::string text;    // text: its bytes; image: the picture file
  CellRect cells;      // image and frame
  double penPoints = 0;  // frame only
};

struct RecordedPage {
  PrintGrid grid;
  std::vector<RecordedItem> items;
};

class PageRecorder : public PageSink {
 public:
  // A device of these resolutions (0 stands for a device that cannot paint).
  explicit PageRecorder(double dotsPerInchX = 1200, double dotsPerInchY = 1200)
      : dotsPerInchX_(dotsPerInchX), dotsPerInchY_(dotsPerInchY) {}

  double dotsPerInchX() const override { return dotsPerInchX_; }
  double dotsPerInchY() const override { return dotsPerInchY_; }
  void beginDocument(const std::string& name) override;
  void beginPage(const PrintGrid& grid) override;
  void text(double row, double column, const PrintFont& font, const std::string& text) override;
  void image(const CellRect& cells, const std::filesystem::path& file) override;
  void frame(const CellRect& cells, double penPoints) override;
  void endPage() override;
  bool endDocument(std::string& error) override;
  void discard() override;

  const std::string& documentName() const { return documentName_; }
  const std::vector<RecordedPage>& pages() const { return pages_; }
  // Hands the pages over, leaving none behind (a sink that keeps them for
  // longer than the run).
  std::vector<RecordedPage> takePages() { return std::move(pages_); }
  bool ended() const { return ended_; }
  bool discarded() const { return discarded_; }

  // The record as text, one line per step:
  //   document <name>
  //   page <n> portrait|landscape
  //   text <row> <column> <text>        (row and column with two decimals;
  //                                      a font other than the page's print
  //                                      font adds " [font <family> <h>x<w>]")
  //   image <top> <left> <bottom> <right> <file>
  //   frame <top> <left> <bottom> <right> <pen points>
  //   end page
  //   end document | discarded
  std::string describe() const;

 private:
  double dotsPerInchX_;
  double dotsPerInchY_;
  std::string documentName_;
  std::vector<RecordedPage> pages_;
  std::vector<std::string> steps_;
  bool ended_ = false;
  bool discarded_ = false;
};

}  // namespace qv::print
