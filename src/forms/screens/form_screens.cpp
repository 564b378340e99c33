#include "forms/screens/form_screens.h"

#include "forms/claim_form_services.h"
#include "forms/paste_dialog.h"
#include "listings/common/listing_services.h"
#include "print/screens/print_sinks.h"

namespace qv::forms {

void registerFormScreens() {
  registerClaimFormServices();
  registerFormAlignmentDialog(runAlignmentDialog);
  registerFormImagePainter(paintFormImages);
  registerPasteDialog(runPasteDialog);
  // The PDF files of the printed forms.
  print::registerPdfFileSink([](const std::filesystem::path& file) -> std::unique_ptr<print::PageSink> {
    return std::make_unique<print::PdfFileSink>(file);
  });
  // "Form Control" of the format chooser opens the alignment dialog.
  listings::listingServices().formControl = [](int) { runFormAlignment(); };
}

}  // namespace qv::forms
