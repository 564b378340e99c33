// Shared pieces of the printing tests: a printer that records into a
// PageRecorder the test keeps, and a fixed print time.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "print/page_recorder.h"
#include "print/page_sink.h"
#include "print/page_source.h"
#include "test_support.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace qvtest {

// Hands every step to a recorder that outlives the run.
class ForwardingSink : public qv::print::PageSink {
 public:
  explicit ForwardingSink(qv::print::PageSink& target) : target_(target) {}
  double dotsPerInchX() const override { return target_.dotsPerInchX(); }
  double dotsPerInchY() const override { return target_.dotsPerInchY(); }
  void beginDocument(const std::string& name) override { target_.beginDocument(name); }
  void beginPage(const qv::print::PrintGrid& grid) override { target_.beginPage(grid); }
  void text(double row, double column, const qv::print::PrintFont& font, const std::string& text) override {
    target_.text(row, column, font, text);
  }
  void image(const qv::print::CellRect& cells, const std::filesystem::path& file) override {
    target_.image(cells, file);
  }
  void frame(const qv::print::CellRect& cells, double penPoints) override { target_.frame(cells, penPoints); }
  void endPage() override { target_.endPage(); }
  bool endDocument(std::string& error) override { return target_.endDocument(error); }
  void discard() override { target_.discard(); }
  bool endDocumentWith(std::shared_ptr<const qv::print::PageSource> pages, std::string& error) override {
    return target_.endDocumentWith(std::move(pages), error);
  }
  bool readsPagesWhileCounted() const override { return target_.readsPagesWhileCounted(); }

 private:
  qv::print::PageSink& target_;
};

// Makes the registered printer record into target for the lifetime of the
// object; counts the printers made.
class RecordingPrinter {
 public:
  explicit RecordingPrinter(qv::print::PageSink& target) {
    qv::print::registerPrinterSink([this, &target]() -> std::unique_ptr<qv::print::PageSink> {
      ++made;
      return std::make_unique<ForwardingSink>(target);
    });
  }
  ~RecordingPrinter() { qv::print::registerPrinterSink({}); }
  RecordingPrinter(const RecordingPrinter&) = delete;
  RecordingPrinter& operator=(const RecordingPrinter&) = delete;
  int made = 0;
};

// Holds the CUPS test queue for one test: tests that print on it find
// their job as the file that appeared while they held it, so two test
// programs running at once must not print together.
class QueueLock {
 public:
  explicit QueueLock(const std::filesystem::path& outFolder)
      : fd_(::open((outFolder.parent_path() / "queue.lock").c_str(), O_RDWR | O_CREAT, 0600)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~QueueLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  QueueLock(const QueueLock&) = delete;
  QueueLock& operator=(const QueueLock&) = delete;

 private:
  int fd_;
};

// 09:05:07 on March 4th, 2026.
inline std::tm fixedPrintTime() {
  std::tm when{};
  when.tm_year = 126;
  when.tm_mon = 2;
  when.tm_mday = 4;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  return when;
}

// "Line 001 of the report" ... for n lines.
inline std::vector<std::string> numberedLines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Line %03d of the report", i);
    lines.emplace_back(buffer);
  }
  return lines;
}

// A file loaded the way the viewer loads it (one table, its delimiters
// from the interchange header).
inline qv::SegmentTable loadX12Fixture(const std::filesystem::path& file) {
  std::string bytes = readFile(file);
  const qv::InterchangeStart start = qv::locateInterchange(bytes);
  qv::SegmentTable table;
  const std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
  qv::loadSegmentTable(table, std::move(bytes), count, start.delimiters, qv::LoopList{},
                       start.isaOffset.value_or(0));
  return table;
}

}  // namespace qvtest
