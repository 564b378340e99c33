#include "listings/claims/claim_text.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "claims/claim_scan.h"
#include "listings/claims/claim_text_views.h"

namespace qv::listings {

namespace claimtext {

std::string claimTypeOf(const ClaimFields& fields) {
  std::string type = fields.claimValue("CLAIMTYPE");
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return type;
}

}  // namespace claimtext

ClaimTextAnswers newClaimTextAnswers() { return std::make_shared<claimtext::AnswerStore>(); }

// The store of a view drawn without one handed, and of a block of a claims
// report: kept on the thread from text to text, so that the hundreds of
// names a view asks are resolved once, not at every claim the user opens or
// every report written. Its answers are dropped when its last user lets it
// go (the table may be another one next time, made where the last one was),
// so that no value read stays in memory after the text is written; a store
// that has resolved more than a few thousand names is not kept.
ClaimTextAnswers threadClaimTextAnswers() {
  constexpr std::size_t kMostNamesKept = 4096;
  thread_local std::unique_ptr<claimtext::AnswerStore> spare;
  // A spare store's values were forgotten when it was handed back.
  claimtext::AnswerStore* store = spare ? spare.release() : new claimtext::AnswerStore;
  return ClaimTextAnswers(store, [](claimtext::AnswerStore* used) {
    std::unique_ptr<claimtext::AnswerStore> back(used);
    if (spare || back->nameCount() > kMostNamesKept) return;
    back->forgetAnswers();
    spare = std::move(back);
  });
}

namespace {

void writeClaimText(claimtext::LineWriter& out, const claims::ClaimRef& claim, ClaimTextView view,
                    const claims::UserExportFields& userFields, const ClaimTextAnswers& answers = nullptr) {
  using namespace claimtext;
  // The occurrence comes from the caller's ClaimRef: for the narrative it is
  // the number of CLM segments shown, so the dialog keeps the count it first
  // drew with when the user cycles back to this view.
  // Every view asks for hundreds of the claim's values: its rows are cut once.
  const claims::ClaimRowMemo memo(claim.table, claim.starts, claim.claim);
  const ClaimFields fields(claim, userFields, answers ? answers : threadClaimTextAnswers());
  if (view == ClaimTextView::Narrative) {
    writeNarrative(out, fields);
    return;
  }
  const std::string type = claimTypeOf(fields);
  const bool professional = type == "PROFESSIONAL";
  const bool institutional = type == "INSTITUTIONAL";
  const bool dental = type == "DENTAL";
  // Any other claim type has neither a loop listing nor a form here.
  if (!professional && !institutional && !dental) return;
  switch (view) {
    case ClaimTextView::Loops:
      writeLoopListing(out, fields);
      return;
    case ClaimTextView::Form:
      if (professional) writeProfessionalForm(out, fields);
      if (institutional) writeInstitutionalForm(out, fields);
      if (dental) writeDentalForm(out, fields);
      return;
    case ClaimTextView::Narrative:
      return;  // drawn above
  }
  // A view number from outside the three adds nothing.
}

}  // namespace

void renderClaimText(std::vector<std::string>& lines, const claims::ClaimRef& claim, ClaimTextView view,
                     const claims::UserExportFields& userFields, const ClaimTextAnswers& answers) {
  claimtext::LineWriter out(lines);
  writeClaimText(out, claim, view, userFields, answers);
}

void appendClaimText(std::string& text, const claims::ClaimRef& claim, ClaimTextView view,
                     const claims::UserExportFields& userFields, std::string_view after,
                     void (*appendEscaped)(std::string& out, std::string_view line),
                     const ClaimTextAnswers& answers) {
  claimtext::LineWriter out(text, after, appendEscaped);
  writeClaimText(out, claim, view, userFields, answers);
  out.finish();
}

}  // namespace qv::listings
