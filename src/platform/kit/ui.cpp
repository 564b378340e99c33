/*
 * Holds the current Ui as a static pointer and falls back to one shared BatchUi when none is set.
 * UiScope saves that pointer and restores it when it ends.
 */
#include "platform/kit/ui.h"

#include "platform/kit/batch_ui.h"

namespace qv {

namespace {

Ui*& currentUi() {
  static Ui* current = nullptr;
  return current;
}

Ui& fallbackUi() {
  static BatchUi fallback;
  return fallback;
}

}  // namespace

Ui& ui() {
  Ui* current = currentUi();
  return current ? *current : fallbackUi();
}

void setUi(Ui* ui) { currentUi() = ui; }

UiScope::UiScope(Ui& ui) : previous_(currentUi()) { currentUi() = &ui; }
UiScope::~UiScope() { currentUi() = previous_; }

}  // namespace qv
