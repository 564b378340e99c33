// Values of the claim itself and of its header: one table row per name
// (where to look, which element, which text to show for the code). A name
// listed twice is a fallback: the second row answers when the first gives
// nothing.
#include <algorithm>
#include <array>
#include <vector>
#include <cstdint>
#include <memory>

#include "base/name_answers.h"
#include "claims/code_texts.h"
#include "claims/resolvers.h"
#include "codelists/code_value_dictionary.h"

namespace qv::claims {
namespace {

enum class Shown {
  AsIs,
  YesNo,
  Assignment,
  RelatedCause,
  AdmissionType,
  AdmissionSource,
  PatientStatus,
  PayerResponsibility,     // SBR01 text
  SubscriberRelationship,  // SBR02 text
  ClaimFiling,             // SBR09 text
  ClaimFilingIfListed,     // SBR09 itself, when the list knows it
  PatientRelationship,     // PAT01 text
  FacilityCode,            // CLM05-1 text
  BlankCents,              // 125.50 as "125 50"
};

struct ValueRule {
  std::string_view name;
  Scope scope;
  Step anchor;
  Step next;
  int element;
  int component = 0;
  Shown shown = Shown::AsIs;
  StopRule stops = StopRule::NextAnchor;
};

constexpr ValueRule date(std::string_view name, std::string_view qualifier) {
  return {name, Scope::Subscriber, seg("DTP", qualifier), kNoStep, 3};
}
constexpr ValueRule ofClm(std::string_view name, int element, int component = 0, Shown shown = Shown::AsIs) {
  return {name, Scope::ClaimLoop, seg("CLM"), kNoStep, element, component, shown};
}
constexpr ValueRule second(std::string_view name, std::string_view id, std::string_view qualifier) {
  return {name, Scope::Subscriber, seg(id, qualifier), kNoStep, 2};
}
// A reference of the claim itself: a REF of the CLM's own loop, before its
// providers, other payers (whose loops carry REFs of the same qualifiers)
// and service lines.
constexpr ValueRule claimReference(std::string_view name, std::string_view qualifier) {
  return {name, Scope::ClaimLoop, seg("CLM"), seg("REF", qualifier), 2, 0, Shown::AsIs, StopRule::EntityEnd};
}
constexpr ValueRule hi(std::string_view name, std::string_view qualifier, int element, int component = 2) {
  return {name, Scope::Subscriber, seg("HI", qualifier), kNoStep, element, component};
}
constexpr ValueRule ofSbr(std::string_view name, int element, Shown shown = Shown::AsIs) {
  return {name, Scope::Subscriber, seg("SBR"), kNoStep, element, 0, shown};
}
constexpr ValueRule afterOi(std::string_view name, std::string_view refQualifier) {
  return {name, Scope::ClaimLoop, seg("OI"), seg("REF", refQualifier), 2};
}

constexpr ValueRule kRules[] = {
    // Set header.
    {"TSCONTROLNUMBER", Scope::FirstBlock, seg("ST", "837"), kNoStep, 2},
    {"BHTREFID", Scope::FirstBlock, seg("BHT"), kNoStep, 3},
    // The k-th CLM.
    ofClm("CLAIMID", 1),
    ofClm("CLAIMAMT", 2),
    ofClm("CLAIMAMTDDDDDD_CC", 2, 0, Shown::BlankCents),
    ofClm("PATSIGNATURESOURCE", 10),
    ofClm("RELATEDCAUSECODE", 11),
    {"CLEARINGIDNUMBER", Scope::ClaimLoop, seg("CLM"), seg("REF", "D9"), 2},
    ofClm("PROVSIGNATUREONFILE", 6, 0, Shown::YesNo),
    ofClm("PROVACCEPTASSIGNMENTCODE", 7, 0, Shown::Assignment),
    ofClm("BENEFITINDICATOR", 8, 0, Shown::YesNo),
    ofClm("RELEASEOFINFORMATION", 9, 0, Shown::YesNo),
    ofClm("RELATEDCAUSE", 11, 1, Shown::RelatedCause),
    ofClm("FACILITYCODEVALUE", 5, 1),
    ofClm("POSCODE", 5, 1),
    ofClm("FACILITYCODEQUALIFIER", 5, 2),
    ofClm("FREQUENCYTYPECODE", 5, 3),
    ofClm("FREQUENCYCODE", 5, 3),
    ofClm("POSDESC", 5, 1, Shown::FacilityCode),
    // Dates.
    date("ADJUDDATE", "573"),
    date("ORDERDATE", "938"),
    date("INITIALTREATMENTDATE", "454"),
    date("REFERRALDATE", "330"),
    date("DATELASTSEEN", "304"),
    date("ONSETOFILLNESDATE", "431"),
    date("ACUTEMANIFESTATIONDATE", "453"),
    date("SIMILARILLNESSONSETDATE", "438"),
    date("ACCIDENTDATE", "439"),
    date("LMPDATE", "484"),
    date("LASTXRAYDATE", "455"),
    date("ESTIMATEDDATEOFBIRTH", "ABC"),
    date("HEARINGVISIONPRESCRIPTIONDATE", "471"),
    date("DISABILITYBEGINDATE", "360"),
    date("DISABILITYENDDATE", "361"),
    date("DATELASTWORKED", "297"),
    date("RETURNTOWORKDATE", "296"),
    date("ASSUMEDCAREDATE", "090"),
    date("RELINQUISHEDCAREDATE", "091"),
    date("DISCHARGEHOUR", "096"),
    date("STATEMENTDATE", "434"),
    date("ADMISSIONDATETIME", "435"),
    {"DISCHARGEDATE", Scope::Subscriber, seg("CR6"), kNoStep, 5},
    date("DISCHARGEDATE", "096"),
    // Institutional codes.
    {"ADMISSIONTYPECODE", Scope::Subscriber, seg("CL1"), kNoStep, 1},
    {"ADMISSIONSOURCECODE", Scope::Subscriber, seg("CL1"), kNoStep, 2},
    {"PATIENTSTATUSCODE", Scope::Subscriber, seg("CL1"), kNoStep, 3},
    {"ADMISSIONTYPE", Scope::Subscriber, seg("CL1"), kNoStep, 1, 0, Shown::AdmissionType},
    {"ADMISSIONSOURCE", Scope::Subscriber, seg("CL1"), kNoStep, 2, 0, Shown::AdmissionSource},
    {"PATIENTSTATUS", Scope::Subscriber, seg("CL1"), kNoStep, 3, 0, Shown::PatientStatus},
    // References, amounts, notes.
    claimReference("ICNDCN", "F8"),
    claimReference("EMPLOYERIDNUM", "EI"),
    claimReference("PRIORAUTHORIZATIONNUMBER", "G1"),
    claimReference("MEDICALRECORDNUMBER", "EA"),
    {"TAXONOMYCODE", Scope::Subscriber, seg("PRV", "PE"), kNoStep, 3},
    second("PATIENTAMOUNTPAID", "AMT", "F5"),
    second("TOTALPURCHASEDSERVICEAMOUNT", "AMT", "NE"),
    second("CLAIMNOTEADD", "NTE", "ADD"),
    second("CLAIMNOTECER", "NTE", "CER"),
    second("CLAIMNOTEDCP", "NTE", "DCP"),
    second("CLAIMNOTEDGN", "NTE", "DGN"),
    second("CLAIMNOTEPMT", "NTE", "PMT"),
    second("CLAIMNOTETPO", "NTE", "TPO"),
    // Other payers.
    second("COBPAYERPAIDAMT", "AMT", "D"),
    second("COBAPPROVEDAMT", "AMT", "AAE"),
    second("COBPAYERALLOWEDAMT", "AMT", "B6"),
    second("COBPATRESPONSE", "AMT", "F2"),
    second("COBCOVEREDAMT", "AMT", "AU"),
    second("COBDISCOUNTAMT", "AMT", "D8"),
    second("COBPERDAYLIMIT", "AMT", "DY"),
    second("COBPATPAIDAMT", "AMT", "F5"),
    second("COBTAX", "AMT", "T"),
    second("COBCLMTOTTAX", "AMT", "T2"),
    afterOi("OIPAYERMEMNUM", "1W"),
    afterOi("OIPAYERCLINUM", "23"),
    afterOi("OIPAYERPOLNUM", "IG"),
    afterOi("OIPAYERSSN", "SY"),
    // Diagnoses: the ICD-10 qualifier first, then the ICD-9 one.
    hi("PRINCIPALDX", "ABK", 1),
    hi("PRINCIPALDX", "BK", 1),
    hi("ADMITDX", "ABJ", 2),
    hi("ADMITDX", "BJ", 2),
    hi("ECODE", "ABN", 3),
    hi("ECODE", "BN", 3),
    hi("DRG", "DR", 1),
    {"SEGMENTNOTE", Scope::Subscriber, seg("NM1", "IL"), seg("DMG"), 3, 0, Shown::AsIs, StopRule::EntityEnd},
    // Subscriber's SBR and the patient's PAT.
    ofSbr("SUBORDERCODE", 1),
    ofSbr("SUBORDER", 1, Shown::PayerResponsibility),
    ofSbr("SUBREL", 2, Shown::SubscriberRelationship),
    ofSbr("SUBGROUPID", 3),
    ofSbr("SUBGROUPNAME", 4),
    ofSbr("SUBCLMTYPE", 9, Shown::ClaimFiling),
    ofSbr("SUBCLMTYPECODE", 9, Shown::ClaimFilingIfListed),
    {"PATREL", Scope::PatientLoop, seg("PAT"), kNoStep, 1, 0, Shown::PatientRelationship},
    {"PROPERYCASUALTYCLAIMNUMBER", Scope::PatientLoop, seg("NM1", "QC"), seg("REF"), 2, 0, Shown::AsIs,
     StopRule::EntityEnd},
    // Prior payment.
    second("PAYERPRIORPAYMENT", "AMT", "C4"),
};

bool listHolds(CodeListRef list, std::string_view code) {
  const auto codes = CodeValueDictionary::codes(list);
  return codes && std::any_of(codes->begin(), codes->end(), [code](const CodeValue& v) { return v.code == code; });
}

std::string shownAs(Shown shown, std::string_view v) {
  switch (shown) {
    case Shown::AsIs:
      return std::string(v);
    case Shown::YesNo:
      return yesNoText(v);
    case Shown::Assignment:
      return assignmentText(v);
    case Shown::RelatedCause:
      return relatedCauseText(v);
    case Shown::AdmissionType:
      return admissionTypeText(v);
    case Shown::AdmissionSource:
      return admissionSourceText(v);
    case Shown::PatientStatus:
      return patientStatusText(v);
    case Shown::PayerResponsibility:
      return CodeValueDictionary::textOf(codelist::kPayerResponsibility, v);
    case Shown::SubscriberRelationship:
      return CodeValueDictionary::textOf(codelist::kSubscriberRelationship, v);
    case Shown::ClaimFiling:
      return CodeValueDictionary::textOf(codelist::kSubscriberClaimFiling, v);
    case Shown::ClaimFilingIfListed:
      return listHolds(codelist::kSubscriberClaimFiling, v) ? std::string(v) : std::string();
    case Shown::PatientRelationship:
      return CodeValueDictionary::textOf(codelist::kPatientRelationship, v);
    case Shown::FacilityCode:
      return CodeValueDictionary::textOf(codelist::kFacilityCode, v);
    case Shown::BlankCents:
      return amountWithBlankCents(v);
  }
  return {};
}

std::string ruleValue(const ValueRule& rule, const ClaimRef& c) {
  SegmentQuery q(rule.anchor, rule.stops, partOf(rule.scope));
  q.then[0] = rule.next;
  return shownAs(rule.shown,
                 lookupValue(c.table, rangeOf(rule.scope, c), c.occurrence, q, rule.element, rule.component));
}

// An amount in cents, read the way X12 writes them: optional minus, digits,
// optional point and up to two decimals (more are cut). Nothing else is a
// number and counts 0. The whole part is read as the exact decimals are.
std::int64_t amountInCents(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  // Digits past a trillion are not taken: no claim is that large, and a
  // longer run of digits would overflow the sum of a unit's claims.
  constexpr std::int64_t kMostUnits = 1'000'000'000'000;
  std::int64_t units = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (units <= (kMostUnits - (text[i] - '0')) / 10) units = units * 10 + (text[i] - '0');
  std::int64_t cents = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (int place = 0; place < 2; ++place, ++i)
      cents = cents * 10 + (i < text.size() && text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0);
  }
  const std::int64_t total = units * 100 + cents;
  return negative ? -total : total;
}

// Cents as a number with two decimals: 12550 "125.50", -5 "-0.05".
std::string centsAsNumber(std::int64_t cents) {
  const bool negative = cents < 0;
  const std::int64_t a = negative ? -cents : cents;
  std::string text = std::to_string(a / 100) + '.';
  text += static_cast<char>('0' + (a % 100) / 10);
  text += static_cast<char>('0' + a % 10);
  return negative ? "-" + text : text;
}

// The sum of CLM02 over every CLM of the claim unit.
std::string claimUnitTotal(const ClaimRef& c) {
  const RowRange rows = claimRows(c.table, c.starts, c.claim);
  std::int64_t cents = 0;
  for (std::size_t k = rows.first; k < rows.end; ++k)
    if (rowId(c.table, k) == "CLM") cents += amountInCents(elementValue(c.table, k, 2));
  return centsAsNumber(cents);
}

// K3DATA, or K3DATA_s_l: l characters of K301-1 from position s.
std::string k3Data(const ClaimRef& c, std::string_view name) {
  const SegmentQuery q(seg("K3"), StopRule::NextAnchor, ClaimPart::SharedAndClm);
  const std::string value = lookupValue(c.table, subscriberRows(c.table, c.starts, c.claim), c.occurrence, q, 1, 1);
  std::string_view rest = name.substr(std::string_view("K3DATA").size());
  if (!rest.starts_with('_')) return value;
  rest.remove_prefix(1);
  const std::size_t cut = rest.find('_');
  if (cut == std::string_view::npos) return value;
  const long start = leadingNumber(rest.substr(0, cut));
  const long length = leadingNumber(rest.substr(cut + 1));
  if (start < 1 || length < 1) return value;
  const auto from = static_cast<std::size_t>(start - 1);
  return from >= value.size() ? std::string() : value.substr(from, static_cast<std::size_t>(length));
}

// The payer responsibility of the other-payer loop (2320) that holds the
// claim's first OI: the last SBR before that OI.
std::string otherSubscriberOrder(const ClaimRef& c) {
  const RowRange rows = subscriberRows(c.table, c.starts, c.claim);
  const SegmentQuery firstOi(seg("OI"), StopRule::NextAnchor, ClaimPart::ClmOnly);
  const std::size_t oi = findRow(c.table, rows, c.occurrence, firstOi);
  for (std::size_t k = oi; k > rows.first; --k) {
    const std::string_view id = rowId(c.table, k - 1);
    if (id == "CLM") break;
    if (id == "SBR")
      return CodeValueDictionary::textOf(codelist::kPayerResponsibility, elementValue(c.table, k - 1, 1));
  }
  return {};
}

}  // namespace

