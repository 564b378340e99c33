/*
 * Keeps one ProgramState for the run and the first failure status.
 */
#include "base/state.h"

namespace qv {

ProgramState& state() {
  static ProgramState s;
  return s;
}

void markRunFailed(int status) {
  if (state().exitStatus == 0) state().exitStatus = status;
}

}  // namespace qv
