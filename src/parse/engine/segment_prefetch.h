// Segments read ahead on a thread of their own: while the engine matches and
// writes one batch of segments, the next batch is read from the file and
// cut. The engine sees the same segments in the same order as from the
// reader itself, each with the delimiters that were in force for it.
//
//   SegmentReader reader;  reader.open(...);
//   SegmentPrefetcher ahead(reader);
//   RawSegment segment;
//   while (ahead.next(segment)) ... ahead.delimiters() ...   // text valid until next()
//
// PERF NOTES: the reader thread copies each batch's segment bytes into one
// buffer (a few hundred kilobytes) and hands over whole batches, so the two
// threads meet once per batch, not once per segment; at most kBatchesAhead
// batches wait, so memory stays flat whatever the file's size.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "parse/engine/segment_reader.h"

namespace qv {

class SegmentPrefetcher {
 public:
  // The reader must be open; it belongs to the prefetcher's thread until
  // next() has returned false or the prefetcher is gone.
  explicit SegmentPrefetcher(SegmentReader& reader);
  ~SegmentPrefetcher();
  SegmentPrefetcher(const SegmentPrefetcher&) = delete;
  SegmentPrefetcher& operator=(const SegmentPrefetcher&) = delete;

  // The next segment; false at the end of the file or after a read error.
  bool next(RawSegment& segment);
  // The delimiters in force for the segment handed out last.
  const Delimiters& delimiters() const { return current_; }
  // Stops reading ahead (waits for the reader thread); next() then hands
  // out nothing more. Called by the destructor.
  void stop();
  // The reader's read error; read it after stop().
  const std::string& readError() const { return reader_.readError(); }

  static constexpr std::size_t kBatchBytes = 256 * 1024;
  static constexpr std::size_t kBatchesAhead = 4;

 private:
  // A segment of a batch: its text is [offset, offset + size) of the
  // batch's bytes; the rare ISA error text is kept beside the entries.
  struct Entry {
    std::size_t offset = 0, size = 0;
    std::uint64_t endOffset = 0, length = 0;
    bool terminated = true, tooLong = false, newDelimiters = false, hasIsaError = false;
    Delimiters delimiters;
  };
  struct Batch {
    std::string bytes;
    std::vector<Entry> entries;
    std::vector<std::pair<std::size_t, std::string>> isaErrors;  // entry index, text
    std::size_t nextIsaError = 0;
    bool last = false;  // the reader has nothing more
  };
  void readAhead();
  std::unique_ptr<Batch> takeFree();

  SegmentReader& reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Batch>> ready_;
  std::vector<std::unique_ptr<Batch>> free_;
  bool stop_ = false;
  std::unique_ptr<Batch> batch_;  // the batch being handed out
  std::size_t at_ = 0;
  bool finished_ = false;
  Delimiters current_;
  std::thread worker_;
};

}  // namespace qv
