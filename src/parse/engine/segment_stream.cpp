/*
 * Runs a SegmentReader on a thread of its own and hands its segments to the parse loop in batches,
 * so reading, cleaning and cutting overlap with applying. The reading thread takes an empty batch
 * (a reused one from free_ or a new one), fills it from the reader, seals it and queues it on
 * ready_; the loop's next() takes batches off ready_ in order and gives each emptied batch back to
 * free_. mutex_ guards ready_, free_, stop_, ended_, failure_ and readError_, and changed_ wakes
 * either side when any of them changes. The reader is used only by the reading thread once the
 * stream is built.
 */
#include "parse/engine/segment_stream.h"

#include <cstdint>
#include <utility>

namespace qv {

// What the reading thread keeps of a segment: the reader's answer with its
// text and elements as places in the batch's text, which may still move
// while the batch grows; the views are made once the batch is full.
struct SegmentStream::Batch {
  // A segment's text and elements are kept as offsets into the batch's vectors, not as views,
  // because those vectors can reallocate while later segments are added.
  struct Entry {
    std::uint64_t endOffset = 0, length = 0;
    std::uint32_t textAt = 0, textSize = 0;
    std::uint32_t firstElement = 0, elementCount = 0;
    // The ISA error text lives in the batch's side list, so an Entry stores only its index there.
    std::int32_t isaError = -1;  // index in isaErrors, or -1
    Delimiters delimiters;
    bool terminated = true, tooLong = false, newDelimiters = false;
  };
  std::vector<char> text;
  // Offsets rather than views: they stay right when text reallocates and become views only in
  // seal().
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cuts;  // start in text and length of each element
  std::vector<std::string_view> elements;
  std::vector<Entry> entries;
  std::vector<std::string> isaErrors;

  void clear() {
    text.clear();
    cuts.clear();
    elements.clear();
    entries.clear();
    isaErrors.clear();
  }
  // Copies the segment in and cuts it at the element separator.
  void add(const RawSegment& raw, const Delimiters& delimiters) {
    Entry& entry = entries.emplace_back();
    entry.endOffset = raw.endOffset;
    entry.length = raw.length;
    entry.terminated = raw.terminated;
    entry.tooLong = raw.tooLong;
    entry.newDelimiters = raw.newDelimiters;
    entry.delimiters = delimiters;
    if (!raw.isaError.empty()) {
      entry.isaError = static_cast<std::int32_t>(isaErrors.size());
      isaErrors.push_back(raw.isaError);
    }
    const auto at = static_cast<std::uint32_t>(text.size());
    entry.textAt = at;
    entry.textSize = static_cast<std::uint32_t>(raw.text.size());
    text.insert(text.end(), raw.text.begin(), raw.text.end());
    entry.firstElement = static_cast<std::uint32_t>(cuts.size());
    // A segment too long to keep gets no cuts, so its elementCount stays 0 and firstElement points
    // at the next segment's first cut.
    if (raw.tooLong) return;  // never applied: not cut
    const char* const data = raw.text.data();
    const std::size_t size = raw.text.size();
    const char separator = delimiters.element;
    std::uint32_t start = 0;
    // Each separator closes the element before it. For text "AB*C*" added at offset 100 with
    // separator '*', the cuts are (100,2) and (103,1) here, then (105,0) below: three elements,
    // the last one empty.
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] != separator) continue;
      cuts.emplace_back(at + start, static_cast<std::uint32_t>(i) - start);
      start = static_cast<std::uint32_t>(i) + 1;
    }
    // The part after the last separator is always an element, so an empty text still yields one
    // empty element and elementCount is at least 1 for any segment that was cut.
    cuts.emplace_back(at + start, static_cast<std::uint32_t>(size) - start);
    entry.elementCount = static_cast<std::uint32_t>(cuts.size()) - entry.firstElement;
  }
  // The text stays where it is from now on: the elements become views.
  void seal() {
    // Called only once the batch is full, so text no longer reallocates and the views made here
    // stay valid until clear().
    elements.resize(cuts.size());
    const char* const base = text.data();
    for (std::size_t i = 0; i < cuts.size(); ++i) elements[i] = std::string_view(base + cuts[i].first, cuts[i].second);
  }
};

SegmentStream::SegmentStream(SegmentReader& reader) : reader_(reader) {
  // The thread starts in the body, once every member it uses has been initialized.
  thread_ = std::thread([this] { readAhead(); });
}

