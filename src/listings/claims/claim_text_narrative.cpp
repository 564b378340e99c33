// View 0: a narrative of the whole claim unit. The subscriber, patient and
// insurance parties first, then each CLM of the unit with the block of its
// claim type, then the billing and pay-to providers at their levels, the
// submitter and the receiver.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "listings/claims/claim_text_views.h"
#include "x12/segment_access.h"

namespace qv::listings::claimtext {
namespace {

// Shorthands for the table rows below: kEmpty shows a row whose value has any length, kBlank one
// with something besides blanks.
constexpr When kEmpty = When::NotEmpty;
constexpr When kBlank = When::NotBlank;
constexpr Level kH = Level::Header;
constexpr ValueFormat kAmount = ValueFormat::Amount;

// ---- A, B, C: subscriber, patient, insurance subscribers --------------------

void writeSubscriber(LineWriter& out, const ClaimFields& f) {
  out.line("Subscriber:");
  out.line("      " + personName(f, "SUBFNAME", "SUBMI", "SUBLNAME"));
  const std::string sex = f.claimValue("SUBSEX");
  const std::string dob = f.claimValue("SUBDOB");
  if (!sex.empty() || !dob.empty()) {
    // Only "M" and "F" are given a word; any other code, or none, leaves the line starting at "
    // Birthdate : ", and an empty date still writes the label when the sex is set.
    const std::string gender = sex == "M" ? "      Male" : sex == "F" ? "      Female" : "";
    out.line(gender + "   Birthdate : " + dob);
  }
  writeAddress(out, f, {"SUBADDR1", "SUBADDR2", "SUBCITY", "SUBST", "SUBZIP"}, 6, kEmpty);
  // The coverage and payer name lines are written even when empty; only the payer's address lines
  // are tested, each on its own value.
  out.line("      " + f.claimValue("SUBORDER") + " Coverage");
  out.line("         " + f.claimValue("PAYERNAME"));
  writeAddress(out, f, {"PAYERADDR1", "PAYERADDR2", "PAYERCITY", "PAYERSTATE", "PAYERZIP"}, 9, kBlank);
  writeRows(out, f, {{"     Group Name ", "SUBGROUPNAME", kEmpty}});
  const std::string relation = f.claimValue("SUBREL");
  if (!isBlank(relation)) {
    out.emptyLine();
    out.line("Subscriber Relation to Patient : " + relation);
  }
}

void writePatient(LineWriter& out, const ClaimFields& f) {
  const std::string relation = f.claimValue("PATREL");
  // An early return keeps every patient line, the leading empty line included, out of the
  // narrative when PATREL is blank.
  if (isBlank(relation)) return;  // the subscriber is the patient
  out.emptyLine();
  out.line("Patient:");
  out.line("      " + personName(f, "PATFNAME", "PATMI", "PATLNAME"));
  out.line("      " + f.claimValue("PATADDR1"));
  writeRows(out, f, {{"", "PATADDR2", kEmpty, 6}});
  out.line("      " + cityLine(f, {"", "", "PATCITY", "PATST", "PATZIP"}, Level::Claim));
  out.emptyLine();
  out.line("Patient Relation to Subscriber : " + relation);
  const std::string dob = f.claimValue("PATDOB");
  // The birthdate is tested for blanks, while the sex below only for length, so a sex of blanks
  // still writes a gender line.
  if (!isBlank(dob)) {
    out.emptyLine();
    out.line("Patient Date of Birth : " + dob);
  }
  const std::string sex = f.claimValue("PATSEX");
  if (!sex.empty()) {
    out.line(genderLine(sex));
    out.emptyLine();
  }
}

// Walks the three payers in the order primary, secondary, tertiary; each part of a payer is tested
// on its own value, so a payer without a subscriber name may still show its name, address and IDs.
void writeInsuranceSubscribers(LineWriter& out, const ClaimFields& f) {
  struct Payer {
    const char* prefix;
    const char* heading;
  };
  static constexpr std::array<Payer, 3> kPayers{{{"PRIMARY", "Primary Insurance Subscriber:"},
                                                 {"SECONDARY", "SECONDARY Insurance Subscriber:"},
                                                 {"TERTIARY", "TERTIARY Insurance Subscriber:"}}};
  for (const Payer& payer : kPayers) {
    const std::string x = payer.prefix;
    if (!f.claimValue(x + "SUBLNAME").empty()) {
      out.emptyLine();
      out.line(payer.heading);
      out.line("      " + personName(f, x + "SUBFNAME", x + "SUBMI", x + "SUBLNAME"));
      out.emptyLine();
    }
    const std::string payerName = f.claimValue(x + "PAYERNAME");
    if (!isBlank(payerName)) out.line("         " + payerName);
    // AddressNames holds views, so the names built from the prefix are kept in named strings for
    // its members to point at through the call.
    const std::string a1 = x + "PAYERADDR1", a2 = x + "PAYERADDR2", city = x + "PAYERCITY", state = x + "PAYERSTATE",
                      zip = x + "PAYERZIP";
    writeAddress(out, f, {a1, a2, city, state, zip}, 9, kBlank);
    const std::string groupName = x + "GROUPNAME", groupId = x + "GROUPID", subId = x + "SUBID",
                      payerId = x + "PAYERID";
    // The field is passed to writeRow apart from the row, since these names are built at run time
    // while the row's field is a view meant for constant tables.
    writeRow(out, f, {"         Group Name:", "", kBlank}, groupName);
    writeRow(out, f, {"         Group ID:", "", kBlank}, groupId);
    writeRow(out, f, {"         Subscriber ID:", "", kBlank}, subId);
    writeRow(out, f, {"         Payer ID:", "", kBlank}, payerId);
  }
}

// ---- D: one CLM ---------------------------------------------------------------

void writeClaimHeader(LineWriter& out, const ClaimFields& f) {
  // The amount goes through withAmountRule: "125" is written "125.00", while "125.50" stays as it
  // is.
  out.line("Claim ID : " + f.claimValue("CLAIMID") + "   Claim Amount : " + withAmountRule(f.claimValue("CLAIMAMT")));
  // Rows are tested for blanks, except the prior authorization number, which shows for any length,
  // so a value of blanks still writes its label.
  writeRows(out, f,
            {
                {"    Provider Signature On File : ", "PROVSIGNATUREONFILE", kBlank},
                {"             Accept Assignment : ", "PROVACCEPTASSIGNMENTCODE", kBlank},
                {"             Benefit Indicator : ", "BENEFITINDICATOR", kBlank},
                {"        Release of Information : ", "RELEASEOFINFORMATION", kBlank},
                {"                 Related Cause : ", "RELATEDCAUSE", kBlank},
                {"    Clearing Service ID Number : ", "CLEARINGIDNUMBER", kBlank},
                {"  Prior Authorization Number : ", "PRIORAUTHORIZATIONNUMBER", kEmpty},
                {"    Patient Paid Amount : ", "PATIENTAMOUNTPAID", kBlank},
                {"    Total Purchased Service Amount : ", "TOTALPURCHASEDSERVICEAMOUNT", kBlank},
            });
}

// A numbered family of the institutional block: the label differs by the
// leading blanks for 1, for 2 to 9 and for 10 and up, so the numbers line
// up on the colon.
struct NumberedFamily {
  // The numbered field's base name; member n is read as that base followed by n.
  const char* field;
  const char* labelOne;    // before "n : "
  const char* labelUnits;  // for 2 to 9
  const char* labelTens;   // for 10 and up
  // The highest number read; the value list holds one entry per number from 1 to last.
  int last;
};

// Picks the label by n, then appends n and " : ": for kOtherDx, n = 1 gives "     Other Diagnosis
// 1 : " and n = 10 gives "    Other Diagnosis 10 : ", one leading blank fewer for the extra digit,
// so both colons stand in one column.
std::string familyLabel(const NumberedFamily& family, int n) {
  const char* label = n == 1 ? family.labelOne : n < 10 ? family.labelUnits : family.labelTens;
  return std::string(label) + std::to_string(n) + " : ";
}

// The claim's values of a numbered family, member n at n - 1.
std::vector<std::string> familyValues(const ClaimFields& f, std::string_view base, int last) {
  // All members are read in one call; callers index the result from 0 to last - 1, relying on one
  // value per member.
  return claims::numberedClaimValues(f.claim(), base, last, f.userFields());
}

// The rows of a family shown when not empty, each labelled by its number.
void writeFamily(LineWriter& out, const ClaimFields& f, const NumberedFamily& family) {
  // Unlike the service-line loops, an empty member is only skipped, so member 7 still shows when
  // members 1 to 6 are empty.
  const std::vector<std::string> values = familyValues(f, family.field, family.last);
  for (int n = 1; n <= family.last; ++n)
    if (const std::string& value = values[static_cast<std::size_t>(n - 1)]; !value.empty())
      out.linePieces({familyLabel(family, n), value});
}

void writeInstitutionalCodes(LineWriter& out, const ClaimFields& f) {
  static constexpr NumberedFamily kOtherDx{"OTHERDX", "     Other Diagnosis ", "     Other Diagnosis ",
                                           "    Other Diagnosis ", 13};
  writeFamily(out, f, kOtherDx);

  // The date line goes with the principal procedure and is written even when the date is empty;
  // without a procedure neither line is written.
  const std::string principal = f.claimValue("PRINCIPLEPROC");
  if (!principal.empty()) {
    out.line("     Principle Procedure : " + principal);
    out.line("Principle Procedure Date : " + f.claimValue("PRINCIPLEPROCDATE"));
  }
  // Codes and dates are tested apart: a date shows even when its code is empty, and its label is
  // not aligned by the number's width.
  const std::vector<std::string> procedures = familyValues(f, "OTHERPROC", 12);
  const std::vector<std::string> procedureDates = familyValues(f, "OTHERPROCDATE", 12);
  for (int n = 1; n <= 12; ++n) {
    const std::string& code = procedures[static_cast<std::size_t>(n - 1)];
    if (!code.empty())
      out.line((n < 10 ? "     Other Procedure " : "    Other Procedure ") + std::to_string(n) + " : " + code);
    if (const std::string& date = procedureDates[static_cast<std::size_t>(n - 1)]; !date.empty())
      out.linePieces({"     Other Procedure " + std::to_string(n) + " Date : ", date});
  }
  static constexpr NumberedFamily kSpan{"OCCURRENCESPAN", "     Occurrence Span ", "     Occurrence Span ",
                                        "    Occurrence Span ", 12};
  writeFamily(out, f, kSpan);

  // The code and, when present, its date share one line; a date whose code is empty is not shown,
  // since the loop skips the whole number.
  static constexpr NumberedFamily kOccurrence{"OCCURRENCECODE", "Occurrence Code ", " Occurrence Code ",
                                              "Occurrence Code ", 12};
  const std::vector<std::string> occurrences = familyValues(f, kOccurrence.field, kOccurrence.last);
  const std::vector<std::string> occurrenceDates = familyValues(f, "OCCURRENCEDATE", kOccurrence.last);
  for (int n = 1; n <= kOccurrence.last; ++n) {
    const std::string& code = occurrences[static_cast<std::size_t>(n - 1)];
    if (code.empty()) continue;
    const std::string& date = occurrenceDates[static_cast<std::size_t>(n - 1)];
    out.line(familyLabel(kOccurrence, n) + code + (date.empty() ? "" : "   Date : " + date));
  }
  // The amount and quantity parts are each added only when not empty; an empty value code drops
  // all three.
  static constexpr NumberedFamily kValue{"VALUECODE", "   Value Code ", "   Value Code ", "  Value Code ", 12};
  const std::vector<std::string> valueCodes = familyValues(f, kValue.field, kValue.last);
  const std::vector<std::string> amounts = familyValues(f, "VALUEAMOUNT", kValue.last);
  const std::vector<std::string> quantities = familyValues(f, "VALUEQTY", kValue.last);
  for (int n = 1; n <= kValue.last; ++n) {
    const auto at = static_cast<std::size_t>(n - 1);
    if (valueCodes[at].empty()) continue;
    out.line(familyLabel(kValue, n) + valueCodes[at] + (amounts[at].empty() ? "" : "   Amount : " + amounts[at]) +
             (quantities[at].empty() ? "" : "   Quantity : " + quantities[at]));
  }
  // Condition and treatment codes are single-value families, written by writeFamily in this order
  // after the value codes.
  static constexpr NumberedFamily kCondition{"CONDITIONCODE", " Condition Code ", " Condition Code ", "Condition Code ",
                                             12};
  static constexpr NumberedFamily kTreatment{"TREATMENTCODE", "     Treatment Code ", "     Treatment Code ",
                                             "    Treatment Code ", 12};
  writeFamily(out, f, kCondition);
  writeFamily(out, f, kTreatment);
}

// The service lines are read while ILINE n is not empty, from 1 up to 98; the first empty ILINE
// ends the loop, so a line after a gap is never shown.
void writeInstitutionalLines(LineWriter& out, const ClaimFields& f) {
  // Together with the empty line written before each service line, two empty lines stand before
  // the first one.
  out.emptyLine();
  for (int n = 1; n <= kLastNumberedItem && !f.claimValue(numbered("ILINE", n)).empty(); ++n) {
    out.emptyLine();
    // IUNITSRATE: the dictionary's name of the unit rate (SV206).
    writeNumberedRows(out, f, n,
                      {
                          {"               Revenue Code : ", "IREVCODE", kEmpty},
                          {"               Service Code : ", "IPROC", kEmpty},
                          {"        First Modifier Code : ", "IMODA", kEmpty},
                          {"       Second Modifier Code : ", "IMODB", kEmpty},
                          {"        Third Modifier Code : ", "IMODC", kEmpty},
                          {"       Fourth Modifier Code : ", "IMODD", kEmpty},
                          {"         Service Line Amount : ", "IAMT", kEmpty, 0, kAmount},
                          {"              Units Type : ", "IUNITSTYPE", kEmpty},
                          {"              Units Quantity: ", "IUNITSQTY", kEmpty},
                          {"              Unit Rate: ", "IUNITSRATE", kEmpty, 0, kAmount},
                          {"               Service Date : ", "IDOS", kEmpty},
                          {"               NDC Code : ", "NDCCODE", kEmpty},
                          {"               NDC Unit Price : ", "NDCUNITPRICE", kEmpty},
                          {"               NDC Units : ", "NDCUNITS", kEmpty},
                      });
  }
}

void writeInstitutionalBlock(LineWriter& out, const ClaimFields& f) {
  // The first two rows have no test, so the facility code and frequency lines are written even
  // when their values are empty.
  writeRows(out, f,
            {
                {"    Facility Code Value : ", "FACILITYCODEVALUE"},
                {"    Claim Frequency Type Code : ", "FREQUENCYTYPECODE"},
                {"Admission Date and Time : ", "ADMISSIONDATETIME", kEmpty},
                {"Admission Type : ", "ADMISSIONTYPE", kEmpty},
                {"    Source of Admission : ", "ADMISSIONSOURCE", kEmpty},
                {"         Patient Status : ", "PATIENTSTATUS", kEmpty},
                {"    Patient Status Code : ", "PATIENTSTATUSCODE", kEmpty},
                {"         Discharge Hour : ", "DISCHARGEHOUR", kEmpty},
                {"         Discharge Date : ", "DISCHARGEDATE", kEmpty},
                {"         Statement Date : ", "STATEMENTDATE", kEmpty},
                {"  Medical Record Number : ", "MEDICALRECORDNUMBER", kEmpty},
            });
  out.emptyLine();
  writeRows(out, f,
            {
                {"  Principal Diagnosis : ", "PRINCIPALDX", kEmpty},
                {"  Admitting Diagnosis : ", "ADMITDX", kEmpty},
                {"  E-Code : ", "ECODE", kEmpty},
                {"                  DRG : ", "DRG", kEmpty},
                {"                  K3 Data : ", "K3DATA", kEmpty},
            });
  // Codes come before the service lines, which end the institutional block.
  writeInstitutionalCodes(out, f);
  writeInstitutionalLines(out, f);
}

// A provider or place of the claim loop (block F).
struct ClaimParty {
  // The party's block, its leading empty line included, shows only when this value is not empty.
  const char* test;     // the block shows when this is not empty
  const char* heading;  // followed by the name
  const char* first;    // "" for an organisation
  const char* last;
  // Only the service location, facility and the two labs carry indents here, so the physicians and
  // providers get no address lines.
  int addressIndent;        // 0: no address lines
  const char* prefix;       // address, ID and secondary-ID names
  // A separator followed by the ID; " :  " for the referring provider puts one blank more before
  // its ID.
  const char* idSeparator;  // "" for no ID line
  bool secondaryIds;
};

// Each party is tested and written in the table's order; after the eight parties the payer's prior
// payment closes block F.
void writeClaimParties(LineWriter& out, const ClaimFields& f) {
  static constexpr std::array<ClaimParty, 8> kParties{{
      {"ATTENDLNAME", "   Attending Physician : ", "ATTENDFNAME", "ATTENDLNAME", 0, "ATTEND", " : ", true},
      {"OPERATELNAME", "   Operating Physician : ", "OPERATEFNAME", "OPERATELNAME", 0, "OPERATE", " : ", true},
      {"RENLNAME", "   Rendering Provider : ", "RENFNAME", "RENLNAME", 0, "REN", " : ", true},
      {"REFLNAME", "   Referring Provider : ", "REFFNAME", "REFLNAME", 0, "REF", " :  ", true},
      {"SERVICELOCATIONNAME", "   Service Location : ", "", "SERVICELOCATIONNAME", 22, "SERVICELOCATION", "", false},
      {"FACILITYNAME", "   Facility : ", "", "FACILITYNAME", 14, "FACILITY", " : ", true},
      {"ILABNAME", "   Independent Lab : ", "", "ILABNAME", 21, "ILAB", "", false},
      {"TLABNAME", "   Testing Lab : ", "", "TLABNAME", 17, "TLAB", "", false},
  }};
  for (const ClaimParty& party : kParties) {
    if (f.claimValue(party.test).empty()) continue;
    out.emptyLine();
    // An empty first-name entry marks an organisation, whose name is read from its single name; a
    // person's is first name, one blank, last name.
    const std::string name =
        *party.first ? f.claimValue(party.first) + " " + f.claimValue(party.last) : f.claimValue(party.last);
    out.line(party.heading + name);
    const std::string p = party.prefix;
    if (party.addressIndent > 0) {
      const std::string a1 = p + "ADDR1", a2 = p + "ADDR2", city = p + "CITY", state = p + "ST", zip = p + "ZIP";
      writeAddress(out, f, {a1, a2, city, state, zip}, party.addressIndent, kEmpty);
    }
    // The ID line needs both a separator and a non-empty ID; its type is written even when empty.
    if (*party.idSeparator) {
      const std::string id = f.claimValue(p + "ID");
      if (!id.empty()) out.line("      " + f.claimValue(p + "IDTYPE") + party.idSeparator + id);
    }
    if (party.secondaryIds) writeSecondaryIds(out, f, secondaryIdsOf(p), 5, Level::Claim);
  }
  // PAYERPRIORPAYMENT: the dictionary's name of the prior payment.
  writeRows(out, f, {{"   Payer Prior Payment : ", "PAYERPRIORPAYMENT", kEmpty}});
}

// The four diagnosis rows shared by the professional and dental blocks, each shown when not empty.
void writeDiagnoses(LineWriter& out, const ClaimFields& f) {
  writeRows(out, f,
            {
                {"   (DX1) Primary Diagnosis : ", "DX1", kEmpty},
                {"   (DX2) Supporting Diagnosis : ", "DX2", kEmpty},
                {"   (DX3) Supporting Diagnosis : ", "DX3", kEmpty},
                {"   (DX4) Supporting Diagnosis : ", "DX4", kEmpty},
            });
}

void writeProfessionalBlock(LineWriter& out, const ClaimFields& f) {
  out.emptyLine();
  writeDiagnoses(out, f);
  writeRows(out, f,
            {
                {"   Onset of Illness Date : ", "ONSETOFILLNESDATE", kEmpty},
                {"   Date Last Seen ", "DATELASTSEEN", kEmpty},
                {"   Referral Date  ", "REFERRALDATE", kEmpty},
                {"    Initial Treatment Date ", "INITIALTREATMENTDATE", kEmpty},
            });
  // Service lines run from 1 while PROC n is not empty, up to 98; a line is written even when only
  // its procedure code is set.
  for (int n = 1; n <= kLastNumberedItem && !f.claimValue(numbered("PROC", n)).empty(); ++n) {
    out.emptyLine();
    out.line("   Service Line " + std::to_string(n) + " : ");
    writeNumberedRows(out, f, n,
                      {
                          {"     Date of Service : ", "DOS", kEmpty},
                          {"      Procedure Code : ", "PROC"},
                          {"        First Modifier Code : ", "MODA", kEmpty},
                          {"       Second Modifier Code : ", "MODB", kEmpty},
                          {"        Third Modifier Code : ", "MODC", kEmpty},
                          {"        Service Line Amount : ", "AMT", When::Always, 0, kAmount},
                          {"              Service Units : ", "UNITS", kEmpty},
                          {"                DX Pointer : ", "DXLINK", kEmpty},
                      });
    const std::string pos = f.claimValue(numbered("POSLINECODE", n));
    // The description is appended right after the code, with nothing between them.
    if (!pos.empty()) out.line("           Place of Service : " + pos + f.claimValue(numbered("POSLINEDESC", n)));
    writeNumberedRows(out, f, n,
                      {
                          {"     Price/Repriced Amount : ", "PRICEAMT", kEmpty, 0, kAmount},
                          {"     Price/Repriced Reference : ", "PRICEREF", kEmpty},
                          {"     Adjudication ID : ", "ADJUDID", kEmpty},
                      });
  }
}

void writeDentalBlock(LineWriter& out, const ClaimFields& f) {
  out.emptyLine();
  writeDiagnoses(out, f);
  writeRows(out, f, {{"   Claim Paid Date : ", "CLAIMPAIDDATE", kEmpty}});
  // Dental service lines are told by DPROC n in the same way: up to 98, ending at the first empty
  // one.
  for (int n = 1; n <= kLastNumberedItem && !f.claimValue(numbered("DPROC", n)).empty(); ++n) {
    out.emptyLine();
    out.line("               Service Line : " + std::to_string(n));
    writeNumberedRows(
        out, f, n,
        {
            {"     Date of Service : ", "DDOS", kEmpty},
            {"             Procedure Code : ", "DPROC"},
            {"        First Modifier Code : ", "DMODA", kEmpty},
            {"       Second Modifier Code : ", "DMODB", kEmpty},
            {"        Third Modifier Code : ", "DMODC", kEmpty},
            {"        Service Line Amount : ", "DAMT", When::Always, 0, kAmount},
            {"              Service Units : ", "DUNITS", kEmpty},
            {"     Price/Repriced Amount : ", "PRICEAMT", kEmpty, 0, kAmount},
            {"              Tooth Number : ", "TOOTH", kEmpty},
        });
    // The line's own tooth surfaces (TOO03 of this line, up to five).
    for (int c = 1; c <= 5; ++c) {
      const std::string surface = f.claimValue("DTOOTHSURFACE" + std::to_string(n) + "." + std::to_string(c));
      if (!surface.empty()) out.line("             Tooth Surface : " + surface);
    }
    writeNumberedRows(out, f, n, {{"  Line Item Control Number  : ", "DLINEITEMCONTROLNUMBER", kEmpty}});
  }
}

// Whether the first `count` CLMs of the unit stand in more than one patient
// loop (two dependents of one subscriber, each with claims of their own).
bool patientsDiffer(const ClaimFields& f, int count) {
  // Compares the patient loop of each of the first count CLMs with that of the first; a count of 1
  // or less leaves the loop empty and answers false.
  const claims::ClaimRef& c = f.claim();
  // A loop is told by its HL row (its end is the CLM asked for); none (the
  // subscriber is the patient) is row 0.
  const auto patientHl = [&](int j) {
    // A CLM with no patient loop yields row 0, so two CLMs of the subscriber compare equal, while
    // one of the subscriber and one of a dependent differ.
    const claims::RowRange loop = claims::patientLoopRows(c.table, c.starts, c.claim, j);
    return loop.empty() ? std::size_t{0} : loop.first;
  };
  const std::size_t first = patientHl(1);
  for (int j = 2; j <= count; ++j)
    if (patientHl(j) != first) return true;
  return false;
}

// ownPatient: the claim's patient block stands with the claim, since the
// unit's claims are not all of one patient.
void writeClaimOccurrence(LineWriter& out, const ClaimFields& f, int j, int count, bool ownPatient) {
  out.emptyLine();
  // The CLM number is shown only when the unit lists more than one, so a single-claim narrative
  // carries no "Claim : 1" line.
  if (count > 1) out.line("   Claim : " + std::to_string(j));
  if (ownPatient) writePatient(out, f);
  writeClaimHeader(out, f);
  // Professional and dental claims get the place of service before the parties and their block
  // after; institutional claims get their block before the parties; any other type gets only the
  // header and the parties.
  const std::string type = claimTypeOf(f);
  if (type == "PROFESSIONAL" || type == "DENTAL") {
    out.line("   Place of Sevice : " + f.claimValue("POSCODE") + " : " + f.claimValue("POSDESC"));
  } else if (type == "INSTITUTIONAL") {
    writeInstitutionalBlock(out, f);
  }
  writeClaimParties(out, f);
  if (type == "PROFESSIONAL") writeProfessionalBlock(out, f);
  if (type == "DENTAL") writeDentalBlock(out, f);
}

// ---- I, J: billing and pay-to providers at their levels ----------------------

// One level of a provider: its names share a prefix.
struct ProviderLevel {
  const char* heading;
  // The text before the provider's name on its own line.
  const char* label;
  const char* prefix;
  Level level;
  // The indent of the address lines.
  int addressIndent;
  // The names of the provider's numbered secondary identifiers, given whole since their endings
  // differ by level.
  SecondaryIdNames ids;
};

// The heading and name line are written even when the name is empty; callers test the name first,
// except for the batch level when it needs no name.
void writeProviderLevel(LineWriter& out, const ClaimFields& f, const ProviderLevel& p) {
  const std::string x = p.prefix;
  out.emptyLine();
  out.line(p.heading);
  out.line(p.label + valueOf(f, x + "NAME", p.level));
  const std::string a1 = x + "ADDR1", a2 = x + "ADDR2", city = x + "CITY", state = x + "ST", zip = x + "ZIP";
  writeAddress(out, f, {a1, a2, city, state, zip}, p.addressIndent, kEmpty, p.level);
  const std::string id = valueOf(f, x + "ID", p.level);
  if (!id.empty()) out.line("         " + valueOf(f, x + "IDTYPE", p.level) + " : " + id);
  writeSecondaryIds(out, f, p.ids, 5, p.level);
  out.emptyLine();
}

// Joins the prefix to each ending: "BILLINGPROVIDER" with "SECONDARYID" and "SECONDARYIDTYPE"
// tests BILLINGPROVIDERSECONDARYID n, shows BILLINGPROVIDERSECONDARYIDTYPE n as the type and
// BILLINGPROVIDERSECONDARYID n as the ID.
SecondaryIdNames idsTestedOn(std::string_view prefix, std::string_view testEnding, std::string_view typeEnding) {
  const std::string p(prefix);
  return {p + std::string(testEnding), p + std::string(typeEnding), p + "SECONDARYID"};
}

// The provider at the batch level (the file's first block) alone when the
// file has one billing provider; otherwise at the hierarchical level, and at
// the claim level (followed by the batch level) when the claim names one.
void writeProviderLevels(LineWriter& out, const ClaimFields& f, bool oneBillingProvider, const ProviderLevel& batch,
                         const ProviderLevel& hierarchical, const ProviderLevel& claimLevel, bool batchNeedsName) {
  // A level is present when its name, read through its own getter, is not empty.
  const auto present = [&](const ProviderLevel& p) {
    return !valueOf(f, std::string(p.prefix) + "NAME", p.level).empty();
  };
  // Two levels count as one provider when both their NAME and ID values match as text; two empty
  // names with two empty IDs match too.
  const auto sameProvider = [&](const ProviderLevel& a, const ProviderLevel& b) {
    for (const char* ending : {"NAME", "ID"})
      if (valueOf(f, std::string(a.prefix) + ending, a.level) != valueOf(f, std::string(b.prefix) + ending, b.level))
        return false;
    return true;
  };
  const auto writeBatch = [&] {
    if (!batchNeedsName || present(batch)) writeProviderLevel(out, f, batch);
  };
  // With one billing-provider group the batch level stands alone and the hierarchical and claim
  // levels are never read.
  if (oneBillingProvider) {
    writeBatch();
    return;
  }
  // The hierarchical level is written before the claim level; the batch level can only follow the
  // claim level, never stand after the hierarchical one alone.
  if (present(hierarchical)) writeProviderLevel(out, f, hierarchical);
  if (present(claimLevel)) {
    writeProviderLevel(out, f, claimLevel);
    // The file's first provider is told as the batch level only when it is
    // the claim's own: a claim of another billing-provider group is not
    // billed by it.
    if (sameProvider(batch, claimLevel)) writeBatch();
  }
}

void writeProviders(LineWriter& out, const ClaimFields& f) {
  // The group count is taken from the claim's table; only a count of exactly 1 takes the
  // batch-only path.
  const bool oneBillingProvider = claims::billingProviderGroupCount(f.claim().table) == 1;
  // The billing batch level needs no name, so with one group it is written even when
  // BILLINGPROVIDERNAME is empty; its hierarchical level tests its secondary IDs on the type
  // names.
  writeProviderLevels(out, f, oneBillingProvider,
                      {"   Batch Level", "   Billing Provider : ", "BILLINGPROVIDER", kH, 22,
                       idsTestedOn("BILLINGPROVIDER", "SECONDARYID", "SECONDARYIDTYPE")},
                      {"Hierarchial Claim Level", "   Billing Provider : ", "HIERARCHIALCLAIMBILLINGPROVIDER", kH, 22,
                       idsTestedOn("HIERARCHIALCLAIMBILLINGPROVIDER", "SECONDARYIDTYPE", "SECONDARYIDTYPE")},
                      {"   Claim Level", "   Billing Provider : ", "CLAIMBILLINGPROVIDER", Level::Claim, 22,
                       idsTestedOn("CLAIMBILLINGPROVIDER", "SECONDARYID", "SECONDARYIDTYPE")},
                      false);
  // The pay-to batch level needs a name, so a file without a pay-to provider writes no pay-to
  // block.
  writeProviderLevels(out, f, oneBillingProvider,
                      {"   Batch Level", "   PAYTO Provider : ", "PAYTOPROVIDER", kH, 20,
                       idsTestedOn("PAYTOPROVIDER", "SECONDARYIDCODE", "SECONDARYIDTYPE")},
                      {"Hierarchial Claim Level", "   Pay to Provider : ", "HIERARCHIALCLAIMPAYTOPROVIDER", kH, 22,
                       idsTestedOn("HIERARCHIALCLAIMPAYTOPROVIDER", "SECONDARYID", "SECONDARYIDTYPE")},
                      {"   Claim Level", "   PAYTO Provider : ", "CLAIMPAYTOPROVIDER", Level::Claim, 22,
                       idsTestedOn("CLAIMPAYTOPROVIDER", "SECONDARYIDCODE", "SECONDARYIDTYPE")},
                      true);
}

// ---- K: submitter, receiver, claim type --------------------------------------

void writeClosing(LineWriter& out, const ClaimFields& f) {
  // The submitter block, with its leading empty line, shows only when a name is read; the receiver
  // block has no empty line before it.
  const std::string submitter = f.headerValue("SUBMITTERNAME");
  if (!submitter.empty()) {
    out.emptyLine();
    out.line("   Submitter : " + submitter);
    writeAddress(out, f, {"SUBMITTERADDR1", "SUBMITTERADDR2", "SUBMITTERCITY", "SUBMITTERST", "SUBMITTERZIP"}, 14,
                 kEmpty, kH);
    writeRows(out, f, {{"     Contact : ", "SUBMITTERCONTACT", kEmpty, 0, ValueFormat::AsIs, kH}});
  }
  const std::string receiver = f.headerValue("RECEIVERNAME");
  if (!receiver.empty()) {
    out.line("   Receiver : " + receiver);
    writeAddress(out, f, {"RECEIVERADDR1", "RECEIVERADDR2", "RECEIVERCITY", "RECEIVERST", "RECEIVERZIP"}, 14, kEmpty,
                 kH);
    writeRows(out, f, {{"", "RECEIVERADDITIONALNAME", kEmpty, 14, ValueFormat::AsIs, kH}});
  }
  // The claim type line and the final empty line are always written, so the narrative ends on an
  // empty line.
  out.line("Claim Type : " + f.claimValue("CLAIMTYPE"));
  out.emptyLine();
}

}  // namespace

void writeNarrative(LineWriter& out, const ClaimFields& fields) {
  // No more CLM blocks than the unit holds: an occurrence past the last CLM
  // would only repeat empty blocks.
  const int clms = claims::clmCount(fields.claim().table, fields.claim().starts, fields.claim().claim);
  // An occurrence below 1 is read as 1; with clms = 3, occurrence 5 gives count 3 and occurrence 0
  // gives 1; when no CLM is counted (clms 0) the occurrence is kept as it is.
  int count = fields.occurrence() < 1 ? 1 : fields.occurrence();
  if (clms >= 1 && count > clms) count = clms;
  // The parties before and after the CLM blocks are read at the last CLM counted, not at the
  // first.
  const ClaimFields f = fields.atOccurrence(count);
  // Patients are compared only when more than one CLM is listed, since a single CLM cannot stand
  // in two patient loops.
  const bool patientPerClaim = count > 1 && patientsDiffer(fields, count);
  writeSubscriber(out, f);
  if (!patientPerClaim) writePatient(out, f);
  writeInsuranceSubscribers(out, f);
  // Each CLM j is read through atOccurrence(j); its patient block is written here only when the
  // unit's patients differ.
  for (int j = 1; j <= count; ++j) writeClaimOccurrence(out, fields.atOccurrence(j), j, count, patientPerClaim);
  writeProviders(out, f);
  writeClosing(out, f);
}

}  // namespace qv::listings::claimtext
