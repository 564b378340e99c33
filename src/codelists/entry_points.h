// The code lists by the names that issues use for them; each one forwards
// to the function that says what it does.
#pragma once

#include <string>
#include <string_view>

#include "codelists/code_value_dictionary.h"

namespace qv {

// The code-value dictionary: row r, element slot e, component slot c, set s,
// query q (a value outside the three queries answers nothing).
CodeValueAnswer V7X12(int r, int e, int c, int s, CodeValueQuery q);  // CodeValueDictionary::ask

// Texts of the 835 adjustment codes.
std::string CTL91715(std::string_view code);  // claimAdjustmentReasonText
std::string CTL91716(std::string_view code);  // remittanceRemarkText

}  // namespace qv
