/*
 * A reader thread fills batches from the SegmentReader, copying each segment's bytes into one
 * buffer per batch with its metadata and delimiters, and queues them in ready_. next() hands
 * segments out from the current batch and, once it is spent, returns it to free_ for reuse. mutex_
 * guards ready_, free_ and stop_, and changed_ wakes whichever side waits. A handed-out text
 * points into its batch's bytes, so it lasts only until next() moves past that batch.
 */
#include "parse/engine/segment_prefetch.h"

#include <utility>

namespace qv {

SegmentPrefetcher::SegmentPrefetcher(SegmentReader& reader)
    : reader_(reader), current_(reader.delimiters()), worker_([this] { readAhead(); }) {}

SegmentPrefetcher::~SegmentPrefetcher() { stop(); }

void SegmentPrefetcher::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
  finished_ = true;
}

std::unique_ptr<SegmentPrefetcher::Batch> SegmentPrefetcher::takeFree() {
  std::unique_ptr<Batch> batch;
  if (!free_.empty()) {
    batch = std::move(free_.back());
    free_.pop_back();
  } else {
    batch = std::make_unique<Batch>();
    // The fill loop stops only once the size reaches kBatchBytes, so the last segment can
    // overshoot it; the extra quarter absorbs that.
    batch->bytes.reserve(kBatchBytes + kBatchBytes / 4);
  }
  batch->bytes.clear();
  batch->entries.clear();
  batch->isaErrors.clear();
  batch->nextIsaError = 0;
  batch->last = false;
  return batch;
}

// The reader thread: batches of segments until the end of the file (or
// until the prefetcher is stopped).
void SegmentPrefetcher::readAhead() {
  for (;;) {
    std::unique_ptr<Batch> batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Waking on stop_ as well lets stop() join a thread blocked on a full queue.
      changed_.wait(lock, [this] { return stop_ || ready_.size() < kBatchesAhead; });
      if (stop_) return;
      batch = takeFree();
    }
    RawSegment segment;
    bool more = true;
    // When the batch fills first, next() is not called and more stays true, so last is set only
    // when the reader has run out.
    while (batch->bytes.size() < kBatchBytes && (more = reader_.next(segment))) {
      Entry& entry = batch->entries.emplace_back();
      entry.offset = batch->bytes.size();
      entry.size = segment.text.size();
      batch->bytes.append(segment.text);
      entry.endOffset = segment.endOffset;
      entry.length = segment.length;
      entry.terminated = segment.terminated;
      entry.tooLong = segment.tooLong;
      entry.newDelimiters = segment.newDelimiters;
      entry.delimiters = reader_.delimiters();
      if (!segment.isaError.empty()) {
        entry.hasIsaError = true;
        // Errors are kept in entry order, so next() consumes them with a running counter.
        batch->isaErrors.emplace_back(batch->entries.size() - 1, std::move(segment.isaError));
      }
    }
    batch->last = !more;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ready_.push_back(std::move(batch));
    }
    changed_.notify_all();
    if (!more) return;
  }
}

bool SegmentPrefetcher::next(RawSegment& segment) {
  while (!batch_ || at_ == batch_->entries.size()) {
    if (finished_) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    if (batch_) {
      // Once the last batch is spent, waiting on ready_ would block forever, since the reader
      // thread has returned.
      finished_ = batch_->last;
      free_.push_back(std::move(batch_));
      changed_.notify_all();
      if (finished_) return false;
    }
    changed_.wait(lock, [this] { return !ready_.empty(); });
    batch_ = std::move(ready_.front());
    ready_.pop_front();
    at_ = 0;
  }
  const Entry& entry = batch_->entries[at_++];
  segment.text = std::string_view(batch_->bytes).substr(entry.offset, entry.size);
  segment.endOffset = entry.endOffset;
  segment.length = entry.length;
  segment.terminated = entry.terminated;
  segment.tooLong = entry.tooLong;
  segment.newDelimiters = entry.newDelimiters;
  segment.isaError.clear();
  if (entry.hasIsaError) segment.isaError = std::move(batch_->isaErrors[batch_->nextIsaError++].second);
  current_ = entry.delimiters;
  return true;
}

}  // namespace qv
