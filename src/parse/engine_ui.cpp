#include "parse/engine_ui.h"

#include "platform/kit/ui.h"

namespace qv::engine_ui {

namespace {
AlertHandler& handlerSlot() {
  static AlertHandler handler;
  return handler;
}
MeterId& ownMeter() {
  static MeterId id = 0;
  return id;
}
}  // namespace

void alert(std::string_view text) {
  if (auto& h = handlerSlot()) {
    h(text);
    return;
  }
  ui().alert(std::string(text));
}

// Mode 0 opens a meter of its own; the caller's meter (mode 2) is driven by
// the caller, which knows its id.
void meterOpen(int mode, std::string_view text, std::string_view title) {
  if (mode == 0) ownMeter() = ui().openMeter(std::string(title), std::string(text), "");
}
void meterSet(int mode, int percent) {
  if (mode == 0) ui().setMeterValue(ownMeter(), percent);
}
void meterClose(int mode) {
  if (mode == 0) ui().closeMeter(ownMeter());
}

AlertHandler setAlertHandler(AlertHandler handler) {
  AlertHandler previous = std::move(handlerSlot());
  handlerSlot() = std::move(handler);
  return previous;
}

}  // namespace qv::engine_ui
