#include "parse/convert/remittance_sets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "parse/convert/convert_text.h"
#include "parse/convert/source_records.h"
#include "x12/exact_decimal.h"
#include "x12/segment_view.h"

namespace qv {

using convert_text::blank;

namespace {

// The first row of a name (trimmed, case ignored); -1 when none.
std::ptrdiff_t rowNamed(const ParserFieldTable& table, std::string_view name) {
  for (std::size_t i = 0; i < table.rows.size(); ++i)
    if (toUpper(trimBlanks(table.rows[i].fieldName())) == name) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// What tells one payment from the next: the set it was read from, the
// trace number (TRN02) and the payer (TRN03, N1*PR name and id).
constexpr std::string_view kPaymentKeyFields[] = {"SETSEQUENCE", "TRACEREFID", "TRACEOCID", "PAYERNAME", "PAYERID"};

// An amount of millionths as text with two decimals ("-1.27").
std::string amountText(long long millionths) {
  const long long cents = millionths / 10000;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100,
                std::llabs(cents) % 100);
  return buffer;
}

// The PLB elements that hold amounts: PLB04, 06, 08, 10, 12 and 14.
constexpr int kAdjustmentAmounts[] = {4, 6, 8, 10, 12, 14};

}  // namespace

bool writesRemittanceSets(const ParserMap& map) { return setIdOf(map) == "835"; }

RemittanceSets::RemittanceSets(ParserFieldTable& table, const EnvelopeValues& envelope,
                               const X12OutputSeparators& separators, bool lineBreaks)
    : table_(table), separators_(separators), lineBreaks_(lineBreaks) {
  header_.isa13 = envelope.isa13;
  header_.gs06 = envelope.gs06;
  header_.st01 = "835";
  header_.st02 = std::string(trimBlanks(envelope.st02));
  header_.st03 = std::string(trimBlanks(envelope.st03));
  setNumbers_.insert(header_.st02);
  for (std::string_view name : kPaymentKeyFields)
    if (const std::ptrdiff_t row = rowNamed(table, name); row >= 0) keyRows_.push_back(static_cast<std::size_t>(row));
  for (std::size_t i = 0; i < table.rows.size(); ++i)
    if (table.rows[i].levelNumber() == 2) groupRows_.push_back(i);
  headerNumberRow_ = rowNamed(table, "HEADERNUMBER");
  claimIdRow_ = rowNamed(table, "CLAIMID");
  setControlRow_ = rowNamed(table, "TRANSACTIONSETCTLNUM");
}

std::vector<std::string> RemittanceSets::keyOfTable() const {
  std::vector<std::string> key;
  for (std::size_t r : keyRows_) key.emplace_back(trimBlanks(table_.rows[r].value));
  return key;
}

std::vector<std::string> RemittanceSets::keyOf(const SourceRecord& record) const {
  // A value the record does not give stays as the record before left it,
  // as the table keeps it.
  std::vector<std::string> key = keyOfTable();
  for (std::size_t k = 0; k < keyRows_.size(); ++k)
    for (const auto& [row, value] : record.values)
      if (row == keyRows_[k]) key[k] = std::string(trimBlanks(value));
  return key;
}

std::string RemittanceSets::record(const SourceRecord* following, const Expand& expand, const long long& segments) {
  const bool opens = indexInSet_ == 0;
  const bool closes = !following || keyOf(*following) != keyOfTable();
  ++indexInSet_;

  // The header-number loop is written where its values change: for the
  // claims that follow in the same loop its values are left out.
  std::vector<std::string> group;
  for (std::size_t r : groupRows_) group.push_back(table_.rows[r].value);
  const bool sameGroup = !opens && group == groupValues_;
  groupValues_ = group;
  if (sameGroup)
    for (std::size_t r : groupRows_) table_.rows[r].value.clear();
  // A payment's claims stand in a header-number loop: a source without
  // the number (a CSV written before it had the column) gets loop 1.
  const bool numberMade = !sameGroup && headerNumberRow_ >= 0 && claimIdRow_ >= 0 &&
                          blank(table_.rows[static_cast<std::size_t>(headerNumberRow_)].value) &&
                          !blank(table_.rows[static_cast<std::size_t>(claimIdRow_)].value);
  if (numberMade) table_.rows[static_cast<std::size_t>(headerNumberRow_)].value = "1";

  std::string text = expand(indexInSet_, closes ? indexInSet_ : indexInSet_ + 1);

  if (numberMade) table_.rows[static_cast<std::size_t>(headerNumberRow_)].value.clear();
  if (sameGroup)
    for (std::size_t k = 0; k < groupRows_.size(); ++k) table_.rows[groupRows_[k]].value = group[k];
  noteSegments(text);
  if (!closes || !following) return text;

  // The next payment: SE of this one, ST of the next.
  closeBalance();
  text += x12SegmentText({"SE", std::to_string(segments - segmentsAtOpen_ + 2), header_.st02}, separators_,
                         lineBreaks_);
  std::string given;
  if (setControlRow_ >= 0)
    for (const auto& [row, value] : following->values)
      if (row == static_cast<std::size_t>(setControlRow_)) given = std::string(trimBlanks(value));
  header_.st02 = nextSetNumber(given);
  text += x12SegmentText({"ST", header_.st01, header_.st02, header_.st03}, separators_, lineBreaks_);
  ++sets_;
  segmentsAtOpen_ = segments;
  indexInSet_ = 0;
  return text;
}

std::string RemittanceSets::finish(long long segments) {
  closeBalance();
  return envelopeTrailerSegments(segments - segmentsAtOpen_ + 2, header_, separators_, lineBreaks_, sets_);
}

// The set's own control number when the source gives one not used yet in
// the group (4 to 9 characters), else the next number after the largest.
std::string RemittanceSets::nextSetNumber(const std::string& given) {
  if (given.size() >= 4 && given.size() <= 9 && !setNumbers_.count(given)) {
    setNumbers_.insert(given);
    return given;
  }
  long long largest = 0;
  for (const std::string& n : setNumbers_)
    if (!n.empty() && n.size() <= 9 && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
      largest = std::max(largest, std::atoll(n.c_str()));
  std::string made;
  do {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04lld", ++largest % 1000000000);
    made = buffer;
  } while (setNumbers_.count(made));
  setNumbers_.insert(made);
  return made;
}

// The amounts of the payment, read from the segments as written.
void RemittanceSets::noteSegments(const std::string& text) {
  SegmentView view;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(separators_.terminator, at);
    if (end == std::string::npos) end = text.size();
    std::string_view segment(text.data() + at, end - at);
    while (!segment.empty() && (segment.front() == '\r' || segment.front() == '\n')) segment.remove_prefix(1);
    at = end + 1;
    view.reset(segment, SegmentSeparators{separators_.element, separators_.subElement, '\0'});
    const std::string_view id = view.id();
    if (id == "BPR" && !bprSeen_) {
      bprMillionths_ = readExactDecimal(view.element(2)).millionths;
      bprSeen_ = true;
    } else if (id == "TRN" && trace_.empty()) {
      trace_ = std::string(view.element(2));
    } else if (id == "CLP") {
      paidMillionths_ = addMillionths(paidMillionths_, readExactDecimal(view.element(4)).millionths);
    } else if (id == "PLB") {
      for (int n : kAdjustmentAmounts)
        adjustedMillionths_ = addMillionths(adjustedMillionths_, readExactDecimal(view.element(n)).millionths);
    }
  }
}

void RemittanceSets::closeBalance() {
  // BPR02 is the total of the claims paid less the provider adjustments.
  if (bprSeen_ && bprMillionths_ != addMillionths(paidMillionths_, -adjustedMillionths_))
    warnings_.push_back("WARNING : The payment of set " + header_.st02 + " (trace " + trace_ +
                        ") does not balance : BPR02 " + amountText(bprMillionths_) + ", claims paid " +
                        amountText(paidMillionths_) + ", provider adjustments " + amountText(adjustedMillionths_));
  paidMillionths_ = adjustedMillionths_ = bprMillionths_ = 0;
  bprSeen_ = false;
  trace_.clear();
}

}  // namespace qv
