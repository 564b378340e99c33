// View 2 of an institutional claim: the form locators of the UB form. Each
// locator is its label, its value lines (19 blanks in, some 20) and one
// empty line; locators without a value source show a line of blanks.
#include <string>

#include "listings/claim_text_views.h"

namespace qv::listings::claimtext {
namespace {

// Header-level lookup for the billing provider rows. Most values sit 19 blanks in; the admission,
// sex and code values sit 20 in.
constexpr Level kH = Level::Header;
constexpr int kIndent = 19;
constexpr int kWideIndent = 20;

// The caller indents each value before passing it in. An empty list gives only the label and the
// closing empty line, as for locators 16 and 38.
void locator(LineWriter& out, const std::string& label, std::initializer_list<std::string> values) {
  out.line("Form Locator : " + label);
  for (const std::string& value : values) out.line(value);
  out.emptyLine();
}

// For example, at(19, "X") is 19 blanks followed by "X". An empty value still yields the 19
// blanks.
std::string at(int indent, const std::string& value) { return blanks(indent) + value; }

// Every line here reads header-level fields. The name and the two address rows appear only when
// not empty. The city, state and ZIP line appears only when a city exists. The ID line appears
// only when the ID is not empty. The secondary IDs follow at the same indent, and one empty line
// closes the locator.
void writeProviderLocator(LineWriter& out, const ClaimFields& f) {
  out.line("Form Locator : 1 - Provider Name");
  writeRows(out, f,
            {
                {"", "BILLINGPROVIDERNAME", When::NotEmpty, kIndent, ValueFormat::AsIs, kH},
                {"", "BILLINGPROVIDERADDR1", When::NotEmpty, kIndent, ValueFormat::AsIs, kH},
                {"", "BILLINGPROVIDERADDR2", When::NotEmpty, kIndent, ValueFormat::AsIs, kH},
            });
  // The city alone decides the whole line, so a state or ZIP without a city is not shown.
  if (!f.headerValue("BILLINGPROVIDERCITY").empty())
    out.line(at(kIndent, cityLine(f, {"", "", "BILLINGPROVIDERCITY", "BILLINGPROVIDERST", "BILLINGPROVIDERZIP"}, kH)));
  const std::string id = f.headerValue("BILLINGPROVIDERID");
  if (!id.empty()) out.line(at(kIndent, f.headerValue("BILLINGPROVIDERIDTYPE") + " : " + id));
  writeSecondaryIds(out, f, secondaryIdsOf("BILLINGPROVIDER"), kIndent, kH);
  out.emptyLine();
}

// Locators 24 to 41. The labels are written directly here because their value lines vary in
// number.
void writeCodeLocators(LineWriter& out, const ClaimFields& f) {
  out.line("Form Locator : 24 through 30 - Condition Codes");
  // The condition-code line is written only when the first code is not blank. Otherwise the
  // locator is just its label and an empty line.
  if (!isBlank(f.claimValue("CONDITIONCODE01"))) {
    std::string codes;
    // From the second code on, each code adds three blanks before its value, even an empty one.
    // For example, codes "A" and "B" followed by ten empty codes give "A   B" and then thirty
    // blanks. The columns keep their places.
    for (int n = 1; n <= 12; ++n) codes += (n > 1 ? "   " : "") + f.claimValue(numbered2("CONDITIONCODE", n));
    out.line(at(kWideIndent, codes));
  }
  out.emptyLine();
  out.line("Form Locator : 32 through 35 - Occurence Codes and Dates");
  // Each non-blank occurrence code gets its own line, with its date after three blanks. Blank
  // codes are skipped, not shown as empty lines.
  for (int n = 1; n <= 12; ++n) {
    const std::string code = f.claimValue(numbered2("OCCURRENCECODE", n));
    if (!isBlank(code)) out.line(at(kWideIndent, code + "   " + f.claimValue(numbered2("OCCURRENCEDATE", n))));
  }
  out.emptyLine();
  locator(out, "36 - Occurance Span Codes and Dates ", {blanks(kIndent)});
  locator(out, "37 - ICN/DCN", {at(kIndent, f.claimValue("CLAIMID"))});
  locator(out, "38 - Responsible Party (Hospice Only)", {});
  out.line("Form Locator : 39 through 41 - Value Codes and Amounts");
  // Each non-blank value code gets a line of code, amount and quantity, separated by three blanks.
  for (int n = 1; n <= 12; ++n) {
    const std::string code = f.claimValue(numbered2("VALUECODE", n));
    if (!isBlank(code))
      out.line(at(kWideIndent, code + "   " + f.claimValue(numbered2("VALUEAMOUNT", n)) + "   " +
                                   f.claimValue(numbered2("VALUEQTY", n))));
  }
  out.emptyLine();
}

// Service lines are taken in order, from 1 to kLastNumberedItem. The list stops at the first line
// whose ILINE is empty. The revenue code, service code and amount rows are always written, and the
// amount row uses the Amount format. The modifier, units and date rows appear only when not empty.
void writeRevenueLines(LineWriter& out, const ClaimFields& f) {
  out.line("Form Locator : 42 - 49 Revenue Data");
  // Every service line, as the narrative lists them: a revenue line without
  // a procedure code (common on institutional claims) must not end the list.
  for (int n = 1; n <= kLastNumberedItem && !f.claimValue(numbered("ILINE", n)).empty(); ++n) {
    writeNumberedRows(out, f, n,
                      {
                          {"               Revenue Code : ", "IREVCODE"},
                          {"               Service Code : ", "IPROC"},
                          {"        First Modifier Code : ", "IMODA", When::NotEmpty},
                          {"       Second Modifier Code : ", "IMODB", When::NotEmpty},
                          {"        Third Modifier Code : ", "IMODC", When::NotEmpty},
                          {"         Service Line Amount : ", "IAMT", When::Always, 0, ValueFormat::Amount},
                          {"              Service Units : ", "IUNITS", When::NotEmpty},
                          {"               Service Date : ", "IDOS", When::NotEmpty},
                      });
  }
  out.emptyLine();
}

}  // namespace

// Locators are written in the form's number order. Each is a label, its value lines and an empty
// line. The code locators and revenue locators fill their own stretches between 23 and 50.
void writeInstitutionalForm(LineWriter& out, const ClaimFields& f) {
  writeProviderLocator(out, f);
  locator(out, "3 - Patient Control Number", {at(kIndent, f.claimValue("CLAIMID"))});
  locator(out, "4 - Type of Bill", {at(kIndent, f.claimValue("TYPEOFBILL"))});
  locator(out, "6 - Statement Covers Period (From-Through)", {at(kIndent, f.claimValue("STATEMENTDATE"))});
  // Written as "last, first MI". When the parts are empty, the comma still shows.
  locator(out, "12 - Patient  Name",
          {at(kIndent, f.claimValue("PATLNAME") + ", " + f.claimValue("PATFNAME") + " " + f.claimValue("PATMI"))});
  locator(out, "13 - Patient  Address",
          {at(kIndent, f.claimValue("PATADDR1")),
           at(kIndent, cityLine(f, {"", "", "PATCITY", "PATST", "PATZIP"}, Level::Claim))});
  locator(out, "14 - Patient  Birthdate", {at(kIndent, f.claimValue("PATDOB"))});
  const std::string sex = f.claimValue("PATSEX");
  // Only "F" and "M" are spelled out. Any other value leaves a line of 20 blanks.
  locator(out, "15 - Patient  Sex", {at(kWideIndent, sex == "F" ? "Female" : sex == "M" ? "Male" : "")});
  locator(out, "16 - Patient  Marital Status", {});
  locator(out, "17 & 18 - Admission Date and Time", {at(kWideIndent, f.claimValue("ADMISSIONDATETIME"))});
  locator(out, "19 - Type of Admission", {at(kWideIndent, f.claimValue("ADMISSIONTYPE"))});
  locator(out, "20 - Source of Admission", {at(kWideIndent, f.claimValue("ADMISSIONSOURCE"))});
  locator(out, "21 - Discharge Hour", {at(kWideIndent, f.claimValue("DISCHARGEHOUR"))});
  locator(out, "22 - Patient Status", {at(kWideIndent, f.claimValue("PATIENTSTATUS"))});
  locator(out, "23 - Medical Record Number", {at(kWideIndent, f.claimValue("MEDICALRECORDNUMBER"))});
  writeCodeLocators(out, f);
  writeRevenueLines(out, f);
  // Each of these labels is written with a single line of 19 blanks.
  static constexpr const char* kWithoutSource[] = {
      "50 - Payer Identification",     "51 - Provider Number",
      "52 - Release of Information",   "53 - Assinment of Benefits",
      "54 - Prior Payments",           "55 - Estimated Amount Due",
      "58 - Insured  Name",            "59 - Patient Relationship",
      "60 - Health Insurance Claim Number", "61 - Insured Group Name",
      "62 - Insured Group Number",     "63 - Treatment Authorization",
      "64 - Employment Status",        "65 - Employer Name",
      "66 - Employer Location of Insured", "67 - Principle Diagnosis",
  };
  for (const char* label : kWithoutSource) locator(out, label, {blanks(kIndent)});
  // Locators 68 to 75, the eight Other Diagnosis locators, each with a blank line.
  for (int n = 68; n <= 75; ++n) locator(out, std::to_string(n) + " - Other Diagnosis", {blanks(kIndent)});
  locator(out, "76 - Admitting Diagnosis", {blanks(kIndent)});
  locator(out, "77 - External Cause of Injury", {blanks(kIndent)});
  // Locator 80 has two value lines: the procedure and then its date.
  locator(out, "80 - Principle Procedure",
          {at(kIndent, f.claimValue("PRINCIPLEPROC")), at(kIndent, f.claimValue("PRINCIPLEPROCDATE"))});
  for (const char* label : {"81 - Other Procedure Codes", "82 - Attending Physician ID", "83 - Other Physician ID",
                            "84 - Remarks"})
    locator(out, label, {blanks(kIndent)});
}

}  // namespace qv::listings::claimtext
