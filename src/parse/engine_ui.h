// The engine's one way to the user: alerts and the progress meter. A batch
// run and the tests replace the handlers; by default alerts go to standard
// error and the meter is silent.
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
