// The pages of a document as the print preview, the printer and PDF files
// read them: how many there are, each page's orientation, and a page drawn
// when it is asked for. A document of a few pages is held recorded
// (RecordedPages); a document of many pages (the sheets of every claim of a
// large 835) draws each page only when it is shown or painted, so that it
// never holds them all.
//
//   auto pages = std::make_shared<RecordedPages>(recorder.takePages());
//   RecordedPage first = pages->page(0);
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "print/page_recorder.h"

namespace qv::print {

class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual std::size_t pageCount() const = 0;
  bool empty() const { return pageCount() == 0; }
  // The orientation of a page (0-based), known without drawing it.
  virtual PageOrientation orientation(std::size_t page) const = 0;
  // The page (0-based) drawn. May be called from several threads at once.
  virtual RecordedPage page(std::size_t page) const = 0;
  // True while the pages are still being counted: pageCount() then gives
  // the pages counted so far and grows until this turns false.
  virtual bool counting() const { return false; }
  // Stops a count still going on and waits for it to end (the program is
  // ending); the pages counted so far stay.
  virtual void stopCounting() const {}
};

// Pages recorded beforehand.
class RecordedPages : public PageSource {
 public:
  explicit RecordedPages(std::vector<RecordedPage> pages)
      : pages_(std::make_shared<const std::vector<RecordedPage>>(std::move(pages))) {}
  explicit RecordedPages(std::shared_ptr<const std::vector<RecordedPage>> pages) : pages_(std::move(pages)) {}
  std::size_t pageCount() const override { return pages_->size(); }
  PageOrientation orientation(std::size_t page) const override { return (*pages_)[page].grid.orientation; }
  RecordedPage page(std::size_t page) const override { return (*pages_)[page]; }

 private:
  std::shared_ptr<const std::vector<RecordedPage>> pages_;
};

// Pages recorded and held by the caller, read in place for as long as
// the view is used.
class RecordedPagesView : public PageSource {
 public:
  explicit RecordedPagesView(const std::vector<RecordedPage>& pages) : pages_(pages) {}
  std::size_t pageCount() const override { return pages_.size(); }
  PageOrientation orientation(std::size_t page) const override { return pages_[page].grid.orientation; }
  RecordedPage page(std::size_t page) const override { return pages_[page]; }

 private:
  const std::vector<RecordedPage>& pages_;
};

}  // namespace qv::print
