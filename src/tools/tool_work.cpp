/*
 * Keeps one replaceable runner that all tool work goes through, and a meter that opens on
 * construction, moves with the bytes read and closes on destruction.
 */
#include "tools/tool_work.h"

#include "base/progress_meter.h"

namespace qv {

namespace {
ToolWorkRunner& toolWorkRunner() {
  static ToolWorkRunner runner;
  return runner;
}
}  // namespace

void setToolWorkRunner(ToolWorkRunner runner) { toolWorkRunner() = std::move(runner); }

void runToolWork(const std::function<void()>& work) { doWork(toolWorkRunner(), work); }

FileToolMeter::FileToolMeter(const std::string& file)
    : meter_(openProgressMeter(0, "Parsing File " + file, "Please Wait..")) {}

FileToolMeter::~FileToolMeter() { closeProgressMeter(meter_); }

void FileToolMeter::moved(unsigned long long done, unsigned long long total, int part, int count) {
  if (total == 0 || count <= 0) return;
  const double share = double(done) / double(total);
  // Part 1 of 2 with 50 of 100 bytes read gives 100 * (1 + 0.5) / 2 = 75.
  setProgressMeter(100.0 * (double(part) + share) / double(count));
}

}  // namespace qv
