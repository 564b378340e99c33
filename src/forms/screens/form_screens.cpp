#include "forms/screens/form_screens.h"

#include "forms/claim_form_services.h"
#include "listings/common/report_formatter.h"

namespace qv::forms {

void registerFormScreens() {
  registerClaimFormServices();
  registerFormAlignmentDialog(runAlignmentDialog);
  registerFormImagePainter(paintFormImages);
  listings::registerFormControl([] { runFormAlignment(); });
}

}  // namespace qv::forms
