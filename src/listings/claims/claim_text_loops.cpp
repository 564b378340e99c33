// View 1: the claim's parties listed by X12 loop, the same for every claim
// type: billing and pay-to provider, subscriber, payer, patient and the
// other insurance.
#include "listings/claims/claim_text_views.h"

namespace qv::listings::claimtext {
namespace {

constexpr Level kH = Level::Header;

// A provider of the file header (loops 2010AA and 2010AB).
void writeHeaderProvider(LineWriter& out, const ClaimFields& f, const char* heading, const std::string& p) {
  // The whole block, heading included, is left out when the provider has no name; p is a name
  // prefix, so the prefix "HIERARCHIALCLAIMPAYTOPROVIDER" reads HIERARCHIALCLAIMPAYTOPROVIDERNAME,
  // ...ADDR1, ...CITY and so on, all through the header getter.
  const std::string name = f.headerValue(p + "NAME");
  if (name.empty()) return;
  out.line(heading);
  out.line("         " + name);
  // writeRow takes the field name as its last argument, so the row's own field stays empty;
  // indents 8 and 9 put the second address line one blank further in than the first.
  writeRow(out, f, {"", "", When::NotEmpty, 8, ValueFormat::AsIs, kH}, p + "ADDR1");
  writeRow(out, f, {"", "", When::NotEmpty, 9, ValueFormat::AsIs, kH}, p + "ADDR2");
  // The city line is tested on the city alone: with an empty city nothing is written, even when
  // the state and ZIP hold values.
  if (!f.headerValue(p + "CITY").empty())
    out.line("         " + cityLine(f, {"", "", p + "CITY", p + "ST", p + "ZIP"}, kH));
  const std::string id = f.headerValue(p + "ID");
  if (!id.empty()) out.line("         " + f.headerValue(p + "IDTYPE") + " : " + id);
  writeSecondaryIds(out, f, secondaryIdsOf(p), 5, kH);
  out.emptyLine();
}

}  // namespace

void writeLoopListing(LineWriter& out, const ClaimFields& f) {
  out.line("Loop 2000A : - Billing Pay-Provider Name");
  writeHeaderProvider(out, f, "  -Loop 2010AA : -  Billing Provider : ", "HIERARCHIALCLAIMBILLINGPROVIDER");
  writeHeaderProvider(out, f, "  -Loop 2010AB : -  Pay To Provider : ", "HIERARCHIALCLAIMPAYTOPROVIDER");

  // The subscriber's name, first address line and city line are written even when their values are
  // empty, leaving a line of indent blanks; only the second address line is tested.
  out.line("  - Loop 2000BA : Subscriber");
  out.line("      " + personName(f, "SUBFNAME", "SUBMI", "SUBLNAME"));
  out.line("      " + f.claimValue("SUBADDR1"));
  writeRows(out, f, {{"", "SUBADDR2", When::NotEmpty, 6}});
  out.line("      " + cityLine(f, {"", "", "SUBCITY", "SUBST", "SUBZIP"}, Level::Claim));

  out.emptyLine();
  out.line(" - Loop 2000BC : PAYER ");
  out.line("        " + f.claimValue("PAYERNAME"));
  writeAddress(out, f, {"PAYERADDR1", "PAYERADDR2", "PAYERCITY", "PAYERSTATE", "PAYERZIP"}, 9, When::NotBlank);

  // A blank SUBREL drops this line and its preceding empty line, but does not decide whether the
  // patient block below is written.
  const std::string subscriberRelation = f.claimValue("SUBREL");
  if (!isBlank(subscriberRelation)) {
    out.emptyLine();
    out.line("Subscriber Relation to Patient : " + subscriberRelation);
  }
  const std::string patientRelation = f.claimValue("PATREL");
  // The patient loop is written only when PATREL holds more than blanks; otherwise the subscriber
  // is taken as the patient and only the subscriber's gender line stands in its place.
  if (!isBlank(patientRelation)) {
    out.emptyLine();
    out.line("- Loop 2000CA : Patient:");
    out.line("      " + personName(f, "PATFNAME", "PATMI", "PATLNAME"));
    out.line("      " + f.claimValue("PATADDR1"));
    writeRows(out, f, {{"", "PATADDR2", When::NotEmpty, 6}});
    out.line("      " + cityLine(f, {"", "", "PATCITY", "PATST", "PATZIP"}, Level::Claim));
    out.emptyLine();
    out.line("Patient Relation to Subscriber : " + patientRelation);
  } else {
    const std::string sex = f.claimValue("SUBSEX");
    if (!sex.empty()) {
      out.line(genderLine(sex));
      out.emptyLine();
    }
  }

  // The other subscriber's name and the other coverage are tested on different names (last name,
  // then OISUBORDER), so either part can show without the other.
  if (!f.claimValue("OISUBLNAME").empty()) {
    out.line("Other Insurance Subscriber:");
    out.line("      " + personName(f, "OISUBFNAME", "OISUBMI", "OISUBLNAME"));
    out.emptyLine();
  }
  const std::string otherOrder = f.claimValue("OISUBORDER");
  if (!otherOrder.empty()) {
    out.line("      " + otherOrder + " Coverage");
    out.line("         " + f.claimValue("OIPAYERNAME"));
    writeAddress(out, f, {"OIPAYERADDR1", "OIPAYERADDR2", "OIPAYERCITY", "OIPAYERSTATE", "OIPAYERZIP"}, 9,
                 When::NotBlank);
  }
}

}  // namespace qv::listings::claimtext
