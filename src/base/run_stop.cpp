#include "base/run_stop.h"

#include <atomic>

namespace qv {

namespace {

// Written by the signal handler: a lock-free atomic is the one thing it may
// touch.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onStopSignal(int signal) { stopSignal.store(signal, std::memory_order_relaxed); }

}  // namespace

bool runStopRequested() { return stopSignal.load(std::memory_order_relaxed) != 0; }
int runStopSignal() { return stopSignal.load(std::memory_order_relaxed); }
void requestRunStop(int signal) { stopSignal.store(signal, std::memory_order_relaxed); }
void clearRunStop() { stopSignal.store(0, std::memory_order_relaxed); }

std::string signalName(int signal) {
  if (signal == SIGTERM) return "SIGTERM";
  if (signal == SIGINT) return "SIGINT";
  return "signal " + std::to_string(signal);
}

RunStopSignals::RunStopSignals() {
  struct sigaction action {};
  action.sa_handler = &onStopSignal;
  sigemptyset(&action.sa_mask);
  // One-shot: a second Ctrl-C or SIGTERM takes the default action.
  action.sa_flags = static_cast<int>(static_cast<unsigned>(SA_RESETHAND) | SA_RESTART);
  sigaction(SIGTERM, &action, &term_);
  sigaction(SIGINT, &action, &int_);
}

RunStopSignals::~RunStopSignals() {
  sigaction(SIGTERM, &term_, nullptr);
  sigaction(SIGINT, &int_, nullptr);
}

}  // namespace qv
