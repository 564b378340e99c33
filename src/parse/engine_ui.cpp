#include "parse/engine_ui.h"

#include "platform/kit/ui.h"
#include "base/progress_meter.h"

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
  if (auto& h = handlerSlot()) {
    h(text);
    return;
  }
  ui().alert(std::string(text));
}

// Mode 0 opens a meter of its own (silent while meters are off); mode 2
// moves the meter its caller opened last, which the caller also closes.
void meterOpen(int mode, std::string_view text, std::string_view title) {
  if (mode == 0) ownMeter() = openProgressMeter(0, std::string(text), std::string(title));
}
void meterSet(int mode, int percent) {
  if (mode == 0) setProgressMeter(percent);
  if (mode == 2) forceProgressMeter(percent);
}
void meterClose(int mode) {
  if (mode == 0) {
    closeProgressMeter(ownMeter());
    ownMeter() = 0;
  }
}

AlertHandler setAlertHandler(AlertHandler handler) {
  AlertHandler previous = std::move(handlerSlot());
  handlerSlot() = std::move(handler);
  return previous;
}

}  // namespace qv::engine_ui
