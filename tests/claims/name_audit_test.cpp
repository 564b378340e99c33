// The names that the claim list, the claim text views, the export
// catalogues and the claim form ask for: each must fall into a group of the
// dictionary, or stand on the reviewed list below with the reason why it
// has none. Over every 837 sample file each name must answer for every
// claim without failing.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "claim_fixture.h"
#include "claims/claim_fields.h"

namespace {

using qv::claims::ClaimFieldGroup;

// Numbered names appear with the first and last number their callers use.
const std::vector<std::string>& auditNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {
        // Subscriber, payer, patient, claim.
        "SUBFNAME", "SUBLNAME", "SUBMI", "SUBNAMEPREFIX", "SUBNAMESUFIX", "SUBIDCODE", "SUBID", "SUBADDR1",
        "SUBADDR2", "SUBCITY", "SUBST", "SUBZIP", "SUBSEX", "SUBMSTATUS", "SUBDOB", "SUBREL", "SUBORDER",
        "SUBORDERCODE", "SUBGROUPNAME", "SUBCLMTYPECODE", "PAYERNAME", "PAYERADDR1", "PAYERADDR2", "PAYERCITY",
        "PAYERST", "PAYERSTATE", "PAYERZIP", "PAYERID", "PATFNAME", "PATLNAME", "PATMI", "PATNAMEPREFIX",
        "PATNAMESUFIX", "PATADDR1", "PATADDR2", "PATCITY", "PATST", "PATZIP", "PATSEX", "PATMSTAT", "PATDOB",
        "PATREL", "CLAIMID", "CLAIMAMT", "CLAIMAMTDDDDDD_CC", "MULTICLAIMTOTAL", "CLAIMTYPE", "CLAIMPAIDDATE",
        "POSCODE", "POSDESC", "TYPEOFBILL",
        // Providers.
        "RENLNAME", "RENFNAME", "RENID", "RENIDTYPE", "RENSECONDARYID1", "RENSECONDARYIDTYPE3", "REFLNAME",
        "REFFNAME", "REFID", "REFIDCODE", "REFIDTYPE", "REFSECONDARYIDCODE1", "REFSECONDARYIDTYPE1", "ATTENDLNAME",
        "ATTENDFNAME", "ATTENDID", "ATTENDIDTYPE", "ATTENDSECONDARYID1", "ATTENDSECONDARYIDTYPE1", "OPERATELNAME",
        "OPERATEFNAME", "OPERATEID", "OPERATEIDTYPE", "OPERATESECONDARYID1", "OPERATESECONDARYIDTYPE1",
        "FACILITYNAME", "FACILITYADDR1", "FACILITYADDR2", "FACILITYCITY", "FACILITYST", "FACILITYSTATE",
        "FACILITYZIP", "FACILITYID", "FACILITYIDCODE", "FACILITYIDTYPE", "SERVICELOCATIONNAME",
        "SERVICELOCATIONADDR1", "SERVICELOCATIONADDR2", "SERVICELOCATIONCITY", "SERVICELOCATIONST",
        "SERVICELOCATIONZIP", "ILABNAME", "ILABADDR1", "ILABADDR2", "ILABCITY", "ILABST", "ILABZIP", "TLABNAME",
        "TLABADDR1", "TLABADDR2", "TLABCITY", "TLABST", "TLABZIP",
        // Dates, codes, amounts.
        "ADMISSIONDATETIME", "ADMISSIONTYPE", "ADMISSIONSOURCE", "PATIENTSTATUS", "PATIENTSTATUSCODE",
        "DISCHARGEHOUR", "DISCHARGEDATE", "STATEMENTDATE", "MEDICALRECORDNUMBER", "FACILITYCODEVALUE",
        "FREQUENCYTYPECODE", "PRINCIPALDX", "ADMITDX", "ECODE", "DRG", "K3DATA", "DATELASTSEEN",
        "INITIALTREATMENTDATE", "ONSETOFILLNESDATE", "REFERRALDATE", "PRIORAUTHORIZATIONNUMBER",
        "PATIENTAMOUNTPAID", "TOTALPURCHASEDSERVICEAMOUNT", "PROVSIGNATUREONFILE", "PROVACCEPTASSIGNMENTCODE",
        "BENEFITINDICATOR", "RELEASEOFINFORMATION", "RELATEDCAUSECODE", "RELATEDCAUSE", "CLEARINGIDNUMBER",
        "OIPAYERNAME", "OIPAYERADDR1", "OIPAYERADDR2", "OIPAYERCITY", "OIPAYERSTATE", "OIPAYERZIP", "OISUBFNAME",
        "OISUBLNAME", "OISUBMI", "OISUBORDER",
        // Header and provider blocks.
        "SUBMITTERNAME", "SUBMITTERADDR1", "SUBMITTERADDR2", "SUBMITTERCITY", "SUBMITTERST", "SUBMITTERZIP",
        "SUBMITTERCONTACT", "RECEIVERNAME", "RECEIVERADDITIONALNAME", "RECEIVERADDR1", "RECEIVERADDR2",
        "RECEIVERCITY", "RECEIVERST", "RECEIVERZIP", "BILLINGPROVIDERNAME", "BILLINGPROVIDERADDR1",
        "BILLINGPROVIDERADDR2", "BILLINGPROVIDERCITY", "BILLINGPROVIDERST", "BILLINGPROVIDERZIP",
        "BILLINGPROVIDERID", "BILLINGPROVIDERIDCODE", "BILLINGPROVIDERIDTYPE", "BILLINGPROVIDERSECONDARYID1",
        "BILLINGPROVIDERSECONDARYIDCODE1", "BILLINGPROVIDERSECONDARYIDTYPE3", "PAYTOPROVIDERNAME",
        "PAYTOPROVIDERADDR1", "PAYTOPROVIDERADDR2", "PAYTOPROVIDERCITY", "PAYTOPROVIDERST", "PAYTOPROVIDERZIP",
        "PAYTOPROVIDERID", "PAYTOPROVIDERIDTYPE", "PAYTOPROVIDERSECONDARYID1", "PAYTOPROVIDERSECONDARYIDCODE1",
        "PAYTOPROVIDERSECONDARYIDTYPE1", "CLAIMBILLINGPROVIDERNAME", "CLAIMBILLINGPROVIDERSECONDARYID1",
        "CLAIMPAYTOPROVIDERNAME", "CLAIMPAYTOPROVIDERSECONDARYIDCODE1", "HIERARCHIALCLAIMBILLINGPROVIDERNAME",
        "HIERARCHIALCLAIMBILLINGPROVIDERADDR1", "HIERARCHIALCLAIMBILLINGPROVIDERCITY",
        "HIERARCHIALCLAIMBILLINGPROVIDERST", "HIERARCHIALCLAIMBILLINGPROVIDERZIP",
        "HIERARCHIALCLAIMBILLINGPROVIDERID", "HIERARCHIALCLAIMBILLINGPROVIDERIDTYPE",
        "HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYID1", "HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDCODE1",
        "HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDTYPE1", "HIERARCHIALCLAIMPAYTOPROVIDERNAME",
        "HIERARCHIALCLAIMPAYTOPROVIDERSECONDARYID1", "HIERARCHIALCLAIMPAYTOPROVIDERSECONDARYIDTYPE1",
        // Diagnoses and HI repeats.
        "DX1", "DX2", "DX3", "DX4", "DX5", "OTHERDX01", "OTHERDX12", "OTHERDX13", "PRINCIPLEPROC",
        "PRINCIPLEPROCDATE", "OTHERPROC01", "OTHERPROC12", "OTHERPROCDATE01", "OTHERPROCDATE12",
        "OCCURRENCESPAN01", "OCCURRENCESPAN12", "OCCURRENCECODE01", "OCCURRENCECODE12", "OCCURRENCEDATE01",
        "OCCURRENCEDATE12", "VALUECODE01", "VALUECODE12", "VALUEAMOUNT01", "VALUEAMOUNT10", "VALUEQTY01",
        "VALUEQTY10", "CONDITIONCODE01", "CONDITIONCODE12", "CONDITIONDATE01", "CONDITIONDATE12",
        "TREATMENTCODE01", "TREATMENTCODE12", "PRICEREF",
        // Misspellings the callers use; the key still routes them.
        "TOOTHSERFACE1",
        // The claim form and the dental view add numbers to names that carry none.
        "BILLINGPROVIDERIDTYPE1", "BILLINGPROVIDERID1", "REFSECONDARYIDCODE", "REFSECONDARYIDTYPE", "TOOTHSURFACEB1",
        "TOOTHSURFACEC1", "TOOTHSURFACED1", "TOOTHSURFACEE1"};
    // Payer blocks.
    for (const char* prefix : {"PRIMARY", "SECONDARY", "TERTIARY"})
      for (const char* ending : {"SUBLNAME", "SUBFNAME", "SUBMI", "SUBID", "PAYERNAME", "PAYERADDR1", "PAYERADDR2",
                                 "PAYERCITY", "PAYERSTATE", "PAYERZIP", "PAYERID", "GROUPNAME", "GROUPID"})
        n.push_back(std::string(prefix) + ending);
    // Service lines 1 and 10.
    for (const char* stem :
         {"PROC", "PPROC", "MODA", "MODB", "MODC", "DOS", "AMT", "UNITS", "DXLINK", "POSLINECODE", "POSLINEDESC",
          "PRICEAMT", "PRICEREF", "MM_DD_YY_DOSF", "MM_DD_YY_DOST", "DPROC", "DMODA", "DMODB", "DMODC", "DDOS", "DAMT",
          "TOOTH", "TOOTHSURFACE", "DLINEITEMCONTROLNUMBER", "IREVCODE", "IPROC", "IMODA", "IMODB", "IMODC", "IMODD",
          "IAMT", "IUNITS", "IUNITSQTY", "IUNITSTYPE", "IDOS", "ILINE", "NDCCODE", "NDCUNITPRICE", "NDCUNITS"})
      for (const char* number : {"1", "10"}) n.push_back(std::string(stem) + number);
    return n;
  }();
  return names;
}

