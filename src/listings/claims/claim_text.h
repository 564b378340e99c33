// The text of one 837 claim unit as display lines, in three views: a
// narrative of the whole claim, a listing by loop, and the boxes of the
// paper form for the claim type. The claim data dialog shows these lines;
// the report modes join them into text, HTML or RTF.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "claims/claim_scan.h"
#include "claims/user_fields.h"

namespace qv::listings {

namespace claimtext {
class AnswerStore;
}

// What the texts of claim after claim keep on one thread: the names they
// read, each resolved once. One store serves one thread and one set of
// user fields.
using ClaimTextAnswers = std::shared_ptr<claimtext::AnswerStore>;
ClaimTextAnswers newClaimTextAnswers();
// The store kept on the calling thread from text to text, its values
// forgotten (the names stay resolved): a new store when the kept one is
// still held elsewhere or has grown past a few thousand names. Release it
// when done so that the thread's next text reuses it.
ClaimTextAnswers threadClaimTextAnswers();

enum class ClaimTextView { Narrative = 0, Loops = 1, Form = 2 };

// Appends the lines of the claim unit in `view` to `lines` (which may already
// hold a first line). For the narrative, claim.occurrence is also the number
// of CLM segments rendered.
void renderClaimText(std::vector<std::string>& lines, const claims::ClaimRef& claim, ClaimTextView view,
                     const claims::UserExportFields& userFields, const ClaimTextAnswers& answers = nullptr);

// The same lines appended onto a report's text: each line but the last (the
// views' closing line), escaped by appendEscaped when given, then `after`.
void appendClaimText(std::string& text, const claims::ClaimRef& claim, ClaimTextView view,
                     const claims::UserExportFields& userFields, std::string_view after,
                     void (*appendEscaped)(std::string& out, std::string_view line),
                     const ClaimTextAnswers& answers = nullptr);

}  // namespace qv::listings