std::string amountWithBlankCents(std::string_view amount) {
  std::string text(amount);
  if (text.find('.') == std::string::npos) return text + " 00";
  std::replace(text.begin(), text.end(), '.', ' ');
  return text;
}

namespace {

// A rule name and its rules, in table order.
struct RuleName {
  std::string_view name;
  std::vector<const ValueRule*> rules;
};

// The rule names by their first letter, each once with its rules: a name is
// compared only with the rules that can begin it (a claim view asks some
// 400 names), and its rules are not sought again in the whole table.
const std::array<std::vector<RuleName>, 256>& ruleNamesByLetter() {
  static const auto index = [] {
    std::array<std::vector<RuleName>, 256> out;
    for (const ValueRule& rule : kRules) {
      std::vector<RuleName>& names = out[static_cast<unsigned char>(rule.name.front())];
      auto found = std::find_if(names.begin(), names.end(), [&rule](const RuleName& n) { return n.name == rule.name; });
      if (found == names.end()) found = names.insert(names.end(), RuleName{rule.name, {}});
      found->rules.push_back(&rule);
    }
    return out;
  }();
  return index;
}

// The longest rule name the name begins with; nullptr for none.
const RuleName* findRuleName(std::string_view name) {
  const RuleName* ruleName = nullptr;
  if (name.empty()) return nullptr;
  for (const RuleName& candidate : ruleNamesByLetter()[static_cast<unsigned char>(name.front())])
    if (name.starts_with(candidate.name) && (ruleName == nullptr || candidate.name.size() > ruleName->name.size()))
      ruleName = &candidate;
  return ruleName;
}

// The same, kept per name: a claim view asks each name at every CLM of a
// claim unit, and a report claim after claim.
const RuleName* ruleNameOf(std::string_view name) {
  thread_local NameAnswers<const RuleName*> answers;
  return answers.answer(name, findRuleName);
}

bool specialClaimValue(std::string_view name) {
  return name == "MULTICLAIMTOTAL" || name == "TYPEOFBILL" || name.starts_with("K3DATA") || name == "OISUBORDER";
}

}  // namespace

