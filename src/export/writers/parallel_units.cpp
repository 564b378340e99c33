#include "export/writers/parallel_units.h"

#include <algorithm>
#include <memory>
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

// The units of one table (the run's own, or a piece of a file read in
// pieces) rendered in blocks on the threads, each block written in order.
void renderTable(const ExportValues& values, std::size_t units, const RenderBlock& render,
                 const std::function<void(std::size_t slot, std::size_t to)>& write) {
  // 837: blocks of 128 claims, larger on a big file (fewer threads started)
  // while the meter still moves some 50 times a thread. An 835 claim of a
  // full map renders a hundred times the text (some 150 KB of XML), so its
  // blocks are small enough that the slots together hold a few tens of MB.
  const std::size_t aim = units / (renderThreads() * 50);
  const std::size_t block = values.type() == ExportSetType::Remittances835 ? std::clamp<std::size_t>(aim, 4, 16)
                                                                           : std::clamp<std::size_t>(aim, 128, 1024);
  std::vector<std::unique_ptr<ExportValues>> workers(renderSlots());
  for (auto& worker : workers) worker = values.worker();
  runBlocksInOrder(
      1, units, block, renderThreads(),
      [&](std::size_t slot, std::size_t from, std::size_t to) { render(slot, *workers[slot], from, to); },
      [&](std::size_t slot, std::size_t, std::size_t to) { write(slot, to); });
}

}  // namespace

std::size_t renderBlocksInOrder(const ExportValues& values, std::size_t units, const RenderBlock& render,
                                const WriteBlock& write) {
  ClaimPieces* const pieces = values.request().pieces.get();
  auto written = [&](std::size_t slot, std::size_t to) {
    write(slot);
    setProgressMeter(pieces ? 100.0 * pieces->doneShare()
                            : 100.0 * static_cast<double>(to) / static_cast<double>(std::max<std::size_t>(units, 1)));
  };
  renderTable(values, units, render, written);
  std::size_t total = units;
  if (!pieces) return total;
  // The following pieces, each with values of its own over the run's
  // request; a piece is let go once its blocks are written, while the
  // pieces' reader has the next one read ahead.
  ExportRequest request = values.request();
  for (SharedSegmentTable piece = pieces->next(); piece; piece = pieces->next()) {
    request.table = std::move(piece);
    const ExportValues pieceValues(request);
    const std::size_t count = pieceValues.unitCount();
    renderTable(pieceValues, count, render, written);
    total += count;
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
