/*
 * Routes engine alerts and progress-meter calls to the user. An alert goes to the handler
 * installed with setAlertHandler when one is set, else to the process-wide ui(). In Own mode the
 * meter handle lives in a function-local static that meterOpen sets, meterSet moves and meterClose
 * closes and zeroes, so the calls run in that order.
 */
#include "parse/logs/engine_ui.h"

#include "base/progress_meter.h"
#include "platform/kit/ui.h"

namespace qv {

MeterMode meterModeOfNumber(int number) {
  if (number == static_cast<int>(MeterMode::Own)) return MeterMode::Own;
  if (number == static_cast<int>(MeterMode::Caller)) return MeterMode::Caller;
  return MeterMode::None;
}

}  // namespace qv

namespace qv::engine_ui {

namespace {
AlertHandler& handlerSlot() {
  static AlertHandler handler;
  return handler;
}
ProgressMeter& ownMeter() {
  static ProgressMeter meter = 0;
  return meter;
}
}  // namespace

void alert(std::string_view text) {
  // A set handler takes the text alone; ui() is not reached.
  if (const AlertHandler& h = handlerSlot()) {
    h(text);
    return;
  }
  ui().alert(std::string(text));
}

// An own meter is silent while meters are off; the caller's meter is the
// one it opened last.
void meterOpen(MeterMode mode, std::string_view text, std::string_view title) {
  if (mode == MeterMode::Own) ownMeter() = openProgressMeter(0, std::string(text), std::string(title));
}
void meterSet(MeterMode mode, int percent) {
  if (mode == MeterMode::Own) setProgressMeter(percent);
  // Caller mode forces the caller's meter; None reaches neither call.
  if (mode == MeterMode::Caller) forceProgressMeter(percent);
}
void meterClose(MeterMode mode) {
  if (mode == MeterMode::Own) {
    closeProgressMeter(ownMeter());
    // Zeroed so the slot shows no own meter is open.
    ownMeter() = 0;
  }
}

AlertHandler setAlertHandler(AlertHandler handler) {
  // The old handler is moved out first so the caller can put it back later.
  AlertHandler previous = std::move(handlerSlot());
  handlerSlot() = std::move(handler);
  return previous;
}

}  // namespace qv::engine_ui
