#include "parse/engine_ui.h"

#include <cstdio>

namespace qv::engine_ui {

namespace {
AlertHandler& handlerSlot() {
  static AlertHandler handler;
  return handler;
}
}  // namespace

void alert(std::string_view text) {
  if (auto& h = handlerSlot()) {
    h(text);
    return;
  }
  std::fprintf(stderr, "Alert: %.*s\n", static_cast<int>(text.size()), text.data());
}

void meterOpen(int, std::string_view, std::string_view) {}
void meterSet(int, int) {}
void meterClose(int) {}

AlertHandler setAlertHandler(AlertHandler handler) {
  AlertHandler previous = std::move(handlerSlot());
  handlerSlot() = std::move(handler);
  return previous;
}

}  // namespace qv::engine_ui
