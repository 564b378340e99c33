// Names that carry a number: the repeats of HI segments (diagnoses,
// procedures, occurrence, value, condition and treatment codes) and the
// service lines of professional (SV1), institutional (SV2) and dental (SV3)
// claims. The tables say, per base name, where the value is; the number at
// the end of the name picks the HI element or the line.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "claims/code_texts.h"
#include "base/name_answers.h"
#include "claims/resolvers.h"
#include "codelists/code_value_dictionary.h"

namespace qv::claims {
namespace {

// ---- HI repeats ------------------------------------------------------------

// Qualifiers are tried in order, the next only when the value is empty; the
// ICD-10 qualifier comes before its ICD-9 counterpart.
struct RepeatRule {
  std::string_view base;
  std::string_view qualifiers;        // blank separated
  int component;
  std::string_view letterQualifiers;  // for the letter form (B03: the second HI); "" none
};

constexpr RepeatRule kRepeats[] = {
    {"OTHERDX", "ABF BF", 2, "BF"},
    {"OCCURRENCESPAN", "BI", 2, "BI"},
    {"OCCURRENCECODE", "BH", 2, "BH"},
    {"OCCURRENCEDATE", "BH", 4, "BH"},
    {"VALUECODE", "BE", 2, "BE"},
    {"VALUEAMOUNT", "BE", 5, "BE"},
    {"VALUEQTY", "BE", 6, "BE"},
    {"CONDITIONCODE", "BG", 2, "BG"},
    {"CONDITIONDATE", "BG", 4, "BG"},
    {"TREATMENTCODE", "TC", 2, "TC"},
    {"OTHERPROCDATE", "BBQ BQ BO", 4, ""},
    {"OTHERPROC", "BBQ BO BQ", 2, "BBQ BO BQ"},
};

// The principal procedure reads HI01 only.
struct PrincipalRule {
  std::string_view name;
  std::string_view qualifiers;
  int component;
};
constexpr PrincipalRule kPrincipal[] = {
    {"PRINCIPLEPROCDATE", "BBR BP BR", 4},
    {"PRINCIPLEPROC", "BBR BR BP", 2},
};

template <typename F>
std::string firstNonEmpty(std::string_view qualifiers, F&& valueFor) {
  while (!qualifiers.empty()) {
    const std::size_t blank = qualifiers.find(' ');
    std::string value = valueFor(qualifiers.substr(0, blank));
    if (!value.empty()) return value;
    qualifiers = blank == std::string_view::npos ? std::string_view() : qualifiers.substr(blank + 1);
  }
  return {};
}

// Component c of element e of the k-th HI of the qualifier.
std::string hiValue(const ClaimRef& c, std::string_view qualifier, int k, int element, int component) {
  const SegmentQuery q(Step("HI", qualifier, k), StopRule::RangeEnd, ClaimPart::SharedAndClm);
  return lookupValue(c.table, subscriberRows(c.table, c.starts, c.claim), c.occurrence, q, element, component);
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char ch : s)
    if (!isDigit(ch)) return false;
  return true;
}
char upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

std::string repeatValue(const RepeatRule& rule, const ClaimRef& c, std::string_view suffix) {
  if (suffix.empty()) return {};
  const char first = upper(suffix.front());
  if (first >= 'A' && first <= 'Z') {
    // Letter form: the letter picks the k-th HI, one or two digits the element.
    const std::string_view digits = suffix.substr(1);
    if (rule.letterQualifiers.empty() || digits.size() > 2 || !allDigits(digits)) return {};
    const int k = first - 'A' + 1;
    const int element = static_cast<int>(leadingNumber(digits));
    return firstNonEmpty(rule.letterQualifiers,
                         [&](std::string_view q) { return hiValue(c, q, k, element, rule.component); });
  }
  if (suffix.size() != 2 || !allDigits(suffix)) return {};
  const int element = static_cast<int>(leadingNumber(suffix));
  if (element < 1 || element > 12) return {};
  return firstNonEmpty(rule.qualifiers, [&](std::string_view q) { return hiValue(c, q, 1, element, rule.component); });
}

// DX1 to DX12: component 2 of HI01 to HI12 of the claim's first HI, whatever
// its qualifier; DX1_XX to DX4_XX the same with a blank after the third
// character (4019 -> "401 9").
std::string diagnosisValue(const ClaimRef& c, std::string_view name) {
  std::string_view rest = name.substr(2);
  const bool spaced = rest.ends_with("_XX");
  if (spaced) rest.remove_suffix(3);
  if (!allDigits(rest)) return {};
  const int element = static_cast<int>(leadingNumber(rest));
  if (element < 1 || element > 12 || (spaced && element > 4)) return {};
  std::string value = hiValue(c, "", 1, element, 2);
  if (spaced && value.size() > 3) value.insert(3, " ");
  return value;
}

// ---- Service lines ---------------------------------------------------------

enum class LineShown { AsIs, BlankCents, UnitsType, FacilityCode, ToothSurface, SegmentId, DateFrom, DateTo };

// A value of line n: element (and component) of the first `segment` after
// the LX whose LX01 is n, within the k-th CLM.
struct LineRule {
  std::string_view base;
  Step segment;
  int element;
  int component = 0;
  LineShown shown = LineShown::AsIs;
};

constexpr LineRule kLines[] = {
    // Professional (SV1).
    {"PROC", seg("SV1"), 1, 2},
    {"PPROC", seg("SV1"), 1, 2},
    {"MODA", seg("SV1"), 1, 3},
    {"MODB", seg("SV1"), 1, 4},
    {"MODC", seg("SV1"), 1, 5},
    {"AMT", seg("SV1"), 2},
    {"DDDDDD_CC", seg("SV1"), 2, 0, LineShown::BlankCents},
    {"UNITS", seg("SV1"), 4},
    {"POSLINECODE", seg("SV1"), 5},
    {"DXLINK", seg("SV1"), 7, 1},
    {"SUPDXLINKA", seg("SV1"), 7, 1},
    {"SUPDXLINKB", seg("SV1"), 7, 2},
    {"SUPDXLINKC", seg("SV1"), 7, 3},
    {"SUPDXLINKD", seg("SV1"), 7, 4},
    {"DOS", seg("DTP", "472"), 3},
    {"DDOS", seg("DTP", "472"), 3},
    {"MM_DD_YY_DOSF", seg("DTP", "472"), 3, 0, LineShown::DateFrom},
    {"MM_DD_YY_DOST", seg("DTP", "472"), 3, 0, LineShown::DateTo},
    {"LINEITEMCONTROLNUMBER", seg("REF", "6R"), 2},
    // Institutional (SV2 and the drug, pricing and adjudication segments of the line).
    {"ILINE", seg("SV2"), 0, 0, LineShown::SegmentId},
    {"IREVCODE", seg("SV2"), 1},
    {"IPROCTYPE", seg("SV2"), 2, 1},
    {"IPROC", seg("SV2"), 2, 2},
    {"IMODA", seg("SV2"), 2, 3},
    {"IMODB", seg("SV2"), 2, 4},
    {"IMODC", seg("SV2"), 2, 5},
    {"IMODD", seg("SV2"), 2, 6},
    {"IAMT", seg("SV2"), 3},
    {"IUNITSTYPE", seg("SV2"), 4, 0, LineShown::UnitsType},
    {"IUNITSQTY", seg("SV2"), 5},
    {"IUNITS", seg("SV2"), 5},
    {"IUNITSRATE", seg("SV2"), 6},
    {"IDOS", seg("DTP", "472"), 3},
    {"IADJUDDATE", seg("DTP", "573"), 3},
    {"NDCCODE", seg("LIN"), 3},
    {"NDCUNITPRICE", seg("CTP"), 3},
    {"NDCUNITS", seg("CTP"), 4},
    {"IADJUDID", seg("SVD"), 1},
    {"IADJUDAMT", seg("SVD"), 2},
    // Dental (SV3, TOO).
    {"DPROC", seg("SV3"), 1, 2},
    {"DMODA", seg("SV3"), 1, 3},
    {"DMODB", seg("SV3"), 1, 4},
    {"DMODC", seg("SV3"), 1, 5},
    {"DAMT", seg("SV3"), 2},
    {"DUNITS", seg("SV3"), 6},  // SV306, the procedure count (4010 and 5010)
    {"TOOTH", seg("TOO"), 2},
    // Place of service text and pricing.
    {"POSLINEDESC", seg("SV1"), 5, 0, LineShown::FacilityCode},
    {"PRICEAMT", seg("HCP"), 2},
    {"PRICEREF", seg("HCP"), 4},
};

// The line rules by the first letter of their base name: a name is
// compared only with the rules that can begin it.
const std::array<std::vector<const LineRule*>, 256>& lineRulesByLetter() {
  static const auto index = [] {
    std::array<std::vector<const LineRule*>, 256> out;
    for (const LineRule& rule : kLines) out[static_cast<unsigned char>(rule.base.front())].push_back(&rule);
    return out;
  }();
  return index;
}

// CCYYMMDD or YYMMDD as "MM DD YY".
std::string monthDayYear(std::string_view date) {
  if (date.size() == 8) date.remove_prefix(2);
  if (date.size() != 6) return {};
  return std::string(date.substr(2, 2)) + ' ' + std::string(date.substr(4, 2)) + ' ' + std::string(date.substr(0, 2));
}

std::string lineShown(LineShown shown, std::string_view v) {
  switch (shown) {
    case LineShown::AsIs:
    case LineShown::SegmentId:
      return std::string(v);
    case LineShown::BlankCents:
      return amountWithBlankCents(v);
    case LineShown::UnitsType:
      return unitsTypeText(v);
    case LineShown::FacilityCode:
      return CodeValueDictionary::textOf(codelist::kFacilityCode, v);
    case LineShown::ToothSurface:
      return toothSurfaceText(v);
    case LineShown::DateFrom:
      if (v.size() == 17) return monthDayYear(v.substr(0, 8));
      return v.size() == 8 || v.size() == 6 ? monthDayYear(v) : std::string();
    case LineShown::DateTo:
      return v.size() == 17 ? monthDayYear(v.substr(9, 8)) : std::string();
  }
  return {};
}

// The row of `segment` in line n of the k-th CLM; `segment` with an empty id
// gives the row right after the LX.
std::size_t lineRow(const ClaimRef& c, std::string_view lineNumber, const Step& segment) {
  return findLineRow(c.table, subscriberRows(c.table, c.starts, c.claim), c.occurrence, lineNumber, segment);
}

std::string lineValue(const LineRule& rule, const ClaimRef& c, std::string_view number) {
  if (!allDigits(number)) return {};  // a base name without a line number
  const std::size_t row = lineRow(c, number, rule.segment);
  if (rule.shown == LineShown::SegmentId) return row == 0 ? std::string() : std::string(rowId(c.table, row));
  return lineShown(rule.shown, elementValue(c.table, row, rule.element, rule.component));
}

// The id of the segment right after LX*1 of the k-th CLM tells the kind.
std::string claimType(const ClaimRef& c) {
  const std::size_t lx = lineRow(c, "1", kNoStep);
  const std::string_view next = lx == 0 || lx + 1 >= c.table.rowCount() ? std::string_view() : rowId(c.table, lx + 1);
  if (next == "SV1") return "Professional";
  if (next == "SV2") return "Institutional";
  if (next == "SV3") return "Dental";
  return "Claim Type Error";
}

// TOOTHSURFACE c: the text of component c of TOO03 after the claim's first LX.
std::string toothSurface(const ClaimRef& c, std::string_view number) {
  if (!allDigits(number)) return {};
  SegmentQuery q(Step("LX"), StopRule::RangeEnd, ClaimPart::ClmOnly);
  q.then[0] = seg("TOO");
  const std::size_t row = findRow(c.table, subscriberRows(c.table, c.starts, c.claim), c.occurrence, q);
  return toothSurfaceText(elementValue(c.table, row, 3, static_cast<int>(leadingNumber(number))));
}

// DTOOTHSURFACE n.c: the text of component c of TOO03 of service line n,
// so each line shows its own surfaces and a line without a TOO none.
std::string lineToothSurface(const ClaimRef& c, std::string_view suffix) {
  const std::size_t dot = suffix.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view line = suffix.substr(0, dot), component = suffix.substr(dot + 1);
  if (!allDigits(line) || !allDigits(component) || leadingNumber(component) < 1) return {};
  const std::size_t row = lineRow(c, line, seg("TOO"));
  return toothSurfaceText(elementValue(c.table, row, 3, static_cast<int>(leadingNumber(component))));
}

// What a service-line name asks for, worked out from the name alone.
struct LineAsk {
  enum class Kind { None, ClaimType, PaidDate, ToothSurface, LineToothSurface, Line };
  Kind kind = Kind::None;
  const LineRule* rule = nullptr;  // Line: the longest base the name begins with
};

LineAsk lineAskOf(std::string_view name) {
  if (name.starts_with("CLAIMTYPE")) return {LineAsk::Kind::ClaimType};
  if (name == "CLAIMPAIDDATE") return {LineAsk::Kind::PaidDate};
  if (name.starts_with("TOOTHSURFACE")) return {LineAsk::Kind::ToothSurface};
  if (name.starts_with("DTOOTHSURFACE")) return {LineAsk::Kind::LineToothSurface};
  if (name.empty()) return {};
  const LineRule* best = nullptr;
  for (const LineRule* rule : lineRulesByLetter()[static_cast<unsigned char>(name.front())])
    if (name.starts_with(rule->base) && (best == nullptr || rule->base.size() > best->base.size())) best = rule;
  return best == nullptr ? LineAsk{} : LineAsk{LineAsk::Kind::Line, best};
}

}  // namespace

