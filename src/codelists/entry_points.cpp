/*
 * Forwards the code-list names to the dictionary query and the adjustment-text functions.
 */
#include "codelists/entry_points.h"

#include "codelists/adjustment_codes.h"

namespace qv {

// The set number s moves from last to first, as ask expects.
CodeValueAnswer V7X12(int r, int e, int c, int s, CodeValueQuery q) { return CodeValueDictionary::ask(s, r, e, c, q); }

std::string CTL91715(std::string_view code) { return claimAdjustmentReasonText(code); }
std::string CTL91716(std::string_view code) { return remittanceRemarkText(code); }

}  // namespace qv
