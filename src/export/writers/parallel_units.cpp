#include "export/writers/parallel_units.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/blocks_in_order.h"
#include "base/progress_meter.h"

namespace qv::exporting {

namespace {

// One thread per core, at most eight: past eight the serial writing
// dominates.
std::size_t renderThreads() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8); }

}  // namespace

// A slot for every thread and one for the block being written. Each slot
// holds its own caches and one block's output (a few hundred kilobytes),
// so memory does not grow with the file.
std::size_t renderSlots() { return blockSlots(renderThreads()); }

namespace {

// A table blocks are rendered from: the run's own, or a piece of a file
// read in pieces with the values found in it. Workers hold the values'
// request, so a piece lives while a block or a slot still reads it.
struct BlockTable {
  ExportRequest request;
  std::unique_ptr<ExportValues> values;  // a piece's own (nullptr: the run's)
  const ExportValues* found = nullptr;   // the values the blocks read
  std::size_t units = 0, block = 1;
  std::size_t piece = 0;  // of a file read in pieces: the pieces before it
};

struct TableBlock {
  std::shared_ptr<const BlockTable> table;
  std::size_t from = 0, to = 0;
};

// 837: blocks of 128 claims, larger on a big table (fewer hand-offs) while
// the meter still moves some 50 times a thread. An 835 claim of a full map
// renders a hundred times the text (some 150 KB of XML), so its blocks are
// small enough that the slots together hold a few tens of MB: 4 to 16
// claims; or, when the writer says what a claim's text about weighs, as
// many as make some kBlockBytes, whatever the table's size (a piece of a
// file read in pieces is a thousand claims or so).
// PERF: a CSV line of a full 835 map is some 4 KB; in blocks of 16 the
// writing thread spent more time waking render threads than writing.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
std::size_t blockSizeOf(const ExportValues& values, std::size_t units, std::size_t unitBytes) {
  const std::size_t aim = units / (renderThreads() * 50);
  if (values.type() != ExportSetType::Remittances835) return std::clamp<std::size_t>(aim, 128, 1024);
  if (unitBytes > 0) return std::clamp<std::size_t>(kBlockBytes / unitBytes, 4, 1024);
  return std::clamp<std::size_t>(aim, 4, 16);
}

std::shared_ptr<const BlockTable> runTable(const ExportValues& values, std::size_t units, std::size_t unitBytes) {
  auto table = std::make_shared<BlockTable>();
  table->found = &values;
  table->units = units;
  table->block = blockSizeOf(values, units, unitBytes);
  return table;
}

// PERF: the pieces after the first are found (their claim units indexed)
// on a thread of its own, one piece ahead of the one being rendered, while
// the pieces' reader reads the next few; the render threads go from the
// last block of a piece straight on to the first of the next.
class PieceFeeder {
 public:
  // `firstUnits`: the units of the run's own table, the first piece.
  PieceFeeder(const ExportRequest& request, ClaimPieces& pieces, std::size_t firstUnits, std::size_t unitBytes)
      : unitsBefore_(firstUnits), unitBytes_(unitBytes), thread_([this, request, &pieces] { feed(request, pieces); }) {}
  ~PieceFeeder() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  PieceFeeder(const PieceFeeder&) = delete;
  PieceFeeder& operator=(const PieceFeeder&) = delete;

  // The next piece found; nullptr after the last.
  std::shared_ptr<const BlockTable> next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ready_ || ended_; });
    if (ready_) {
      std::shared_ptr<const BlockTable> table = std::move(ready_);
      ready_.reset();
      changed_.notify_all();
      return table;
    }
    if (failed_) std::rethrow_exception(failed_);
    return nullptr;
  }

 private:
  void feed(ExportRequest request, ClaimPieces& pieces) {
    try {
      for (SharedSegmentTable piece = pieces.next(); piece; piece = pieces.next()) {
        auto table = std::make_shared<BlockTable>();
        table->piece = handed_++;
        table->request = request;
        table->request.table = std::move(piece);
        table->request.unitsBefore = unitsBefore_;
        table->values = std::make_unique<ExportValues>(table->request);
        table->found = table->values.get();
        table->units = table->found->unitCount();
        table->block = blockSizeOf(*table->found, table->units, unitBytes_);
        unitsBefore_ += table->units;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !ready_ || stopped_; });
        if (stopped_) return;
        ready_ = std::move(table);
        changed_.notify_all();
      }
    } catch (...) {
      std::lock_guard lock(mutex_);
      failed_ = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<const BlockTable> ready_;
  bool ended_ = false, stopped_ = false;
  std::exception_ptr failed_;
  std::size_t handed_ = 1;  // the run's own table is the first piece
  std::size_t unitsBefore_;  // the units of the pieces handed so far
  std::size_t unitBytes_;    // what a unit's text about weighs (0 unknown)
  std::thread thread_;  // last: started once the rest is ready
};

