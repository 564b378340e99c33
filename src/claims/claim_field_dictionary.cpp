/*
 * Builds, once per process, a table that maps 837 field-name keys to resolver groups, and answers
 * which group a name belongs to. The keys come from blank-separated lists per group, plus
 * payer-block keys assembled from prefixes and endings. dictionary() splits them into
 * DictionaryKey entries, indexes them in a hash map and records the longest key length. keyGroupOf
 * finds a name's group by trying the name's beginnings from longest to shortest, through a
 * thread_local answer store, and fieldGroupOf falls back to the user-field group. The answeredBy
 * predicates split the group numbers between the header and claim getters, and
 * isServiceLineFieldName checks a name's beginning against its own fixed list.
 */
#include "claims/claim_field_dictionary.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/name_answers.h"
#include "claims/user_fields.h"

namespace qv::claims {
namespace {

// The keys per group, as callers write them (misspellings such as
// ONSETOFILLNESDATE, PRINCIPLEPROC, PROPERYCASUALTYCLAIMNUMBER, SUBNAMESUFIX
// and HIERARCHIAL... are the names in use and must stay).
struct GroupKeys {
  // The group every key in keys is filed under; groupByKey keeps only the first group met for a
  // key, so a key listed twice resolves to the earlier entry in kGroupKeys.
  ClaimFieldGroup group;
  std::string_view keys;  // blank separated
};

// The order here is the order dictionaryKeys() reports. Keys are literals with static storage, so
// the string_views taken from them stay valid for the whole run.
constexpr GroupKeys kGroupKeys[] = {
    {ClaimFieldGroup::SetHeaderAndSubmitter, "TSCONTROLNUMBER BHTREFID SUBMITTERNAME SUBMITTERADDR1"},
    {ClaimFieldGroup::SubmitterAddress, "SUBMITTERADDR2 SUBMITTERCITY SUBMITTERST"},
    {ClaimFieldGroup::SubmitterContact,
     "SUBMITTERZIP SUBMITTERPHONE SUBMITTERCOMMQUALA SUBMITTERCOMMQUALB SUBMITTERCOMMQUALC SUBMITTERCOMMNUMBERA "
     "SUBMITTERCOMMNUMBERB SUBMITTERCOMMNUMBERC SUBMITTERCONTACT SUBMITTERID"},
    {ClaimFieldGroup::Receiver, "RECEIVERID RECEIVERNAME RECEIVERADDITIONALNAME RECEIVERADDR1"},
    {ClaimFieldGroup::ReceiverAddress, "RECEIVERADDR2 RECEIVERCITY RECEIVERST RECEIVERZIP"},
    {ClaimFieldGroup::BillingProvider,
     "BILLINGPROVIDERTYPE BILLINGPROVIDERFIRSTNAME BILLINGPROVIDERLASTNAME BILLINGPROVIDERNAME BILLINGPROVIDERADDR1 "
     "BILLINGPROVIDERADDR2 BILLINGPROVIDERCITY"},
    {ClaimFieldGroup::BillingProviderContact,
     "BILLINGPROVIDERST BILLINGPROVIDERZIP BILLINGPROVIDERIDTYPE BILLINGPROVIDERIDCODE BILLINGPROVIDERID "
     "BILLINGPROVIDERCONTACT BILLINGPROVIDERCOMMQUALA BILLINGPROVIDERCOMMNUMBERA BILLINGPROVIDERCOMMQUALB "
     "BILLINGPROVIDERCOMMNUMBERB BILLINGPROVIDERCOMMQUALC BILLINGPROVIDERCOMMNUMBERC"},
    {ClaimFieldGroup::BillingProviderReferences,
     "BILLINGPROVIDERSECONDARYIDTYPE BILLINGPROVIDERSECONDARYIDCODE BILLINGPROVIDERSECONDARYID"},
    {ClaimFieldGroup::PayToProvider,
     "PAYTOPROVIDERNAME PAYTOPROVIDERADDR1 PAYTOPROVIDERADDR2 PAYTOPROVIDERCITY PAYTOPROVIDERST"},
    {ClaimFieldGroup::PayToProviderIds, "PAYTOPROVIDERZIP PAYTOPROVIDERIDTYPE PAYTOPROVIDERIDCODE PAYTOPROVIDERID"},
    {ClaimFieldGroup::PayToProviderReferences,
     "PAYTOPROVIDERSECONDARYIDTYPE PAYTOPROVIDERSECONDARYIDCODE PAYTOPROVIDERSECONDARYID"},
    {ClaimFieldGroup::Claim,
     "PATSIGNATURESOURCE RELATEDCAUSECODE CLAIMID CLAIMAMTDDDDDD_CC CLAIMAMT CLEARINGIDNUMBER MULTICLAIMTOTAL"},
    {ClaimFieldGroup::ClaimDatesAndCodes,
     "ADJUDDATE ORDERDATE INITIALTREATMENTDATE REFERRALDATE DATELASTSEEN ONSETOFILLNESDATE ACUTEMANIFESTATIONDATE "
     "SIMILARILLNESSONSETDATE ACCIDENTDATE LMPDATE LASTXRAYDATE ESTIMATEDDATEOFBIRTH HEARINGVISIONPRESCRIPTIONDATE "
     "DISABILITYBEGINDATE DISABILITYENDDATE DATELASTWORKED RETURNTOWORK ASSUMEDCAREDATE RELINQUISHEDCAREDATE "
     "PROVSIGNATUREONFILE PROVACCEPTASSIGNMENTCODE BENEFITINDICATOR RELEASEOFINFORMATION RELATEDCAUSE DISCHARGEHOUR "
     "DISCHARGEDATE STATEMENTDATE ADMISSIONDATETIME ADMISSIONTYPECODE ADMISSIONSOURCECODE ADMISSIONTYPE "
     "ADMISSIONSOURCE PATIENTSTATUSCODE PATIENTSTATUS MEDICALRECORDNUMBER PRIORAUTHORIZATIONNUMBER ICNDCN "
     "TAXONOMYCODE EMPLOYERIDNUM PATIENTAMOUNTPAID TOTALPURCHASEDSERVICEAMOUNT CLAIMNOTEADD CLAIMNOTECER "
     "CLAIMNOTEDCP CLAIMNOTEDGN CLAIMNOTEPMT CLAIMNOTETPO"},
    {ClaimFieldGroup::OtherPayer,
     "COBPAYERPAIDAMT COBAPPROVEDAMT COBPAYERALLOWEDAMT COBPATRESPONSE COBCOVEREDAMT COBDISCOUNTAMT COBPERDAYLIMIT "
     "COBPATPAIDAMT COBTAX COBCLMTOTTAX OIPAYERMEMNUM OIPAYERCLINUM OIPAYERPOLNUM OIPAYERSSN OISUBORDER OISUBID "
     "OISUBLNAME OISUBFNAME OISUBMI OIPAYERADDR1 OIPAYERADDR2 OIPAYERCITY OIPAYERSTATE OIPAYERZIP OIPAYERID "
     "OIPAYERNAME"},
    {ClaimFieldGroup::FacilityCodeAndDiagnoses,
     "SEGMENTNOTE POSDESC FACILITYCODEVALUE FACILITYCODEQUALIFIER FREQUENCYTYPECODE POSCODE TYPEOFBILL "
     "FREQUENCYCODE PRINCIPALDX ADMITDX ECODE DRG K3DATA"},
    {ClaimFieldGroup::OtherDiagnosis, "OTHERDX"},
    {ClaimFieldGroup::PrincipalProcedure, "PRINCIPLEPROCDATE PRINCIPLEPROC OTHERPROCDATE"},
    {ClaimFieldGroup::OccurrenceSpan, "OCCURRENCESPAN"},
    {ClaimFieldGroup::OccurrenceCode, "OCCURRENCECODE"},
    {ClaimFieldGroup::OccurrenceDate, "OCCURRENCEDATE"},
    {ClaimFieldGroup::ValueCode, "VALUECODE"},
    {ClaimFieldGroup::ValueAmount, "VALUEAMOUNT"},
    {ClaimFieldGroup::ValueQuantity, "VALUEQTY"},
    {ClaimFieldGroup::ConditionCode, "CONDITIONCODE"},
    {ClaimFieldGroup::ConditionDate, "CONDITIONDATE"},
    {ClaimFieldGroup::TreatmentCode, "TREATMENTCODE"},
    {ClaimFieldGroup::Subscriber,
     "SUBCLMTYPECODE SUBCLMTYPE SUBID SUBLNAME SUBFNAME SUBMI SUBADDR1 SUBADDR2 SUBCITY SUBST SUBZIP SUBDOB "
     "SUBNAMEPREFIX SUBNAMESUFIX SUBMSTATUS SUBACCOUNTID SUBORDERCODE SUBORDER SUBREL SUBGROUPNAME SUBGROUPID "
     "SUBSEX SUBSSN"},
    {ClaimFieldGroup::Payer, "PAYERADDR1 PAYERADDR2 PAYERCITY PAYERSTATE PAYERZIP PAYERID PAYERNAME"},
    {ClaimFieldGroup::Patient,
     "PATLNAME PATFNAME PATMI PATADDR1 PATADDR2 PATCITY PATST PATZIP PATDOB PATSEX PATREL "
     "PROPERYCASUALTYCLAIMNUMBER"},
    {ClaimFieldGroup::ReferringProvider,
     "REFLNAME REFFNAME REFID REFSECONDARYIDTYPE REFSECONDARYIDCODE REFSECONDARYID"},
    {ClaimFieldGroup::AttendingProvider,
     "ATTENDLNAME ATTENDFNAME ATTENDID ATTENDSECONDARYIDTYPE ATTENDSECONDARYIDCODE ATTENDSECONDARYID"},
    {ClaimFieldGroup::OperatingProvider,
     "OPERATELNAME OPERATEFNAME OPERATEID OPERATESECONDARYIDTYPE OPERATESECONDARYIDCODE OPERATESECONDARYID"},
    {ClaimFieldGroup::RenderingProvider,
     "RENLNAME RENFNAME RENIDTYPECODE RENIDTYPE RENID RENSECONDARYIDTYPE RENSECONDARYIDCODE RENSECONDARYID"},
    {ClaimFieldGroup::Facility,
     "FACILITYNAME FACILITYADDR1 FACILITYADDR2 FACILITYCITY FACILITYST FACILITYZIP FACILITYSECONDARYIDTYPE "
     "FACILITYSECONDARYIDCODE FACILITYSECONDARYID FACILITYIDTYPE FACILITYIDCODE FACILITYID"},
    {ClaimFieldGroup::ServiceLocation,
     "SERVICELOCATIONNAME SERVICELOCATIONADDR1 SERVICELOCATIONADDR2 SERVICELOCATIONCITY SERVICELOCATIONST "
     "SERVICELOCATIONZIP SERVICELOCATIONID"},
    {ClaimFieldGroup::Laboratory, "ILABNAME ILABADDR1 ILABADDR2 ILABCITY ILABST ILABZIP ILABID"},
    {ClaimFieldGroup::TestingLaboratory, "TLABNAME TLABADDR1 TLABADDR2 TLABCITY TLABST TLABZIP TLABID"},
    {ClaimFieldGroup::Diagnoses, "DX1_XX DX2_XX DX3_XX DX4_XX DX1 DX2 DX3 DX4 DX5 DX6 DX7 DX8 DX9 DX10 DX11 DX12"},
    {ClaimFieldGroup::ClaimTypeAndDentalLines,
     "CLAIMPAIDDATE CLAIMTYPE DPROC DMODA DMODB DMODC DAMT DLINEITEMCONTROLNUMBER TOOTHSURFACE TOOTH DUNITS "
     "DTOOTHSURFACE"},
    {ClaimFieldGroup::ProfessionalLines,
     "POSLINECODE PROC PPROC MODA MODB MODC DOS DDOS MM_DD_YY_DOSF MM_DD_YY_DOST AMT DDDDDD_CC UNITS DXLINK "
     "SUPDXLINKA SUPDXLINKB SUPDXLINKC SUPDXLINKD LINEITEMCONTROLNUMBER"},
    {ClaimFieldGroup::InstitutionalLines,
     "ILINE IPROCTYPE IREVCODE IPROC IMODA IMODB IMODC IMODD IAMT IUNITSTYPE IUNITSQTY IUNITSRATE IUNITS NDCUNITS "
     "NDCCODE NDCUNITPRICE IADJUDDATE IADJUDID IADJUDAMT IDOS"},
    {ClaimFieldGroup::LinePlaceAndPricing, "POSLINEDESC PRICEAMT PRICEREF"},
    {ClaimFieldGroup::UnitBillingProvider,
     "CLAIMBILLINGPROVIDERNAME CLAIMBILLINGPROVIDERADDR1 CLAIMBILLINGPROVIDERADDR2 CLAIMBILLINGPROVIDERCITY"},
    {ClaimFieldGroup::UnitBillingProviderIds,
     "CLAIMBILLINGPROVIDERST CLAIMBILLINGPROVIDERZIP CLAIMBILLINGPROVIDERIDTYPE CLAIMBILLINGPROVIDERIDCODE "
     "CLAIMBILLINGPROVIDERID"},
    {ClaimFieldGroup::UnitBillingProviderReferences,
     "CLAIMBILLINGPROVIDERSECONDARYIDTYPE CLAIMBILLINGPROVIDERSECONDARYIDCODE CLAIMBILLINGPROVIDERSECONDARYID"},
    {ClaimFieldGroup::UnitPayToProvider,
     "CLAIMPAYTOPROVIDERNAME CLAIMPAYTOPROVIDERADDR1 CLAIMPAYTOPROVIDERADDR2 CLAIMPAYTOPROVIDERCITY "
     "CLAIMPAYTOPROVIDERST"},
    {ClaimFieldGroup::UnitPayToProviderIds,
     "CLAIMPAYTOPROVIDERZIP CLAIMPAYTOPROVIDERIDTYPE CLAIMPAYTOPROVIDERIDCODE CLAIMPAYTOPROVIDERID"},
    {ClaimFieldGroup::UnitPayToProviderReferences,
     "CLAIMPAYTOPROVIDERSECONDARYIDTYPE CLAIMPAYTOPROVIDERSECONDARYIDCODE CLAIMPAYTOPROVIDERSECONDARYID"},
    {ClaimFieldGroup::PayerBlocks, ""},  // built below from its prefixes and endings
    {ClaimFieldGroup::GroupBillingProvider,
     "HIERARCHIALCLAIMBILLINGPROVIDERNAME HIERARCHIALCLAIMBILLINGPROVIDERADDR1 HIERARCHIALCLAIMBILLINGPROVIDERADDR2 "
     "HIERARCHIALCLAIMBILLINGPROVIDERCITY"},
    {ClaimFieldGroup::GroupBillingProviderIds,
     "HIERARCHIALCLAIMBILLINGPROVIDERST HIERARCHIALCLAIMBILLINGPROVIDERZIP HIERARCHIALCLAIMBILLINGPROVIDERIDTYPE "
     "HIERARCHIALCLAIMBILLINGPROVIDERIDCODE HIERARCHIALCLAIMBILLINGPROVIDERID"},
    {ClaimFieldGroup::GroupBillingProviderReferences,
     "HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDTYPE HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDCODE "
     "HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYID"},
    {ClaimFieldGroup::GroupPayToProvider,
     "HIERARCHIALCLAIMPAYTOPROVIDERNAME HIERARCHIALCLAIMPAYTOPROVIDERADDR1 HIERARCHIALCLAIMPAYTOPROVIDERADDR2 "
     "HIERARCHIALCLAIMPAYTOPROVIDERCITY HIERARCHIALCLAIMPAYTOPROVIDERST"},
    {ClaimFieldGroup::GroupPayToProviderIds,
     "HIERARCHIALCLAIMPAYTOPROVIDERZIP HIERARCHIALCLAIMPAYTOPROVIDERIDTYPE HIERARCHIALCLAIMPAYTOPROVIDERIDCODE "
     "HIERARCHIALCLAIMPAYTOPROVIDERID"},
    {ClaimFieldGroup::GroupPayToProviderReferences,
     "HIERARCHIALCLAIMPAYTOPROVIDERSECONDARYIDTYPE HIERARCHIALCLAIMPAYTOPROVIDERSECONDARYIDCODE "
     "HIERARCHIALCLAIMPAYTOPROVIDERSECONDARYID"},
    {ClaimFieldGroup::OtherProcedure, "OTHERPROC"},
    {ClaimFieldGroup::PriorPayment, "PAYERPRIORPAYMENT"},
    {ClaimFieldGroup::NoValue, "PATMSTAT PATNAMEPREFIX PATNAMESUFIX PAYERST"},
};

// The payer blocks: every prefix takes the shared endings; the primary block
// also carries the subscriber's address, birth date and sex.
constexpr std::string_view kPayerBlockPrefixes[] = {"PRIMARY", "SECONDARY", "TERTIARY"};
// Each of the three prefixes takes all 14 endings (3 × 14 = 42 keys). With the 7 primary-only
// endings that gives 49 keys, which fits the 64 that dictionary() reserves.
constexpr std::string_view kPayerBlockEndings[] = {
    "GROUPID", "GROUPNAME", "SUBID",     "INSURANCETYPECODE", "SUBLNAME", "SUBFNAME", "SUBMI",
    "PAYERADDR1", "PAYERADDR2", "PAYERCITY", "PAYERSTATE", "PAYERZIP", "PAYERID", "PAYERNAME"};
// Added only after PRIMARY, giving keys such as PRIMARYSUBDOB. SECONDARYSUBDOB is not a key, so
// such a name finds only a shorter beginning, or none.
constexpr std::string_view kPrimaryOnlyEndings[] = {"SUBADDR1", "SUBADDR2", "SUBCITY", "SUBSTATE",
                                                    "SUBZIP",   "SUBDOB",   "SUBSEX"};

// The one key matched only whole.
constexpr std::string_view kWholeNameKey = "SUBMI";

// Holds the built lookup state. It is filled once inside dictionary() and only read afterwards.
struct Dictionary {
  // The owners of the payer-block keys' text. The views in keys and groupByKey point into these
  // strings, so storage is complete before any view is taken. A later push_back could move short
  // strings and leave those views dangling.
  std::vector<std::string> storage;  // the built payer-block keys
  // One entry per key, in kGroupKeys order, with the payer-block keys placed where the empty
  // PayerBlocks entry stands.
  std::vector<DictionaryKey> keys;
  std::unordered_map<std::string_view, ClaimFieldGroup> groupByKey;
  // Upper bound for findKeyGroup's search, so names longer than every key start at this length
  // instead of their own.
  std::size_t longestKey = 0;
};

const Dictionary& dictionary() {
  // A function-local static, so the lambda runs once, on first use, and concurrent first callers
  // wait for it to finish.
  static const Dictionary built = [] {
    Dictionary d;
    d.storage.reserve(64);
    for (const std::string_view prefix : kPayerBlockPrefixes) {
      // For example, "SECONDARY" + "GROUPID" gives SECONDARYGROUPID.
      for (const std::string_view ending : kPayerBlockEndings) d.storage.push_back(std::string(prefix) + std::string(ending));
      if (prefix == "PRIMARY")
        for (const std::string_view ending : kPrimaryOnlyEndings) d.storage.push_back(std::string(prefix) + std::string(ending));
    }
    for (const GroupKeys& g : kGroupKeys) {
      // This entry's key list is empty; its keys are the built ones, each filed under PayerBlocks.
      if (g.group == ClaimFieldGroup::PayerBlocks) {
        for (const std::string& k : d.storage) d.keys.push_back({k, g.group});
        continue;
      }
      std::string_view rest = g.keys;
      while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string_view key = rest.substr(0, blank);
        if (!key.empty()) d.keys.push_back({key, g.group});
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
      }
    }
    // Indexed only after keys is complete. emplace leaves an existing entry untouched, so the
    // first group for a key wins.
    for (const DictionaryKey& k : d.keys) {
      d.groupByKey.emplace(k.key, k.group);
      d.longestKey = std::max(d.longestKey, k.key.size());
    }
    return d;
  }();
  return built;
}

bool startsWith(std::string_view text, std::string_view key) { return text.starts_with(key); }

}  // namespace

