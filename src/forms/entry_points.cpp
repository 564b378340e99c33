/*
 * Forwards each of the older entry-point names to the function that does its work. The claim-form
 * calls hand the claim list's call on unchanged. The printer, text, PDF and image calls differ
 * only in the ClaimFormRequest they give runClaimForms. The CMS-1450 and ADA printer calls build
 * FormClaims from the call's table, claim starts and user fields.
 */
#include "forms/entry_points.h"

#include "listings/claims/claim_list.h"

namespace qv::forms {

std::string CTL702PRTI(const listings::ClaimListCall& call, int nFirst, int nLast) { return runClaimForms(ClaimFormRequest::Printer, call, nFirst, nLast); }
std::string CTL702PRTU(const std::string& cPointer) { return diagnosisPointerLetter(cPointer); }
void V7PRNTLINE(print::PageSink& oPrinter, double nCol, double nRow, double nStep, const std::string& cText, const print::PrintFont& oFont) { printFormLine(oPrinter, nCol, nRow, nStep, cText, oFont); }
std::string CTL702PRTK() { return runFormAlignment(); }
std::string CTL702PRTL(const std::filesystem::path& cFile, const std::string& cVertical, const std::string& cHorizontal, const std::string& cArtSwitch, const std::string& cRevision) {
  std::string error;
  // FormConfig's members run artSwitch, revision, vertical, horizontal, which is not this
  // function's parameter order. The returned text is rebuilt from the arguments, so it is the same
  // whether or not the write succeeded.
  writeFormConfig(cFile, FormConfig{cArtSwitch, cRevision, cVertical, cHorizontal}, error);
  return formConfigText(cVertical, cHorizontal, cArtSwitch, cRevision);
}
std::string CTL702PRTN(const listings::ClaimListCall& call, int nFirst, int nLast) { return runClaimForms(ClaimFormRequest::TextPages, call, nFirst, nLast); }
void CTL702PRTM(const listings::ClaimListCall& call, int nFirst, int nLast) { runClaimForms(ClaimFormRequest::Pdf, call, nFirst, nLast); }
std::string CTL702PRTO(const listings::ClaimListCall& call, int nFirst, int nLast) { return runClaimForms(ClaimFormRequest::Images, call, nFirst, nLast); }
// Both choosers start at claim 1; no first claim is taken.
void CTL702PRTP(const listings::ClaimListCall& call, int nLast) { chooseClaimFormOutput(call, 1, nLast); }

void CTL702PRTV(const listings::ClaimListCall& call, int nLast) { chooseCms1450Output(call, 1, nLast); }
// A call without a table prints nothing and gives "", the same result as a successful print.
std::string CTL702PRTW(const listings::ClaimListCall& call, int nFirst, int nLast) { return call.table ? printCms1450Forms(FormClaims{*call.table, call.claimStarts, call.userFields}, nFirst, nLast) : ""; }
std::string CTL702PRTX(const listings::ClaimListCall& call, int nFirst, int nLast) { return call.table ? printClaimForms(FormClaims{*call.table, call.claimStarts, call.userFields}, nFirst, nLast, ClaimFormKind::Ada) : ""; }
std::string CTL702PRTQ(const std::string& cName) { return pasteAndLoad(cName); }

}  // namespace qv::forms
