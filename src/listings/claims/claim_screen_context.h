// What the 837 claim screens (the claim list, the claim data dialog, and
// the forms, writers and export they start) all carry: the screen context
// of the set shown and the two settings every claim screen reads. The
// claim list hands it whole to the claim data dialog and back.
#pragma once

#include "claims/user_fields.h"
#include "viewer/screen_context.h"
#include "viewer/viewer_settings.h"

namespace qv::listings {

struct ClaimScreenContext : ScreenContext {
  ViewerFieldLists fieldLists{};  // the claim list reads 100 and 101; 104 to 111 are passed on
  claims::UserExportFields userFields{};
};

}  // namespace qv::listings