// A view of the static dictionary's vector, valid for the rest of the program.
std::span<const DictionaryKey> dictionaryKeys() { return dictionary().keys; }

namespace {

// An empty name, or one with no key as a beginning, gives Unknown. The match is case-sensitive,
// and every key is upper case.
ClaimFieldGroup findKeyGroup(std::string_view name) {
  // The name's own beginnings, longest first: the first that is a key wins.
  const Dictionary& d = dictionary();
  // For example, PROC2 fails at length 5, then finds PROC at length 4, which returns
  // ProfessionalLines. SUBMITTERNAME matches whole at its own length first.
  for (std::size_t length = std::min(name.size(), d.longestKey); length > 0; --length) {
    const std::string_view beginning = name.substr(0, length);
    const auto found = d.groupByKey.find(beginning);
    if (found == d.groupByKey.end()) continue;
    // SUBMI counts only as the whole name. For SUBMITTERX, no longer beginning is a key, and SUBMI
    // is skipped because the name is longer. No shorter beginning matches either, so the result is
    // Unknown rather than Subscriber.
    if (beginning == kWholeNameKey && name != kWholeNameKey) continue;
    return found->second;
  }
  return ClaimFieldGroup::Unknown;
}

}  // namespace

// thread_local gives each thread its own store, so threads share no answer state and need no
// locking.
ClaimFieldGroup keyGroupOf(std::string_view name) {
  // Finding a name's key tries each of its beginnings: the answers are kept.
  thread_local NameAnswers<ClaimFieldGroup> answered;
  // findKeyGroup is passed as the way to work out a name not answered yet.
  return answered.answer(name, findKeyGroup);
}

