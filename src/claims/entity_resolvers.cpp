// Names, addresses, identifiers and references of the people and
// organisations of an 837: every such name is a family prefix (SUB,
// BILLINGPROVIDER, PRIMARYPAYER ...) followed by an ending (LNAME, ADDR1,
// IDTYPE, SECONDARYID2 ...). A family says where its NM1 is; an ending says
// which element of the NM1 or of the segment after it holds the value. Both
// are tables; the code below only joins them.
#include <algorithm>
#include <array>
#include <vector>

#include "claims/claim_fields.h"
#include "base/name_answers.h"
#include "claims/resolvers.h"
#include "codelists/code_value_dictionary.h"
#include "platform/files/files.h"
#include "x12/segment_access.h"

namespace qv::claims {
namespace {

// How the numbered references (…SECONDARYIDTYPE2) of a family are read.
enum class References {
  AfterEntity,           // the r-th REF after the entity's NM1
  AfterEntityTypeNeedsId,  // the same, but the type text only when that REF02 is there
  InListOrder,           // the REF01 code list's order decides which REF is the r-th
};

enum class Transform {
  None,
  IdQualifierText,  // NM108
  PayerResponsibilityText,
};

struct EntityFamily {
  std::string_view prefix;
  ClaimFieldGroup first;  // the groups whose names the family answers
  ClaimFieldGroup last;
  Scope scope;
  Step head;                // the segment the NM1 follows ("" none)
  std::string_view entity;  // NM101; "" for the facility, whose code depends on the version
  bool everythingButNameNeedsName = false;
  bool firstOccurrenceOnly = false;
  References references = References::AfterEntity;
};

using G = ClaimFieldGroup;

// Families, longest prefix wins among those that serve the name's group.
constexpr EntityFamily kFamilies[] = {
    {"SUBMITTER", G::SetHeaderAndSubmitter, G::SubmitterContact, Scope::FirstBlock, kNoStep, "41", true},
    {"RECEIVER", G::Receiver, G::ReceiverAddress, Scope::FirstBlock, kNoStep, "40"},
    {"BILLINGPROVIDER", G::BillingProvider, G::BillingProviderReferences, Scope::FirstBlock, kNoStep, "85"},
    {"PAYTOPROVIDER", G::PayToProvider, G::PayToProviderReferences, Scope::FirstBlock, kNoStep, "87"},
    // The claim's own billing and pay-to providers are those of the
    // billing-provider group the claim belongs to: the NM1 after the group's
    // HL*20.
    {"CLAIMBILLINGPROVIDER", G::UnitBillingProvider, G::UnitBillingProviderReferences, Scope::BillingGroup,
     seg("HL"), "85"},
    {"CLAIMPAYTOPROVIDER", G::UnitPayToProvider, G::UnitPayToProviderReferences, Scope::BillingGroup, seg("HL"),
     "87"},
    {"HIERARCHIALCLAIMBILLINGPROVIDER", G::GroupBillingProvider, G::GroupBillingProviderReferences,
     Scope::BillingGroup, seg("HL"), "85", false, false, References::InListOrder},
    {"HIERARCHIALCLAIMPAYTOPROVIDER", G::GroupPayToProvider, G::GroupPayToProviderReferences, Scope::BillingGroup,
     seg("HL"), "87"},
    {"SUB", G::Subscriber, G::Subscriber, Scope::Subscriber, kNoStep, "IL", false, true},
    {"PAYER", G::Payer, G::Payer, Scope::Subscriber, kNoStep, "PR"},
    // The patient of the k-th CLM: the NM1*QC of the patient loop it stands in.
    {"PAT", G::Patient, G::Patient, Scope::PatientLoop, kNoStep, "QC"},
    // The 2310 providers: the NM1 in the claim loop before its other-payer
    // and service-line loops, which carry providers of the same codes.
    {"REF", G::ReferringProvider, G::ReferringProvider, Scope::ClaimLoop, seg("CLM"), "DN"},
    {"ATTEND", G::AttendingProvider, G::AttendingProvider, Scope::ClaimLoop, seg("CLM"), "71"},
    {"OPERATE", G::OperatingProvider, G::OperatingProvider, Scope::ClaimLoop, seg("CLM"), "72"},
    {"REN", G::RenderingProvider, G::RenderingProvider, Scope::ClaimLoop, seg("CLM"), "82", false, false,
     References::AfterEntityTypeNeedsId},
    {"FACILITY", G::Facility, G::Facility, Scope::ClaimLoop, seg("CLM"), ""},
    {"SERVICELOCATION", G::ServiceLocation, G::ServiceLocation, Scope::ClaimLoop, seg("CLM"), "77"},
    {"ILAB", G::Laboratory, G::Laboratory, Scope::ClaimLoop, seg("CLM"), "LI"},
    {"TLAB", G::TestingLaboratory, G::TestingLaboratory, Scope::ClaimLoop, seg("CLM"), "TL"},
    // Other subscriber and other payer of the claim's first OI.
    {"OISUB", G::OtherPayer, G::OtherPayer, Scope::ClaimLoop, seg("OI"), "IL"},
    {"OIPAYER", G::OtherPayer, G::OtherPayer, Scope::ClaimLoop, seg("OI"), "PR"},
    // Payer blocks by payer responsibility (SBR01).
    {"PRIMARYSUB", G::PayerBlocks, G::PayerBlocks, Scope::Subscriber, seg("SBR", "P"), "IL"},
    {"PRIMARYPAYER", G::PayerBlocks, G::PayerBlocks, Scope::Subscriber, seg("SBR", "P"), "PR"},
    {"SECONDARYSUB", G::PayerBlocks, G::PayerBlocks, Scope::Subscriber, seg("SBR", "S"), "IL"},
    {"SECONDARYPAYER", G::PayerBlocks, G::PayerBlocks, Scope::Subscriber, seg("SBR", "S"), "PR"},
    {"TERTIARYSUB", G::PayerBlocks, G::PayerBlocks, Scope::Subscriber, seg("SBR", "T"), "IL"},
    {"TERTIARYPAYER", G::PayerBlocks, G::PayerBlocks, Scope::Subscriber, seg("SBR", "T"), "PR"},
};

// An ending: the element of the NM1 itself (next empty) or of the first
// segment `next` after it, within the entity.
struct EntityEnding {
  std::string_view ending;
  Step next;
  int element;
  int component = 0;
  Transform transform = Transform::None;
  bool needsName = false;  // empty when the NM1 has no name (NM103)
};

constexpr EntityEnding kEndings[] = {
    {"TYPE", kNoStep, 2},
    {"NAME", kNoStep, 3},
    {"LNAME", kNoStep, 3},
    {"LASTNAME", kNoStep, 3},
    {"FNAME", kNoStep, 4},
    {"FIRSTNAME", kNoStep, 4},
    {"MI", kNoStep, 5},
    {"NAMEPREFIX", kNoStep, 6},
    {"NAMESUFIX", kNoStep, 7},
    {"IDCODE", kNoStep, 8},
    {"IDTYPECODE", kNoStep, 8},
    {"IDTYPE", kNoStep, 8, 0, Transform::IdQualifierText},
    {"ID", kNoStep, 9},
    {"ADDITIONALNAME", seg("N2"), 1},
    {"ADDR1", seg("N3"), 1},
    {"ADDR2", seg("N3"), 2},
    {"CITY", seg("N4"), 1},
    {"ST", seg("N4"), 2},
    {"STATE", seg("N4"), 2},
    {"ZIP", seg("N4"), 3},
    {"CONTACT", seg("PER"), 2},
    {"PHONE", seg("PER"), 4},
    {"COMMQUALA", seg("PER"), 3, 0, Transform::None, true},
    {"COMMNUMBERA", seg("PER"), 4, 0, Transform::None, true},
    {"COMMQUALB", seg("PER"), 5, 0, Transform::None, true},
    {"COMMNUMBERB", seg("PER"), 6, 0, Transform::None, true},
    {"COMMQUALC", seg("PER"), 7, 0, Transform::None, true},
    {"COMMNUMBERC", seg("PER"), 8, 0, Transform::None, true},
    {"DOB", seg("DMG"), 2},
    {"SEX", seg("DMG"), 3},
    {"MSTATUS", seg("DMG"), 4},
    {"STATUS", seg("DMG"), 4},
    {"ACCOUNTID", seg("REF", "FY"), 2},
    {"SSN", seg("REF", "SY"), 2},
};

// Names of a family that are no entity ending: values of the segment the
// NM1 follows, or of the subscriber's SBR and the patient's PAT.
struct HeadRule {
  std::string_view name;
  Step anchor;
  int element;
  Transform transform = Transform::None;
};
constexpr HeadRule kHeadRules[] = {
    {"PRIMARYGROUPID", seg("SBR", "P"), 3},
    {"PRIMARYGROUPNAME", seg("SBR", "P"), 4},
    {"PRIMARYINSURANCETYPECODE", seg("SBR", "P"), 5},
    {"SECONDARYGROUPID", seg("SBR", "S"), 3},
    {"SECONDARYGROUPNAME", seg("SBR", "S"), 4},
    {"SECONDARYINSURANCETYPECODE", seg("SBR", "S"), 5},
    {"TERTIARYGROUPID", seg("SBR", "T"), 3},
    {"TERTIARYGROUPNAME", seg("SBR", "T"), 4},
    {"TERTIARYINSURANCETYPECODE", seg("SBR", "T"), 5},
};

constexpr std::string_view kReferenceEndings[] = {"SECONDARYIDTYPE", "SECONDARYIDCODE", "SECONDARYID"};

// The endings by their first letter: a name's ending is compared only with
// those that can begin it.
const std::array<std::vector<const EntityEnding*>, 256>& endingsByLetter() {
  static const auto index = [] {
    std::array<std::vector<const EntityEnding*>, 256> out;
    for (const EntityEnding& e : kEndings) out[static_cast<unsigned char>(e.ending.front())].push_back(&e);
    return out;
  }();
  return index;
}

std::string applyTransform(Transform t, std::string_view value) {
  switch (t) {
    case Transform::None:
      return std::string(value);
    case Transform::IdQualifierText:
      return CodeValueDictionary::textOf(codelist::kBillingProviderIdQualifier, value);
    case Transform::PayerResponsibilityText:
      return CodeValueDictionary::textOf(codelist::kPayerResponsibility, value);
  }
  return {};
}

std::string_view entityCodeOf(FacilityEntity entity) {
  return entity == FacilityEntity::ServiceFacilityLocation ? "77" : "FA";
}

// A lookup over one family: the head (if any), the NM1, then the steps given.
class FamilyLookup {
 public:
  // The facility family has no NM1 code of its own: facility names it.
  FamilyLookup(const EntityFamily& family, const ClaimRef& claim, FacilityEntity facility)
      : family_(family),
        claim_(claim),
        range_(rangeOf(family.scope, claim)),
        occurrence_(family.firstOccurrenceOnly ? 1 : claim.occurrence),
        entity_(family.entity.empty() ? entityCodeOf(facility) : family.entity) {}

