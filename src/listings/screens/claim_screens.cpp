/*
 * Registers the 837 screens with the shared services: the claim list and claim data openers, the
 * format chooser dialog, the PDF writer, and the screen the hub shows for an 837 set.
 */
#include "listings/screens/claim_screens.h"

#include "listings/claims/claim_data.h"
#include "listings/claims/claim_list.h"
#include "listings/common/claim_list_services.h"
#include "listings/common/report_formatter.h"
#include "listings/common/report_pdf.h"
#include "viewer/screen_registry.h"

namespace qv::listings {

FormatChoice runFormatChooserDialog(FormatButtonSet set, int formControlValue);
bool writePdfWithQt(const std::filesystem::path& file, const PdfDocument& pdf, std::string& error);

void registerClaimListScreens() {
  ClaimListServices& services = claimListServices();
  services.openClaimListWindow = [](const ClaimListCall& call, ClaimList list) {
    openClaimListWindow(call, std::move(list));
  };
  // The vector of strings is ignored, and the data window opens with no opener.
  services.openClaimDataWindow = [](const ClaimDataCall& call, std::vector<std::string>) {
    openClaimDataWindow(call);
  };
  registerFormatChooser(runFormatChooserDialog);
  registerPdfWriter(writePdfWithQt);
  // An 837 set from the hub goes to the claim list.
  registerSetScreen("837", [](const SetScreenCall& call) { return showClaimListForSet(call); });
}

}  // namespace qv::listings
