#include "export/writers/parallel_units.h"

#include <algorithm>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "base/progress_meter.h"

namespace qv::exporting {

void renderUnitsInParallel(ExportRun& run, const ExportValues& values, std::size_t units, const RenderUnits& render,
                           const std::function<void(const std::string&)>& write) {
  // One thread per core, at most eight: each holds its own caches and one
  // block's text (a few hundred kilobytes), so memory does not grow with
  // the file; past eight the rounds' serial writing and joining dominate.
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  // Blocks of 128 claims, larger on a big file (fewer rounds, each starting
  // its threads) while the meter still moves some 50 times; a round of
  // eight small blocks still leaves a file of a few thousand claims some
  // meter steps.
  const std::size_t block = std::clamp<std::size_t>(units / (threads * 50), 128, 1024);
  std::vector<std::unique_ptr<ExportValues>> workers;
  for (std::size_t t = 0; t < threads; ++t) workers.push_back(values.worker());
  std::vector<std::string> texts(threads);
  for (std::size_t first = 1; first <= units; first += block * threads) {
    std::vector<std::future<std::size_t>> done;
    for (std::size_t t = 0; t < threads; ++t) {
      const std::size_t from = first + t * block;
      if (from > units) break;
      const std::size_t to = std::min(units, from + block - 1);
      texts[t].clear();
      done.push_back(std::async(std::launch::async,
                                [&, t, from, to] { return render(*workers[t], from, to, texts[t]); }));
    }
    for (std::size_t t = 0; t < done.size(); ++t) {
      run.recordsWritten += done[t].get();
      write(texts[t]);
    }
    // A round ends at no percent step of its own (moveMeter would rarely
    // move): the meter is set after every round, a few hundred at most.
    setProgressMeter(100.0 * static_cast<double>(std::min(units, first + block * threads - 1)) /
                     static_cast<double>(units));
  }
}

}  // namespace qv::exporting