  // The row of the entity's NM1.
  std::size_t entityRow() const { return find(kNoStep); }

  // The row of `next` after the entity's NM1 (the NM1 itself without next).
  std::size_t find(Step next) const {
    SegmentQuery q;
    q.stops = StopRule::EntityEnd;
    q.part = partOf(family_.scope);
    const Step nm1 = seg("NM1", entity_);
    std::size_t at = 0;
    if (!family_.head.id.empty()) {
      q.anchor = family_.head;
      q.then[at++] = nm1;
    } else {
      q.anchor = nm1;
    }
    if (!next.id.empty()) q.then[at] = next;
    return findRow(claim_.table, range_, occurrence_, q);
  }

  std::string value(const EntityEnding& e) const {
    if (e.needsName || family_.everythingButNameNeedsName) {
      const bool isName = e.ending == "NAME";
      if (!isName && elementValue(claim_.table, entityRow(), 3).empty()) return {};
    }
    return applyTransform(e.transform, elementValue(claim_.table, find(e.next), e.element, e.component));
  }

  // TYPE, CODE or ID of the r-th reference.
  std::string reference(std::string_view which, long r) const {
    if (r < 1) return {};
    if (family_.references == References::InListOrder) return referenceInListOrder(which, r);
    Step ref = seg("REF");
    ref.match = static_cast<int>(r);
    const std::size_t row = find(ref);
    const std::string_view code = elementValue(claim_.table, row, 1);
    if (which == "SECONDARYIDCODE") return std::string(code);
    if (which == "SECONDARYID") return std::string(elementValue(claim_.table, row, 2));
    if (family_.references == References::AfterEntityTypeNeedsId && elementValue(claim_.table, row, 2).empty())
      return {};
    return CodeValueDictionary::textOf(codelist::kSecondaryIdQualifier, code);
  }

