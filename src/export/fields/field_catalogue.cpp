/*
 * Builds the field catalogues an export offers, lists of name, description and width rows, one per
 * set type and, for 837, one per claim kind; it also builds the definition chain that turns field
 * names back into rows. The catalogues are put together from constant tables: plain rows are
 * copied as they stand, numbered families are repeated per line or per occurrence with the number
 * added to stem and description, and the other-insurance rows are repeated for the primary,
 * secondary and tertiary payer. fullCatalogue, for the four known types, and reducedCatalogue,
 * always, rewrite v7map.log in the given folder, the log that loading an export map later appends
 * to. rowsOfSelection and rowOfName look names up by prefix in a built catalogue, while
 * definitionChain matches names against its own ordered list of tests, built once from the same
 * tables.
 */
#include "export/fields/field_catalogue.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "claims/claim_fields.h"
#include "platform/files/files.h"

namespace qv::exporting {
namespace {

// A plain row: its name, description and width (kind H, type C).
struct PlainRow {
  const char* name;
  const char* description;
  int width;
};

// A numbered family: the stem, the words of its description and the width.
// The row is the stem followed by the number; the description the words, a
// blank and the number, unless numbered is false.
struct Family {
  const char* stem;
  const char* description;
  int width;
  // False for families whose rows share one description; e.g. PRICEREF3 is described only as
  // "Price Reference".
  bool numbered = true;
};

// The three-value form leaves kind and type to the struct's defaults; the 835 totals are the only
// rows in this file built with both given.
ExportFieldDefinition plain(const PlainRow& r) { return {r.name, r.description, r.width}; }

ExportFieldDefinition numberedRow(const Family& f, const std::string& number) {
  std::string description = f.description;
  if (f.numbered) description += " " + number;
  return {std::string(f.stem) + number, description, f.width};
}

// Zero-pads to two digits for the twelve-occurrence groups and the 835 service lines: 7 gives
// "07", so rows run from OTHERDX01 to OTHERDX12.
std::string twoDigits(int n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

// ---- 837 --------------------------------------------------------------------

constexpr PlainRow kHead837[] = {
    {"SUBFNAME", "Subscriber First Name", 35},     {"SUBLNAME", "Subscriber Last Name", 35},
    {"SUBMI", "Subscriber Middle Initial", 1},     {"SUBNAMEPREFIX", "Subscriber Name Prefix", 15},
    {"SUBNAMESUFIX", "Subscriber Name Suffix", 15}, {"SUBIDCODE", "Subscriber ID Code", 35},
    {"SUBADDR1", "Subscriber Address 1", 35},      {"SUBADDR2", "Subscriber Address 2", 35},
    {"SUBCITY", "Subscriber City", 35},            {"SUBST", "Subscriber State", 2},
    {"SUBZIP", "Subscriber Zip", 11},              {"SUBSEX", "Subscriber Sex", 1},
    {"SUBMSTATUS", "Subscriber Marital Status", 10}, {"SUBDOB", "Subscriber Date of Birth", 12},
    {"SUBREL", "Subscriber Relationship", 10},     {"SUBORDER", "Coverage Order", 10},
    {"PAYERNAME", "Payer", 35},                    {"PAYERADDR1", "Payer Address 1", 35},
    {"PAYERADDR2", "Payer Address 2", 35},         {"PAYERCITY", "Payer City", 35},
    {"PAYERST", "Payer State", 2},                 {"PAYERZIP", "Payer Zip", 11},
    {"PATFNAME", "Patient First Name", 35},        {"PATLNAME", "Patient Last Name", 35},
    {"PATMI", "Patient Middle Initial", 1},        {"PATNAMEPREFIX", "Patient Name Prefix", 5},
    {"PATNAMESUFIX", "Patient Name Suffix", 5},    {"PATADDR1", "Patient Address 1", 35},
    {"PATADDR2", "Patient Address 2", 35},         {"PATCITY", "Patient City", 35},
    {"PATST", "Patient State", 2},                 {"PATZIP", "Patient Zip", 11},
    {"PATSEX", "Patient Sex", 1},                  {"PATMSTAT", "Patient Marital Status", 10},
    {"PATDOB", "Patient Date of Birth", 12},       {"PATREL", "Patient Subscriber Relation", 12},
    {"CLAIMID", "Claim ID", 20},                   {"CLAIMAMT", "Claim Amount", 16},
};

// Dental's place-of-service row, 3 wide against the professional one's 4; both are named POSCODE.
constexpr PlainRow kDentalPlaceOfService = {"POSCODE", "Place of Service Code", 3};
constexpr PlainRow kRendering[] = {
    {"RENLNAME", "Rendering Provider Last Name", 35},
    {"RENFNAME", "Rendering Provider First Name", 35},
    {"RENID", "Rendering Provider ID", 20},
    {"RENIDTYPE", "Rendering Provider ID Type", 20},
    {"RENSECONDARYID1", "Rendering Provider Secondary ID 1", 20},
    {"RENSECONDARYIDTYPE1", "Rendering Provider Secondary ID Type 1", 20},
    {"RENSECONDARYID2", "Rendering Provider Secondary ID 2", 20},
    {"RENSECONDARYIDTYPE2", "Rendering Provider Secondary ID Type 2", 20},
    {"RENSECONDARYID3", "Rendering Provider Secondary ID 3", 20},
    {"RENSECONDARYIDTYPE3", "Rendering Provider Secondary ID Type 3", 20},
};
const Family kDentalLine[] = {
    {"DPROC", "Procedure Code Line", 7},  {"DMODA", "Modifier A Line", 3},   {"DMODB", "Modifier B Line", 3},
    {"DMODC", "Modifier C Line", 3},      {"DDOS", "Date of service Line", 16}, {"DAMT", "Procedure Amount Line", 16},
    {"DUNITS", "Units Line", 5},          {"TOOTH", "Tooth Number", 10},     {"TOOTHSERFACE", "Tooth Serface", 10},
    {"PRICEAMT", "Price Amount Line", 10}, {"PRICEREF", "Price Reference", 20, false},
    {"ADJUDID", "Adjudication ID", 20, false},
};

constexpr PlainRow kProfessionalPlaceOfService = {"POSCODE", "Place of Service Code", 4};
constexpr PlainRow kDiagnoses[] = {
    {"DX1", "Diagnosis 1", 7}, {"DX2", "Diagnosis 2", 7}, {"DX3", "Diagnosis 3", 7},
    {"DX4", "Diagnosis 4", 7}, {"DX5", "Diagnosis 5", 7},
};
// Catalogue rows of the professional line procedure read PPROC1 to PPROC10.
const Family kProfessionalLine[] = {
    {"PPROC", "Procedure Code Line", 7}, {"MODA", "Modifier A Line", 3},  {"MODB", "Modifier B Line", 3},
    {"MODC", "Modifier C Line", 3},      {"DOS", "Date of service Line", 16}, {"AMT", "Procedure Amount Line", 16},
    {"UNITS", "Units Line", 5},          {"DXLINK", "Diagnosis Line Line", 8},
    {"POSLINECODE", "Place of Service Line", 5}, {"PRICEAMT", "Price Amount Line", 10},
    {"PRICEREF", "Price Reference", 20, false}, {"ADJUDID", "Adjudication ID", 20, false},
};

constexpr PlainRow kInstitutionalMiddle[] = {
    {"ADMISSIONDATETIME", "Admission Date Time", 10},
    {"ADMISSIONTYPE", "Admission Type", 15},
    {"ADMISSIONSOURCE", "Admission Source", 15},
    {"PATIENTSTATUS", "Patient Status", 15},
    {"DISCHARGEHOUR", "Discharge Hour", 10},
    {"STATEMENTDATE", "Statement Date", 16},
    {"MEDICALRECORDNUMBER", "Medical Record Number", 20},
    {"FACILITYCODEVALUE", "Facility Code Value", 5},
    {"FREQUENCYTYPECODE", "Frequency Type Code", 5},
    {"PRINCIPALDX", "Principal Diagnosis", 10},
    {"ADMITDX", "Admitting Diagnosis", 10},
    {"ATTENDLNAME", "Attending Physician Last Name", 35},
    {"ATTENDFNAME", "Attending Physician First Name", 35},
    {"ATTENDID", "Attending Physician ID", 20},
    {"ATTENDIDTYPE", "Attending Physician ID Type", 20},
    {"ATTENDSECONDARYID1", "Attending Physician Secondary ID 1", 20},
    {"ATTENDSECONDARYIDTYPE1", "Attending Physician Secondary ID Type 1", 20},
    {"OPERATELNAME", "Operating Physician Last Name", 35},
    {"OPERATEFNAME", "Operating Physician First Name", 35},
    {"OPERATEID", "Operating Physician ID", 20},
    {"OPERATEIDTYPE", "Operating Physician ID Type", 20},
    {"OPERATESECONDARYID1", "Operating Physician Secondary ID 1", 20},
    {"OPERATESECONDARYIDTYPE1", "Operating Physician Secondary ID Type 1", 20},
};
// Both rows share one description, trailing blank included.
constexpr PlainRow kPrincipalProcedure[] = {
    {"PRINCIPLEPROCDATE", "Principle Procedure ", 12},
    {"PRINCIPLEPROC", "Principle Procedure ", 10},
};
// Single families for the institutional occurrence groups; addTwelve numbers them 01 to 12, or 01
// to 10 for the value group, and alternates families that are given together: OCCURRENCECODE01,
// OCCURRENCEDATE01, OCCURRENCECODE02, …
const Family kOtherDiagnosis = {"OTHERDX", "Other Diagnosis", 10};
const Family kOtherProcedure = {"OTHERPROC", "Other Procedure", 10};
const Family kOccurrenceSpan = {"OCCURRENCESPAN", "Occurrence Span", 16};
const Family kOccurrenceCode = {"OCCURRENCECODE", "Occurance Code", 10};
const Family kOccurrenceDate = {"OCCURRENCEDATE", "Occurrence Date", 12};
const Family kValueCode = {"VALUECODE", "Value Code", 10};
const Family kValueAmount = {"VALUEAMOUNT", "Value Amount", 10};
const Family kValueQuantity = {"VALUEQTY", "Value Quantity", 10};
const Family kConditionCode = {"CONDITIONCODE", "Condition Code", 10};
const Family kConditionDate = {"CONDITIONDATE", "Condition Date", 12};
const Family kTreatmentCode = {"TREATMENTCODE", "Treatment Code", 10};
// Institutional service lines, numbered without padding, from IREVCODE1 to IDOS10.
const Family kInstitutionalLine[] = {
    {"IREVCODE", "Revenue Code Line", 10}, {"IPROC", "Service Code Line", 10}, {"IMODA", "Modifier A Line", 5},
    {"IMODB", "Modifier B Line", 5},       {"IMODC", "Modifier C Line", 5},    {"IAMT", "Service Amount Line", 16},
    {"IUNITS", "Units Line", 5},           {"IDOS", "Service Date Line", 12},
};
constexpr PlainRow kInstitutionalEnd[] = {
    {"DRG", "Diagnosis Related Group", 20},
    {"K3DATA", "K3 File Information", 50},
};

// The other-insurance rows, one set per payer order; each description
// begins with the order's prefix.
struct OtherInsuranceRow {
  const char* suffix;
  const char* words;
  int width;
};
// A width of 0 marks the two rows whose width addOtherInsurance sets by payer order; every row
// gets the order's name in front of its suffix and its words.
constexpr OtherInsuranceRow kOtherInsurance[] = {
    {"SUBLNAME", "Insurance Subscriber Last Name", 35},
    {"SUBFNAME", "Insurance Subscriber Last Name", 35},
    {"SUBMI", "Insurance Subscriber Middle Initial", 0},  // width by order
    {"PAYERNAME", "Insurance Payer Name", 35},
    {"PAYERADDR1", "Insurance Payer Address 1", 35},
    {"PAYERADDR2", "Insurance Payer Address 2", 35},
    {"PAYERCITY", "Insurance Payer City", 35},
    {"PAYERSTATE", "Insurance Payer State", 2},
    {"PAYERZIP", "Insurance Payer Zip", 0},  // width by order
    {"GROUPNAME", "Insurance Group Name", 35},
    {"GROUPID", "Insurance Group ID", 20},
    {"SUBID", "Insurance Subscriber ID", 20},
    {"PAYERID", "Insurance Payer ID", 20},
};

// These rows and the three other-insurance blocks close every 837 catalogue, whatever the claim
// kind.
constexpr PlainRow kTailBeforeInsurance[] = {
    {"PATIENTAMOUNTPAID", "Patient Amount Paid", 12},
    {"TOTALPURCHASEDSERVICEAMOUNT", "Total Purchased Service Amount", 12},
    {"PROVSIGNATUREONFILE", "Provider Signature on File", 20},
    {"PROVACCEPTASSIGNMENTCODE", "Provider Accept Assignment Code", 5},
    {"BENEFITINDICATOR", "Benefit Assignment Indicator", 5},
    {"RELEASEOFINFORMATION", "Release of Information", 5},
    {"RELATEDCAUSECODE", "Related Cause Code", 5},
    {"CLEARINGIDNUMBER", "Clearinghouse ID Number", 20},
};
constexpr PlainRow kTailAfterInsurance[] = {
    {"BILLINGPROVIDERNAME", "Billing Provider Name", 35},
    {"BILLINGPROVIDERADDR1", "Billing Provider Address 1", 35},
    {"BILLINGPROVIDERADDR2", "Billing Provider Address 2", 35},
    {"BILLINGPROVIDERCITY", "Billing Provider City", 35},
    {"BILLINGPROVIDERST", "Billing Provider State", 2},
    {"BILLINGPROVIDERZIP", "Billing Provider Zip", 12},
    {"BILLINGPROVIDERID", "Billing Provider ID", 20},
    {"BILLINGPROVIDERIDTYPE", "Billing Provider ID Type", 20},
    {"BILLINGPROVIDERSECONDARYID1", "Billing Provider Secondary ID 1", 20},
    {"BILLINGPROVIDERSECONDARYIDTYPE1", "Billing Provider Secondary ID Type 1", 20},
    {"BILLINGPROVIDERSECONDARYID2", "Billing Provider Secondary ID 2", 20},
    {"BILLINGPROVIDERSECONDARYIDTYPE2", "Billing Provider Secondary ID Type 2", 20},
    {"BILLINGPROVIDERSECONDARYID3", "Billing Provider Secondary ID 3", 20},
    {"BILLINGPROVIDERSECONDARYIDTYPE3", "Billing Provider Secondary ID Type 3", 20},
    {"SUBMITTERNAME", "Submitter Name", 35},
    {"SUBMITTERADDR1", "Submitter Address 1", 35},
    {"SUBMITTERADDR2", "Submitter Address 2", 35},
    {"SUBMITTERCITY", "Submitter City", 35},
    {"SUBMITTERST", "Submitter State", 2},
    {"SUBMITTERZIP", "Submitter Zip", 14},
};

void addLines(FieldCatalogue& out, const Family* families, std::size_t count, int lines) {
  for (int n = 1; n <= lines; ++n)
    for (std::size_t f = 0; f < count; ++f) out.push_back(numberedRow(families[f], std::to_string(n)));
}

// Like addLines but with two-digit numbers and 12 occurrences unless last asks for fewer; families
// given together alternate per number.
void addTwelve(FieldCatalogue& out, std::initializer_list<Family> families, int last = 12) {
  for (int n = 1; n <= last; ++n)
    for (const Family& f : families) out.push_back(numberedRow(f, twoDigits(n)));
}

// Adds 13 rows for each of PRIMARY, SECONDARY and TERTIARY, 39 in all. SUBMI is 3 wide for PRIMARY
// and 2 otherwise; PAYERZIP is 14 wide for SECONDARY and 12 otherwise. Names join without a blank
// (PRIMARYSUBMI), descriptions with one (PRIMARY Insurance Subscriber Middle Initial).
void addOtherInsurance(FieldCatalogue& out) {
  for (const char* prefix : {"PRIMARY", "SECONDARY", "TERTIARY"}) {
    const bool primary = std::string_view(prefix) == "PRIMARY";
    const bool secondary = std::string_view(prefix) == "SECONDARY";
    for (const OtherInsuranceRow& r : kOtherInsurance) {
      int width = r.width;
      if (std::string_view(r.suffix) == "SUBMI") width = primary ? 3 : 2;
      if (std::string_view(r.suffix) == "PAYERZIP") width = secondary ? 14 : 12;
      out.push_back({std::string(prefix) + r.suffix, std::string(prefix) + " " + r.words, width});
    }
  }
}

// 67 rows: 8 before the insurance blocks, 39 in them, 20 after.
void addTail837(FieldCatalogue& out) {
  for (const PlainRow& r : kTailBeforeInsurance) out.push_back(plain(r));
  addOtherInsurance(out);
  for (const PlainRow& r : kTailAfterInsurance) out.push_back(plain(r));
}

// Every kind starts with the 38 head rows and ends with the 67 tail rows; the kind picks the
// middle. Professional totals 38 + 1 + 5 + 120 + 67 = 231 rows and dental 38 + 1 + 10 + 120 + 67 =
// 236. Unknown gets only head and tail, though fullCatalogue never passes it.
FieldCatalogue catalogue837(ClaimKind kind) {
  FieldCatalogue out;
  for (const PlainRow& r : kHead837) out.push_back(plain(r));
  switch (kind) {
    case ClaimKind::Dental:
      out.push_back(plain(kDentalPlaceOfService));
      for (const PlainRow& r : kRendering) out.push_back(plain(r));
      addLines(out, kDentalLine, std::size(kDentalLine), 10);
      break;
    case ClaimKind::Professional:
      out.push_back(plain(kProfessionalPlaceOfService));
      for (const PlainRow& r : kDiagnoses) out.push_back(plain(r));
      addLines(out, kProfessionalLine, std::size(kProfessionalLine), 10);
      break;
    // The institutional middle is 233 rows, giving 338 in the catalogue; the value group stops at
    // 10 (VALUECODE10), the other groups at 12.
    case ClaimKind::Institutional:
      for (const PlainRow& r : kInstitutionalMiddle) out.push_back(plain(r));
      addTwelve(out, {kOtherDiagnosis});
      for (const PlainRow& r : kPrincipalProcedure) out.push_back(plain(r));
      addTwelve(out, {kOtherProcedure});
      addTwelve(out, {kOccurrenceSpan});
      addTwelve(out, {kOccurrenceCode, kOccurrenceDate});
      addTwelve(out, {kValueCode, kValueAmount, kValueQuantity}, 10);
      addTwelve(out, {kConditionCode, kConditionDate});
      addTwelve(out, {kTreatmentCode});
      addLines(out, kInstitutionalLine, std::size(kInstitutionalLine), 10);
      for (const PlainRow& r : kInstitutionalEnd) out.push_back(plain(r));
      break;
    case ClaimKind::Unknown:
      break;
  }
  addTail837(out);
  return out;
}

// ---- 835 --------------------------------------------------------------------

constexpr PlainRow kClaim835Head[] = {
    {"CLAIMPATCTL", "Claim Patient Control Number", 20},
    {"CLAIMSTATUSCODE", "Claim Staus Code", 2},
    {"CLAIMSTATUSDESC", "Claim Status Description", 35},
};
constexpr PlainRow kClaim835Codes[] = {
    {"FILIND", "Claim Filing Indicator", 2},
    {"FACILITYTYPECODE", "Facility Type Code", 5},
    {"CLAIMFREQ", "Claim Frequency", 5},
    {"CLMADJGRPCODE", "Claim Adjustment Group Code", 5},
};
const Family kClaimAdjustment[] = {
    {"CLMADJCODE", "Claim Adjustment Code", 5},
    {"CLMADJAMT", "Claim Adjustment Amount", 15},
    {"CLMADJQTY", "Claim Adjustment Quantity", 10},
};
constexpr PlainRow kClaim835Rest[] = {
    {"PATFNAME", "Patient First Name", 32},
    {"PATLNAME", "Patient Last Name", 32},
    {"PATMI", "Patient Middle Initial", 1},
    {"PATNAMESUFIX", "Patient Name Suffix", 5},
    {"PATID", "Patient ID", 15},
    {"PATIDCODE", "Patient ID Code", 15},
    {"SUBFNAME", "Subscriber First Name", 32},
    {"SUBLNAME", "Subscriber Last Name", 32},
    {"SUBMI", "Subscriber Middle Initial", 1},
    {"SUBNAMESUFIX", "Subscriber Name Suffix", 5},
    {"SUBID", "Subscriber ID", 16},
    {"SUBIDCODE", "Subscriber ID Code", 16},
    {"SERVICEPROVIDERIDCODE", "Service Provider ID Code", 16},
    {"SERVICEPROVIDERID", "Service Provider ID", 16},
    {"XOVERCARRIER", "Crossover Carrier", 34},
    {"XOVERCARRIERID", "Crossover Carrier ID", 20},
    {"XOVERCARRIERIDCODE", "Crossover Carrier ID Code", 20},
    {"COVEREDDAYS", "Covered Days", 8},
    {"DRGAMOUNT", "DRG Amount", 12},
    {"PAYABLEAMOUNT", "Payable Amount", 12},
    {"REMARKCODE1", "Remark Code 1", 10},
    {"GRPPOLNO", "Group Policy Number", 20},
    {"MEMIDNO", "Member ID Number", 20},
    {"REPCLMREFNO", "Repriced Claim Reference Number", 20},
    {"ADJREPCLMNO", "Adjusted Repriced Claim Number", 20},
    {"EIN", "Employer Identification Number", 20},
    {"AUTHNUM", "Authorization Number", 20},
    {"COCCODE", "Class of Contract Code", 5},
    {"MRIN", "Medical Record Identification Number", 20},
    {"ORIGINALREFNO", "Original Reference Number", 20},
    {"PRIORAUTHNUM", "Prior Authorization Number", 20},
    {"BENIDNUM", "Benefit ID Number", 20},
    {"INSPOLNUM", "Insurance Policy Number", 20},
    {"SSN", "Social Security Number", 10},
    {"RENPROVID", "Rendering Provider ID", 20},
    {"RENPROVIDCODE", "Rendering Provider ID Code", 5},
    {"EXPIRATIONDATE", "Expiration", 12},
    {"RECEIVEDDATE", "Received", 12},
    {"CLAIMMSTATEMENTPERIODSTART", "Claim Statement Period Start", 12},
    {"CLAIMMSTATEMENTPERIODEND", "Claim Statement Period End", 12},
    {"CLMPAYAMT", "Claim Supplemental Amount", 15},
    {"CLMPAYAMTCODE", "Claim Supplemental Amount Code", 5},
    {"CLMPAYQTY", "Claim Supplemental Quantity", 15},
    {"CLMPAYQTYCODE", "Claim Supplemental Quantity Code", 5},
};
const Family kServiceLine835[] = {
    {"SERVICECODE", "Service Code", 10},
    {"PROCEDURE", "Procedure", 10},
    {"PROCEDUREMODA", "Procedure Modifier A", 5},
    {"PROCEDUREMODB", "Procedure Modifier B", 5},
    {"PROCEDUREMODC", "Procedure Modifier C", 5},
    {"PROCEDUREMODD", "Procedure Modifier D", 5},
    {"LINECHARGEAMT", "Line Charge Amount", 18},
    {"LINEPAYAMT", "Line Charge Amount", 18},
    {"REVENUECODE", "Revenue Code", 8},
    {"LINEQTY", "Line Quantity", 5},
    {"DATEOFSERVICE", "Date of Service", 16},
    {"SERVICEDATEFROM", "Service Date From", 12},
    {"SERVICEDATETO", "Service Date To", 12},
    {"PROCADJGRPCODE", "Claim Adjustment Group Code", 5},
    {"PROCADJCODEA", "Procedure Adjustment Code A", 5},
    {"PROCREMARKCODE", "Claim Remark Code", 5},
    {"PROCADJAMT", "Procedure Adjustment Amount", 18},
    {"PROCADJCODE", "Procedure Adjustment Code", 5},
    {"SERVICEPAYINFO", "Service Payemt Inormation", 15},
    {"SERVICEPAYCODE", "Service Payment Code", 5},
    {"SERVICERENPROVID", "Rendering Provider", 20},
    {"SERVICERENPROVIDCODE", "Rendering Provider Code", 5},
    {"PROCALLOWEDAMT", "Procedure Allowed Amount", 15},
    {"PROCPERDAYLIMIT", "Procedure Per Day Limit", 15},
    {"PROCDEDUCTAMT", "Procedure Deduction Amount", 15},
    {"PROCNETBILLED", "Procedure Net Billed ", 15},
    {"PROCTAX", "Procedure Tax", 15},
    {"PROCTOTBT", "Procedure Before Tax Total", 15},
    {"PROCFMMPMCAMTA", "Federal Medicare or Medicaid Payment Mandate Category", 15},
    {"PROCFMMPMCAMTB", "Federal Medicare or Medicaid Payment Mandate Category", 15},
    {"PROCFMMPMCAMTC", "Federal Medicare or Medicaid Payment Mandate Category", 15},
    {"PROCFMMPMCAMTD", "Federal Medicare or Medicaid Payment Mandate Category", 15},
    {"PROCFMMPMCAMTE", "Federal Medicare or Medicaid Payment Mandate Category", 15},
    {"PROCNONCOVERED", "Not Covered", 15},
    {"PROCFMMPMCQTYA", "Federal Medicare or Medicaid Payment Mandate Category", 5},
    {"PROCFMMPMCQTYB", "Federal Medicare or Medicaid Payment Mandate Category", 5},
    {"PROCFMMPMCQTYC", "Federal Medicare or Medicaid Payment Mandate Category", 5},
    {"PROCFMMPMCQTYD", "Federal Medicare or Medicaid Payment Mandate Category", 5},
    {"PROCFMMPMCQTYE", "Federal Medicare or Medicaid Payment Mandate Category", 5},
};
constexpr PlainRow kTail835[] = {
    {"TRACEREFID", "Trace RefID", 20},
    {"TRACEORGID", "Trace Org ID", 20},
    {"PAYERCLAIMCODE", "Payer Claim Control", 10},
    {"PAYEEADID", "Payee Additional ID", 20},
};

FieldCatalogue catalogue835(bool shortList) {
  FieldCatalogue out;
  for (const PlainRow& r : kClaim835Head) out.push_back(plain(r));
  // The three totals are the only rows here built with an explicit kind (Totalled) and an explicit
  // type.
  out.push_back({"CLAIMTOTALCHARGE", "Claim Total Charge", 15, FieldKind::Totalled, FieldType::Text});
  out.push_back({"CLAIMTOTALPAID", "Claim Total Paid", 15, FieldKind::Totalled, FieldType::Money});
  out.push_back({"PATRESPONSIBLE", "Patient Responsibility", 15, FieldKind::Totalled, FieldType::Money});
  for (const PlainRow& r : kClaim835Codes) out.push_back(plain(r));
  // Six adjustment slots in slot order (CLMADJCODE1, CLMADJAMT1, CLMADJQTY1, CLMADJCODE2, …), 18
  // rows.
  for (int n = 1; n <= 6; ++n)
    for (const Family& f : kClaimAdjustment) out.push_back(numberedRow(f, std::to_string(n)));
  for (const PlainRow& r : kClaim835Rest) out.push_back(plain(r));
  // The short list keeps 9 service lines and the full one 99, each of 39 rows numbered from 01: 76
  // + 9 × 39 = 427 rows against 76 + 99 × 39 = 3937.
  const int lines = shortList ? 9 : 99;
  for (int n = 1; n <= lines; ++n)
    for (const Family& f : kServiceLine835) out.push_back(numberedRow(f, twoDigits(n)));
  for (const PlainRow& r : kTail835) out.push_back(plain(r));
  return out;
}

// ---- 277 and 271 ------------------------------------------------------------

constexpr PlainRow kClaimStatus277[] = {
    {"SUBFNAME", "Subscriber First Name", 35},
    {"SUBLNAME", "Subscriber Last Name", 35},
    {"SUBMI", "Subscriber Middle Initial", 35},
    {"SUBNAMEPREFIX", "Subscriber Name Prefix", 35},
    {"SUBNAMESUFIX", "Subscriber Name Suffix", 35},
    {"SUBIDCODE", "Subscriber ID Code", 35},
    {"PAYER", "Payer", 35},
    {"SUBPAYERCLAIMID", "Subscriber Payer Claim ID", 35},
    {"SUBBILLTYPEID", "Subscriber Bill Type ID", 35},
    {"SUBMRNO", "Subscriber Medical Record Number", 35},
    {"PATFNAME", "Patient First Name", 35},
    {"PATLNAME", "Patient Name", 35},
    {"PATMI", "Patient Middle Initial", 35},
    {"PATNAMEPREFIX", "Patient Name Prefix", 35},
    {"PATNAMEUFIX", "Patient Name Suffix", 35},
    {"PATIDCODE", "Patient ID Code", 35},
    {"PATPAYERCLAIMID", "Patient Payer Claim ID", 35},
    {"PATBILLTYPEID", "Patient Bill Type ID", 35},
    {"PATMRNO", "Patient Medical Record Number", 35},
    {"CLAIMTOTALAMOUNT", "Claim Total Amount", 35},
    {"CLAIMPAYMENTAMOUNT", "Claim Payment Amount", 35},
    {"CLAIMSTATUS1", "Claim Status 1", 35},
    {"CLAIMSTATUSCODE1", "Claim Status Code 1", 35},
    {"CLAIMSTATUS2", "Claim Status 2", 35},
    {"CLAIMSTATUSCODE2", "Claim Status Code 2", 35},
    {"CLAIMSTATUS3", "Claim Status 3", 35},
    {"CLAIMSTATUSCODE3", "Claim Status Code 3", 35},
    {"DATEOFSERVICE", "Date of Service", 35},
    {"CLAIMPERIODDATESTART", "Claim Period Start Date", 35},
    {"DATERECEIVEIVED", "Date Received", 35},
    {"TRACEID", "Trace ID", 35},
    {"CLAIMID", "Claim ID", 35},
    {"CLAIMAMT", "Claim Amount", 35},
};
constexpr PlainRow kEligibility271[] = {
    {"SUBFNAME", "Subscriber First Name", 35},
    {"SUBLNAME", "Subscriber Last Name", 35},
    {"SUBMI", "Subscriber Middle Initial", 35},
};

// ---- the log ----------------------------------------------------------------

struct CatalogueShape {
  const char* typeLine = nullptr;  // null: no type line
  long workTableSize = 0;
};

// Rewrites the log whole, never appending: an optional type line, "XOA = " with the work table
// size, "TXOA = " with the count of rows kept, then the 0x1A byte. The file is looked up ignoring
// case in folder, and a failed write stays in ec.
void writeMapLog(const std::filesystem::path& folder, const char* typeLine, long workTableSize, std::size_t kept) {
  std::string text;
  if (typeLine) text += std::string(typeLine) + "\r\n";
  text += "XOA = " + std::to_string(workTableSize) + "\r\n";
  text += "TXOA = " + std::to_string(kept) + "\r\n";
  text += '\x1a';
  std::error_code ec;
  replaceFile(findIgnoringCase(folder, kMapLogFileName), text, ec);
}

}  // namespace

// A case-sensitive prefix test: "PROFESSIONAL CLAIM" is Professional and "professional" is
// Unknown; claimTypeOfFirstClaim upper-cases the value it returns.
ClaimKind claimKindOf(std::string_view claimType) {
  if (claimType.starts_with("DENTAL")) return ClaimKind::Dental;
  if (claimType.starts_with("PROFESSIONAL")) return ClaimKind::Professional;
  if (claimType.starts_with("INSTITUTIONAL")) return ClaimKind::Institutional;
  return ClaimKind::Unknown;
}

FieldCatalogue fullCatalogue(const CatalogueRequest& request) {
  FieldCatalogue rows;
  const char* typeLine = nullptr;
  long workTableSize = 0;
  if (request.setType == "837") {
    const ClaimKind kind = claimKindOf(request.claimType);
    // An 837 of unknown kind gets a single ERROR row and leaves the log untouched.
    if (kind == ClaimKind::Unknown) return {{"ERROR", "Error", 35}};
    rows = catalogue837(kind);
    typeLine = kind == ClaimKind::Dental         ? "Maptype = Dental"
               : kind == ClaimKind::Professional ? "Maptype = Professional"
                                                 : "Maptype = Institutional ";
    workTableSize = 1000000;
  } else if (request.setType == "835") {
    rows = catalogue835(request.shortList);
    typeLine = "Maptype = 835";
    workTableSize = 10170;
  } else if (request.setType == "277") {
    for (const PlainRow& r : kClaimStatus277) rows.push_back(plain(r));
    typeLine = "Maptype = 277 ";
    workTableSize = 33;
  } else if (request.setType == "271") {
    for (const PlainRow& r : kEligibility271) rows.push_back(plain(r));
    typeLine = "Maptype = 271";
    workTableSize = 26;
  } else {
    // Any other type gives an empty catalogue and no log.
    return {};
  }
  // Reached only for the four known types; the kept count is the row count, so a professional
  // catalogue logs TXOA = 231.
  writeMapLog(request.logFolder, typeLine, workTableSize, rows.size());
  return rows;
}

// Writes the log with 1 and 1 whatever the type, and with no type line for 837 or any unknown
// type; it offers one row: CLAIMPATCTL for 835 and SUBFNAME for every other type, 837 included.
FieldCatalogue reducedCatalogue(const CatalogueRequest& request) {
  const bool remittance = request.setType == "835";
  const char* typeLine = request.setType == "835"   ? "Maptype = 835"
                         : request.setType == "277" ? "Maptype = 277 "
                         : request.setType == "271" ? "Maptype = 271"
                                                    : nullptr;
  writeMapLog(request.logFolder, typeLine, 1, 1);
  if (remittance) return {{"CLAIMPATCTL", "Claim Patient Control Number", 20}};
  return {{"SUBFNAME", "Subscriber First Name", 35}};
}

FieldCatalogue rowsOfSelection(const std::vector<std::string>& names, const FieldCatalogue& catalogue) {
  // out has one slot per name and is filled from the front, so names that match nothing, and empty
  // names, leave default rows at the end: names {"SUBMI", "", "NOPE"} give the SUBMI row followed
  // by two default rows.
  FieldCatalogue out(names.size());
  std::size_t next = 0;
  // Only the first 254 catalogue rows are searched; a name whose only match lies further down
  // counts as unmatched.
  const std::size_t searched = std::min<std::size_t>(catalogue.size(), 254);
  for (const std::string& name : names) {
    if (name.empty()) continue;
    for (std::size_t i = 0; i < searched; ++i) {
      // A catalogue row matches when it begins with the name, so a short name takes the first
      // longer row: in an 837 catalogue "SUBM" takes SUBMI, which comes before SUBMSTATUS.
      if (std::string_view(catalogue[i].name).starts_with(name)) {
        out[next++] = catalogue[i];
        break;
      }
    }
  }
  return out;
}

// The opposite direction to rowsOfSelection: the first row whose name the given name begins with.
// Empty row names are skipped because they would match any name. In a professional catalogue
// "DX10" takes the DX1 row. A name that matches nothing doubles as its own description, with width
// 12.
ExportFieldDefinition rowOfName(std::string_view name, const FieldCatalogue& catalogue) {
  for (const ExportFieldDefinition& row : catalogue)
    if (!row.name.empty() && name.starts_with(row.name)) return row;
  return {std::string(name), std::string(name), 12};
}

std::vector<std::string> namesOf(const FieldCatalogue& catalogue) {
  std::vector<std::string> names;
  names.reserve(catalogue.size());
  for (const ExportFieldDefinition& row : catalogue) names.push_back(row.name);
  return names;
}

std::string claimTypeOfFirstClaim(const SegmentTable& table, const ClaimStartIndex& starts) {
  // An empty table has no first claim and gives ""; otherwise the claim's CLAIMTYPE is read with
  // empty user export fields and upper-cased.
  if (table.rowCount() == 0) return {};
  const claims::ClaimRef claim{table, starts, 1, 1};
  return toUpper(claims::claimFieldValue(claim, "CLAIMTYPE", claims::UserExportFields{}));
}

// ---- the definition chain -----------------------------------------------------

namespace {

// One test of the chain: a plain name (whole-name match) or a family stem
// (the name begins with it).
struct ChainTest {
  ExportFieldDefinition row;  // for a family: stem, words, width
  // A plain test needs the whole name to equal row.name; a family test only needs the name to
  // begin with it.
  bool family = false;
  bool numbered = true;  // family descriptions end with the rest of the name
};

// Order decides every match: definitionChain takes the first test that passes, so an earlier plain
// test hides a later one of the same name, and an earlier family stem captures every name that
// begins with it.
std::vector<ChainTest> buildChain() {
  std::vector<ChainTest> chain;
  auto plainTest = [&](const char* name, const char* description, int width) {
    chain.push_back({{name, description, width}, false});
  };
  auto plainRows = [&](const PlainRow* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) plainTest(rows[i].name, rows[i].description, rows[i].width);
  };
  auto familyTests = [&](std::initializer_list<Family> families) {
    for (const Family& f : families) chain.push_back({{f.stem, f.description, f.width}, true, f.numbered});
  };
  // 835 claim names, with widths of their own.
  plainTest("PAYERCLAIMCODE", "Payer Claim Code", 10);
  plainTest("CLAIMPATCTL", "Claim Patient Control", 10);
  plainTest("CLAIMSTATUSCODE", "Claim Status Code", 2);
  plainTest("CLAIMSTATUSDESC", "Claim Status Description", 20);
  plainTest("CLAIMTOTALCHARGE", "Claim Total Charge", 10);
  plainTest("CLAIMTOTALPAID", "Claim Total Paid", 10);
  plainTest("PATRESPONSIBLE", "Patient Responsibility", 10);
  plainTest("FILIND", "Claim Filing Indicator", 10);
  plainTest("FACILITYTYPECODE", "Facility Type Code", 10);
  plainTest("CLAIMFREQ", "Claim Frequency", 10);
  plainTest("CLMADJGRPCODE", "Claim Adjustment Group Code", 10);
  // Built once; each name is its own description, with CLMADJCODEn 6 wide and the amounts and
  // quantities 10 wide.
  static const std::vector<std::string> adjustmentNames = [] {
    std::vector<std::string> names;
    for (int n = 1; n <= 6; ++n)
      for (const char* stem : {"CLMADJCODE", "CLMADJAMT", "CLMADJQTY"}) names.push_back(stem + std::to_string(n));
    return names;
  }();
  for (const std::string& name : adjustmentNames)
    chain.push_back({{name, name, name.starts_with("CLMADJCODE") ? 6 : 10}, false});
  plainTest("TRANSDATE", "Transaction Date", 10);
  for (const char* name : {"TRANSHANDCODE", "TRANSTOTALPAYAMT", "TRANSDC", "TRANSPAYMETHOD"})
    plainTest(name, "Transaction", 10);
  plainRows(kHead837, std::size(kHead837));
  // Both POSCODE rows are added; the dental one (width 3) comes first, so it is the row a POSCODE
  // name gets.
  plainTest(kDentalPlaceOfService.name, kDentalPlaceOfService.description, kDentalPlaceOfService.width);
  plainRows(kRendering, std::size(kRendering));
  familyTests({kDentalLine[0], kDentalLine[1], kDentalLine[2], kDentalLine[3], kDentalLine[4], kDentalLine[5],
               kDentalLine[6], kDentalLine[7], kDentalLine[8], kDentalLine[9], kDentalLine[10], kDentalLine[11]});
  plainTest(kProfessionalPlaceOfService.name, kProfessionalPlaceOfService.description,
            kProfessionalPlaceOfService.width);
  plainRows(kDiagnoses, std::size(kDiagnoses));
  // A copy, so that the catalogue table keeps its PPROC stem.
  Family professionalLine[std::size(kProfessionalLine)];
  std::copy(std::begin(kProfessionalLine), std::end(kProfessionalLine), professionalLine);
  professionalLine[0].stem = "PROC";  // the chain knows the line procedure as PROC
  for (const Family& f : professionalLine) familyTests({f});
  plainRows(kInstitutionalMiddle, std::size(kInstitutionalMiddle));
  familyTests({kOtherDiagnosis});
  plainRows(kPrincipalProcedure, std::size(kPrincipalProcedure));
  // The NDC families have no rows in catalogue837; names beginning with their stems are defined
  // only through the chain.
  familyTests({kOccurrenceSpan, kOccurrenceCode, kOccurrenceDate, kValueCode, kValueAmount, kValueQuantity,
               kConditionCode, kConditionDate, kTreatmentCode,
               {"NDCCODE", "National Drug Code Line", 10},
               {"NDCUNITPRICE", "National Drug Code Unit Price Line", 10},
               {"NDCUNITS", "National Drug Code Units Line", 10}});
  for (const Family& f : kInstitutionalLine) familyTests({f});
  plainRows(kInstitutionalEnd, std::size(kInstitutionalEnd));
  plainRows(kTailBeforeInsurance, std::size(kTailBeforeInsurance));
  FieldCatalogue insurance;
  // The other-insurance rows go in as built for the catalogue, with widths by payer order, as
  // plain tests.
  addOtherInsurance(insurance);
  for (const ExportFieldDefinition& row : insurance) chain.push_back({row, false});
  plainRows(kTailAfterInsurance, std::size(kTailAfterInsurance));
  return chain;
}

const std::vector<ChainTest>& definitionTests() {
  // Built on first use and kept for the life of the program; C++ initializes a function-local
  // static only once, even with concurrent callers.
  static const std::vector<ChainTest> chain = buildChain();
  return chain;
}

}  // namespace

std::size_t definitionTestCount() { return definitionTests().size(); }

// For each name, in order, the first passing test gives the row; a family row takes the whole name
// and, when numbered, adds the rest after a blank: "OTHERDX07" gives OTHERDX07, "Other Diagnosis
// 07", width 10.
FieldCatalogue definitionChain(const std::vector<std::string>& names) {
  FieldCatalogue out;
  out.reserve(names.size());
  // errors counts the unmatched names within this call, so each error row carries its place among
  // the misses.
  int errors = 0;
  for (const std::string& name : names) {
    const ChainTest* match = nullptr;
    for (const ChainTest& test : definitionTests()) {
      if (test.family ? std::string_view(name).starts_with(test.row.name) : name == test.row.name) {
        match = &test;
        break;
      }
    }
    if (!match) {
      char count[16];
      // The count is right-aligned in 10 columns, so the second miss is described as "Field Error
      // " followed by nine blanks and "2", with width 14.
      std::snprintf(count, sizeof count, "%10d", ++errors);
      out.push_back({name, std::string("Field Error ") + count, 14});
      continue;
    }
    ExportFieldDefinition row = match->row;
    if (match->family) {
      const std::string rest = name.substr(match->row.name.size());
      row.name = name;
      if (match->numbered) row.description += " " + rest;
    }
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace qv::exporting
