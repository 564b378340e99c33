// The debug trace of an 835 CSV run, for the reader of v7debug.log: the
// claim count and filter field at the start, then per claim its number,
// the filter test, and for every field which getter gave its value
// (" Point A" the claim, " Point B" the set header, " Point C" the service
// line, " Point D" the run value), with the service lines of option SL,
// the steps stamped with the time after two blanks:
//
//    835 Claim Count = 2
//   Claim : 1
//   Claim Level Started  14:05:09
//    - CLAIMPATCTL-> Point A  -> Value=PCN0077
//    - PAYERNAME-> Point B
//   Claim Complete  14:05:09
//
// A run traces every field of every claim, so once the trace passes
// kTraceLimit characters it is written out to v7debug.log and the run
// collects no more lines (the engine still ends the file at the run's end).
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "export/plan/export_run.h"
#include "export/plan/export_values.h"

namespace qv::exporting {

// The trace's file name in the run's folder.
inline constexpr const char* kDebugLog = "v7debug.log";

// The time of day as the trace stamps its lines ("14:05:09").
std::string traceClock();

// The lines of a block of claims traced on a thread of its own, handed to
// the run's trace in file order.
struct TraceLines {
  std::string text;               // every line, one after another
  std::vector<std::size_t> ends;  // where each line ends in text
  void clear() {
    text.clear();
    ends.clear();
  }
};

class RemitCsvTrace {
 public:
  // Traces nothing unless active (the 835 CSV writer only).
  RemitCsvTrace(ExportRun& run, bool active) : run_(run), active_(active) {}
  // Traces a block onto `lines` until the run's trace has `stopped`.
  RemitCsvTrace(ExportRun& run, TraceLines& lines, const std::atomic<bool>& stopped)
      : run_(run), active_(true), lines_(&lines), stopped_(&stopped) {}

  void runStarted(std::size_t claims);
  void claimStarted(std::size_t unit);
  void filterTestStarted();
  void filterTestEnded();
  void claimLevelStarted();
  void serviceLineCount(std::size_t lines);
  void serviceLineStarted();
  void serviceLineCompleted();
  void field(std::string_view name, const FieldValue& value);
  void claimCompleted();
  // Lines are still being collected (an active trace under its limit).
  bool collecting() const {
    if (stopped_) return !stopped_->load(std::memory_order_relaxed);
    return active_ && !run_.traceStopped;
  }
  // The lines of a block traced apart, added one by one while collecting.
  void addLines(const TraceLines& lines);

 private:
  void add(std::string_view line);
  void stamped(std::string_view opening);

  ExportRun& run_;
  bool active_;
  TraceLines* lines_ = nullptr;
  const std::atomic<bool>* stopped_ = nullptr;
};

}  // namespace qv::exporting