std::string resolveRepeatField(ClaimFieldGroup group, const ClaimRef& claim, std::string_view name) {
  if (group == ClaimFieldGroup::Diagnoses) return name.starts_with("DX") ? diagnosisValue(claim, name) : std::string();
  for (const PrincipalRule& rule : kPrincipal)
    if (name == rule.name)
      return firstNonEmpty(rule.qualifiers,
                           [&](std::string_view q) { return hiValue(claim, q, 1, 1, rule.component); });
  const RepeatRule* best = nullptr;
  for (const RepeatRule& rule : kRepeats)
    if (name.starts_with(rule.base) && (best == nullptr || rule.base.size() > best->base.size())) best = &rule;
  return best == nullptr ? std::string() : repeatValue(*best, claim, name.substr(best->base.size()));
}

std::vector<std::string> resolveRepeatFamily(ClaimFieldGroup group, const ClaimRef& claim, std::string_view base,
                                             int last) {
  std::vector<std::string> values(static_cast<std::size_t>(std::max(last, 0)));
  // Every name is the base and two digits, so the rule is the base's (no
  // rule's base holds a digit) and no name is a principal procedure.
  const RepeatRule* rule = nullptr;
  for (const RepeatRule& r : kRepeats)
    if (base.starts_with(r.base) && (rule == nullptr || r.base.size() > rule->base.size())) rule = &r;
  if (rule == nullptr || rule->base.size() != base.size()) {
    // A base longer than its rule's: each name as resolveRepeatField reads it.
    for (int n = 1; n <= last; ++n) {
      std::string name(base);
      if (n < 10) name += '0';
      name += std::to_string(n);
      values[static_cast<std::size_t>(n - 1)] = resolveRepeatField(group, claim, name);
    }
    return values;
  }
  // The first HI of each qualifier, found once: a member reads its element
  // (HI01 to HI12; a higher number none).
  const RowRange rows = subscriberRows(claim.table, claim.starts, claim.claim);
  std::vector<std::size_t> hiRows;
  for (std::string_view qualifiers = rule->qualifiers; !qualifiers.empty();) {
    const std::size_t blank = qualifiers.find(' ');
    const SegmentQuery q(Step("HI", qualifiers.substr(0, blank), 1), StopRule::RangeEnd, ClaimPart::SharedAndClm);
    if (const std::size_t row = findRow(claim.table, rows, claim.occurrence, q); row != 0) hiRows.push_back(row);
    qualifiers = blank == std::string_view::npos ? std::string_view() : qualifiers.substr(blank + 1);
  }
  for (int element = 1; element <= std::min(last, 12) && !hiRows.empty(); ++element) {
    std::string& value = values[static_cast<std::size_t>(element - 1)];
    for (const std::size_t row : hiRows) {
      value = std::string(elementValue(claim.table, row, element, rule->component));
      if (!value.empty()) break;
    }
  }
  return values;
}

