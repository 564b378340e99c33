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

void renderBlocksInOrder(const ExportValues& values, std::size_t units, const RenderBlock& render,
                         const WriteBlock& write) {
  const std::size_t slots = renderSlots();
  // Blocks of 128 claims, larger on a big file (fewer threads started)
  // while the meter still moves some 50 times a thread.
  const std::size_t block = std::clamp<std::size_t>(units / (renderThreads() * 50), 128, 1024);
  std::vector<std::unique_ptr<ExportValues>> workers;
  for (std::size_t s = 0; s < slots; ++s) workers.push_back(values.worker());
  // Blocks in flight, oldest first; slots are taken in turn, so the slot a
  // written block frees is the one the next block takes.
  struct Block {
    std::size_t slot, last;
    std::future<void> done;
  };
  std::deque<Block> inFlight;
  std::size_t next = 1, turn = 0;
  auto launch = [&] {
    const std::size_t slot = turn++ % slots, from = next, to = std::min(units, next + block - 1);
    next = to + 1;
    inFlight.push_back({slot, to, std::async(std::launch::async, [&render, &workers, slot, from, to] {
                          render(slot, *workers[slot], from, to);
                        })});
  };
  while (inFlight.size() < slots && next <= units) launch();
  while (!inFlight.empty()) {
    Block oldest = std::move(inFlight.front());
    inFlight.pop_front();
    oldest.done.get();
    write(oldest.slot);
    if (next <= units) launch();
    setProgressMeter(100.0 * static_cast<double>(oldest.last) / static_cast<double>(units));
  }
}

void renderRecordsInParallel(const ExportValues& values, std::size_t units, std::size_t width, const RecordCell& cell,
                             const std::function<void(const std::vector<std::string_view>& cells)>& write) {
  struct Records {
    std::string text;                // every cell, one after another
    std::vector<std::size_t> ends;   // where each cell ends in text: width a record
    std::size_t count = 0;           // records
  };
  std::vector<Records> blocks(renderSlots());
  renderBlocksInOrder(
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

void renderUnitsInParallel(ExportRun& run, const ExportValues& values, std::size_t units, const RenderUnits& render,
                           const std::function<void(const std::string&)>& write) {
  std::vector<std::string> texts(renderSlots());
  std::vector<std::size_t> records(texts.size());
  renderBlocksInOrder(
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
