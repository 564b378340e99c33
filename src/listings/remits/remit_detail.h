// The text of one 835 claim: the claim detail of the " Remittance Data "
// window in its two views, the explanation of benefits with its fixed
// columns, the wrapped texts of adjustment reason and remark codes, and the
// small counters the renderers share with the sheets and exports.
//
// Every text is built from the 835 field dictionaries (remits/); a line
// that depends on a value is shown only when that value, trimmed, is not
// empty. The result is an array of display lines whose last element is
// always an empty line.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_answers.h"
#include "remits/remit_fields.h"
#include "remits/remit_scan.h"

namespace qv::listings {

using DetailLines = std::vector<std::string>;

enum class RemitDetailView {
  Claim = 1,   // names, amounts, service lines, codes, payment, payer and payee
  Header = 2,  // payment, payer, payee and the claim's control number
  // The claim view without its set's provider adjustments: a listing of
  // every claim writes those once under their set (setAdjustmentLines).
  ClaimWithoutSetAdjustments = 3,
};
// The other view ("Change View").
RemitDetailView otherView(RemitDetailView view);

// The header values (payment, trace, payer, payee, provider adjustments)
// are those of the claim's own transaction set; a rendering of every claim
// passes the sets it found once (remits::remitSetsOf).
DetailLines remittanceDetailLines(const remits::RemitClaim& claim, RemitDetailView view);
DetailLines remittanceDetailLines(const remits::RemitClaim& claim, RemitDetailView view,
                                  const remits::RemitSetRows& set);

// The header values of one set kept between the claims of a rendering that
// walks many claims: each is read once for the set, not once for every
// claim (a value the header lacks is otherwise looked for over the whole
// set again for each claim). Given a claim of another set it forgets what
// it kept. One per thread and per rendering: the table and the sets it was
// given must outlive it.
class SetHeaderValues {
 public:
  std::string value(const remits::RemitClaim& claim, const remits::RemitSetRows& set, std::string_view name);
  // The lines of a claim's view that read the set alone (its payment,
  // provider adjustments, payer and payee), kept for the set's next claims;
  // empty until the first claim's view keeps them. One for the view with
  // the set's adjustments, one for the view without.
  std::optional<DetailLines>& setLines(const remits::RemitClaim& claim, const remits::RemitSetRows& set,
                                       bool withSetAdjustments);

 private:
  // Forgets what was kept when the claim's set is not the one kept.
  void follow(const remits::RemitClaim& claim, const remits::RemitSetRows& set);
  std::optional<DetailLines> setLines_[2];
  const SegmentTable* table_ = nullptr;
  const SegmentTable* ownRows_ = nullptr;
  remits::Rows rows_;
  // PERF: hashed, asked by the name's text without a copy of it: a claim's
  // detail asks some thirty header names, each many times.
  NameMap<std::string> values_;
};
DetailLines remittanceDetailLines(const remits::RemitClaim& claim, RemitDetailView view,
                                  const remits::RemitSetRows& set, SetHeaderValues& header);
DetailLines explanationOfBenefitsLines(const remits::RemitClaim& claim);
// The provider adjustment (PLB) lines of a set, as the claim view shows
// them; empty when the set has none.
DetailLines setAdjustmentLines(const remits::RemitClaim& claim, const remits::RemitSetRows& set);
DetailLines explanationOfBenefitsLines(const remits::RemitClaim& claim, const remits::RemitSetRows& set);

// Appends the text of a claim adjustment reason code ("Reason Description
// = ") or of a remittance remark code ("Remark Description = ") to the
// lines, wrapped (see appendWrappedText). A code without a text shows the
// code itself.
void appendReasonDescription(DetailLines& lines, std::string_view code);
void appendRemarkDescription(DetailLines& lines, std::string_view code);
// A text of at most 30 characters is one line: the label and the text. A
// longer one is cut at blanks: at a blank met when more than 28 characters
// are collected, the collected piece becomes a line (the blank dropped);
// the first line carries the label, the others as many blanks in its place.
void appendWrappedText(DetailLines& lines, std::string_view label, std::string_view text);

// SVC01 modifiers of service line s: their number (the sub-element
// separators after the first one), and modifier k (component k + 2).
int modifierCount(const remits::RemitClaim& claim, int s);
std::string modifier(const remits::RemitClaim& claim, int s, int k);
// Rows from startRow to the row count minus 1 whose id begins with the id.
std::size_t countRowsWithId(const SegmentTable& table, std::size_t startRow, std::string_view id);

}  // namespace qv::listings
