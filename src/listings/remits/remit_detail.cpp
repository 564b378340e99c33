/*
 * Builds the display lines of one 835 claim: the claim and header views, the explanation of
 * benefits with its fixed columns, a set's provider adjustment lines, the wrapped reason and
 * remark texts, and the SVC01 modifier counters. Each renderer writes through a Lines buffer whose
 * last element is the line being written. Values come through Fields, which reads claim and
 * service-line fields with per-thread cached name readers, and reads header fields either straight
 * from the set or through a SetHeaderValues cache. With that cache, claimView writes the set-only
 * lines (payment, PLBs, payer, payee) for the set's first claim and appends the kept copy for its
 * later claims. SetHeaderValues::follow drops everything kept once the table, own rows or row
 * range differ from what it holds.
 */
#include "listings/remits/remit_detail.h"

#include <algorithm>
#include <type_traits>

#include "codelists/adjustment_codes.h"
#include "codelists/code_value_dictionary.h"
#include "platform/files/files.h"
#include "remits/remit_fields.h"
#include "remits/remit_scan.h"
#include "x12/segment_access.h"
#include "x12/segment_view.h"

namespace qv::listings {

namespace {

using remits::RemitClaim;

// A value counts only when something other than blanks remains; every line that depends on a value
// goes through this test.
bool present(std::string_view value) { return !trimBlanks(value).empty(); }
std::string money(std::string_view value) { return formatValue(value, ValueFormat::Amount); }
std::string date(std::string_view value) { return formatValue(value, ValueFormat::Date); }

// The lines with a current line (always the last): write replaces it,
// append adds to it, newLine starts an empty one.
class Lines {
 public:
  // write replaces the current line rather than adding one, so a writeLineIf after newLine fills
  // the empty line newLine made.
  void write(std::string text) { lines_.back() = std::move(text); }
  void append(std::string_view text) { lines_.back() += text; }
  void newLine() { lines_.emplace_back(); }
  std::string& current() { return lines_.back(); }
  // write and newLine when the value is present. The text is made only
  // then: most fields of a claim are absent, and a view asks for all.
  // The text may take the value, so that a value is read once.
  template <class MakeText>
  void writeLineIf(const std::string& value, const MakeText& text) {
    if (!present(value)) return;
    // A maker that takes no parameter is called bare; such makers here read their fields
    // themselves, for example the payee id line, which also reads its qualifier.
    if constexpr (std::is_invocable_v<const MakeText&, const std::string&>) write(text(value));
    else write(text());
    // Ends the written line so that the next write or append starts on an empty current line.
    newLine();
  }
  // Blanks up to n characters (nothing when the line is longer).
  void padTo(std::size_t n) {
    // A current line of 10 characters padded to 12 gets two blanks; one of 14 is left as is, so a
    // long value pushes the later columns of that line to the right.
    if (current().size() < n) current().append(n - current().size(), ' ');
  }
  DetailLines& raw() { return lines_; }
  // Lines written by another Lines from its start, as if written here: the
  // current line is empty.
  void appendWritten(const DetailLines& written) {
    // Drops the current line, which the caller leaves empty, so the block starts where that line
    // stood; the block's own last element becomes the new current line.
    lines_.pop_back();
    lines_.insert(lines_.end(), written.begin(), written.end());
  }
  DetailLines take() {
    // Guarantees that the last element handed out is an empty line. The buffer is moved out, so
    // take is the last call made on a Lines.
    if (!lines_.back().empty()) lines_.emplace_back();
    return std::move(lines_);
  }