// The dictionary is asked first, so a user field whose name begins with a key gets that key's
// group, never the user-field group.
ClaimFieldGroup fieldGroupOf(std::string_view name, const UserExportFields& userFields) {
  const ClaimFieldGroup group = keyGroupOf(name);
  return group != ClaimFieldGroup::Unknown ? group : userFieldGroupOf(name, userFields);
}

// The header getter takes Unknown (0), the header groups 101–111 and the group-level providers
// 239–244. For example, GroupBillingProvider (239) is true, while PayerBlocks (238) is false.
bool answeredByHeaderGetter(ClaimFieldGroup group) {
  const int code = static_cast<int>(group);
  return code == 0 || (code >= 101 && code <= 111) || (code >= 239 && code <= 244);
}

// Codes 201–246 and UserClaimField (300). The group-level providers 239–244 are answered by both
// getters. NoValue (999) is answered by neither, and Unknown only by the header getter.
bool answeredByClaimGetter(ClaimFieldGroup group) {
  const int code = static_cast<int>(group);
  return (code >= 201 && code <= 246) || code == 300;
}

bool isServiceLineFieldName(std::string_view name) {
  // Matched by beginning, not whole: DOS also covers DOS3, and AMT covers AMT12. This list stands
  // on its own and is not derived from the dictionary's line groups.
  static constexpr std::string_view kLineNames[] = {
      "ICLAIMPATCTLSEQSERVLINE", "DATEOFSERVICE", "PROCEDURECODE", "IREVCODE", "DPROC", "DMODA", "DMODB", "DMODC",
      "DAMT", "DLINEITEMCONTROLNUMBER", "TOOTHSURFACE", "TOOTH", "DUNITS", "DTOOTHSURFACE", "PPROC", "MODA", "MODB", "MODC", "DOS",
      "MM_DD_YY_DOSF", "MM_DD_YY_DOST", "AMT", "DDDDDD_CC", "UNITS", "DXLINK", "LINEITEMCONTROLNUMBER", "POSLINECODE",
      "ILINE", "IPROCTYPE", "IPROC", "IMODA", "IMODB", "IMODC", "IMODD", "IAMT", "IUNITSTYPE", "IUNITSQTY",
      "IUNITSRATE", "IUNITS", "NDCUNITS", "NDCCODE", "NDCUNITPRICE", "IDOS", "POSLINEDESC", "PRICEAMT", "PRICEREF",
      "ADJUDID"};
  // Case-sensitive, like the dictionary. An empty name begins with none of these texts, so it
  // gives false.
  return std::any_of(std::begin(kLineNames), std::end(kLineNames),
                     [name](std::string_view key) { return startsWith(name, key); });
}

}  // namespace qv::claims
