#include "export/writers/parallel_units.h"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "base/progress_meter.h"

namespace qv::exporting {

namespace {

// One thread per core, at most eight: past eight the serial writing
// dominates.
std::size_t renderThreads() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8); }

}  // namespace

// A block for every thread and two more: while the calling thread writes
// the oldest block, every thread still has one to render. Each slot holds
// its own caches and one block's output (a few hundred kilobytes), so
// memory does not grow with the file.
std::size_t renderSlots() { return renderThreads() + 2; }

namespace {

// The values of one table the blocks are rendered from: the run's own, or
// those of a piece of a file read in pieces, each slot with its worker.
struct BlockSource {
  ExportRequest request;  // the run's request over this table
  std::unique_ptr<ExportValues> values;
  std::vector<std::unique_ptr<ExportValues>> workers;
  std::size_t units = 0;

  BlockSource(const ExportValues& found, std::size_t slots) : request(found.request()) {
    for (std::size_t s = 0; s < slots; ++s) workers.push_back(found.worker());
    units = found.unitCount();
  }
  BlockSource(const ExportRequest& run, SharedSegmentTable piece, std::size_t slots) : request(run) {
    request.table = std::move(piece);
    values = std::make_unique<ExportValues>(request);
    for (std::size_t s = 0; s < slots; ++s) workers.push_back(values->worker());
    units = values->unitCount();
  }
};

}  // namespace

std::size_t renderBlocksInOrder(const ExportValues& values, std::size_t units, const RenderBlock& render,
                                const WriteBlock& write) {
  const std::size_t slots = renderSlots();
  ClaimPieces* const pieces = values.request().pieces.get();
  // Blocks of 128 claims, larger on a big file (fewer threads started)
  // while the meter still moves some 50 times a thread. A file read in
  // pieces takes the blocks of its pieces one after another.
  const std::size_t block =
      pieces ? 256 : std::clamp<std::size_t>(units / (renderThreads() * 50), 128, 1024);
  auto source = std::make_shared<BlockSource>(values, slots);
  source->units = units;
  // Blocks in flight, oldest first; slots are taken in turn, so the slot a
  // written block frees is the one the next block takes.
  struct Block {
    std::size_t slot, last;
    std::shared_ptr<BlockSource> source;  // a piece stays while a block of it is in flight
    std::future<void> done;
  };
  std::deque<Block> inFlight;
  std::size_t next = 1, turn = 0, total = 0;
  // The next block, from the next piece once this one's units are taken;
  // false when there is none.
  auto launch = [&] {
    while (next > source->units) {
      SharedSegmentTable piece = pieces ? pieces->next() : nullptr;
      if (!piece) return false;
      source = std::make_shared<BlockSource>(values.request(), std::move(piece), slots);
      next = 1;
    }
    const std::size_t slot = turn++ % slots, from = next, to = std::min(source->units, next + block - 1);
    next = to + 1;
    total += to - from + 1;
    ExportValues* worker = source->workers[slot].get();
    inFlight.push_back({slot, to, source, std::async(std::launch::async, [&render, worker, slot, from, to] {
                          render(slot, *worker, from, to);
                        })});
    return true;
  };
  while (inFlight.size() < slots && launch()) {
  }
  while (!inFlight.empty()) {
    Block oldest = std::move(inFlight.front());
    inFlight.pop_front();
    oldest.done.get();
    write(oldest.slot);
    oldest.source.reset();
    launch();
    const double share = pieces ? pieces->doneShare()
                                : static_cast<double>(oldest.last) / static_cast<double>(std::max<std::size_t>(units, 1));
    setProgressMeter(100.0 * share);
  }
  return total;
}

std::size_t renderRecordsInParallel(const ExportValues& values, std::size_t units, std::size_t width,
                                    const RecordCell& cell,
                                    const std::function<void(const std::vector<std::string_view>& cells)>& write) {
  struct Records {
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
  std::vector<std::string> texts(renderSlots());
  std::vector<std::size_t> records(texts.size());
  return renderBlocksInOrder(
      values, units,
      [&](std::size_t slot, ExportValues& worker, std::size_t from, std::size_t to) {
        texts[slot].clear();
        records[slot] = render(worker, from, to, texts[slot]);
      },
      [&](std::size_t slot) {
        run.recordsWritten += records[slot];
        write(texts[slot]);
      });
}

}  // namespace qv::exporting