// Names callers ask for that no key covers, and why they stay that way.
const std::map<std::string, std::string>& reviewedNames() {
  static const std::map<std::string, std::string> reviewed = {
      {"DUNITS1", "the dental view tests it before showing UNITS; no dental units value exists"},
      {"DUNITS10", "as DUNITS1"},
      {"ADJUDID", "catalogue column without a line number; no resolver answers it"},
      {"ADJUDID1", "as ADJUDID"},
      {"PAYERPRIORPAY", "the narrative view's short name; PAYERPRIORPAYMENT is the key, so the line stays hidden"},
      {"IUNITRATE1", "the narrative view's spelling; the key is IUNITSRATE, so the line shows empty"},
      {"REFMI", "the claim form's referring middle initial; the referring provider has no middle-name key"},
      {"CONDREL", "claim form box 10; no key: the box prints blanks"},
      {"DXDATE", "claim form box 14; no key: the box prints blanks"},
  };
  return reviewed;
}

std::vector<std::string> namesWithReviewed() {
  std::vector<std::string> all = auditNames();
  for (const auto& [name, reason] : reviewedNames()) all.push_back(name);
  return all;
}

TEST(NameAudit, EveryNameFallsIntoAGroupOrIsReviewed) {
  const qv::claims::UserExportFields none;
  for (const std::string& name : auditNames())
    EXPECT_NE(qv::claims::fieldGroupOf(name, none), ClaimFieldGroup::Unknown) << name << " has no group";
  for (const auto& [name, reason] : reviewedNames())
    EXPECT_EQ(qv::claims::fieldGroupOf(name, none), ClaimFieldGroup::Unknown)
        << name << " now has a group; take it off the reviewed list";
}

