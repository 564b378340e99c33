// The progress meter every long operation shares: a non-modal dialog with a
// caption, a fixed message, a meter from 0 to 100 ("Percent" "Complete")
// and a status line, shown through qv::ui(). While state().MetersOff is
// non-zero the operations below do nothing, except forceProgressMeter, which still
// moves an open meter.
//
// The status-line text is kept between meters: a new meter shows the text
// set last until its caller sets another.
#pragma once

#include <string>

#include "platform/kit/ui.h"

namespace qv {

// The meter dialog handed back by openProgressMeter (0: none).
using ProgressMeter = MeterId;

// Opens the meter and returns it; with meters off returns dialogValue
// unchanged and shows nothing.
ProgressMeter openProgressMeter(ProgressMeter dialogValue, const std::string& message, const std::string& caption);
// Closes the meter.
void closeProgressMeter(ProgressMeter dialog);
// Sets the meter of the meter opened last to percent (0 to 100).
void setProgressMeter(double percent);
// Sets the status-line text of the meter opened last.
void setProgressStatus(const std::string& text);
// Sets the status-line text that the next meter opens with (the status
// text is kept between meters), and the open meter's; nothing while meters
// are off. A run over several files names the file it is at this way.
void presetProgressStatus(const std::string& text);
// Sets the meter like setProgressMeter, also while meters are off.
void forceProgressMeter(double percent);

// The module values of the meter, for tests and screens.
struct ProgressMeterState {
  ProgressMeter lastOpened = 0;  // the meter opened last (0: none this run)
  double value = 0;              // meter value 0 to 100
  std::string statusText;        // status-line text
};
const ProgressMeterState& progressMeterState();
// Forgets every meter (tests).
void resetProgressMeterState();

}  // namespace qv
