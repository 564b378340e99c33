// The engine's one way to the user: alerts and the progress meter, through
// the process-wide Ui. Tests may catch alerts with their own handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv::engine_ui {

// Shows a text in the "Alert" box.
void alert(std::string_view text);
// Progress meter: mode 0 opens and drives its own dialog, 2 drives the
// caller's meter, any other mode shows nothing.
void meterOpen(int mode, std::string_view text, std::string_view title);
void meterSet(int mode, int percent);
void meterClose(int mode);

// Replaces the alert handler (an empty function restores the default);
// returns the previous one.
using AlertHandler = std::function<void(std::string_view)>;
AlertHandler setAlertHandler(AlertHandler handler);

}  // namespace qv::engine_ui