bool claimValueKnows(std::string_view name) { return specialClaimValue(name) || ruleNameOf(name) != nullptr; }

std::optional<std::string> resolveClaimValue(ClaimFieldGroup, const ClaimRef& claim, std::string_view name) {
  if (name == "MULTICLAIMTOTAL") return claimUnitTotal(claim);
  if (name == "TYPEOFBILL") {
    const SegmentQuery q(seg("CLM"), StopRule::NextAnchor, ClaimPart::ClmOnly);
    const RowRange rows = subscriberRows(claim.table, claim.starts, claim.claim);
    const std::size_t clm = findRow(claim.table, rows, claim.occurrence, q);
    return std::string(elementValue(claim.table, clm, 5, 1)) + std::string(elementValue(claim.table, clm, 5, 3));
  }
  if (name.starts_with("K3DATA")) return k3Data(claim, name);
  if (name == "OISUBORDER") return otherSubscriberOrder(claim);

  // The longest rule name the name begins with; its rows are tried in order.
  const RuleName* ruleName = ruleNameOf(name);
  if (ruleName == nullptr) return std::nullopt;
  for (const ValueRule* rule : ruleName->rules) {
    std::string value = ruleValue(*rule, claim);
    if (!value.empty()) return value;
  }
  return std::string();
}

struct ClaimValuePlan {
  std::string name;                  // upper case
  const RuleName* rule = nullptr;    // nullptr: one of the special names
};

std::shared_ptr<const ClaimValuePlan> planClaimValue(std::string_view upperName) {
  if (specialClaimValue(upperName)) return std::make_shared<ClaimValuePlan>(ClaimValuePlan{std::string(upperName)});
  const RuleName* rule = findRuleName(upperName);
  return rule ? std::make_shared<ClaimValuePlan>(ClaimValuePlan{std::string(upperName), rule}) : nullptr;
}

std::string claimValueOfPlan(const ClaimValuePlan& plan, const ClaimRef& claim) {
  if (plan.rule == nullptr) return resolveClaimValue(ClaimFieldGroup::Unknown, claim, plan.name).value_or("");
  for (const ValueRule* rule : plan.rule->rules) {
    std::string value = ruleValue(*rule, claim);
    if (!value.empty()) return value;
  }
  return std::string();
}

}  // namespace qv::claims