// Every 837 of the shared samples: each name for every claim and two
// occurrences, through the getter that answers it.
TEST(NameAudit, EverySampleAnswersEveryNameForEveryClaim) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared sample folder";
  const std::filesystem::path folder = qvtest::sharedDir() / "samples" / "x12";
  std::ifstream index(folder / "INDEX.tsv");
  std::string line;
  std::getline(index, line);  // header
  const std::vector<std::string> names = namesWithReviewed();
  const qv::claims::UserExportFields none;
  int files = 0;
  while (std::getline(index, line)) {
    std::vector<std::string> cols;
    std::stringstream row(line);
    for (std::string col; std::getline(row, col, '\t');) cols.push_back(col);
    if (cols.size() < 5 || cols[4] != "837") continue;
    ++files;
    // Processor time, not wall time: other builds on the machine must not fail it.
    const std::clock_t started = std::clock();
    const qv::SegmentTable table = qvtest::loadClaimBytes(qvtest::readFile(folder / cols[0]));
    const qv::ClaimStartIndex starts = qvtest::claimStartsBySet(table);
    std::size_t answered = 0;
    for (int claim = 0; claim <= static_cast<int>(starts.count()) + 1; ++claim)
      for (int occurrence = 1; occurrence <= 2; ++occurrence)
        for (const std::string& name : names) {
          const qv::claims::ClaimRef ref{table, starts, claim, occurrence};
          answered += qv::claims::fieldValue(ref, name, none).size();
        }
    const double seconds = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
    EXPECT_LT(seconds, 1.0) << cols[0];
    // A file with claims answers some names (guards against a loader that read nothing).
    if (starts.count() > 1) {
      EXPECT_GT(answered, 0u) << cols[0];
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
