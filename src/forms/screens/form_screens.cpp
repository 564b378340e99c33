#include "forms/screens/form_screens.h"

#include "forms/claim_form_services.h"
#include "forms/paste_dialog.h"
#include "listings/common/report_formatter.h"

namespace qv::forms {

void registerFormScreens() {
  registerClaimFormServices();
  registerFormAlignmentDialog(runAlignmentDialog);
  registerFormImagePainter(paintFormImages);
  registerPasteDialog(runPasteDialog);
  listings::registerFormControl([] { runFormAlignment(); });
}

}  // namespace qv::forms