 private:
  // The qualifiers of the REF01 list are taken in the list's order; the r-th
  // of them that has a REF after the NM1 answers.
  std::string referenceInListOrder(std::string_view which, long r) const {
    const auto codes = CodeValueDictionary::codes(codelist::kSecondaryIdQualifier);
    if (!codes) return {};
    long found = 0;
    for (const CodeValue& code : *codes) {
      if (code.code.empty()) continue;
      const std::size_t row = find(seg("REF", code.code));
      if (row == 0 || ++found < r) continue;
      if (which == "SECONDARYIDCODE") return code.code;
      if (which == "SECONDARYID") return std::string(elementValue(claim_.table, row, 2));
      return CodeValueDictionary::textOf(codelist::kSecondaryIdQualifier, code.code);
    }
    return {};
  }

  const EntityFamily& family_;
  const ClaimRef& claim_;
  RowRange range_;
  int occurrence_;
  std::string_view entity_;
};

bool serves(const EntityFamily& f, ClaimFieldGroup g) {
  return static_cast<int>(g) >= static_cast<int>(f.first) && static_cast<int>(g) <= static_cast<int>(f.last);
}

// What a family name asks for, worked out from the name and its group
// alone: a head rule, or a family with one of its reference endings (the
// number follows) or one of its value endings.
struct FamilyAsk {
  enum class Kind { None, Head, Reference, Ending };
  Kind kind = Kind::None;
  ClaimFieldGroup group = ClaimFieldGroup::Unknown;  // the group it was worked out for
  const HeadRule* head = nullptr;
  const EntityFamily* family = nullptr;
  std::string_view reference;             // Reference: the ending, the number after it
  const EntityEnding* ending = nullptr;   // Ending
};

bool onlyDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

FamilyAsk familyAskOf(ClaimFieldGroup group, std::string_view name) {
  FamilyAsk ask;
  ask.group = group;
  for (const HeadRule& rule : kHeadRules)
    if (name == rule.name) {
      ask.kind = FamilyAsk::Kind::Head;
      ask.head = &rule;
      return ask;
    }
  const EntityFamily* family = nullptr;
  for (const EntityFamily& f : kFamilies)
    if (serves(f, group) && name.starts_with(f.prefix) && (family == nullptr || f.prefix.size() > family->prefix.size()))
      family = &f;
  if (family == nullptr) return ask;
  ask.family = family;
  const std::string_view ending = name.substr(family->prefix.size());
  for (const std::string_view ref : kReferenceEndings)
    if (ending.starts_with(ref)) {
      ask.kind = FamilyAsk::Kind::Reference;
      ask.reference = ref;
      return ask;
    }
  // The ending the rest is, whole: callers may add a number
  // (BILLINGPROVIDERIDTYPE1) to a name that has none, nothing else. A
  // longer word that merely begins with an ending is another field
  // (SUBSTATUS is no SUBST).
  std::string rest(ending);
  // The subscriber's "ID Code" is the member id itself (NM109), the field
  // the parser maps call SUBID; other entities' ID codes are the qualifier.
  if (family->prefix == "SUB" && rest.starts_with("IDCODE") && onlyDigits(std::string_view(rest).substr(6)))
    rest.replace(0, 6, "ID");
  if (rest.empty()) return ask;
  for (const EntityEnding* e : endingsByLetter()[static_cast<unsigned char>(rest.front())])
    if (rest.starts_with(e->ending) && onlyDigits(std::string_view(rest).substr(e->ending.size())) &&
        (ask.ending == nullptr || e->ending.size() > ask.ending->ending.size()))
      ask.ending = e;
  if (ask.ending) ask.kind = FamilyAsk::Kind::Ending;
  return ask;
}

// The value of a family name by what it asks; the facility's NM1 is the
// given entity.
std::string familyAnswer(const FamilyAsk& ask, const ClaimRef& claim, std::string_view name,
                         FacilityEntity facility) {
  switch (ask.kind) {
    case FamilyAsk::Kind::None:
      return {};
    case FamilyAsk::Kind::Head: {
      const SegmentQuery q(ask.head->anchor, StopRule::EntityEnd, ClaimPart::SharedAndClm);
      return applyTransform(ask.head->transform,
                            lookupValue(claim.table, subscriberRows(claim.table, claim.starts, claim.claim),
                                        claim.occurrence, q, ask.head->element));
    }
    case FamilyAsk::Kind::Reference: {
      const std::string_view number = name.substr(ask.family->prefix.size() + ask.reference.size());
      if (number.empty()) return {};
      return FamilyLookup(*ask.family, claim, facility).reference(ask.reference, leadingNumber(number));
    }
    case FamilyAsk::Kind::Ending:
      return FamilyLookup(*ask.family, claim, facility).value(*ask.ending);
  }
  return {};
}

std::string familyFieldValue(ClaimFieldGroup group, const ClaimRef& claim, std::string_view name,
                             FacilityEntity facility) {
  // Names come back for every claim: what each asks for is kept per thread.
  thread_local NameAnswers<FamilyAsk> asks;
  FamilyAsk ask = asks.answer(name, [group](std::string_view n) { return familyAskOf(group, n); });
  if (ask.group != group) ask = familyAskOf(group, name);
  return familyAnswer(ask, claim, name, facility);
}

}  // namespace

struct EntityFieldPlan {
  std::string name;  // upper case
  FamilyAsk ask;
  bool facility = false;  // a FACILITY... name: its NM1 depends on the file's version
};

std::shared_ptr<const EntityFieldPlan> planEntityField(ClaimFieldGroup group, std::string_view upperName) {
  auto plan = std::make_shared<EntityFieldPlan>();
  plan->name.assign(upperName);
  plan->ask = familyAskOf(group, plan->name);
  plan->facility = plan->name.starts_with("FACILITY");
  return plan;
}

std::string entityFieldValue(const EntityFieldPlan& plan, const ClaimRef& claim) {
  const FacilityEntity facility = plan.facility ? facilityEntityOf(claim.table) : FacilityEntity::Facility;
  return familyAnswer(plan.ask, claim, plan.name, facility);
}

FacilityEntity facilityEntityOf(const SegmentTable& table) {
  const RowRange rows = wholeTable(table);
  for (std::size_t k = rows.first; k < rows.end; ++k)
    if (table.id(k) == "ISA")
      return interchangeVersionText(elementValue(table, k, 12)) == "5010" ? FacilityEntity::ServiceFacilityLocation
                                                                            : FacilityEntity::Facility;
  return FacilityEntity::Facility;
}

std::string resolveEntityField(ClaimFieldGroup group, const ClaimRef& claim, std::string_view name) {
  // Only the facility family reads the version; the others name their NM1.
  const FacilityEntity facility = name.starts_with("FACILITY") ? facilityEntityOf(claim.table) : FacilityEntity::Facility;
  return familyFieldValue(group, claim, name, facility);
}

std::string facilityFieldValue(const ClaimRef& claim, std::string_view name, FacilityEntity entity) {
  return familyFieldValue(ClaimFieldGroup::Facility, claim, toUpper(name), entity);
}

}  // namespace qv::claims
