#include "forms/screens/form_screens.h"

#include "forms/claim_form_services.h"
#include "forms/paste_dialog.h"
#include "listings/common/listing_services.h"

namespace qv::forms {

void registerFormScreens() {
  registerClaimFormServices();
  registerFormAlignmentDialog(runAlignmentDialog);
  registerFormImagePainter(paintFormImages);
  registerPasteDialog(runPasteDialog);
  // "Form Control" of the format chooser opens the alignment dialog.
  listings::listingServices().formControl = [](int) { runFormAlignment(); };
}

}  // namespace qv::forms