 private:
  // Starts with one empty line, so write, append and current have a line to work on from the first
  // call.
  DetailLines lines_{std::string()};
};

// A 6-character amount gets three leading blanks and fills exactly 9 columns; a value of 9 or more
// characters is returned unchanged and widens its column.
std::string rightAligned9(std::string value) {
  if (value.size() < 9) value.insert(0, 9 - value.size(), ' ');
  return value;
}

// The claim or service getter's rule for a name, resolved once per thread.
// PERF: a view asks the same few dozen names of every claim and line; each
// would otherwise be matched against the getter's tables again every time.
const remits::RemitNameReader& readerOf(remits::RemitNameReader::Getter getter, std::string_view name) {
  // Two maps per thread, slot 0 for the claim getter and slot 1 for any other getter, so no lock
  // is taken and the two getters' readers of the same name stay apart.
  thread_local NameMap<remits::RemitNameReader> readers[2];
  NameMap<remits::RemitNameReader>& kept = readers[getter == remits::RemitNameReader::Getter::Claim ? 0 : 1];
  auto found = kept.find(name);
  // The first ask for a name builds its reader and keeps it under a copy of the name; later asks
  // on this thread only look it up.
  if (found == kept.end()) found = kept.emplace(std::string(name), remits::RemitNameReader(getter, name)).first;
  return found->second;
}

// Reads the three dictionaries of one claim; the header values are those
// of the claim's own set (its payment, trace, payer, payee and PLBs). The
// names asked are the views' own, a fixed few.
struct Fields {
  const RemitClaim& claim;
  const remits::RemitSetRows& set;
  // Null means each header field is read from the table on every ask; when it is set, the values
  // are read once per set through the cache.
  SetHeaderValues* kept = nullptr;
  std::string operator()(std::string_view name) const {
    return readerOf(remits::RemitNameReader::Getter::Claim, name).value(claim);
  }
  std::string header(std::string_view name) const {
    return kept ? kept->value(claim, set, name) : remits::headerFieldValue(claim.table, set, name);
  }
  std::string line(std::string_view name, int k) const {
    // k is the 1-based service line number that the callers loop over, from 1 to serviceLineCount.
    return readerOf(remits::RemitNameReader::Getter::Service, name).value(claim, k);
  }
};

bool isZeroAmount(std::string_view amount) {
  // Compared as a decimal sum rather than as text, so that different spellings of zero count
  // alike.
  remits::DecimalSum sum;
  sum.add(amount);
  return sum.isZero();
}

// The adjustments of service line k that the fixed amounts (deductible,
// coinsurance, copay, contract obligation) leave out: every other pair of
// every CAS, so that billed less all shown adjustments is the paid amount.
// Zero amounts are left out.
std::vector<remits::Adjustment> otherLineAdjustments(const Fields& f, int k) {
  // Starts from every CAS pair of line k; each fixed amount that is present then removes one
  // matching pair.
  std::vector<remits::Adjustment> rest = remits::lineAdjustments(f.claim, k);
  auto shown = [&](std::string_view group, std::string_view reason, std::string_view name) {
    const std::string amount = f.line(name, k);
    if (!present(amount)) return;
    for (auto it = rest.begin(); it != rest.end(); ++it)
      if (it->group == group && (reason.empty() || it->reason == reason) && it->amount == amount) {
        rest.erase(it);
        // Only the first match is removed: if two identical pairs exist, the second stays among
        // the other adjustments.
        return;
      }
  };
  // Example: with pairs PR 1 50.00 and PR 96 12.00 and a PROCDEDUCTAMT of "50.00", the first pair
  // is erased and PR 96 12.00 remains.
  shown("PR", "1", "PROCDEDUCTAMT");
  shown("PR", "2", "PROCCOINSAMT");
  shown("PR", "3", "PROCCOPAYAMT");
  shown("CO", "", "PROCCOADJAMT");
  // Zero amounts are dropped only after the matching, so a zero fixed amount can still remove its
  // zero pair.
  std::erase_if(rest, [](const remits::Adjustment& a) { return isZeroAmount(a.amount); });
  return rest;
}

// "Patient Responsibility Code : 96 = 12.00", "Other Adjustments (OA) Reason 23 = 30.00".
std::string adjustmentText(const remits::Adjustment& a) {
  // The PR group gets its own wording and no dictionary lookup; every other group takes its name
  // from the adjustment group code list.
  if (a.group == "PR") return "Patient Responsibility Code : " + a.reason + " = " + money(a.amount);
  std::string group = CodeValueDictionary::textOf(codelist::kAdjustmentGroup, a.group);
  // When a group code has no text, the line reads "Adjustment (" then the code, then ") Reason …".
  if (trimBlanks(group).empty()) group = "Adjustment";
  return group + " (" + a.group + ") Reason " + a.reason + " = " + money(a.amount);
}

// "FIRST M. LAST" (firstNameFirst) or "LAST M. FIRST".
std::string personName(const Fields& f, std::string_view prefix, bool firstNameFirst) {
  const std::string p(prefix);
  const std::string first = f(p + "FNAME"), middle = f(p + "MI"), last = f(p + "LNAME");
  const std::string initial = present(middle) ? middle + ". " : std::string();
  // When all three parts are empty the result is a single blank, which present rejects, so the
  // caller skips that person's block.
  return firstNameFirst ? first + " " + initial + last : last + " " + initial + first;
}

void subscriberAndPatient(Lines& out, const Fields& f, bool firstNameFirst) {
  const std::string subscriber = personName(f, "SUB", firstNameFirst);
  if (present(subscriber)) {
    out.write("Subscriber:");
    out.newLine();
    out.write("     " + subscriber);
    out.newLine();
    const std::string id = f("SUBID");
    if (present(id)) {
      out.write("     Subscriber " + f("SUBIDQUAL") + " :  " + id);
      out.newLine();
    }
  }
  const std::string patient = personName(f, "PAT", firstNameFirst);
  if (present(patient)) {
    out.write("Patient:");
    out.newLine();
    out.write("     " + patient);
    out.newLine();
    const std::string id = f("PATID");
    if (present(id)) {
      // Unlike the subscriber id, the patient id follows an extra empty line and stays the current
      // line; the caller's next newLine ends it.
      out.newLine();
      out.write("     Patient " + f("PATIDQUAL") + " :  " + id);
    }
  }
}

void statusLines(Lines& out, const Fields& f) {
  out.writeLineIf(f("CLAIMSTATUS"), [&](const auto& value) { return "Status : " + value; });
  out.writeLineIf(f("XOVERCARRIER"), [&](const auto& value) { return "Crossover Carrier : " + value; });
  // FILINDDESC is read only when FILIND is present, and it is added even when it is empty.
  out.writeLineIf(f("FILIND"),
                  [&](const auto& value) { return "Claim Filing Indicator = (" + value + ") " + f("FILINDDESC"); });
}

// Payer (or payee) name and address block.
void partyBlock(Lines& out, const Fields& f, std::string_view party, std::string_view caption) {
  const std::string p(party);
  const std::string name = f.header(p + "NAME");
  // The whole block, address and ids included, is left out when the party has no name.
  if (!present(name)) return;
  // Moves to a fresh line before the caption, which leaves an empty line when the current one was
  // already empty.
  out.newLine();
  out.write(std::string(caption) + name);
  out.newLine();
  const std::string address = f.header(p + "ADDRESS1");
  out.writeLineIf(address, [&](const auto& value) { return "         " + value; });
  const std::string city = f.header(p + "CITY"), state = f.header(p + "STATE"), zip = f.header(p + "ZIPCODE");
  // The city line is written when any of its three parts is present; the comma and blank
  // separators stay even when a part is empty.
  if (present(city) || present(state) || present(zip)) {
    out.write("         " + city + ", " + state + " " + zip);
    out.newLine();
  }
  // Only the payee has id lines; each is shown when its id is present, with its qualifier before
  // an equals sign.
  if (party == "PAYEE") {
    out.writeLineIf(f.header("PAYEEID"),
                    [&] { return "         " + f.header("PAYEEIDQUAL") + "=" + f.header("PAYEEID"); });
    out.writeLineIf(f.header("PAYEEADID"),
                    [&] { return "         " + f.header("PAYEEADIDQUAL") + "=" + f.header("PAYEEADID"); });
  }
}

void serviceLineBlock(Lines& out, const Fields& f, int k) {
  auto v = [&](std::string_view name) { return f.line(name, k); };
  // Appended to the current line, which the caller leaves empty, so the procedure starts the
  // line's block.
  out.append("    Procedure = " + v("PROCEDURE"));
  const std::string modifierA = v("PROCEDUREMODA"), modifierB = v("PROCEDUREMODB");
  // When a second modifier is present all four are listed, each after a blank, empty ones
  // included; otherwise only the first is shown, under the singular label.
  if (present(modifierB)) {
    out.append("  Modifiers =");
    for (const std::string& m : {modifierA, modifierB, v("PROCEDUREMODC"), v("PROCEDUREMODD")}) out.append(" " + m);
  } else if (present(modifierA)) {
    out.append("  Modifier = " + modifierA);
  }
  out.newLine();
  const std::pair<std::string_view, std::string_view> dates[] = {{"DATEOFSERVICE", "      Service Date = "},
                                                                 {"SERVICEDATEFROM", "      From Service Date = "},
                                                                 {"SERVICEDATETO", "      To Service Date = "}};
  // All present dates are appended to the one line started just above, one after another.
  for (const auto& [name, label] : dates)
    if (const std::string value = v(name); present(value)) out.append(std::string(label) + date(value));
  const std::pair<std::string_view, std::string_view> values[] = {
      {"PROCEDUREDESCRIPTION", "      Procedure Description = "}, {"PROCREVENUECODE", "      Revenue Code = "},
      {"PROCUNITSPAID", "      Units Paid = "},                    {"PROCUNITS", "      Units = "},
      {"PROCPRIORAUTHNUMBER", "      Prior Authorization = "},    {"PROCCTLNUMBER", "      Provider Control Number = "}};
  for (const auto& [name, label] : values) {
    const std::string value = v(name);
    if (!present(value)) continue;
    // Each value starts a line of its own; the first newLine also ends the dates line, which is
    // empty when no date was present.
    out.newLine();
    out.append(std::string(label) + value);
  }
  out.newLine();
  // The amounts block needs a billed amount; allowed and paid are then written even when empty.
  if (const std::string billed = v("PROCBILLEDAMT"); present(billed)) {
    out.write("      Billed = " + money(billed) + "  Allowed = " + money(v("PROCALLOWEDAMT")) +
              "  Paid = " + money(v("PROCPAYAMT")));
    out.newLine();
    const std::pair<std::string_view, std::string_view> shares[] = {{"PROCDEDUCTAMT", "      Deductable = "},
                                                                    {"PROCCOINSAMT", "      Coinsurance = "},
                                                                    {"PROCCOPAYAMT", "      Copay = "}};
    for (const auto& [name, label] : shares)
      if (const std::string value = v(name); present(value)) out.append(std::string(label) + money(value));
    // The shares go on one line, and a line is ended only if some share was written, so no empty
    // line is left when none are present.
    if (!out.current().empty()) out.newLine();
    if (const std::string value = v("PROCCOADJAMT"); present(value))
      out.append("    Contract Obligation = " + money(value));
  }
  // Every other adjustment of the line, one a line.
  for (const remits::Adjustment& a : otherLineAdjustments(f, k)) {
    // Each adjustment first ends any non-empty line, such as a pending contract obligation, and
    // then takes the empty current line.
    if (!out.current().empty()) out.newLine();
    out.write("      " + adjustmentText(a));
  }
  out.newLine();
}

// The claim-level adjustments after the first (which the Claim Adjustment
// lines show), one a line.
void otherClaimAdjustmentLines(Lines& out, const Fields& f) {
  const std::vector<remits::Adjustment> adjustments = remits::claimLevelAdjustments(f.claim);
  // Starts at index 1 because the first claim-level adjustment is shown by the CLMADJ…1 lines of
  // claimCodeLines; zero amounts are skipped.
  for (std::size_t i = 1; i < adjustments.size(); ++i) {
    if (isZeroAmount(adjustments[i].amount)) continue;
    out.write("Claim " + adjustmentText(adjustments[i]));
    out.newLine();
  }
}

void claimCodeLines(Lines& out, const Fields& f) {
  out.writeLineIf(f("PAYERCLAIMCODE"), [&](const auto& value) { return "Payer Claim Control Number = " + value; });
  out.writeLineIf(f("CLAIMPATCTL"), [&](const auto& value) { return "Patient Claim Control Number = " + value; });
  // The claim's own adjustments: the first of its claim-level CAS run (a
  // line's CAS is shown with its line).
  out.writeLineIf(f("CLMADJGRPDESC1"),
                  [&] { return "Claim Adjustment Group = (" + f("CLMADJGRPCODE1") + ")  " + f("CLMADJGRPDESC1"); });
  if (const std::string reason = f("CLMADJCODE1"); present(reason)) {
    out.write("Claim Adjustment Reason Code = " + reason);
    // The description lines are pushed past the reason line, so the last of them becomes the
    // current line and newLine closes it.
    appendReasonDescription(out.raw(), reason);
    out.newLine();
  }
  if (const std::string remark = f("CLMREMARKCODE"); present(remark)) {
    out.write("Claim Remark Code = " + remark);
    appendRemarkDescription(out.raw(), remark);
    out.newLine();
  }
  out.writeLineIf(f("CLMADJAMT1"), [&](const auto& value) { return "Claim Adjustment Amount = " + money(value); });
  otherClaimAdjustmentLines(out, f);
  out.writeLineIf(f("CLAIMDATEEXP"),
                  [&](const auto& value) { return "Claim Coverage Expiration Date = " + date(value); });
  out.writeLineIf(f("CLAIMDATEREC"),
                  [&](const auto& value) { return "Claim Date Received by Payer = " + date(value); });
  out.writeLineIf(f("FACILITYTYPECODE"), [&](const auto& value) { return "Facility Type Code = " + value; });
  out.writeLineIf(f("CLAIMFREQ"), [&](const auto& value) { return "Claim Frequency  Code = " + value; });
  out.writeLineIf(f("SERVICEPROVIDER"), [&](const auto& value) { return "Service Provider Name = " + value; });
  // The id's label is its qualifier value, read only when the id is present.
  out.writeLineIf(f("SERVICEPROVIDERID"),
                  [&](const auto& value) { return f("SERVICEPROVIDERIDQUAL") + " = " + value; });
  const std::pair<std::string_view, std::string_view> providers[] = {
      {"RENPROVBLUECROSSID", "Rendering Provider Blue Cross ID = "},
      {"RENPROVBULESHIELDDID", "Rendering Provider Blue SHIELD ID = "},
      {"RENPROVMEDICAREID", "Rendering Provider Medicare ID = "},
      {"RENPROVMEDICAIDID", "Rendering Provider Medicaid ID = "},
      {"RENPROVUPINID", "Rendering Provider UPIN = "},
      {"RENPROVCHAMPUSID", "Rendering Provider CHAMPUS ID = "},
      {"RENPROVFACILITYID", "Rendering Provider Facility ID = "},
      {"RENPROVNPIID", "Rendering Provider NPI = "},
      {"RENPROVTAXID", "Rendering Provider Tax ID = "}};
  for (const auto& entry : providers)
    out.writeLineIf(f(entry.first), [&](const auto& value) { return std::string(entry.second) + value; });
  // Leaves an empty line between the claim codes and the set lines; it also leaves the current
  // line empty, as appendWritten requires in claimView.
  out.newLine();
}

void paymentLines(Lines& out, const Fields& f) {
  auto h = [&](std::string_view name) { return f.header(name); };
  out.writeLineIf(h("TRANSHANDCODE"), [&](const auto& value) { return "Transaction Handling : " + value; });
  out.writeLineIf(h("TRANSTOTALPAYAMT"),
                  [&] { return "Total Actual Provider Payment Amount : " + money(h("TRANSTOTALPAYAMT")); });
  out.writeLineIf(h("TRANSDC"), [&](const auto& value) { return "Transaction Type : " + value; });
  out.writeLineIf(h("TRANSPAYMETHOD"), [&](const auto& value) { return "Transaction Payment Method : " + value; });
  out.writeLineIf(h("TRANSDATE"), [&](const auto& value) { return "Transaction Date : " + date(value); });
  out.writeLineIf(h("TRACEREFID"), [&](const auto& value) { return "Trace Reference ID : " + value; });
  out.writeLineIf(h("TRACEORGID"), [&](const auto& value) { return "Trace Originating Company ID : " + value; });
  out.writeLineIf(h("TRACEREFRENCEID"),
                  [&] { return "Originating Company Supplemental Code : " + h("TRACEREFRENCEID"); });
  out.writeLineIf(h("RECEIVERID"), [&](const auto& value) { return "Receiver ID : " + value; });
  out.writeLineIf(h("PRODDATE"), [&](const auto& value) { return "Production Date : " + date(value); });
}

void providerAdjustmentLines(Lines& out, const Fields& f) {
  auto h = [&](std::string_view name) { return f.header(name); };
  const std::size_t count = f.set.plbRows.size();
  // With more than one PLB row, the fields are numbered per segment: for example, the amount of
  // the third pair of the second segment is PROVADJAMTC2. Reference and period are written even
  // when empty.
  if (count > 1) {
    out.write("Provider Adjustment Segments : " + std::to_string(count));
    out.newLine();
    for (std::size_t i = 1; i <= count; ++i) {
      const std::string n = std::to_string(i);
      const std::string segment = "Segment(" + n + ") : ";
      out.write("Provider Adjustment Reference ID " + segment + h("PROVADJREFID" + n));
      out.newLine();
      out.write("Provider Adjustment Period " + segment + h("PROVADJPERIOD" + n));
      out.newLine();
      for (char pair = 'A'; pair <= 'F'; ++pair) {
        const std::string suffix = std::string(1, pair) + n;
        out.writeLineIf(h("PROVADJREASONCODE" + suffix),
                        [&](const auto& value) { return "Provider Adjustment Reason Code " + segment + value; });
        out.writeLineIf(h("PROVADJREASONID" + suffix),
                        [&](const auto& value) { return "Provider Adjustment Reason ID " + segment + value; });
        out.writeLineIf(h("PROVADJAMT" + suffix),
                        [&](const auto& value) { return "Provider Adjustment Amount " + segment + value; });
      }
    }
    return;
  }
  // With one PLB row or none, the unnumbered names are asked (pairs 1 to 6, such as PROVADJAMT3),
  // and each line is shown only when present.
  out.writeLineIf(h("PROVADJREFID"), [&](const auto& value) { return "Provider Adjustment Reference ID : " + value; });
  out.writeLineIf(h("PROVADJPERIOD"), [&](const auto& value) { return "Provider Adjustment Period  : " + value; });
  for (int pair = 1; pair <= 6; ++pair) {
    const std::string n = std::to_string(pair);
    out.writeLineIf(h("PROVADJREASONCODE" + n),
                    [&](const auto& value) { return "Provider Adjustment Reason Code " + n + " : " + value; });
    out.writeLineIf(h("PROVADJREASONID" + n),
                    [&](const auto& value) { return "Provider Adjustment Reason Code ID " + n + " : " + value; });
    out.writeLineIf(h("PROVADJAMT" + n),
                    [&](const auto& value) { return "Provider Adjustment Amount " + n + " : " + value; });
  }
}

DetailLines claimView(const RemitClaim& claim, const remits::RemitSetRows& set, bool withSetAdjustments,
                      SetHeaderValues* kept) {
  // The view reads every field of every service line: the claim's rows and
  // lines are found once for all of them.
  remits::RemitRowsCache rows;
  // The scope keeps the row cache active for every field read below; it ends when the function
  // returns.
  const auto scope = rows.use(claim);
  const Fields f{claim, set, kept};
  Lines out;
  subscriberAndPatient(out, f, true);
  // Two newLines: the first ends a patient id line left current, the second leaves an empty line
  // before the status.
  out.newLine();
  out.newLine();
  statusLines(out, f);
  out.newLine();
  if (const std::string billed = f("CLAIMTOTALCHARGE"); present(billed)) {
    out.write("Billed Amount = " + money(billed));
    if (const std::string paid = f("CLAIMTOTALPAID"); present(paid))
      out.append("             Paid Amount = " + money(paid));
    out.newLine();
  }
  out.writeLineIf(f("PATRESPONSIBLE"), [&](const auto& value) { return "Patient Resposibility = " + money(value); });
  out.newLine();
  const int lines = remits::serviceLineCount(claim);
  // A claim with no service lines writes no line blocks.
  for (int k = 1; k <= lines; ++k) serviceLineBlock(out, f, k);
  claimCodeLines(out, f);
  // What follows reads the set alone: written once for the claims of a set.
  const auto writeSetLines = [&f, withSetAdjustments](Lines& to) {
    paymentLines(to, f);
    if (withSetAdjustments) providerAdjustmentLines(to, f);
    partyBlock(to, f, "PAYER", "Payer  : ");
    partyBlock(to, f, "PAYEE", "Payee  : ");
  };
  if (!kept) {
    writeSetLines(out);
    return out.take();
  }
  // Slot 1 holds the block with the set's adjustments and slot 0 the block without, so the two
  // claim views never share a block.
  std::optional<DetailLines>& setLines = kept->setLines(claim, set, withSetAdjustments);
  if (!setLines) {
    // The first claim of the set writes into a fresh buffer and keeps all of its lines, its
    // trailing current line included, for the set's later claims.
    Lines written;
    writeSetLines(written);
    setLines = std::move(written.raw());
  }
  // Each later claim of the same set copies the kept block instead of reading the header again.
  out.appendWritten(*setLines);
  return out.take();
}

// Reads no service lines, so no row cache is set up; only the patient control number comes from
// the claim itself.
DetailLines headerView(const RemitClaim& claim, const remits::RemitSetRows& set, SetHeaderValues* kept) {
  const Fields f{claim, set, kept};
  auto h = [&](std::string_view name) { return f.header(name); };
  Lines out;
  const std::pair<std::string_view, std::string_view> payment[] = {
      {"TRANSHANDCODE", "Transaction Handle Code : "},
      {"TRANSTOTALPAYAMT", "Transaction Total Payment Amount : "},
      {"TRANSDC", "Transaction Debit/Credit : "},
      {"TRANSPAYMETHOD", "Transaction Payment Method  : "},
      {"TRANSDATE", "Transaction Date : "},
      {"TRACEREFID", "Tracer Reference ID : "},
      {"TRACEORGID", "Tracer Original ID : "},
      {"TRACEREFRENCEID", " Tracer Reference ID : "},
      {"RECEIVERID", "Receiver ID : "},
      {"PRODDATE", "Production Date : "}};
  for (const auto& entry : payment)
    out.writeLineIf(h(entry.first), [&](const auto& value) { return std::string(entry.second) + value; });
  for (std::string_view party : {"PAYER", "PAYEE"}) {
    const std::string p(party), word = party == "PAYER" ? "Payer" : "Payee";
    out.newLine();
    // Each party gets its loop heading even when all of its fields are absent.
    out.write(party == "PAYER" ? " Loop - 1000A " : " Loop - 1000B ");
    out.newLine();
    out.writeLineIf(h(p + "NAME"), [&](const auto& value) { return "  " + word + " Name : " + value; });
    out.writeLineIf(h(p + "ADDRESS1"), [&](const auto& value) { return "  " + word + " Address : " + value; });
    out.writeLineIf(h(p + "CITY"), [&](const auto& value) { return "  " + word + " City : " + value; });
    out.writeLineIf(h(p + "STATE"), [&](const auto& value) { return "  " + word + " State : " + value; });
    out.writeLineIf(h(p + "ZIPCODE"), [&](const auto& value) { return "  " + word + " Zip : " + value; });
  }
  out.newLine();
  out.write("     Loop - 2100 ");
  out.newLine();
  out.writeLineIf(f("CLAIMPATCTL"), [&](const auto& value) { return "      Patient Control Number : " + value; });
  return out.take();
}

}  // namespace

RemitDetailView otherView(RemitDetailView view) {
  // Header becomes Claim, and both Claim and ClaimWithoutSetAdjustments become Header.
  return view == RemitDetailView::Claim ? RemitDetailView::Header : RemitDetailView::Claim;
}

DetailLines remittanceDetailLines(const RemitClaim& claim, RemitDetailView view) {
  // Finds the claim's set on every call; a rendering of many claims passes sets it found once
  // instead.
  return remittanceDetailLines(claim, view, remits::remitSetOf(claim));
}

DetailLines remittanceDetailLines(const RemitClaim& claim, RemitDetailView view, const remits::RemitSetRows& set) {
  if (view == RemitDetailView::Header) return headerView(claim, set, nullptr);
  // Every view other than Header is a claim view, and only ClaimWithoutSetAdjustments drops the
  // provider adjustment lines.
  return claimView(claim, set, view != RemitDetailView::ClaimWithoutSetAdjustments, nullptr);
}

DetailLines remittanceDetailLines(const RemitClaim& claim, RemitDetailView view, const remits::RemitSetRows& set,
                                  SetHeaderValues& header) {
  if (view == RemitDetailView::Header) return headerView(claim, set, &header);
  return claimView(claim, set, view != RemitDetailView::ClaimWithoutSetAdjustments, &header);
}

void SetHeaderValues::follow(const RemitClaim& claim, const remits::RemitSetRows& set) {
  // A set is identified by its table, its own rows and its row range; any difference counts as a
  // new set.
  if (table_ != &claim.table || ownRows_ != set.ownRows.get() || rows_.first != set.rows.first ||
      rows_.end != set.rows.end) {
    table_ = &claim.table;
    ownRows_ = set.ownRows.get();
    rows_ = set.rows;
    // Clears both the values and the two kept line blocks, so nothing read for one set is shown
    // for another.
    values_.clear();
    for (std::optional<DetailLines>& lines : setLines_) lines.reset();
  }
}

std::optional<DetailLines>& SetHeaderValues::setLines(const RemitClaim& claim, const remits::RemitSetRows& set,
                                                      bool withSetAdjustments) {
  // follow runs first, so a slot kept for an earlier set is empty again before it is returned.
  follow(claim, set);
  return setLines_[withSetAdjustments ? 1 : 0];
}

std::string SetHeaderValues::value(const RemitClaim& claim, const remits::RemitSetRows& set, std::string_view name) {
  follow(claim, set);
  if (const auto it = values_.find(name); it != values_.end()) return it->second;
  // Empty values are kept too, so a name the header lacks is looked for only once per set.
  return values_.emplace(std::string(name), remits::headerFieldValue(claim.table, set, name)).first->second;
}

DetailLines setAdjustmentLines(const RemitClaim& claim, const remits::RemitSetRows& set) {
  Lines out;
  // No cache is given, so each header field is read from the table.
  providerAdjustmentLines(out, Fields{claim, set});
  DetailLines lines = out.take();
  // Lines ends every text with an empty line: a set without PLBs has none.
  const bool any = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); });
  return any ? lines : DetailLines{};
}

