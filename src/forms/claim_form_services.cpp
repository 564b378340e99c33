/*
 * Routes a form request from the claim list to its output. registerClaimFormServices installs
 * runClaimForms in the claimForms slot, and runClaimForms maps the request number to the printer,
 * text pages, PDF, images or a chooser. Each path first bundles the call's table, claim starts and
 * user fields into FormClaims. The choosers ask the user with the ClaimForm button set and do
 * nothing for a choice other than A, B or C. CMS-1500 claims go straight to their outputs;
 * CMS-1450 and ADA claims are first built into a form run, which a shared chooser then hands on.
 */
#include "forms/claim_form_services.h"

#include "forms/cms1450_form.h"
#include "forms/form_outputs.h"
#include "forms/form_printer.h"
#include "listings/claims/claim_list.h"
#include "listings/common/claim_list_services.h"
#include "listings/common/report_formatter.h"

namespace qv::forms {

namespace {

FormClaims formClaimsOf(const listings::ClaimListCall& call) {
  // This dereferences call.table; runClaimForms, chooseCms1450Output and chooseAdaOutput return
  // before reaching it when the table is null.
  return FormClaims{*call.table, call.claimStarts, call.userFields};
}

}  // namespace

void chooseClaimFormOutput(const listings::ClaimListCall& call, int first, int last) {
  const FormClaims claims = formClaimsOf(call);
  switch (listings::chooseFormat(listings::FormatButtonSet::ClaimForm)) {
    case listings::FormatChoice::A:
      printClaimForms(claims, first, last, ClaimFormKind::Cms1500);
      break;
    case listings::FormatChoice::B:
      writeClaimFormPdf(claims, first, last, call.workingFolder);
      break;
    case listings::FormatChoice::C:
      drawClaimFormImages(claims, first, last, call.workingFolder);
      break;
    default:
      break;
  }
}

std::string runClaimForms(ClaimFormRequest request, const listings::ClaimListCall& call, int first, int last) {
  // With no table, every request returns empty text and produces no output.
  if (!call.table) return "";
  const FormClaims claims = formClaimsOf(call);
  switch (request) {
    case ClaimFormRequest::Chooser:
      chooseClaimFormOutput(call, first, last);
      // The choosers and the PDF path return empty text; only the printer, text-page and image
      // paths return what their call gives back.
      return "";
    case ClaimFormRequest::Printer:
      return printClaimForms(claims, first, last, ClaimFormKind::Cms1500);
    case ClaimFormRequest::TextPages:
      return claimFormTextPages(claims, first, last);
    case ClaimFormRequest::Pdf:
      writeClaimFormPdf(claims, first, last, call.workingFolder);
      return "";
    case ClaimFormRequest::Images:
      return drawClaimFormImages(claims, first, last, call.workingFolder);
    case ClaimFormRequest::Cms1450Chooser:
      chooseCms1450Output(call, first, last);
      return "";
    case ClaimFormRequest::AdaChooser:
      chooseAdaOutput(call, first, last);
      return "";
    case ClaimFormRequest::AdaPrinter:
      return printClaimForms(claims, first, last, ClaimFormKind::Ada);
  }
  // This is reached by a number outside the enum, because registerClaimFormServices casts any
  // formMode unchecked; such a request outputs nothing.
  return "";
}

namespace {

// The set-3 chooser over the printed pages of a form: the printer, a PDF
// file of them or pictures of them.
void chooseFormRunOutput(const FormRun& run, const listings::ClaimListCall& call) {
  switch (listings::chooseFormat(listings::FormatButtonSet::ClaimForm)) {
    case listings::FormatChoice::A:
      printFormRun(run);
      break;
    case listings::FormatChoice::B:
      writeFormRunPdf(run, call.workingFolder);
      break;
    case listings::FormatChoice::C:
      drawFormImages(run, call.workingFolder);
      break;
    default:
      break;
  }
}

}  // namespace

void chooseCms1450Output(const listings::ClaimListCall& call, int first, int last) {
  if (!call.table) return;
  const FormClaims claims = formClaimsOf(call);
  // The CMS-1450 pages are built before the chooser asks, so they are built even when the choice
  // is none of A, B or C.
  chooseFormRunOutput(cms1450FormRun(claims, first, last), call);
}

void chooseAdaOutput(const listings::ClaimListCall& call, int first, int last) {
  if (!call.table) return;
  const FormClaims claims = formClaimsOf(call);
  chooseFormRunOutput(claimFormRun(claims, first, last, ClaimFormKind::Ada), call);
}

void registerClaimFormServices() {
  listings::claimListServices().claimForms = [](int formMode, const listings::ClaimListCall& call, int first,
                                                int last) {
    // formMode 106, for example, becomes TextPages and returns the claims' text, while 1588 opens
    // the ADA chooser and returns empty text.
    return runClaimForms(static_cast<ClaimFormRequest>(formMode), call, first, last);
  };
}

}  // namespace qv::forms