// PERF: an 835 run writes thousands of small blocks, and the meter of an
// export that runs off the GUI thread moves by a round trip to that thread.
// It moves when the whole percent it shows changes, and at the end.
class BlockMeter {
 public:
  void move(double percent) {
    const int whole = static_cast<int>(percent);
    if (whole == shown_ && percent < 100.0) return;
    shown_ = whole;
    setProgressMeter(percent);
  }

 private:
  int shown_ = -1;
};

}  // namespace

std::size_t renderBlocksInOrder(const ExportValues& values, std::size_t units, const RenderBlock& render,
                                const WriteBlock& write, std::size_t unitBytes) {
  ClaimPieces* const pieces = values.request().pieces.get();
  std::optional<PieceFeeder> feeder;
  if (pieces) feeder.emplace(values.request(), *pieces, units, unitBytes);
  // Each slot's worker, made by the render thread of the slot's first
  // block (not all at once here, before the first block can start) and
  // again when the slot takes a block of another table.
  struct Worker {
    std::shared_ptr<const BlockTable> table;
    std::unique_ptr<ExportValues> values;
  };
  std::shared_ptr<const BlockTable> table = runTable(values, units, unitBytes);
  std::vector<Worker> workers(renderSlots());
  std::size_t next = 1, total = units;
  auto nextBlock = [&](TableBlock& block) {
    while (next > table->units) {
      std::shared_ptr<const BlockTable> piece = feeder ? feeder->next() : nullptr;
      if (!piece) return false;
      table = std::move(piece);
      total += table->units;
      next = 1;
    }
    block = {table, next, std::min(table->units, next + table->block - 1)};
    next = block.to + 1;
    return true;
  };
  const std::size_t threads = !pieces && units <= table->block ? 1 : renderThreads();
  BlockMeter meter;
  runGivenBlocksInOrder<TableBlock>(
      threads, nextBlock,
      [&](std::size_t slot, const TableBlock& block) {
        Worker& worker = workers[slot];
        if (worker.table != block.table) {
          worker.values.reset();
          worker.table = block.table;
          worker.values = block.table->found->worker();
        }
        render(slot, *worker.values, block.from, block.to);
      },
      [&](std::size_t slot, const TableBlock& block) {
        write(slot);
        const double done = static_cast<double>(block.to) / static_cast<double>(std::max<std::size_t>(block.table->units, 1));
        double percent = 100.0 * done;
        if (pieces) {
          const double before = pieces->shareOf(block.table->piece), after = pieces->shareOf(block.table->piece + 1);
          percent = 100.0 * (before + (after - before) * done);
        }
        meter.move(percent);
      });
  return total;
}

std::size_t renderRecordsInParallel(const ExportValues& values, std::size_t units, std::size_t width,
                                    const RecordCell& cell,
                                    const std::function<void(const std::vector<std::string_view>& cells)>& write) {
  // A cache line of its own: each render thread appends to its slot's
  // buffer all the time, and neighbours sharing a line would stall each other.
  struct alignas(64) Records {
    std::string text;                // every cell, one after another
    std::vector<std::size_t> ends;   // where each cell ends in text: width a record
    std::size_t count = 0;           // records
  };
  std::vector<Records> blocks(renderSlots());
  return renderBlocksInOrder(
      values, units,
      [&](std::size_t slot, ExportValues& worker, std::size_t from, std::size_t to) {
        Records& records = blocks[slot];
        records.text.clear();
        records.ends.clear();
        records.count = 0;
        for (std::size_t unit = from; unit <= to; ++unit)
          for (std::size_t record = 1, n = worker.recordCount(unit); record <= n; ++record, ++records.count)
            for (std::size_t c = 0; c < width; ++c) {
              cell(worker, unit, record, c, records.text);
              records.ends.push_back(records.text.size());
            }
      },
      [&](std::size_t slot) {
        const Records& records = blocks[slot];
        std::vector<std::string_view> cells(width);
        const std::string_view text = records.text;
        std::size_t begin = 0;
        for (std::size_t r = 0; r < records.count; ++r) {
          for (std::size_t c = 0; c < width; ++c) {
            const std::size_t end = records.ends[r * width + c];
            cells[c] = text.substr(begin, end - begin);
            begin = end;
          }
          write(cells);
        }
      });
}

std::size_t renderUnitsInParallel(ExportRun& run, const ExportValues& values, std::size_t units,
                                  const RenderUnits& render, const std::function<void(const std::string&)>& write) {
  // A cache line a slot, as above.
  struct alignas(64) Rendered {
    std::string text;
    std::size_t records = 0;
  };
  std::vector<Rendered> slots(renderSlots());
  return renderBlocksInOrder(
      values, units,
      [&](std::size_t slot, ExportValues& worker, std::size_t from, std::size_t to) {
        slots[slot].text.clear();
        slots[slot].records = render(worker, from, to, slots[slot].text);
      },
      [&](std::size_t slot) {
        run.recordsWritten += slots[slot].records;
        write(slots[slot].text);
      });
}

}  // namespace qv::exporting
