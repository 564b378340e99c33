// Texts of the claim adjustment reason codes (CAS segments of an 835) and of
// the remittance advice remark codes (LQ, MOA and MIA), shown by the 835
// claim detail under the code itself.
//
// The program knows the codes of the edition it carries (280 reason codes,
// 781 remark codes); their published descriptions are read from the
// code-list folder (carc.csv, rarc.csv; see code_text_files.h). A text read
// for a code outside these lists is not used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The text of a claim adjustment reason code, or the code itself when there
// is none. The code must equal a listed code exactly: no trimming, letter
// case counts, no prefix match ("45 " and "4" are not "45").
std::string claimAdjustmentReasonText(std::string_view code);

// The text of a remittance advice remark code, or the code itself; matched
// as claimAdjustmentReasonText matches ("MA1" is not "MA01", "m1" is not
// "M1").
std::string remittanceRemarkText(std::string_view code);

// The codes of the two lists in their order: 1-225, A0-A8, B1-B23, D1-D22,
// W1; and M1-M144, MA01-MA134, N1-N504 without N367.
const std::vector<std::string>& claimAdjustmentReasonCodes();
const std::vector<std::string>& remittanceRemarkCodes();

}  // namespace qv
