/*
 * Shows the alert first, then records the failure status for the run.
 */
#include "base/not_available.h"

#include "platform/kit/ui.h"
#include "base/state.h"

namespace qv {

void reportNotAvailable() {
  ui().alert(kNotAvailableText);
  markRunFailed(kNotAvailableStatus);
}

}  // namespace qv