SegmentStream::~SegmentStream() {
  {
    std::lock_guard lock(mutex_);
    // stop_ is set under the lock so a reading thread waiting in handOver cannot miss it. A thread
    // that is inside reader_.next() still finishes that batch before it sees stop_.
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::unique_ptr<SegmentStream::Batch> SegmentStream::takeFree() {
  {
    // free_ is shared with next(), which gives emptied batches back on the loop's thread.
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      std::unique_ptr<Batch> batch = std::move(free_.back());
      free_.pop_back();
      return batch;
    }
  }
  auto batch = std::make_unique<Batch>();
  // A batch can run past kBatchBytes by the segment that crosses it, which the extra room absorbs
  // without regrowing.
  batch->text.reserve(kBatchBytes + 4096);
  batch->entries.reserve(kBatchSegments);
  return batch;
}

bool SegmentStream::fillBatch(Batch& batch) {
  batch.clear();
  RawSegment raw;
  // The limits are checked before each segment is added, so with kBatchBytes 65536 a batch holding
  // 65000 bytes still takes a 2000-byte segment and ends at 67000.
  while (batch.text.size() < kBatchBytes && batch.entries.size() < kBatchSegments) {
    // At the end of the file the batch ends early, possibly empty, and false marks it as the last
    // one.
    if (!reader_.next(raw)) return false;
    batch.add(raw, reader_.delimiters());
  }
  return true;
}

bool SegmentStream::handOver(std::unique_ptr<Batch> batch, bool last) {
  std::unique_lock lock(mutex_);
  // Back-pressure: with kBatchesAhead 6, the seventh full batch waits here until the loop takes
  // one off ready_.
  changed_.wait(lock, [this] { return stop_ || ready_.size() < kBatchesAhead; });
  if (stop_) return false;
  ready_.push_back(std::move(batch));
  if (last) {
    // The reader's error is copied while the lock is held, so the loop reads readError_ only after
    // it has seen ended_ or the last batch.
    readError_ = reader_.readError();
    ended_ = true;
  }
  changed_.notify_all();
  // Returns false both for the last batch and when the stream stops, and either way readAhead
  // ends.
  return !last;
}

void SegmentStream::readAhead() {
  try {
    for (;;) {
      std::unique_ptr<Batch> batch = takeFree();
      const bool more = fillBatch(*batch);
      batch->seal();
      // A batch is sealed before it is handed over, so the loop only ever sees finished views.
      if (!handOver(std::move(batch), !more)) return;
    }
  } catch (...) {
    {
      std::lock_guard lock(mutex_);
      // Any exception in reading ends the stream. The loop rethrows it from next() once it has
      // taken every batch queued before it.
      failure_ = std::current_exception();
      ended_ = true;
    }
    changed_.notify_all();
  }
}

const StreamedSegment* SegmentStream::next() {
  // The loop repeats because a batch can be empty (the last one at the end of the file), and an
  // empty batch is given back at once.
  while (!current_ || position_ >= current_->entries.size()) {
    std::unique_lock lock(mutex_);
    if (current_) free_.push_back(std::move(current_));
    changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
    if (ready_.empty()) {
      // std::exchange clears failure_, so the exception is thrown once and later calls return
      // null.
      if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
      return nullptr;
    }
    current_ = std::move(ready_.front());
    ready_.pop_front();
    position_ = 0;
    lock.unlock();
    // Wakes a reading thread that is waiting in handOver now that ready_ has room.
    changed_.notify_all();
  }
  const Batch& batch = *current_;
  const Batch::Entry& entry = batch.entries[position_++];
  RawSegment& raw = segment_.raw;
  raw.text = std::string_view(batch.text.data() + entry.textAt, entry.textSize);
  raw.endOffset = entry.endOffset;
  raw.length = entry.length;
  raw.terminated = entry.terminated;
  raw.tooLong = entry.tooLong;
  raw.newDelimiters = entry.newDelimiters;
  if (entry.isaError >= 0)
    raw.isaError = batch.isaErrors[static_cast<std::size_t>(entry.isaError)];
  else
    raw.isaError.clear();
  segment_.delimiters = entry.delimiters;
  // Points into the current batch, so it stays valid only until a later call moves past this batch
  // and gives it back to free_.
  segment_.elements = batch.elements.data() + entry.firstElement;
  segment_.elementCount = entry.elementCount;
  return &segment_;
}

}  // namespace qv
