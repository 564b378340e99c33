/*
 * Alerts the user with the not-available text, then marks the run failed with its status.
 */
#include "shell/not_available.h"

#include "platform/kit/ui.h"
#include "shell/state.h"

namespace qv {

void reportNotAvailable() {
  ui().alert(kNotAvailableText);
  markRunFailed(kNotAvailableStatus);
}

}  // namespace qv
