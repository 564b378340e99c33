// The engine's one way to the user: alerts and the progress meter, through
// the process-wide Ui. Tests may catch alerts with their own handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/slot.h"

namespace qv {

// How a parse run shows its progress (the numbers are the run's meter
// argument).
enum class MeterMode {
  Own = 0,     // opens, moves and closes a meter of its own
  None = 1,    // shows nothing
  Caller = 2,  // moves the meter its caller opened; the caller closes it
};
// 0 Own, 2 Caller, any other number None.
MeterMode meterModeOfNumber(int number);

}  // namespace qv

namespace qv::engine_ui {

// Shows a text in the "Alert" box.
void alert(std::string_view text);
// Progress meter, as the mode says.
void meterOpen(MeterMode mode, std::string_view text, std::string_view title);
void meterSet(MeterMode mode, int percent);
void meterClose(MeterMode mode);

// Replaces the alert handler (an empty function restores the default);
// returns the previous one.
using AlertHandler = Slot<void(std::string_view)>;
AlertHandler setAlertHandler(AlertHandler handler);

}  // namespace qv::engine_ui
