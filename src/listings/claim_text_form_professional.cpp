// View 2 of a professional claim: the boxes of the CMS-1500 form. Each box
// is its label, its value lines and one empty line.
#include "listings/claim_text_views.h"

namespace qv::listings::claimtext {
namespace {

// Header-level lookup, used only for the billing provider fields.
constexpr Level kH = Level::Header;
constexpr int kFormServiceLines = 6;  // the form has six service-line rows

// A box with no value source: its label and an empty line, with no value line.
void box(LineWriter& out, const char* label) {
  out.line(label);
  out.emptyLine();
}

// Walks the numbered references in order. Each reference with a non-blank code is written as an
// EIN line when its type starts with "Employers Identification Number". At the first blank code,
// the n-th provider ID type decides instead: an "Employers ID…" type gives an EIN line and a
// "Social Security…" type gives an SSN line. The loop then stops. If no code is blank up to
// kLastNumberedItem, the provider's own ID is never written.
void writeFederalTaxId(LineWriter& out, const ClaimFields& f) {
  // The EIN among the billing provider's references; after the last of
  // them, the provider's own ID when its qualifier names an EIN or an SSN.
  for (int n = 1; n <= kLastNumberedItem; ++n) {
    // For example, reference 1 is an EIN and reference 2 has a blank code. The output is reference
    // 1's EIN, followed by whatever BILLINGPROVIDERIDTYPE2 names.
    if (isBlank(f.headerValue(numbered("BILLINGPROVIDERSECONDARYIDCODE", n)))) {
      const std::string type = f.headerValue(numbered("BILLINGPROVIDERIDTYPE", n));
      if (!isBlank(type)) {
        if (type.starts_with("Employers ID")) out.line("   EIN : " + f.headerValue(numbered("BILLINGPROVIDERID", n)));
        else if (type.starts_with("Social Security"))
          out.line("   SSN : " + f.headerValue(numbered("BILLINGPROVIDERID", n)));
      }
      break;
    }
    if (f.headerValue(numbered("BILLINGPROVIDERSECONDARYIDTYPE", n)).starts_with("Employers Identification Number"))
      out.line("   EIN : " + f.headerValue(numbered("BILLINGPROVIDERSECONDARYID", n)));
  }
}

void writeServiceLines(LineWriter& out, const ClaimFields& f) {
  for (int n = 1; n <= kFormServiceLines; ++n) {
    if (isBlank(f.claimValue(numbered("PROC", n)))) continue;
    out.line("Line " + std::to_string(n) + " :");
    // The from and through dates are joined by one blank, with no blank after the colon.
    out.line("         Date of Service :" + f.claimValue(numbered("MM_DD_YY_DOSF", n)) + " " +
             f.claimValue(numbered("MM_DD_YY_DOST", n)));
    // The three modifier rows appear only when not blank. Every other row is always written.
    writeNumberedRows(out, f, n,
                      {
                          {"         Place of Service : ", "POSLINECODE"},
                          {"         Procedure Code : ", "PROC"},
                          {"         Modifier : ", "MODA", When::NotBlank},
                          {"         Modifier : ", "MODB", When::NotBlank},
                          {"         Modifier : ", "MODC", When::NotBlank},
                          {"         Linked to Diagnosis : ", "DXLINK"},
                          {"         Amount : ", "AMT"},
                          {"         Units : ", "UNITS"},
                      });
  }
}

}  // namespace

// Boxes are written in form order, from 1 through 33B. Boxes without a source are label-only, via
// box(). Value lines mostly start 8 or 9 blanks in, and boxes 10, 26 and 28 start 12 in.
void writeProfessionalForm(LineWriter& out, const ClaimFields& f) {
  box(out, "Box 1 : Type of Coverage ");
  out.line("Box 1A : Insured ID Number");
  out.line("         " + f.claimValue("SUBID"));
  out.emptyLine();
  out.line("Box 2 : Patient Name");
  // "last, first MI " with a trailing blank. The comma shows even when every part is empty.
  out.line("        " + f.claimValue("PATLNAME") + ", " + f.claimValue("PATFNAME") + " " + f.claimValue("PATMI") + " ");
  out.emptyLine();
  out.line("Box 3 : Patient Birthdate");
  out.line("        " + f.claimValue("PATDOB"));
  out.emptyLine();
  out.line("Box 4 : Insured Name");
  out.line("        " + f.claimValue("SUBLNAME") + ", " + f.claimValue("SUBFNAME") + " " + f.claimValue("SUBMI") + " ");
  out.emptyLine();
  out.line("Box 5 : Patient Address");
  // Both address rows use When::Always, unlike the NotEmpty rows of box 33. The city line follows
  // at the same 8-blank indent.
  writeRows(out, f, {{"", "PATADDR1", When::Always, 8}, {"", "PATADDR2", When::Always, 8}});
  out.line("        " + cityLine(f, {"", "", "PATCITY", "PATST", "PATZIP"}, Level::Claim));
  out.emptyLine();
  out.line("Box 6 : Patient Relation to Insured");
  out.line("        " + f.claimValue("PATREL"));
  out.emptyLine();
  out.line("Box 7 : Insured Address");
  writeRows(out, f, {{"", "SUBADDR1", When::Always, 8}, {"", "SUBADDR2", When::Always, 8}});
  out.line("        " + cityLine(f, {"", "", "SUBCITY", "SUBST", "SUBZIP"}, Level::Claim));
  out.emptyLine();
  box(out, "Box 8 : Patient Status");
  out.line("Box 9 : Other Insured Name");
  // Here the name comes from the shared personName helper, not from the inline "last, first MI"
  // form of boxes 2, 4 and 17.
  out.line("        " + personName(f, "OISUBFNAME", "OISUBMI", "OISUBLNAME"));
  out.emptyLine();
  // RELATEDCAUSE: the dictionary's name of the related causes (CLM11).
  out.line("Box 10 : Patient condition Related to");
  out.line(blanks(12) + f.claimValue("RELATEDCAUSE"));
  out.emptyLine();
  box(out, "Box 11 : Insured Policy Information");
  box(out, "Box 12 : Patient Signature");
  box(out, "Box 13 : Insured Signature");
  out.line("Box 14 : Diagnosis Date");
  out.line("        " + f.claimValue("DXDATE"));
  out.emptyLine();
  box(out, "Box 15 : Prior Diagnosis Date");
  box(out, "Box 16 : Unable to Work Dates");
  out.line("Box 17 : Referring Provider");
  out.line("        " + f.claimValue("REFLNAME") + ", " + f.claimValue("REFFNAME") + " " + f.claimValue("REFMI") + " ");
  out.emptyLine();
  out.line("Box 17a : Referring Provider Legacy ID");
  out.line("        " + f.claimValue("REFSECONDARYIDCODE") + "     " + f.claimValue("REFSECONDARYIDTYPE"));
  out.emptyLine();
  // The label itself carries the ID type, so an empty type leaves the label ending in a blank.
  out.line("Box 17b : Referring Provider " + f.claimValue("REFIDTYPE"));
  // REFID: the number the label names (REFIDCODE is only its qualifier).
  out.line("        " + f.claimValue("REFID"));
  out.emptyLine();
  box(out, "Box 18 : Hospitalization Dates");
  box(out, "Box 19 : Local Use");
  box(out, "Box 20 : Outside Lab");
  out.line("Box 21 : Diagnosis");
  // The primary code is always written. Supporting codes 2 to 4 appear only when not blank.
  out.line("         Prinary Code " + f.claimValue("DX1"));
  writeRows(out, f,
            {
                {"      Supporting Code ", "DX2", When::NotBlank},
                {"      Supporting Code ", "DX3", When::NotBlank},
                {"      Supporting Code ", "DX4", When::NotBlank},
            });
  out.emptyLine();
  box(out, "Box 22 : Medicaid Resubmission Code");
  box(out, "Box 23 : Prior Authorization");
  out.line("Box 24 : Procedure Lines");
  writeServiceLines(out, f);
  out.emptyLine();
  out.line("Box 25 : Federal Tax ID");
  writeFederalTaxId(out, f);
  out.emptyLine();
  out.line("Box 26 : Patient Account Number");
  out.line(blanks(12) + f.claimValue("CLAIMID"));
  out.emptyLine();
  box(out, "Box 27 : Accept Assignment");
  out.line("Box 28 : Total Charges");
  out.line(blanks(12) + f.claimValue("CLAIMAMTDDDDDD_CC"));
  out.emptyLine();
  box(out, "Box 29 : Amount Paid");
  box(out, "Box 30 : Balance Due");
  box(out, "Box 31 : Physician Supplier");
  out.line("Box 32 : Service Facility");
  // Box 32 is indented 23 blanks. The city line is joined with single blanks instead of cityLine.
  writeRows(out, f, {{"", "FACILITYNAME", When::Always, 23}, {"", "FACILITYADDR1", When::Always, 23}});
  out.line(blanks(23) + f.claimValue("FACILITYCITY") + " " + f.claimValue("FACILITYSTATE") + " " +
           f.claimValue("FACILITYZIP"));
  // The facility ID appears only when its qualifier is "XX".
  if (f.claimValue("FACILITYIDCODE") == "XX") out.line(blanks(23) + f.claimValue("FACILITYID"));
  out.emptyLine();
  out.line("Box 33 : Billing Provider");
  // The name and first address line appear only when not empty. The second address line is
  // considered only when a first one exists.
  const std::string name = f.headerValue("BILLINGPROVIDERNAME");
  if (!name.empty()) out.line("         " + name);
  const std::string addr1 = f.headerValue("BILLINGPROVIDERADDR1");
  if (!addr1.empty()) {
    out.line("         " + addr1);
    writeRows(out, f, {{"", "BILLINGPROVIDERADDR2", When::NotEmpty, 13, ValueFormat::AsIs, kH}});
  }
  // As in box 32's neighbours, the city alone decides whether the city, state and ZIP line
  // appears.
  if (!f.headerValue("BILLINGPROVIDERCITY").empty())
    out.line("         " + cityLine(f, {"", "", "BILLINGPROVIDERCITY", "BILLINGPROVIDERST", "BILLINGPROVIDERZIP"}, kH));
  out.emptyLine();
  out.line("Box 33A : Billing Provider Legacy Number");
  writeSecondaryIds(out, f, secondaryIdsOf("BILLINGPROVIDER"), 10, kH);
  out.emptyLine();
  out.line("Box 33B : Billing Provider NPI");
  // The NPI appears only under the "XX" qualifier. Otherwise box 33B is just its label and an
  // empty line.
  if (f.headerValue("BILLINGPROVIDERIDCODE") == "XX") out.line(blanks(11) + f.headerValue("BILLINGPROVIDERID"));
  out.emptyLine();
  // The form ends with two empty lines: box 33B's own, and one more.
  out.emptyLine();
}

}  // namespace qv::listings::claimtext
