// The 837 claim field dictionary: which resolver answers a field name.
//
// Screens, exports and forms ask for 837 values by name (SUBLNAME, PROC2,
// OTHERDXB03 ...). A name belongs to the group of the longest key it begins
// with, so one key serves a whole family of numbered names (PROC covers
// PROC1, PROC02 ...). SUBMI is the one key that must be matched whole:
// otherwise every SUBMITTER... name would fall into the subscriber group.
#pragma once

#include <span>
#include <string_view>

namespace qv::claims {

struct UserExportFields;

// The resolver group of a field name. The numbers are the ones the field
// catalogues and the claim getters use.
enum class ClaimFieldGroup : int {
  Unknown = 0,  // no key: a header-level user field or a name we do not know
  // Interchange header and the first billing-provider block.
  SetHeaderAndSubmitter = 101,
  SubmitterAddress = 102,
  SubmitterContact = 103,
  Receiver = 104,
  ReceiverAddress = 105,
  BillingProvider = 106,
  BillingProviderContact = 107,
  BillingProviderReferences = 108,
  PayToProvider = 109,
  PayToProviderIds = 110,
  PayToProviderReferences = 111,
  // One claim.
  Claim = 201,
  ClaimDatesAndCodes = 202,
  OtherPayer = 203,
  FacilityCodeAndDiagnoses = 204,
  OtherDiagnosis = 205,
  PrincipalProcedure = 206,
  OccurrenceSpan = 207,
  OccurrenceCode = 208,
  OccurrenceDate = 209,
  ValueCode = 210,
  ValueAmount = 211,
  ValueQuantity = 212,
  ConditionCode = 213,
  ConditionDate = 214,
  TreatmentCode = 215,
  Subscriber = 216,
  Payer = 217,
  Patient = 218,
  ReferringProvider = 219,
  AttendingProvider = 220,
  OperatingProvider = 221,
  RenderingProvider = 222,
  Facility = 223,
  ServiceLocation = 224,
  Laboratory = 225,
  TestingLaboratory = 226,
  Diagnoses = 227,
  ClaimTypeAndDentalLines = 228,
  ProfessionalLines = 229,
  InstitutionalLines = 230,
  LinePlaceAndPricing = 231,
  UnitBillingProvider = 232,
  UnitBillingProviderIds = 233,
  UnitBillingProviderReferences = 234,
  UnitPayToProvider = 235,
  UnitPayToProviderIds = 236,
  UnitPayToProviderReferences = 237,
  PayerBlocks = 238,
  GroupBillingProvider = 239,
  GroupBillingProviderIds = 240,
  GroupBillingProviderReferences = 241,
  GroupPayToProvider = 242,
  GroupPayToProviderIds = 243,
  GroupPayToProviderReferences = 244,
  OtherProcedure = 245,
  PriorPayment = 246,
  UserClaimField = 300,  // a user field of a claim loop ([X12UDF])
  NoValue = 999,         // a name we know that never has a value
};

struct DictionaryKey {
  std::string_view key;
  ClaimFieldGroup group;
};

// Every key with its group, in dictionary order.
std::span<const DictionaryKey> dictionaryKeys();

// The group of the longest key the (upper-case) name begins with; Unknown
// when no key fits.
ClaimFieldGroup keyGroupOf(std::string_view name);

// The group of a name: its key's group, else the user-field group.
ClaimFieldGroup fieldGroupOf(std::string_view name, const UserExportFields& userFields);

// Who answers a group.
bool answeredByHeaderGetter(ClaimFieldGroup group);
bool answeredByClaimGetter(ClaimFieldGroup group);

// True for names the export engine writes once per service line.
bool isServiceLineFieldName(std::string_view name);

}  // namespace qv::claims