DetailLines explanationOfBenefitsLines(const RemitClaim& claim) {
  return explanationOfBenefitsLines(claim, remits::remitSetOf(claim));
}

DetailLines explanationOfBenefitsLines(const RemitClaim& claim, const remits::RemitSetRows& set) {
  remits::RemitRowsCache rows;
  const auto scope = rows.use(claim);
  const Fields f{claim, set};
  Lines out;
  out.write("Explanation of Benefits");
  out.newLine();
  out.newLine();
  // Names here are written last name first, unlike the claim view.
  subscriberAndPatient(out, f, false);
  out.newLine();
  out.newLine();
  statusLines(out, f);
  out.writeLineIf(f("PAYERCLAIMCODE"), [&](const auto& value) { return "Payer Claim Control Number = " + value; });
  out.writeLineIf(f("CLAIMMSTATEMENTPERIODSTART"),
                  [&] { return "     Claim Statement Period Start = " + date(f("CLAIMMSTATEMENTPERIODSTART")); });
  out.writeLineIf(f("CLAIMMSTATEMENTPERIODEND"),
                  [&] { return "     Claim Statement Period End = " + date(f("CLAIMMSTATEMENTPERIODEND")); });
  out.newLine();
  out.writeLineIf(f("CLAIMTOTALCHARGE"), [&](const auto& value) { return "       Billed Amount = " + money(value); });
  out.writeLineIf(f("CLAIMTOTALPAID"), [&](const auto& value) { return "       Paid Amount = " + money(value); });
  out.writeLineIf(f("PATRESPONSIBLE"),
                  [&](const auto& value) { return "       Patient Resposibility = " + money(value); });
  // Every claim-level adjustment is listed, the first included; zero amounts are skipped.
  for (const remits::Adjustment& a : remits::claimLevelAdjustments(claim)) {
    if (isZeroAmount(a.amount)) continue;
    out.write("       Claim " + adjustmentText(a));
    out.newLine();
  }
  out.newLine();
  const int lines = remits::serviceLineCount(claim);
  // The column heading is written only when the claim has service lines.
  if (lines > 0) {
    out.write(
        "Serv. Date  Proc  Mods          Billed   Allowed Deductable CoInsurance   CoPay   Adjusted     Paid     "
        "Other");
    out.newLine();
  }
  for (int k = 1; k <= lines; ++k) {
    auto v = [&](std::string_view name) { return f.line(name, k); };
    if (const std::string served = v("DATEOFSERVICE"); present(served)) out.append(date(served));
    // Columns: the date from 0, the procedure from 12, the modifiers from 18, and billed
    // right-aligned in columns 29 to 37.
    out.padTo(12);
    out.append(v("PROCEDURE"));
    out.padTo(18);
    const int modifiers = modifierCount(claim, k);
    // Each modifier is followed by a blank; with many modifiers the text passes column 29 and the
    // later columns move right.
    for (int m = 1; m <= modifiers; ++m) out.append(modifier(claim, k, m) + " ");
    out.padTo(29);
    if (const std::string billed = v("PROCBILLEDAMT"); present(billed)) {
      out.append(rightAligned9(money(billed)));
      out.padTo(39);
      out.append(rightAligned9(money(v("PROCALLOWEDAMT"))));
    }
    // After an allowed amount the line already reaches column 48, so this pad does nothing; it
    // only matters when billed is absent.
    out.padTo(43);
    for (std::string_view name :
         {"PROCDEDUCTIONAMT", "PROCPERDAYLIMITAMT", "PROCNETBILLEDAMT", "PROCTAXAMT", "PROCTOTALBEFORETAXESAMT"})
      if (const std::string value = v(name); present(value)) out.append(money(value));
    if (const std::string deductible = v("PROCDEDUCTAMT"); present(deductible))
      out.append(rightAligned9(money(deductible)));
    const std::pair<std::size_t, std::string_view> columns[] = {
        {62, "PROCCOINSAMT"}, {70, "PROCCOPAYAMT"}, {81, "PROCCOADJAMT"}, {90, "PROCPAYAMT"}};
    for (const auto& [column, name] : columns) {
      // Coinsurance pads to 62, copay to 70, contract obligation to 81 and paid to 90; each amount
      // is right-aligned in 9 characters.
      out.padTo(column);
      if (const std::string value = v(name); present(value)) out.append(rightAligned9(money(value)));
    }
    // Other: each adjustment the columns leave out, the first beside the
    // line, each further one on a line of its own.
    bool first = true;
    for (const remits::Adjustment& a : otherLineAdjustments(f, k)) {
      // The first other adjustment sits at column 100 beside the line; each later one goes on a
      // line of its own, padded to column 100.
      if (!first) out.newLine();
      first = false;
      out.padTo(100);
      out.append(rightAligned9(money(a.amount)));
      out.append(a.group == "PR" ? "  Patient Responsibility Code : " + a.reason : "  " + a.group + " " + a.reason);
    }
    out.newLine();
  }
  out.newLine();
  partyBlock(out, f, "PAYER", "Payer  : ");
  partyBlock(out, f, "PAYEE", "Payee  : ");
  return out.take();
}

