// A stop asked from outside a run (SIGTERM, SIGINT): the run ends between
// two records instead of in the middle of one. The engine stops its walk
// after the record it has just handed to its output, the outputs finish
// what they were given (tables commit, files are written), and parse.log
// ends with a line saying so and the counts.
//
//   RunStopSignals stop;            // while a run lasts
//   ... if (runStopRequested()) ... // checked after each record and file
#pragma once

#include <csignal>
#include <string>

namespace qv {

// True once a stop was asked (a signal caught, or requestRunStop).
bool runStopRequested();
// The signal that asked it (SIGTERM, SIGINT), or 0.
int runStopSignal();
// Asks the run to stop as the signal would (tests, and the handler).
void requestRunStop(int signal);
// Forgets a stop (a new run starts without one).
void clearRunStop();
// "SIGTERM", "SIGINT" or "signal N".
std::string signalName(int signal);

// Catches SIGTERM and SIGINT for as long as it lives, then gives back the
// handlers there were. A second signal of a kind ends the program at once
// (the handler is one-shot), so a stop that hangs can still be forced.
class RunStopSignals {
 public:
  RunStopSignals();
  ~RunStopSignals();
  RunStopSignals(const RunStopSignals&) = delete;
  RunStopSignals& operator=(const RunStopSignals&) = delete;

 private:
  struct sigaction term_ {}, int_ {};
};

}  // namespace qv
