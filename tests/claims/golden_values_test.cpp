// The golden table: for hand-made 837 files, the value every getter must
// give for a claim, an occurrence and a field name. Written by hand from the
// files, never captured from our own output.
//
// Rows marked "mend" pin a choice where a simpler lookup would read the
// wrong loop or the wrong code:
//   occurrence    occurrence k reads the k-th CLM's loop for every segment
//                 after the CLM, and nothing of the other CLMs' loops (a
//                 CLM's loop ends at the next CLM or HL);
//   whole code    AMT*D does not match AMT*D8 (qualifiers compared whole);
//   address       an entity without N3/N4 has no address, never the next
//                 entity's;
//   unit loop     CLAIMBILLINGPROVIDER... reads the billing provider of the
//                 claim's own group, not the one after the next HL;
//   oi loop       OISUBORDER reads the SBR of the other-payer loop that
//                 holds the OI; OIPAYERADDR... the other payer's address,
//                 not the other subscriber's;
//   2310 loop     the claim providers are read from the claim loop before
//                 the other-payer and line loops.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "claim_fixture.h"
#include "claims/claim_fields.h"

namespace {

using qv::claims::claimFieldValue;
using qv::claims::headerFieldValue;

enum class Getter { Header, Claim };

struct Golden {
  const char* fixture;
  Getter getter;
  int claim;
  int occurrence;
  const char* name;
  const char* expected;
};

constexpr const char* P5 = "837p_5010.x12";
constexpr const char* I5 = "837i_5010.x12";
constexpr const char* I4 = "837i_4010.x12";
constexpr const char* D5 = "837d_5010.x12";
constexpr Getter H = Getter::Header;
constexpr Getter C = Getter::Claim;

const std::vector<Golden>& goldenRows() {
  static const std::vector<Golden> rows = {
      // Set header and submitter (101-103).
      {P5, H, 1, 1, "TSCONTROLNUMBER", "0001"},
      {P5, H, 3, 1, "BHTREFID", "BATCH0001"},
      {P5, H, 1, 1, "SUBMITTERNAME", "EXAMPLE BILLING SERVICE"},
      {P5, H, 1, 1, "SUBMITTERID", "SUB12345"},
      {P5, H, 1, 1, "SUBMITTERCONTACT", "JANE CLERK"},
      {P5, H, 1, 1, "SUBMITTERPHONE", "5555550100"},
      {P5, H, 1, 1, "SUBMITTERCOMMQUALB", "EM"},
      {P5, H, 1, 1, "SUBMITTERCOMMNUMBERC", "5555550199"},
      {P5, H, 1, 1, "SUBMITTERADDR1", ""},
      // Receiver (104, 105); address mend: the billing provider's N3 is not the receiver's.
      {P5, H, 1, 1, "RECEIVERNAME", "EXAMPLE HEALTH PLAN"},
      {P5, H, 1, 1, "RECEIVERID", "PAYER01"},
      {P5, H, 1, 1, "RECEIVERADDR1", ""},
      {P5, H, 1, 1, "RECEIVERCITY", ""},
      // Billing and pay-to provider of the first block (106-111), whatever the claim.
      {P5, H, 3, 1, "BILLINGPROVIDERNAME", "FIRST CLINIC"},
      {P5, H, 1, 1, "BILLINGPROVIDERTYPE", "2"},
      {P5, H, 1, 1, "BILLINGPROVIDERADDR2", "SUITE 4"},
      {P5, H, 1, 1, "BILLINGPROVIDERZIP", "627011234"},
      {P5, H, 1, 1, "BILLINGPROVIDERIDCODE", "XX"},
      {P5, H, 1, 1, "BILLINGPROVIDERIDTYPE", "National Provider ID"},
      {P5, H, 1, 1, "BILLINGPROVIDERCONTACT", "BILL CONTACT"},
      {P5, H, 1, 1, "BILLINGPROVIDERCOMMNUMBERA", "5551112222"},
      {P5, H, 1, 1, "BILLINGPROVIDERSECONDARYIDCODE1", "G2"},
      {P5, H, 1, 1, "BILLINGPROVIDERSECONDARYID2", "123456789"},
      {P5, H, 1, 1, "BILLINGPROVIDERSECONDARYIDTYPE2", "Employers Identification Number"},
      {P5, H, 1, 1, "BILLINGPROVIDERSECONDARYID", ""},
      {P5, H, 1, 1, "BILLINGPROVIDERSECONDARYID3", ""},
      // The claim form asks the ID names with a running number.
      {P5, H, 1, 1, "BILLINGPROVIDERIDTYPE2", "National Provider ID"},
      {P5, H, 1, 1, "BILLINGPROVIDERID1", "1234567893"},
      {P5, H, 1, 1, "PAYTOPROVIDERADDR1", "PO BOX 500"},
      {P5, H, 1, 1, "PAYTOPROVIDERZIP", "62705"},
      {P5, H, 1, 1, "PAYTOPROVIDERNAME", ""},
      {P5, H, 1, 1, "PAYTOPROVIDERIDTYPE", ""},  // no NM108, no text
      // The claim's billing-provider group (239-244), from either getter.
      {P5, H, 1, 1, "HIERARCHIALCLAIMBILLINGPROVIDERNAME", "FIRST CLINIC"},
      {P5, H, 3, 1, "HIERARCHIALCLAIMBILLINGPROVIDERNAME", "SECOND CLINIC"},
      {P5, C, 3, 1, "HIERARCHIALCLAIMBILLINGPROVIDERCITY", "DECATUR"},
      {P5, H, 3, 1, "HIERARCHIALCLAIMBILLINGPROVIDERIDTYPE", "National Provider ID"},
      // REF*G2 comes first in the file, EI first in the REF01 list.
      {P5, H, 3, 1, "HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDCODE1", "EI"},
      {P5, H, 3, 1, "HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYID1", "987654321"},
      {P5, H, 3, 1, "HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDCODE2", "G2"},
      {P5, H, 3, 1, "HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDTYPE2", "Provider Commercial Number"},
      {P5, H, 3, 1, "HIERARCHIALCLAIMPAYTOPROVIDERADDR1", "PO BOX 900"},
      {P5, H, 1, 1, "HIERARCHIALCLAIMPAYTOPROVIDERSECONDARYIDCODE1", ""},
      // The claim unit's providers (232-237); unit loop mend: claim 2 is billed by the first clinic
      // although the second clinic's HL follows its CLMs.
      {P5, C, 2, 1, "CLAIMBILLINGPROVIDERNAME", "FIRST CLINIC"},
      {P5, C, 2, 2, "CLAIMBILLINGPROVIDERNAME", "FIRST CLINIC"},
      {P5, C, 3, 1, "CLAIMBILLINGPROVIDERCITY", "DECATUR"},
      {P5, C, 3, 1, "CLAIMBILLINGPROVIDERID", "9876543210"},
      {P5, C, 3, 1, "CLAIMBILLINGPROVIDERSECONDARYIDCODE1", "G2"},
      {P5, C, 3, 1, "CLAIMBILLINGPROVIDERSECONDARYID2", "987654321"},
      {P5, C, 2, 1, "CLAIMPAYTOPROVIDERADDR1", "PO BOX 500"},
      {P5, C, 3, 1, "CLAIMPAYTOPROVIDERZIP", "62525"},
      // The CLM (201).
      {P5, C, 1, 1, "CLAIMID", "PCN0001"},
      {P5, C, 1, 1, "CLAIMAMT", "125.50"},
      {P5, C, 1, 1, "CLAIMAMTDDDDDD_CC", "125 50"},
      {P5, C, 3, 1, "CLAIMAMTDDDDDD_CC", "80 00"},
      {P5, C, 1, 1, "PATSIGNATURESOURCE", "P"},
      {P5, C, 1, 1, "RELATEDCAUSECODE", "AA:::NY"},
      {P5, C, 1, 1, "CLEARINGIDNUMBER", "CLEAR001"},
      {P5, C, 2, 2, "CLAIMID", "PCN0003"},
      {P5, C, 2, 1, "MULTICLAIMTOTAL", "125.50"},  // 100.00 + 25.50 in cents
      {P5, C, 2, 2, "MULTICLAIMTOTAL", "125.50"},
      {P5, C, 3, 1, "MULTICLAIMTOTAL", "80.00"},
      // Claim numbers: below 1 nothing, beyond the count the last claim.
      {P5, C, 0, 1, "CLAIMID", ""},
      {P5, C, -1, 1, "SUBLNAME", ""},
      {P5, C, 9, 1, "CLAIMID", "PCN0004"},
      {P5, C, 2, 3, "CLAIMID", ""},
      // Dates, indicators, references, amounts, notes (202).
      {P5, C, 1, 1, "ONSETOFILLNESDATE", "20240101"},
      {P5, C, 1, 1, "ACCIDENTDATE", "20240102"},
      {P5, C, 1, 1, "ADJUDDATE", "20240201"},
      {P5, C, 2, 1, "ONSETOFILLNESDATE", ""},  // occurrence mend: CLM 2's date is not CLM 1's
      {P5, C, 2, 2, "ONSETOFILLNESDATE", "20240105"},
      {P5, C, 2, 1, "ICNDCN", ""},
      {P5, C, 2, 2, "ICNDCN", "ORIG0001"},
      // The second clinic's block after claim 2's last CLM belongs to no CLM of claim 2.
      {P5, C, 2, 2, "EMPLOYERIDNUM", ""},
      {P5, C, 1, 1, "EMPLOYERIDNUM", ""},
      {P5, C, 1, 1, "RETURNTOWORKDATE", ""},
      {P5, C, 1, 1, "PROVSIGNATUREONFILE", "Yes"},
      {P5, C, 1, 1, "PROVACCEPTASSIGNMENTCODE", "Assigned"},
      {P5, C, 1, 1, "BENEFITINDICATOR", "Yes"},
      {P5, C, 1, 1, "RELEASEOFINFORMATION", "Yes"},
      {P5, C, 1, 1, "RELATEDCAUSE", "Auto Accident"},
      {P5, C, 2, 1, "PROVSIGNATUREONFILE", "No"},
      {P5, C, 2, 2, "PROVACCEPTASSIGNMENTCODE", "Not Assigned"},
      {P5, C, 2, 2, "BENEFITINDICATOR", "No"},
      {P5, C, 3, 1, "PROVSIGNATUREONFILE", ""},
      {P5, C, 1, 1, "PATIENTAMOUNTPAID", "10.00"},
      {P5, C, 1, 1, "PRIORAUTHORIZATIONNUMBER", "AUTH77"},
      {P5, C, 1, 1, "MEDICALRECORDNUMBER", "MRN42"},
      {P5, C, 1, 1, "TAXONOMYCODE", "207Q00000X"},
      {P5, C, 1, 1, "CLAIMNOTEADD", "FIRST NOTE"},
      {P5, C, 1, 1, "CLAIMNOTECER", ""},
      // Other payer (203); whole-code mend: AMT*D8 comes first and is not AMT*D.
      {P5, C, 1, 1, "COBPAYERPAIDAMT", "40.00"},
      {P5, C, 1, 1, "COBDISCOUNTAMT", "5.00"},
      {P5, C, 1, 1, "COBTAX", ""},
      {P5, C, 1, 1, "OISUBLNAME", "DOE"},
      {P5, C, 1, 1, "OISUBFNAME", "JANE"},
      {P5, C, 1, 1, "OISUBID", "OTHER99"},
      {P5, C, 1, 1, "OIPAYERNAME", "SECOND PAYER"},
      {P5, C, 1, 1, "OIPAYERID", "PAYER02"},
      {P5, C, 1, 1, "OIPAYERADDR1", "2 SECOND PAYER RD"},  // oi loop mend
      {P5, C, 1, 1, "OIPAYERCITY", "PEORIA"},
      {P5, C, 1, 1, "OIPAYERZIP", "61601"},
      {P5, C, 1, 1, "OISUBORDER", "Secondary"},  // oi loop mend
      {P5, C, 2, 1, "OISUBORDER", ""},
      // Facility code, diagnoses, K3 (204).
      {P5, C, 1, 1, "FACILITYCODEVALUE", "11"},
      {P5, C, 1, 1, "POSCODE", "11"},
      {P5, C, 1, 1, "FACILITYCODEQUALIFIER", "B"},
      {P5, C, 1, 1, "FREQUENCYCODE", "1"},
      {P5, C, 1, 1, "TYPEOFBILL", "111"},
      {P5, C, 1, 1, "POSDESC", "Office"},
      {P5, C, 2, 2, "POSDESC", "Home"},
      {P5, C, 2, 2, "TYPEOFBILL", "127"},
      {P5, C, 1, 1, "PRINCIPALDX", "J069"},
      {P5, C, 1, 1, "DRG", ""},
      {P5, C, 1, 1, "SEGMENTNOTE", "M"},
      {P5, C, 1, 1, "K3DATA", "ABCDEFGHIJ"},
      {P5, C, 1, 1, "K3DATA_3_4", "CDEF"},
      {P5, C, 1, 1, "K3DATA_0_4", "ABCDEFGHIJ"},
      // Subscriber (216), always of the claim unit.
      {P5, C, 1, 1, "SUBLNAME", "DOE"},
      {P5, C, 1, 1, "SUBFNAME", "JOHN"},
      {P5, C, 1, 1, "SUBMI", "A"},
      {P5, C, 1, 1, "SUBNAMESUFIX", "JR"},
      {P5, C, 1, 1, "SUBID", "MEM123456"},
      {P5, C, 1, 1, "SUBADDR1", "200 OAK AVE"},
      {P5, C, 1, 1, "SUBZIP", "627041234"},
      {P5, C, 1, 1, "SUBDOB", "19800101"},
      {P5, C, 1, 1, "SUBSEX", "M"},
      {P5, C, 1, 1, "SUBSSN", "111223333"},
      {P5, C, 1, 1, "SUBORDERCODE", "P"},
      {P5, C, 1, 1, "SUBORDER", "Primary"},
      {P5, C, 1, 1, "SUBREL", "Self"},
      {P5, C, 1, 1, "SUBGROUPID", "GRP123"},
      {P5, C, 1, 1, "SUBGROUPNAME", "ACME GROUP"},
      {P5, C, 1, 1, "SUBCLMTYPE", "Commercial Insurance Company"},
      {P5, C, 1, 1, "SUBCLMTYPECODE", "CI"},
      {P5, C, 2, 2, "SUBLNAME", "ROE"},
      {P5, C, 2, 1, "SUBCLMTYPECODE", "MC"},
      {P5, C, 3, 1, "SUBREL", ""},
      // Payer (217); address mend: claim 3's payer has no N3, the patient's is not its.
      {P5, C, 1, 1, "PAYERNAME", "EXAMPLE HEALTH PLAN"},
      {P5, C, 1, 1, "PAYERID", "PAYER01"},
      {P5, C, 1, 1, "PAYERADDR1", "PO BOX 1"},
      {P5, C, 1, 1, "PAYERCITY", "CHICAGO"},
      {P5, C, 1, 1, "PAYERSTATE", "IL"},
      {P5, C, 3, 1, "PAYERNAME", "OTHER PLAN"},
      {P5, C, 3, 1, "PAYERADDR1", ""},
      {P5, C, 1, 1, "PAYERST", ""},
      // Patient (218).
      {P5, C, 3, 1, "PATLNAME", "POE"},
      {P5, C, 3, 1, "PATFNAME", "KID"},
      {P5, C, 3, 1, "PATADDR1", "5 CHILD LN"},
      {P5, C, 3, 1, "PATDOB", "20100505"},
      {P5, C, 3, 1, "PATSEX", "F"},
      {P5, C, 3, 1, "PATREL", "Child"},
      {P5, C, 1, 1, "PATLNAME", ""},
      {P5, C, 3, 1, "PROPERYCASUALTYCLAIMNUMBER", ""},
      // 2310 providers (219-222); 2310 loop mend: claim 2's first CLM has no rendering provider.
      {P5, C, 1, 1, "REFLNAME", "REFER"},
      {P5, C, 1, 1, "REFFNAME", "RITA"},
      {P5, C, 1, 1, "REFID", "1111111111"},
      {P5, C, 1, 1, "REFIDTYPE", "National Provider ID"},
      {P5, C, 1, 1, "REFSECONDARYIDCODE1", "G2"},
      {P5, C, 1, 1, "REFSECONDARYID1", "R1"},
      {P5, C, 1, 1, "RENLNAME", "RENDER"},
      {P5, C, 1, 1, "RENIDTYPECODE", "XX"},
      {P5, C, 1, 1, "RENSECONDARYIDCODE1", "G2"},
      {P5, C, 1, 1, "RENSECONDARYIDTYPE2", "Location Number"},
      {P5, C, 1, 1, "RENSECONDARYID2", "456"},
      {P5, C, 2, 1, "RENLNAME", ""},
      {P5, C, 2, 2, "RENLNAME", "SECOND"},
      {P5, C, 1, 1, "ATTENDLNAME", ""},
      // Facility and service location (223, 224): a 5010 file reads NM1*77.
      {P5, C, 1, 1, "FACILITYNAME", "CITY CLINIC"},
      {P5, C, 1, 1, "FACILITYCITY", "SPRINGFIELD"},
      {P5, C, 1, 1, "SERVICELOCATIONNAME", "CITY CLINIC"},
      {P5, C, 1, 1, "SERVICELOCATIONADDR1", "9 ELM ST"},
      {P5, C, 1, 1, "ILABNAME", ""},
      // Payer blocks (238).
      {P5, C, 1, 1, "PRIMARYGROUPID", "GRP123"},
      {P5, C, 1, 1, "PRIMARYINSURANCETYPECODE", ""},
      {P5, C, 1, 1, "PRIMARYSUBLNAME", "DOE"},
      {P5, C, 1, 1, "PRIMARYSUBADDR1", "200 OAK AVE"},
      {P5, C, 1, 1, "PRIMARYSUBDOB", "19800101"},
      {P5, C, 1, 1, "PRIMARYPAYERNAME", "EXAMPLE HEALTH PLAN"},
      {P5, C, 1, 1, "PRIMARYPAYERCITY", "CHICAGO"},
      {P5, C, 1, 1, "SECONDARYGROUPID", "SGRP"},
      {P5, C, 1, 1, "SECONDARYGROUPNAME", "SECOND GROUP"},
      {P5, C, 1, 1, "SECONDARYSUBFNAME", "JANE"},
      {P5, C, 1, 1, "SECONDARYPAYERNAME", "SECOND PAYER"},
      {P5, C, 1, 1, "SECONDARYPAYERADDR1", "2 SECOND PAYER RD"},
      {P5, C, 1, 1, "TERTIARYGROUPID", ""},
      // Prior payment (246), names without a value (999), unknown names.
      {P5, C, 1, 1, "PAYERPRIORPAYMENT", ""},
      {P5, C, 1, 1, "PATMSTAT", ""},
      {P5, C, 1, 1, "NOSUCHFIELD", ""},
      {P5, H, 1, 1, "NOSUCHFIELD", ""},
      // Each getter answers only its own groups.
      {P5, H, 1, 1, "CLAIMID", ""},
      {P5, C, 1, 1, "SUBMITTERNAME", ""},
      // ---- 837I 5010 -------------------------------------------------------
      // NM1*41 without a name: every submitter value but the name is empty.
      {I5, H, 1, 1, "SUBMITTERNAME", ""},
      {I5, H, 1, 1, "SUBMITTERID", ""},
      {I5, H, 1, 1, "SUBMITTERCONTACT", ""},
      {I5, H, 1, 1, "SUBMITTERADDR1", ""},
      {I5, H, 1, 1, "BHTREFID", "INST0001"},
      {I5, C, 1, 1, "TYPEOFBILL", "131"},
      {I5, C, 1, 1, "POSDESC", ""},
      {I5, C, 1, 1, "DISCHARGEHOUR", "1130"},
      {I5, C, 1, 1, "DISCHARGEDATE", "1130"},
      {I5, C, 1, 1, "STATEMENTDATE", "20240101-20240103"},
      {I5, C, 1, 1, "ADMISSIONDATETIME", "202401010800"},
      {I5, C, 1, 1, "ADMISSIONTYPECODE", "1"},
      {I5, C, 1, 1, "ADMISSIONTYPE", "Emergency"},
      {I5, C, 1, 1, "ADMISSIONSOURCE", "Emergency Room"},
      {I5, C, 1, 1, "PATIENTSTATUSCODE", "01"},
      {I5, C, 1, 1, "PATIENTSTATUS", "Discharged to home or self care (routine discharge)"},
      {I5, C, 1, 1, "MEDICALRECORDNUMBER", "MRI1"},
      {I5, C, 1, 1, "PRINCIPALDX", "I10"},
      {I5, C, 1, 1, "ADMITDX", "R079"},
      {I5, C, 1, 1, "ECODE", "W19"},
      {I5, C, 1, 1, "DRG", "470"},
      {I5, C, 1, 1, "FACILITYNAME", "ANNEX BUILDING"},
      {I5, C, 1, 1, "FACILITYADDR1", "2 ANNEX RD"},
      {I5, C, 1, 1, "FACILITYIDTYPE", "National Provider ID"},
      {I5, C, 1, 1, "ATTENDLNAME", "ATTEND"},
      {I5, C, 1, 1, "ATTENDSECONDARYIDCODE1", "0B"},
      {I5, C, 1, 1, "ATTENDSECONDARYIDTYPE1", "State Licence Number"},
      {I5, C, 1, 1, "ATTENDSECONDARYID1", "LIC1"},
      {I5, C, 1, 1, "OPERATEFNAME", "OSCAR"},
      {I5, C, 1, 1, "OPERATESECONDARYIDCODE1", ""},
      // HI repeats: two digits are the element of the first HI of the qualifier,
      // a letter picks the k-th HI; ICD-10 qualifiers first.
      {I5, C, 1, 1, "OTHERDX01", "E119"},
      {I5, C, 1, 1, "OTHERDX02", "N179"},
      {I5, C, 1, 1, "OTHERDX2", ""},
      {I5, C, 1, 1, "OTHERDX13", ""},
      {I5, C, 1, 1, "PRINCIPLEPROC", "0DB64Z3"},       // BBR mend
      {I5, C, 1, 1, "PRINCIPLEPROCDATE", "20240102"},  // BBR mend
      {I5, C, 1, 1, "OTHERPROC01", "0DT70ZZ"},          // BBQ mend
      {I5, C, 1, 1, "OTHERPROC02", "0FB20ZX"},
      {I5, C, 1, 1, "OTHERPROCA02", "0FB20ZX"},
      {I5, C, 1, 1, "OTHERPROCDATE02", "20240103"},
      {I5, C, 1, 1, "OTHERPROCDATEA01", ""},
      {I5, C, 1, 1, "OCCURRENCECODE02", "42"},
      {I5, C, 1, 1, "OCCURRENCEDATE01", "20240101"},
      {I5, C, 1, 1, "OCCURRENCEDATEA01", "20240101"},
      {I5, C, 1, 1, "OCCURRENCESPAN01", "70"},
      {I5, C, 1, 1, "VALUECODE02", "80"},
      {I5, C, 1, 1, "VALUEAMOUNT01", "1500.00"},
      {I5, C, 1, 1, "CONDITIONCODE02", "39"},
      {I5, C, 1, 1, "conditioncodea02", "39"},
      {I5, C, 1, 1, "CONDITIONCODEB01", ""},
      {I5, C, 1, 1, "TREATMENTCODE01", ""},
      // Institutional lines.
      {I5, C, 1, 1, "CLAIMTYPE", "Institutional"},
      {I5, C, 1, 1, "ILINE1", "SV2"},
      {I5, C, 1, 1, "ILINE4", ""},
      {I5, C, 1, 1, "IREVCODE1", "0450"},
      {I5, C, 1, 1, "IPROCTYPE1", "HC"},
      {I5, C, 1, 1, "IPROC1", "99284"},
      {I5, C, 1, 1, "IMODA1", "25"},
      {I5, C, 1, 1, "IAMT1", "1000.00"},
      {I5, C, 1, 1, "IUNITSTYPE1", "Unit"},
      {I5, C, 1, 1, "IUNITSTYPE3", "Days"},
      {I5, C, 1, 1, "IUNITSQTY2", "3"},
      {I5, C, 1, 1, "IUNITS2", "3"},
      {I5, C, 1, 1, "IUNITSRATE1", "1000"},
      {I5, C, 1, 1, "IDOS1", "20240101"},
      {I5, C, 1, 1, "NDCCODE2", "00002143380"},
      {I5, C, 1, 1, "NDCUNITS2", "2"},
      {I5, C, 1, 1, "NDCCODE1", ""},
      {I5, C, 1, 1, "IADJUDID3", "PAYERX"},
      {I5, C, 1, 1, "IADJUDAMT3", "150.00"},
      {I5, C, 1, 1, "IADJUDDATE3", "20240301"},
      {I5, C, 1, 1, "IREVCODE", ""},
      // ---- 837I 4010 -------------------------------------------------------
      {I4, H, 1, 1, "SUBMITTERNAME", "OLD SUBMITTER"},
      {I4, H, 1, 1, "BILLINGPROVIDERIDTYPE", "Employers ID"},
      {I4, C, 1, 1, "ADMISSIONTYPE", "Error = "},
      {I4, C, 1, 1, "ADMISSIONSOURCE", "Physician Referal"},
      {I4, C, 1, 1, "PATIENTSTATUS", "Still patient or or expected to return to outpatient services"},
      {I4, C, 1, 1, "FACILITYNAME", "OLD FACILITY"},  // NM1*FA before 5010
      {I4, C, 1, 1, "FACILITYCITY", "OLDTOWN"},
      {I4, C, 1, 1, "FACILITYIDCODE", "FI"},
      {I4, C, 1, 1, "FACILITYIDTYPE", ""},
      {I4, C, 1, 1, "SERVICELOCATIONNAME", "SERVICE SITE"},
      {I4, C, 1, 1, "PRINCIPALDX", "4019"},
      {I4, C, 1, 1, "OTHERDX01", "25000"},
      {I4, C, 1, 1, "OTHERDXA02", "4280"},
      {I4, C, 1, 1, "PRINCIPLEPROC", "8154"},
      {I4, C, 1, 1, "PRINCIPLEPROCDATE", "20231202"},
      {I4, C, 1, 1, "DX1", "4019"},
      {I4, C, 1, 1, "DX1_XX", "401 9"},
      {I4, C, 1, 1, "CLAIMTYPE", "Institutional"},
      {I4, C, 1, 1, "IPROC1", "J1234"},
      // ---- 837P 5010 lines and repeats --------------------------------------
      {P5, C, 1, 1, "CLAIMTYPE", "Professional"},
      {P5, C, 1, 1, "PROC1", "99213"},
      {P5, C, 1, 1, "PROC01", "99213"},
      {P5, C, 1, 1, "PROC", ""},
      {P5, C, 1, 1, "PROC3", ""},
      {P5, C, 1, 1, "PPROC2", "87880"},
      {P5, C, 1, 1, "MODA1", "25"},
      {P5, C, 1, 1, "AMT2", "25.50"},
      {P5, C, 1, 1, "DDDDDD_CC1", "100 00"},
      {P5, C, 1, 1, "DDDDDD_CC2", "25 50"},
      {P5, C, 1, 1, "UNITS2", "2"},
      {P5, C, 1, 1, "POSLINECODE1", "12"},
      {P5, C, 1, 1, "POSLINEDESC1", "Home"},
      {P5, C, 1, 1, "DXLINK1", "1"},
      {P5, C, 1, 1, "SUPDXLINKB1", "2"},
      {P5, C, 1, 1, "DOS2", "20240110"},
      {P5, C, 1, 1, "MM_DD_YY_DOSF1", "01 05 18"},
      {P5, C, 1, 1, "MM_DD_YY_DOST1", "01 07 18"},
      {P5, C, 1, 1, "MM_DD_YY_DOSF2", "01 10 24"},
      {P5, C, 1, 1, "MM_DD_YY_DOST2", ""},
      {P5, C, 1, 1, "LINEITEMCONTROLNUMBER1", "LINE1"},
      {P5, C, 1, 1, "PRICEAMT1", ""},
      {P5, C, 2, 1, "PROC1", "99212"},
      {P5, C, 2, 2, "PROC1", "99211"},
      {P5, C, 2, 2, "CLAIMTYPE", "Professional"},
      {P5, C, 1, 1, "DX1", "J069"},
      {P5, C, 1, 1, "DX3", "R05"},
      {P5, C, 1, 1, "DX1_XX", "J06 9"},
      {P5, C, 1, 1, "DX3_XX", "R05"},
      {P5, C, 1, 1, "DX4_XX", "R51"},
      {P5, C, 1, 1, "DX10", "R5A"},  // HI10, not HI01
      {P5, C, 1, 1, "DX11", ""},
      // OTHERDX01 is the first ABF HI's, not the principal diagnosis HI's second element.
      {P5, C, 1, 1, "OTHERDX01", "E119"},
      {P5, C, 1, 1, "OTHERDX02", "2500"},
      {P5, C, 1, 1, "OTHERDXA02", "2500"},
      {P5, C, 1, 1, "OTHERDXB01", "V700"},  // counts BF only, not ABF
      {P5, C, 1, 1, "OTHERDXC01", ""},
      // ---- 837D 5010 -------------------------------------------------------
      {D5, C, 1, 1, "CLAIMTYPE", "Dental"},
      {D5, C, 1, 1, "DPROC1", "D2391"},
      {D5, C, 1, 1, "DMODA1", "XX"},
      {D5, C, 1, 1, "DAMT1", "125.00"},
      {D5, C, 1, 1, "DAMT2", "50"},
      {D5, C, 1, 1, "TOOTH1", "3"},
      {D5, C, 1, 1, "TOOTH2", "14"},
      {D5, C, 1, 1, "TOOTHSURFACE1", "Mesial"},
      {D5, C, 1, 1, "TOOTHSURFACE2", "Occlusal"},
      {D5, C, 1, 1, "TOOTHSURFACE3", "Distal"},
      {D5, C, 1, 1, "TOOTHSURFACE4", ""},
      // Per line: line 1's own surfaces; line 2's TOO has none.
      {D5, C, 1, 1, "DTOOTHSURFACE1.1", "Mesial"},
      {D5, C, 1, 1, "DTOOTHSURFACE1.3", "Distal"},
      {D5, C, 1, 1, "DTOOTHSURFACE2.1", ""},
      {D5, C, 1, 1, "DTOOTHSURFACE1", ""},
      {D5, C, 1, 1, "DUNITS1", ""},
      {D5, C, 1, 1, "DLINEITEMCONTROLNUMBER1", ""},
      {D5, C, 1, 1, "DX1", ""},
      {D5, C, 1, 1, "SUBGROUPID", "DGRP"},
      {D5, H, 1, 1, "BILLINGPROVIDERCITY", "MOLAR"},
  };
  return rows;
}

class GoldenValues : public ::testing::Test {};

TEST_F(GoldenValues, EveryRowGivesItsValue) {
  std::map<std::string, std::unique_ptr<qvtest::LoadedClaims>> files;
  const qv::claims::UserExportFields noUserFields;
  for (const Golden& g : goldenRows()) {
    auto& loaded = files[g.fixture];
    if (!loaded) loaded = std::make_unique<qvtest::LoadedClaims>(g.fixture);
    const qv::claims::ClaimRef claim = loaded->claim(g.claim, g.occurrence);
    const std::string value = g.getter == Getter::Header ? headerFieldValue(claim, g.name, noUserFields)
                                                         : claimFieldValue(claim, g.name, noUserFields);
    EXPECT_EQ(value, g.expected) << g.fixture << " claim " << g.claim << " occurrence " << g.occurrence << " "
                                 << g.name;
  }
}

}  // namespace
