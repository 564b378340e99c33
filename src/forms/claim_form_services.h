// The claim forms as the claim list and the claim data dialog reach them
// (listings/common/claim_list_services.h claimForms): the output chooser,
// the printer, text pages, PDF and images of claims first..last.
#pragma once

#include <string>

namespace qv::listings {
struct ClaimListCall;
}

namespace qv::forms {

// What claimForms is asked for.
enum class ClaimFormRequest {
  Chooser = 0,         // "CMS-1500": Print, PDF or Image
  Printer = 105,
  TextPages = 106,     // returns the text
  Pdf = 107,
  Images = 108,
  Cms1450Chooser = 1450,  // "CMS-1450" of institutional claims
  AdaChooser = 1588,      // "ADA Form" of the dental claim list
  AdaPrinter = 1589,      // "ADA Form" of a dental claim's data: printed at once
};

std::string runClaimForms(ClaimFormRequest request, const listings::ClaimListCall& call, int first, int last);

// The chooser of the CMS-1500 outputs (set 3): Print, PDF, Image.
void chooseClaimFormOutput(const listings::ClaimListCall& call, int first, int last);

// The chooser of the CMS-1450 button: "Print", "PDF" and "Image" of the
// CMS-1450 forms ("Form Control" is the chooser's own).
void chooseCms1450Output(const listings::ClaimListCall& call, int first, int last);
// The same for the ADA dental form.
void chooseAdaOutput(const listings::ClaimListCall& call, int first, int last);

// Fills the claimForms slot of the claim list services.
void registerClaimFormServices();

}  // namespace qv::forms