namespace {

// The value of a service-line name for the claim, by what the name asks.
std::string lineAnswer(const LineAsk& ask, const ClaimRef& claim, std::string_view name) {
  switch (ask.kind) {
    case LineAsk::Kind::None:
      return {};
    case LineAsk::Kind::ClaimType:
      return claimType(claim);
    case LineAsk::Kind::PaidDate: {
      const SegmentQuery q(seg("DTP", "573"), StopRule::RangeEnd, ClaimPart::SharedAndClm);
      return lookupValue(claim.table, subscriberRows(claim.table, claim.starts, claim.claim), claim.occurrence, q, 3,
                         1);
    }
    case LineAsk::Kind::ToothSurface:
      return toothSurface(claim, name.substr(12));
    case LineAsk::Kind::LineToothSurface:
      return lineToothSurface(claim, name.substr(13));
    case LineAsk::Kind::Line:
      return lineValue(*ask.rule, claim, name.substr(ask.rule->base.size()));
  }
  return {};
}

}  // namespace

std::string resolveServiceLineField(ClaimFieldGroup, const ClaimRef& claim, std::string_view name) {
  thread_local NameAnswers<LineAsk> asks;
  return lineAnswer(asks.answer(name, lineAskOf), claim, name);
}

struct ServiceLinePlan {
  std::string name;  // upper case
  LineAsk ask;
};

std::shared_ptr<const ServiceLinePlan> planServiceLineField(std::string_view upperName) {
  auto plan = std::make_shared<ServiceLinePlan>();
  plan->name.assign(upperName);
  plan->ask = lineAskOf(plan->name);
  return plan;
}

std::string serviceLineFieldValue(const ServiceLinePlan& plan, const ClaimRef& claim) {
  return lineAnswer(plan.ask, claim, plan.name);
}

}  // namespace qv::claims
