// View 2 of an institutional claim: the form locators of the UB form. Each
// locator is its label, its value lines (19 blanks in, some 20) and one
// empty line; locators without a value source show a line of blanks.
#include <string>

#include "listings/claims/claim_text_views.h"

namespace qv::listings::claimtext {
namespace {

// Lays out the UB form as a table of FormBox entries handed to writeBoxes. For each entry
// writeBoxes writes the label, its LabelRow value lines, its optional writer function and one
// empty line. Short aliases keep the rows compact: kH reads header fields, kPatient reads patient
// fields with the subscriber fallback of valueOf, and the When aliases decide whether a row shows.
// Helper functions in the anonymous namespace write the locators that need loops or choices: the
// provider block, sex, condition, occurrence and value codes, and the revenue lines. Locators 16
// and 38 have neither rows nor a writer, so they come out as their label and the empty line only.
constexpr Level kH = Level::Header;
constexpr Level kPatient = Level::FormPatient;
constexpr When kEmpty = When::NotEmpty;
constexpr When kBlank = When::NotBlank;
constexpr When kAlways = When::Always;
constexpr ValueFormat kAsIs = ValueFormat::AsIs;
// Most value lines start 19 blanks in; the admission, status and code locators use the 20 blanks
// of kWideIndent.
constexpr int kIndent = 19;
constexpr int kWideIndent = 20;

// A value line 19 blanks in; a wide one 20 blanks in.
constexpr LabelRow value(std::string_view field) { return {"", field, kAlways, kIndent}; }
constexpr LabelRow wide(std::string_view field) { return {"", field, kAlways, kWideIndent}; }
// The line of blanks of a locator without a value source.
constexpr LabelRow kNoSource{"", "", kAlways, kIndent};

// The billing provider of the claim's hierarchical group, all read with the header getter. Name
// and address lines are written only when non-empty. The city line shows when the city alone is
// non-empty. The ID is prefixed by its expanded type label. Then comes one line per secondary ID,
// up to the first blank ID code.
void writeProvider(LineWriter& out, const ClaimFields& f) {
  writeRows(out, f,
            {
                {"", "HIERARCHIALCLAIMBILLINGPROVIDERNAME", kEmpty, kIndent, kAsIs, kH},
                {"", "HIERARCHIALCLAIMBILLINGPROVIDERADDR1", kEmpty, kIndent, kAsIs, kH},
                {"", "HIERARCHIALCLAIMBILLINGPROVIDERADDR2", kEmpty, kIndent, kAsIs, kH},
                {"{HIERARCHIALCLAIMBILLINGPROVIDERCITY}, {HIERARCHIALCLAIMBILLINGPROVIDERST} {HIERARCHIALCLAIMBILLINGPROVIDERZIP}", "", kEmpty, kIndent, kAsIs, kH,
                 "HIERARCHIALCLAIMBILLINGPROVIDERCITY"},
                {"{HIERARCHIALCLAIMBILLINGPROVIDERIDTYPE} : ", "HIERARCHIALCLAIMBILLINGPROVIDERID", kEmpty, kIndent, kAsIs, kH},
            });
  writeSecondaryIds(out, f, secondaryIdsOf("HIERARCHIALCLAIMBILLINGPROVIDER"), kIndent, kH);
}

void writeSex(LineWriter& out, const ClaimFields& f) {
  const std::string sex = valueOf(f, "PATSEX", Level::FormPatient);
  // PATSEX at FormPatient level falls back to SUBSEX when the claim has no patient of its own. A
  // code other than M or F still writes the line, as 20 blanks.
  out.line(blanks(kWideIndent) + (sex == "F" ? "Female" : sex == "M" ? "Male" : ""));
}

void writeConditionCodes(LineWriter& out, const ClaimFields& f) {
  // When the first code is blank there is no codes line at all. Otherwise all twelve codes,
  // CONDITIONCODE01 to CONDITIONCODE12, go on one line three blanks apart, empty ones included.
  // For example, A1 and B2 followed by ten empty codes give A1, three blanks, B2 and then 30 more
  // blanks.
  if (isBlank(f.claimValue("CONDITIONCODE01"))) return;
  std::string codes;
  for (int n = 1; n <= 12; ++n) codes += (n > 1 ? "   " : "") + f.claimValue(numbered2("CONDITIONCODE", n));
  out.line(blanks(kWideIndent) + codes);
}

void writeOccurrenceCodes(LineWriter& out, const ClaimFields& f) {
  for (int n = 1; n <= 12; ++n) {
    const std::string code = numbered2("OCCURRENCECODE", n);
    const std::string label = "{" + code + "}   {" + numbered2("OCCURRENCEDATE", n) + "}";
    // One line per code and date pair, shown only when its OCCURRENCECODEnn is not blank. The
    // row's field is empty, so the line is just 20 blanks and the expanded label, with code and
    // date three blanks apart.
    writeRow(out, f, {label, "", kBlank, kWideIndent, kAsIs, Level::Claim, code}, "");
  }
}

void writeValueCodes(LineWriter& out, const ClaimFields& f) {
  for (int n = 1; n <= 12; ++n) {
    const std::string code = numbered2("VALUECODE", n);
    // Works like the occurrence codes, with an amount and a quantity. Code 01 with amount 100 and
    // quantity 2 writes 20 blanks, then 01, 100 and 2, each three blanks apart.
    const std::string label =
        "{" + code + "}   {" + numbered2("VALUEAMOUNT", n) + "}   {" + numbered2("VALUEQTY", n) + "}";
    writeRow(out, f, {label, "", kBlank, kWideIndent, kAsIs, Level::Claim, code}, "");
  }
}

void writeRevenueLines(LineWriter& out, const ClaimFields& f) {
  // Every service line, as the narrative lists them: a revenue line without
  // a procedure code (common on institutional claims) must not end the list.
  for (int n = 1; n <= kLastNumberedItem && !f.claimValue(numbered("ILINE", n)).empty(); ++n) {
    writeNumberedRows(out, f, n,
                      {
                          {"               Revenue Code : ", "IREVCODE"},
                          {"               Service Code : ", "IPROC"},
                          {"        First Modifier Code : ", "IMODA", kEmpty},
                          {"       Second Modifier Code : ", "IMODB", kEmpty},
                          {"        Third Modifier Code : ", "IMODC", kEmpty},
                          {"         Service Line Amount : ", "IAMT", kAlways, 0, ValueFormat::Amount},
                          {"              Service Units : ", "IUNITS", kEmpty},
                          {"               Service Date : ", "IDOS", kEmpty},
                      });
  }
}

}  // namespace

// Locators 3 and 37 both show CLAIMID, and locator 80 writes two value lines, the procedure and
// its date. Locators 12 to 15 read at kPatient level, so PATDOB becomes SUBDOB, and so on, when
// neither PATLNAME nor PATREL is set.
void writeInstitutionalForm(LineWriter& out, const ClaimFields& f) {
  writeBoxes(out, f,
             {
                 {"Form Locator : 1 - Provider Name", {}, writeProvider},
                 {"Form Locator : 3 - Patient Control Number", {value("CLAIMID")}},
                 {"Form Locator : 4 - Type of Bill", {value("TYPEOFBILL")}},
                 {"Form Locator : 6 - Statement Covers Period (From-Through)", {value("STATEMENTDATE")}},
                 // Locators 12 to 15: the subscriber when the patient is the subscriber.
                 {"Form Locator : 12 - Patient  Name",
                  {{"{PATLNAME}, {PATFNAME} {PATMI}", "", kAlways, kIndent, kAsIs, kPatient}}},
                 {"Form Locator : 13 - Patient  Address",
                  {{"", "PATADDR1", kAlways, kIndent, kAsIs, kPatient},
                   {"{PATCITY}, {PATST} {PATZIP}", "", kAlways, kIndent, kAsIs, kPatient}}},
                 {"Form Locator : 14 - Patient  Birthdate", {{"", "PATDOB", kAlways, kIndent, kAsIs, kPatient}}},
                 {"Form Locator : 15 - Patient  Sex", {}, writeSex},
                 {"Form Locator : 16 - Patient  Marital Status"},
                 {"Form Locator : 17 & 18 - Admission Date and Time", {wide("ADMISSIONDATETIME")}},
                 {"Form Locator : 19 - Type of Admission", {wide("ADMISSIONTYPE")}},
                 {"Form Locator : 20 - Source of Admission", {wide("ADMISSIONSOURCE")}},
                 {"Form Locator : 21 - Discharge Hour", {wide("DISCHARGEHOUR")}},
                 {"Form Locator : 22 - Patient Status", {wide("PATIENTSTATUS")}},
                 {"Form Locator : 23 - Medical Record Number", {wide("MEDICALRECORDNUMBER")}},
                 {"Form Locator : 24 through 30 - Condition Codes", {}, writeConditionCodes},
                 {"Form Locator : 32 through 35 - Occurence Codes and Dates", {}, writeOccurrenceCodes},
                 {"Form Locator : 36 - Occurance Span Codes and Dates ", {kNoSource}},
                 {"Form Locator : 37 - ICN/DCN", {value("CLAIMID")}},
                 {"Form Locator : 38 - Responsible Party (Hospice Only)"},
                 {"Form Locator : 39 through 41 - Value Codes and Amounts", {}, writeValueCodes},
                 {"Form Locator : 42 - 49 Revenue Data", {}, writeRevenueLines},
                 {"Form Locator : 50 - Payer Identification", {kNoSource}},
                 {"Form Locator : 51 - Provider Number", {kNoSource}},
                 {"Form Locator : 52 - Release of Information", {kNoSource}},
                 {"Form Locator : 53 - Assinment of Benefits", {kNoSource}},
                 {"Form Locator : 54 - Prior Payments", {kNoSource}},
                 {"Form Locator : 55 - Estimated Amount Due", {kNoSource}},
                 {"Form Locator : 58 - Insured  Name", {kNoSource}},
                 {"Form Locator : 59 - Patient Relationship", {kNoSource}},
                 {"Form Locator : 60 - Health Insurance Claim Number", {kNoSource}},
                 {"Form Locator : 61 - Insured Group Name", {kNoSource}},
                 {"Form Locator : 62 - Insured Group Number", {kNoSource}},
                 {"Form Locator : 63 - Treatment Authorization", {kNoSource}},
                 {"Form Locator : 64 - Employment Status", {kNoSource}},
                 {"Form Locator : 65 - Employer Name", {kNoSource}},
                 {"Form Locator : 66 - Employer Location of Insured", {kNoSource}},
                 {"Form Locator : 67 - Principle Diagnosis", {kNoSource}},
                 {"Form Locator : 68 - Other Diagnosis", {kNoSource}},
                 {"Form Locator : 69 - Other Diagnosis", {kNoSource}},
                 {"Form Locator : 70 - Other Diagnosis", {kNoSource}},
                 {"Form Locator : 71 - Other Diagnosis", {kNoSource}},
                 {"Form Locator : 72 - Other Diagnosis", {kNoSource}},
                 {"Form Locator : 73 - Other Diagnosis", {kNoSource}},
                 {"Form Locator : 74 - Other Diagnosis", {kNoSource}},
                 {"Form Locator : 75 - Other Diagnosis", {kNoSource}},
                 {"Form Locator : 76 - Admitting Diagnosis", {kNoSource}},
                 {"Form Locator : 77 - External Cause of Injury", {kNoSource}},
                 {"Form Locator : 80 - Principle Procedure", {value("PRINCIPLEPROC"), value("PRINCIPLEPROCDATE")}},
                 {"Form Locator : 81 - Other Procedure Codes", {kNoSource}},
                 {"Form Locator : 82 - Attending Physician ID", {kNoSource}},
                 {"Form Locator : 83 - Other Physician ID", {kNoSource}},
                 {"Form Locator : 84 - Remarks", {kNoSource}},
             });
}

}  // namespace qv::listings::claimtext
