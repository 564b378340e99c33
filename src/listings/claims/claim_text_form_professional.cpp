// View 2 of a professional claim: the boxes of the CMS-1500 form. Each box
// is its label, its value lines and one empty line.
#include "listings/claims/claim_text_views.h"

namespace qv::listings::claimtext {
namespace {

// Lays out the CMS-1500 form as a table of FormBox entries for writeBoxes, which writes each box
// as its expanded label, its value rows, its optional writer function and one empty line. Labels
// here often carry their own leading blanks and leave the indent at 0. A label may embed fields in
// braces, such as the referring provider's ID type in Box 17b. Helper functions write the boxes
// that need loops or choices: the other insured's name, the service lines, the federal tax ID, the
// billing provider and its legacy numbers. The last box appends endView.
constexpr Level kH = Level::Header;
constexpr Level kPatient = Level::FormPatient;
constexpr When kBlank = When::NotBlank;
constexpr When kEmpty = When::NotEmpty;
constexpr ValueFormat kAsIs = ValueFormat::AsIs;
constexpr int kFormServiceLines = 6;  // the form has six service-line rows

void writeOtherInsuredName(LineWriter& out, const ClaimFields& f) {
  // personName gives the first name, then the middle initial with a point and a blank when it is
  // not blank, then the last name. Ann, B and Lee give Ann B. Lee, and with no initial they give
  // Ann Lee. The line is written even when all three are empty.
  out.line("        " + personName(f, "OISUBFNAME", "OISUBMI", "OISUBLNAME"));
}

void writeServiceLines(LineWriter& out, const ClaimFields& f) {
  for (int n = 1; n <= kFormServiceLines; ++n) {
    if (isBlank(f.claimValue(numbered("PROC", n)))) continue;
    out.line("Line " + std::to_string(n) + " :");
    out.line("         Date of Service :" + f.claimValue(numbered("MM_DD_YY_DOSF", n)) + " " +
             f.claimValue(numbered("MM_DD_YY_DOST", n)));
    writeNumberedRows(out, f, n,
                      {
                          {"         Place of Service : ", "POSLINECODE"},
                          {"         Procedure Code : ", "PROC"},
                          {"         Modifier : ", "MODA", kBlank},
                          {"         Modifier : ", "MODB", kBlank},
                          {"         Modifier : ", "MODC", kBlank},
                          {"         Linked to Diagnosis : ", "DXLINK"},
                          {"         Amount : ", "AMT"},
                          {"         Units : ", "UNITS"},
                      });
  }
}

void writeFederalTaxId(LineWriter& out, const ClaimFields& f) {
  // The EIN among the billing provider's references; after the last of
  // them, the provider's own ID when its qualifier names an EIN or an SSN.
  for (int n = 1; n <= kLastNumberedItem; ++n) {
    // The first blank reference code ends the scan. At that point the ID type and ID numbered with
    // the same n are read and printed as EIN or SSN, depending on how the type starts, and nothing
    // more is written. Before that, each reference whose type starts with Employers Identification
    // Number adds an EIN line. If all kLastNumberedItem references are set, no closing line is
    // written.
    if (isBlank(f.headerValue(numbered("HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDCODE", n)))) {
      const std::string type = f.headerValue(numbered("HIERARCHIALCLAIMBILLINGPROVIDERIDTYPE", n));
      if (type.starts_with("Employers ID"))
        out.line("   EIN : " + f.headerValue(numbered("HIERARCHIALCLAIMBILLINGPROVIDERID", n)));
      else if (type.starts_with("Social Security"))
        out.line("   SSN : " + f.headerValue(numbered("HIERARCHIALCLAIMBILLINGPROVIDERID", n)));
      break;
    }
    if (f.headerValue(numbered("HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDTYPE", n)).starts_with("Employers Identification Number"))
      out.line("   EIN : " + f.headerValue(numbered("HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYID", n)));
  }
}

void writeBillingProvider(LineWriter& out, const ClaimFields& f) {
  writeRows(out, f, {{"", "HIERARCHIALCLAIMBILLINGPROVIDERNAME", kEmpty, 9, kAsIs, kH}});
  // The address lines are tried only when ADDR1 is non-empty, so an ADDR2 without ADDR1 is never
  // shown. ADDR2 sits at 13 blanks, four further in than the other lines.
  if (!f.headerValue("HIERARCHIALCLAIMBILLINGPROVIDERADDR1").empty())
    writeRows(
        out, f,
        {{"", "HIERARCHIALCLAIMBILLINGPROVIDERADDR1", kEmpty, 9, kAsIs, kH}, {"", "HIERARCHIALCLAIMBILLINGPROVIDERADDR2", kEmpty, 13, kAsIs, kH}});
  writeRows(out, f,
            {{"{HIERARCHIALCLAIMBILLINGPROVIDERCITY}, {HIERARCHIALCLAIMBILLINGPROVIDERST} {HIERARCHIALCLAIMBILLINGPROVIDERZIP}", "", kEmpty, 9, kAsIs, kH,
              "HIERARCHIALCLAIMBILLINGPROVIDERCITY"}});
}

void writeLegacyNumbers(LineWriter& out, const ClaimFields& f) {
  // Each billing-provider secondary ID goes on its own line, 10 blanks in, with the type and
  // number joined by two blanks, a colon and two blanks. The list stops at the first blank ID
  // code.
  writeSecondaryIds(out, f, secondaryIdsOf("HIERARCHIALCLAIMBILLINGPROVIDER"), 10, kH);
}

// The view ends with two empty lines: the box's own and this one.
void endView(LineWriter& out, const ClaimFields&) { out.emptyLine(); }

}  // namespace

// Boxes 2, 3, 5 and 6 read at kPatient level, so PATREL shows Self when the claim has no patient
// of its own; Boxes 4 and 7 read the SUB fields directly. The ID rows of Boxes 32 and 33B use
// When::NpiQualifier with a test field, so the ID shows only when its qualifier code is exactly
// XX.
void writeProfessionalForm(LineWriter& out, const ClaimFields& f) {
  writeBoxes(
      out, f,
      {
          {"Box 1 : Type of Coverage "},
          {"Box 1A : Insured ID Number", {{"         ", "SUBID"}}},
          // Boxes 2, 3, 5 and 6: the subscriber when the patient is the subscriber.
          {"Box 2 : Patient Name", {{"        {PATLNAME}, {PATFNAME} {PATMI} ", "", When::Always, 0, kAsIs, kPatient}}},
          {"Box 3 : Patient Birthdate", {{"        ", "PATDOB", When::Always, 0, kAsIs, kPatient}}},
          {"Box 4 : Insured Name", {{"        {SUBLNAME}, {SUBFNAME} {SUBMI} "}}},
          {"Box 5 : Patient Address",
           {{"        ", "PATADDR1", When::Always, 0, kAsIs, kPatient},
            {"        ", "PATADDR2", When::Always, 0, kAsIs, kPatient},
            {"        {PATCITY}, {PATST} {PATZIP}", "", When::Always, 0, kAsIs, kPatient}}},
          {"Box 6 : Patient Relation to Insured", {{"        ", "PATREL", When::Always, 0, kAsIs, kPatient}}},
          {"Box 7 : Insured Address",
           {{"        ", "SUBADDR1"}, {"        ", "SUBADDR2"}, {"        {SUBCITY}, {SUBST} {SUBZIP}"}}},
          {"Box 8 : Patient Status"},
          {"Box 9 : Other Insured Name", {}, writeOtherInsuredName},
          // RELATEDCAUSE: the dictionary's name of the related causes (CLM11).
          {"Box 10 : Patient condition Related to", {{"            ", "RELATEDCAUSE"}}},
          {"Box 11 : Insured Policy Information"},
          {"Box 12 : Patient Signature"},
          {"Box 13 : Insured Signature"},
          // ONSETOFILLNESDATE: the dictionary's name of the onset date (DTP*431).
          {"Box 14 : Diagnosis Date", {{"        ", "ONSETOFILLNESDATE"}}},
          {"Box 15 : Prior Diagnosis Date"},
          {"Box 16 : Unable to Work Dates"},
          {"Box 17 : Referring Provider", {{"        {REFLNAME}, {REFFNAME} {REFMI} "}}},
          // The referring provider's first secondary identifier (number 1).
          {"Box 17a : Referring Provider Legacy ID", {{"        {REFSECONDARYIDCODE1}     {REFSECONDARYIDTYPE1}"}}},
          // REFID: the number the label names (REFIDCODE is only its qualifier).
          {"Box 17b : Referring Provider {REFIDTYPE}", {{"        ", "REFID"}}},
          {"Box 18 : Hospitalization Dates"},
          {"Box 19 : Local Use"},
          {"Box 20 : Outside Lab"},
          {"Box 21 : Diagnosis",
           {
               {"         Prinary Code ", "DX1"},
               {"      Supporting Code ", "DX2", kBlank},
               {"      Supporting Code ", "DX3", kBlank},
               {"      Supporting Code ", "DX4", kBlank},
           }},
          {"Box 22 : Medicaid Resubmission Code"},
          {"Box 23 : Prior Authorization"},
          {"Box 24 : Procedure Lines", {}, writeServiceLines},
          {"Box 25 : Federal Tax ID", {}, writeFederalTaxId},
          {"Box 26 : Patient Account Number", {{"            ", "CLAIMID"}}},
          {"Box 27 : Accept Assignment"},
          {"Box 28 : Total Charges", {{"            ", "CLAIMAMTDDDDDD_CC"}}},
          {"Box 29 : Amount Paid"},
          {"Box 30 : Balance Due"},
          {"Box 31 : Physician Supplier"},
          {"Box 32 : Service Facility",
           {
               {"", "FACILITYNAME", When::Always, 23},
               {"", "FACILITYADDR1", When::Always, 23},
               {"{FACILITYCITY} {FACILITYSTATE} {FACILITYZIP}", "", When::Always, 23},
               {"", "FACILITYID", When::NpiQualifier, 23, kAsIs, Level::Claim, "FACILITYIDCODE"},
           }},
          {"Box 33 : Billing Provider", {}, writeBillingProvider},
          {"Box 33A : Billing Provider Legacy Number", {}, writeLegacyNumbers},
          {"Box 33B : Billing Provider NPI",
           {{"", "HIERARCHIALCLAIMBILLINGPROVIDERID", When::NpiQualifier, 11, kAsIs, kH, "HIERARCHIALCLAIMBILLINGPROVIDERIDCODE"}},
           endView},
      });
}

}  // namespace qv::listings::claimtext
