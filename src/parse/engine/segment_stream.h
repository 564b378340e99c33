// The segment stream of the parse loop: a segment reader that runs on a
// thread of its own, a few batches ahead of the loop. The reading thread
// reads, cleans and cuts each segment into a batch (its text and its
// elements); the loop takes the batches in file order and applies their
// segments while the next ones are read. At most kBatchesAhead batches of
// about kBatchBytes wait, so memory does not grow with the file.
//
//   SegmentReader reader;  reader.open(...);
//   SegmentStream stream(reader);          // the reader now belongs to the stream's thread
//   while (const StreamedSegment* s = stream.next()) {
//     s->raw ...; view.resetCut(s->raw.text, separatorsOf(s->delimiters), s->elements, s->elementCount);
//   }
//   stream.readError();                    // after the end, as the reader's
//
// The loop may stop early: the stream's destructor stops the thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "parse/engine/segment_reader.h"
#include "x12/delimiters.h"

namespace qv {

struct StreamedSegment {
  RawSegment raw;                               // text, offsets and flags as the reader gave them
  Delimiters delimiters;                        // the reader's delimiters after this segment was read
  const std::string_view* elements = nullptr;   // the text cut at the element separator (the id first)
  std::size_t elementCount = 0;                 // 0 for a segment too long to keep
};

class SegmentStream {
 public:
  // A batch ends after this many bytes of text or this many segments.
  static constexpr std::size_t kBatchBytes = 64 * 1024;
  static constexpr std::size_t kBatchSegments = 4096;
  static constexpr std::size_t kBatchesAhead = 6;

  explicit SegmentStream(SegmentReader& reader);
  ~SegmentStream();
  SegmentStream(const SegmentStream&) = delete;
  SegmentStream& operator=(const SegmentStream&) = delete;

  // The next segment, valid until the following call; null at the end of
  // the file or after a read error.
  const StreamedSegment* next();
  // The reader's read error once next() has answered null.
  const std::string& readError() const { return readError_; }

 private:
  struct Batch;
  void readAhead();
  bool fillBatch(Batch& batch);
  std::unique_ptr<Batch> takeFree();
  // Hands a read batch to the loop, waiting while kBatchesAhead wait;
  // false when the stream stops.
  bool handOver(std::unique_ptr<Batch> batch, bool last);

  SegmentReader& reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Batch>> ready_;  // read, in file order
  std::vector<std::unique_ptr<Batch>> free_;  // taken back, storage kept
  bool stop_ = false;
  bool ended_ = false;                        // the reading thread handed out its last batch
  std::exception_ptr failure_;
  std::string readError_;

  std::unique_ptr<Batch> current_;            // the batch the loop reads
  std::size_t position_ = 0;
  StreamedSegment segment_;
  std::thread thread_;
};

}  // namespace qv
