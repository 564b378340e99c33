/*
 * Holds one process-wide meter state in a function-local static and drives the dialogs through
 * ui(). Opening records the new meter as lastOpened, zeroes the value and passes the stored status
 * text. The value and status setters then address lastOpened and skip the UI while it is 0. Except
 * forceProgressMeter, the open, close and set calls return at once while state().MetersOff is
 * non-zero.
 */
#include "base/progress_meter.h"

#include <algorithm>

#include "base/state.h"

namespace qv {

namespace {

ProgressMeterState& meter() {
  static ProgressMeterState s;
  return s;
}

bool metersOff() { return state().MetersOff != 0; }

void moveMeter(double percent) {
  if (meter().lastOpened == 0) return;
  // Out-of-range input is clamped: 130 stores and shows 100, and -5 shows 0.
  meter().value = std::clamp(percent, 0.0, 100.0);
  ui().setMeterValue(meter().lastOpened, meter().value);
}

}  // namespace

ProgressMeter openProgressMeter(ProgressMeter dialogValue, const std::string& message, const std::string& caption) {
  if (metersOff()) return dialogValue;
  ProgressMeter id = ui().openMeter(caption, message, meter().statusText);
  meter().lastOpened = id;
  meter().value = 0;
  return id;
}

void closeProgressMeter(ProgressMeter dialog) {
  if (metersOff() || dialog == 0) return;
  ui().closeMeter(dialog);
}

void setProgressMeter(double percent) {
  if (metersOff()) return;
  moveMeter(percent);
}

void setProgressStatus(const std::string& text) {
  if (metersOff() || meter().lastOpened == 0) return;
  meter().statusText = text;
  ui().setMeterStatus(meter().lastOpened, text);
}

void presetProgressStatus(const std::string& text) {
  if (metersOff()) return;
  meter().statusText = text;
  if (meter().lastOpened != 0) ui().setMeterStatus(meter().lastOpened, text);
}

void forceProgressMeter(double percent) { moveMeter(percent); }

const ProgressMeterState& progressMeterState() { return meter(); }

void resetProgressMeterState() { meter() = ProgressMeterState{}; }

}  // namespace qv
