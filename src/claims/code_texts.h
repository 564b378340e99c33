// Texts of the codes that 837 claim values show beside or instead of the
// code: small tables of our own, and the revenue-code descriptions read from
// the code-list folder.
#pragma once

#include <string>
#include <string_view>

namespace qv::claims {

// Each gives the code itself when no entry fits (a value matches an entry
// when it begins with the entry's code, compared upper-cased).
std::string yesNoText(std::string_view code);
std::string assignmentText(std::string_view code);
std::string relatedCauseText(std::string_view code);
std::string toothSurfaceText(std::string_view code);
// SV204: DA, UN, F2 by their beginning; any other code as it stands.
std::string unitsTypeText(std::string_view code);

// These give "Error = " followed by the value when no entry fits.
std::string admissionTypeText(std::string_view code);
std::string admissionSourceText(std::string_view code);
// Compared as a number: "01" and "1" are the same status.
std::string patientStatusText(std::string_view code);

// The short NUBC description of a revenue code (up to four leading zeros
// dropped, then looked up exactly in revenue.csv of the code-list folder);
// "" when the code has none.
std::string revenueCodeText(std::string_view code);

}  // namespace qv::claims