void appendWrappedText(DetailLines& lines, std::string_view label, std::string_view text) {
  // Example: a 40-character text of 10 letters, a blank, 21 letters, a blank and 7 letters is cut
  // at the second blank, where the piece holds 32 characters. The label plus those 32 characters
  // form the first line, and the indent plus the last 7 form the second.
  if (text.size() <= 30) {
    lines.push_back(std::string(label) + std::string(text));
    return;
  }
  const std::string indent(label.size(), ' ');
  bool first = true;
  std::string piece;
  for (const char c : text) {
    // A text without blanks after its 29th character is never cut and stays on one line, however
    // long it is.
    if (c == ' ' && piece.size() > 28) {
      lines.push_back((first ? std::string(label) : indent) + piece);
      first = false;
      piece.clear();
      continue;
    }
    piece += c;
  }
  // The rest after the last cut becomes the final line; nothing is added when the text ended right
  // at a cut.
  if (!piece.empty() || first) lines.push_back((first ? std::string(label) : indent) + piece);
}

void appendReasonDescription(DetailLines& lines, std::string_view code) {
  // The 21-character label sets the indent of every wrapped line that follows it.
  appendWrappedText(lines, "Reason Description = ", claimAdjustmentReasonText(code));
}

void appendRemarkDescription(DetailLines& lines, std::string_view code) {
  appendWrappedText(lines, "Remark Description = ", remittanceRemarkText(code));
}

int modifierCount(const RemitClaim& claim, int s) {
  const std::string svc01 = remits::findValue(claim.table, remits::serviceLineRows(claim, s), {"SVC", "", 1});
  const std::size_t pieces = SegmentView::pieceCount(svc01, claim.table.delimiters().subElement);
  // A composite of four pieces gives 2 modifiers; one with two pieces or fewer gives 0.
  return pieces > 2 ? static_cast<int>(pieces - 2) : 0;
}

std::string modifier(const RemitClaim& claim, int s, int k) {
  // Modifier 1 is component 3 of SVC01; a k below 1 gives an empty string.
  if (k < 1) return {};
  return remits::findValue(claim.table, remits::serviceLineRows(claim, s), {"SVC", "", 1, k + 2});
}

std::size_t countRowsWithId(const SegmentTable& table, std::size_t startRow, std::string_view id) {
  std::size_t n = 0;
  // Row 0 is never counted, even when startRow is 0.
  for (std::size_t k = std::max<std::size_t>(startRow, 1); k < table.rowCount(); ++k)
    if (matchesKey(remits::rowText(table, k), id)) ++n;
  return n;
}

}  // namespace qv::listings
