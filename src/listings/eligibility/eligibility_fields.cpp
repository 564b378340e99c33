/*
 * Answers named fields of 270/271 eligibility sets from a SegmentTable and builds the detail lines
 * a report shows for one item. Field names are matched by prefix against two tables: kItemFields
 * gives the segment id, qualifier and element of item fields, and kBenefitFields the element of
 * the k-th EB. An item's rows come from ItemRows, started at the item's ClaimStartIndex entry.
 * Receiver fields and the file-level reject reason scan the whole table. eligibilityDetailLines
 * finds the item's rows once and writes every field through a LineBuilder.
 */
#include "listings/eligibility/eligibility_fields.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "codelists/code_value_dictionary.h"
#include "listings/common/status_item_rows.h"

namespace qv::listings {

namespace {

// How a field's value is read from the row found.
enum class Read { Element, CodeText };

// An entry with anchorQualifier is read through ItemRows::findAfter: the first row of `id` after
// the item's first NM1 with that qualifier and before the next such NM1, with `qualifier` unused.
// `list` is looked up only when `read` is CodeText.
struct FieldEntry {
  std::string_view name;
  std::string_view anchorQualifier;  // the NM1 the segment follows; "" when read from the first row of `id`
  std::string_view id;
  std::string_view qualifier;
  int element;
  Read read = Read::Element;
  CodeListRef list{};
};

// Tested in this order; the first entry whose name begins the asked name
// answers (SUBIDQUAL before SUBID, SUBADDIDCODEDESC before SUBADDIDCODE).
constexpr FieldEntry kItemFields[] = {
    {"XOVERCARRIER", "", "NM1", "TT", 3},
    {"SERVICEDATE", "", "DTP", "472", 3},
    {"ISSUEDATE", "", "DTP", "102", 3},
    {"ELIGIBILITYDATE", "", "DTP", "307", 3},
    {"ADMISSIONSERVICEDATE", "", "DTP", "435", 3},
    {"SERVICEPROVIDERID", "", "NM1", "82", 9},
    {"SERVICEPROVIDER", "", "NM1", "82", 3},
    {"SUBIDQUAL", "", "NM1", "IL", 8},
    {"SUBID", "", "NM1", "IL", 9},
    {"SUBLNAME", "", "NM1", "IL", 3},
    {"SUBFNAME", "", "NM1", "IL", 4},
    {"SUBMI", "", "NM1", "IL", 5},
    {"SUBADDR1", "IL", "N3", "", 1},
    {"SUBADDR2", "IL", "N3", "", 2},
    {"SUBCITY", "IL", "N4", "", 1},
    {"SUBST", "IL", "N4", "", 2},
    {"SUBZIP", "IL", "N4", "", 3},
    {"SUBADDIDCODEDESC", "IL", "REF", "", 1, Read::CodeText, codelist::kEligibilityReferenceQualifier},
    {"SUBADDIDCODE", "IL", "REF", "", 1},
    {"SUBADDID", "IL", "REF", "", 2},
    {"SUBDOB", "IL", "DMG", "", 2},
    {"SUBGENDER", "IL", "DMG", "", 3},
    {"INQUIRYCODE", "", "EQ", "", 1},
    {"INQUIRYDESC", "", "EQ", "", 1, Read::CodeText, codelist::kServiceType},
    {"DEPIDQUAL", "", "NM1", "03", 8},
    {"DEPID", "", "NM1", "03", 9},
    {"DEPLNAME", "", "NM1", "03", 3},
    {"DEPFNAME", "", "NM1", "03", 4},
    {"DEPMI", "", "NM1", "03", 5},
    {"DEPADDR1", "03", "N3", "", 1},
    {"DEPADDR2", "03", "N3", "", 2},
    {"DEPCITY", "03", "N4", "", 1},
    {"DEPST", "03", "N4", "", 2},
    {"DEPZIP", "03", "N4", "", 3},
    {"REQVALRESPONSECODE", "", "AAA", "", 1},
    {"REQVALREJECTREASONDESC", "", "AAA", "", 3, Read::CodeText, codelist::kRejectReason},
    {"REQVALREJECTREASONCODE", "", "AAA", "", 3},
    {"REQVALFOLLOWUPCODE", "", "AAA", "", 4},
    {"TRACEREFID", "", "TRN", "", 2},
    {"TRACEORGID", "", "TRN", "", 3},
    {"TRACEREFRENCEID", "", "TRN", "", 4},
};

// `element` is the EB element read (1 for EB01); `list` is used only when `read` is CodeText.
struct BenefitEntry {
  std::string_view name;
  int element;
  Read read = Read::Element;
  CodeListRef list{};
};

// Matched by prefix in this order: BENEFITCODE stands before BENEFIT, so the code is not read as
// its text. Digits after a name choose the EB, not the field.
constexpr BenefitEntry kBenefitFields[] = {
    {"BENEFITCODE", 1},
    {"BENEFIT", 1, Read::CodeText, codelist::kEligibilityBenefit},
    {"COVERAGECODE", 2},
    {"COVERAGELEVEL", 2, Read::CodeText, codelist::kCoverageLevel},
    {"SERVICECODE", 3},
    {"SERVICETYPE", 3, Read::CodeText, codelist::kServiceType},
    {"INSURANCECODE", 4},
    {"INSURANCETYPE", 4, Read::CodeText, codelist::kInsuranceType},
    {"DESCRIPTION", 5},
    {"TIMEPERIOD", 6, Read::CodeText, codelist::kTimePeriod},
    {"AMOUNT", 7},
    {"PERCENT", 8},         // the coinsurance percent (EB08, 0.2 for 20 %)
    {"INPLANNETWORK", 12},  // EB12: Y in network, N out of network, W not applicable, U unknown
};

// The repetitions of an element (EB03 "1^33^35"), or the element alone.
std::vector<std::string> repetitionsOf(const SegmentTable& table, std::string_view value) {
  // There is always at least one entry. An empty value gives one empty string, and a NUL
  // repetition separator gives the value whole.
  std::vector<std::string> out;
  const char separator = table.delimiters().repetition;
  std::size_t at = 0;
  for (;;) {
    // With no separator left, npos as the length takes the rest. A trailing separator ("1^") adds
    // an empty last entry.
    const std::size_t end = separator == '\0' ? std::string_view::npos : value.find(separator, at);
    out.emplace_back(value.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return out;
}

std::string networkText(std::string_view code) {
  // Any other code, blank included, comes back unchanged.
  if (code == "Y") return "Yes";
  if (code == "N") return "No";
  if (code == "W") return "Not Applicable";
  if (code == "U") return "Unknown";
  return std::string(code);
}

// Matched by prefix of the receiver's code, so a 1P code with its trailing space ("XX ") still
// finds XX. The first matching pair wins.
constexpr std::pair<std::string_view, std::string_view> kIdTypes[] = {
    {"24", "Employer Identification Number"},
    {"34", "Social Security Number"},
    {"FI", "Federal Taxpayer Identification Number"},
    {"PI", "Payor Identification"},
    {"PP", "Pharmacy Processor Number"},
    {"SV", "Service Provider Number"},
    {"XX", "National Provider Identifier"},
};

// The receiver's entity codes; a later code with a value replaces an
// earlier one, so P5 wins over 1P.
constexpr std::string_view kReceiverEntities[] = {"1P", "2B", "36", "80", "FA", "GP", "P5"};

std::string trimmed(std::string_view text) {
  // Trims spaces only; an empty or all-space text gives "".
  const std::size_t a = text.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return std::string(text.substr(a, text.find_last_not_of(' ') - a + 1));
}

ItemRows itemRows(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item,
                  ClaimNumbering numbering) {
  // The item's recorded start is only where the search begins; ItemRows looks again from row 1
  // when that start lies past the item.
  return ItemRows(table, item, numbering, starts.at(item));
}

// The whole table as one scope (rows 1..rowCount-1).
std::size_t firstRow(const SegmentTable& table, std::string_view id, std::string_view qualifier) {
  // Row 0 is skipped, so 0 can mean not found, which elementOf turns into an empty value.
  const char s = table.delimiters().element;
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (table.id(k) == id && (qualifier.empty() || rowElement(table.text(k), s, 1) == qualifier)) return k;
  return 0;
}

std::string elementOf(const SegmentTable& table, std::size_t row, int n) {
  // Row 0, the not-found answer of the lookups, reads as "" rather than as the table's first row.
  return row == 0 ? std::string() : std::string(rowElement(table.text(row), table.delimiters().element, n));
}

std::string subscriberName(const std::string& last, const std::string& middle, const std::string& first) {
  // Example: DOE, J, JOHN gives "DOE J. JOHN", and a blank middle gives "DOE JOHN". All blank
  // gives " ", which present() rejects, so callers test the result with present().
  return last + " " + (present(middle) ? middle + ". " : std::string()) + first;
}

}  // namespace

EligibilitySet eligibilitySetOf(std::string_view st01) {
  // Any set id other than "270", empty included, counts as a response.
  return st01 == "270" ? EligibilitySet::Request : EligibilitySet::Response;
}

namespace {

std::string fieldOfRows(const ItemRows& rows, std::string_view name) {
  for (const FieldEntry& f : kItemFields) {
    // The first entry whose name begins the asked name decides, so "SUBSTATE" reads SUBST and
    // SERVICEPROVIDERID must stand before SERVICEPROVIDER. A name matching no entry gives "".
    if (!name.starts_with(f.name)) continue;
    // An item without rows answers "" before any search.
    if (rows.empty()) return {};
    // A row not found is 0, and ItemRows::element gives "" for row 0, so a missing segment reads
    // as empty.
    const std::size_t row =
        f.anchorQualifier.empty() ? rows.find(f.id, f.qualifier) : rows.findAfter("NM1", f.anchorQualifier, f.id);
    const std::string value = rows.element(row, f.element);
    // A CodeText entry answers with the code list's text for the value, not the code.
    return f.read == Read::CodeText ? CodeValueDictionary::textOfTrimmed(f.list, value) : value;
  }
  return {};
}

}  // namespace

std::string eligibilityField(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item,
                             std::string_view name, ClaimNumbering numbering) {
  // The name is checked first, so an unknown name costs no row search. Each call finds the item's
  // rows again.
  for (const FieldEntry& f : kItemFields)
    if (name.starts_with(f.name)) return fieldOfRows(itemRows(table, starts, item, numbering), name);
  return {};
}

std::string eligibilityReceiverField(const SegmentTable& table, std::string_view name) {
  // These fields look over the whole table, not one item; LINE is a 90-dash rule.
  if (name.starts_with("LINE")) return std::string(90, '-');
  // The first NM1 of each receiver entity, found in one pass.
  auto receiverRows = [&] {
    // rows[e] holds the first NM1 row of kReceiverEntities[e], or 0 when the file has none.
    std::array<std::size_t, std::size(kReceiverEntities)> rows{};
    const char s = table.delimiters().element;
    std::size_t missing = rows.size();
    // The scan stops as soon as every entity has its row.
    for (std::size_t k = 1; k < table.rowCount() && missing > 0; ++k) {
      if (table.id(k) != "NM1") continue;
      const std::string_view entity = rowElement(table.text(k), s, 1);
      for (std::size_t e = 0; e < rows.size(); ++e)
        if (rows[e] == 0 && entity == kReceiverEntities[e]) {
          // Only an entity's first NM1 is recorded; later ones of the same entity are ignored.
          rows[e] = k;
          --missing;
        }
    }
    return rows;
  };
  auto receiverValue = [&](int element) {
    std::string value;
    // The scan is repeated on every call, so each receiver field asked is one pass over the file.
    const auto rows = receiverRows();
    for (std::size_t e = 0; e < rows.size(); ++e) {
      const std::string_view code = kReceiverEntities[e];
      const std::size_t row = rows[e];
      if (row == 0) continue;
      std::string v;
      // For 1P the name joins elements 3, 4 and 5 with spaces, and any other 1P element gets a
      // trailing space. For example, SMITH, ANN and a blank middle give "SMITH ANN ".
      if (element == 3 && code == "1P")
        v = elementOf(table, row, 3) + " " + elementOf(table, row, 4) + " " + elementOf(table, row, 5);
      else
        v = elementOf(table, row, element) + (code == "1P" ? " " : "");
      // Blankness is tested on the trimmed value, but the untrimmed value is kept, so a 1P
      // trailing space stays in the result.
      if (!trimmed(v).empty()) value = v;
    }
    return value;
  };
  if (name.starts_with("INFORMATIONRECEIVERNAME")) return receiverValue(3);
  if (name.starts_with("INFORMATIONRECEIVERIDTYPECODE")) return receiverValue(8);
  if (name.starts_with("INFORMATIONRECEIVERIDCODE")) return receiverValue(9);
  if (name.starts_with("INFORMATIONRECEIVERIDTYPEDESC")) {
    const std::string code = receiverValue(8);
    for (const auto& [c, text] : kIdTypes)
      if (std::string_view(code).starts_with(c)) return std::string(text);
    // A code that begins with none of the kIdTypes codes is shown as an error carrying the code
    // itself.
    return "Code Error = " + code;
  }
  // These read the file's first AAA anywhere. The kItemFields entries of the same names read the
  // AAA inside the item, so the answer depends on which function is asked.
  if (name.starts_with("REQVALREJECTREASONCODE")) return elementOf(table, firstRow(table, "AAA", ""), 3);
  if (name.starts_with("REQVALREJECTREASONDESC"))
    return CodeValueDictionary::textOfTrimmed(codelist::kRejectReason,
                                              elementOf(table, firstRow(table, "AAA", ""), 3));
  return {};
}

namespace {

std::string benefitOfRows(const ItemRows& rows, std::string_view name, std::size_t occurrence) {
  const SegmentTable& table = rows.table();
  for (const BenefitEntry& f : kBenefitFields) {
    // Prefix match as in fieldOfRows; a name beginning with no entry gives "".
    if (!name.starts_with(f.name)) continue;
    // The k-th EB answers for itself: an element it lacks is empty, never
    // taken from a later EB.
    const std::string value = rows.element(rows.nth("EB", occurrence), f.element);
    if (value.empty()) return {};
    // Plain elements come back as read, untrimmed.
    if (f.read != Read::CodeText) return value;
    // A repeated code (EB03 "1^33^35") gives each code's text, joined.
    std::string texts;
    // Codes whose text is empty are dropped. "1^33" gives the two texts joined by "; ", and a
    // value whose codes all lack text gives "".
    for (const std::string& code : repetitionsOf(table, value)) {
      const std::string text = CodeValueDictionary::textOfTrimmed(f.list, code);
      if (text.empty()) continue;
      texts += (texts.empty() ? "" : "; ") + text;
    }
    return texts;
  }
  return {};
}

}  // namespace

std::string eligibilityBenefitField(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item,
                                    std::string_view name, std::size_t occurrence, ClaimNumbering numbering) {
  // The name is checked before the row search, as in eligibilityField.
  for (const BenefitEntry& f : kBenefitFields)
    if (name.starts_with(f.name)) return benefitOfRows(itemRows(table, starts, item, numbering), name, occurrence);
  return {};
}

std::string eligibilityNumberedBenefitField(const SegmentTable& table, const ClaimStartIndex& starts,
                                            std::size_t item, std::string_view name, ClaimNumbering numbering) {
  std::string_view stem;
  // "AMOUNT12" splits into stem "AMOUNT" and 12, asking the 12th EB's amount. A name without
  // trailing digits gives 0 and so "".
  const std::size_t k = trailingNumber(name, &stem);
  if (k == 0) return {};
  return eligibilityBenefitField(table, starts, item, stem, k, numbering);
}

bool knowsEligibilityFieldName(std::string_view name) {
  // Known means the name begins with a field, receiver or benefit name, by the same prefix rule
  // the lookups use, so "SUBSTATE" and "AMOUNT3" are known.
  for (const FieldEntry& f : kItemFields)
    if (name.starts_with(f.name)) return true;
  for (std::string_view receiver :
       {"LINE", "INFORMATIONRECEIVERNAME", "INFORMATIONRECEIVERIDTYPECODE", "INFORMATIONRECEIVERIDCODE",
        "INFORMATIONRECEIVERIDTYPEDESC", "REQVALREJECTREASONCODE", "REQVALREJECTREASONDESC"})
    if (name.starts_with(receiver)) return true;
  // A number behind a benefit name only picks the EB.
  for (const BenefitEntry& f : kBenefitFields)
    if (name.starts_with(f.name)) return true;
  return false;
}

std::size_t eligibilityItemCount(const SegmentTable& table, std::string_view id) {
  // Counts rows whose id begins with `id` and whose element 3 is "22"; eligibilityRows takes this
  // count as the number of items.
  std::size_t n = 0;
  const char s = table.delimiters().element;
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (table.id(k).starts_with(id) && rowElement(table.text(k), s, 3) == "22") ++n;
  return n;
}

std::size_t eligibilityBenefitCount(const SegmentTable& table, std::size_t item, ClaimNumbering numbering) {
  // No start index is used here, so the search runs from row 1.
  return ItemRows(table, item, numbering).count("EB");
}

std::vector<std::string> eligibilityRejectLines(const SegmentTable& table) {
  const std::string code = eligibilityReceiverField(table, "REQVALREJECTREASONCODE");
  // A blank code still gives two lines, the second empty.
  if (code.empty()) return {"Reject Reason Code Blank ", ""};
  return {"Reject Reason = " + code, "  " + eligibilityReceiverField(table, "REQVALREJECTREASONDESC")};
}

EligibilityRows eligibilityRows(const SegmentTable& table, EligibilitySet set) {
  EligibilityRows out;
  // Items are numbered from 1, and the start index is built once, under Set numbering, for all of
  // them.
  const std::size_t items = eligibilityItemCount(table);
  const ClaimStartIndex starts = findClaimStarts(table, ClaimNumbering::Set);
  // Each row is the item subscriber's "LAST FIRST".
  for (std::size_t n = 1; n <= items; ++n)
    out.rows.push_back(eligibilityField(table, starts, n, "SUBLNAME") + " " +
                       eligibilityField(table, starts, n, "SUBFNAME"));
  // Only a file with no items falls back. A request gets one notice row; a response gets its
  // file-level reject lines, marked so they are shown without numbers.
  if (!out.rows.empty()) return out;
  if (set == EligibilitySet::Request) {
    out.rows.push_back("No Requests Detected");
  } else {
    out.rows = eligibilityRejectLines(table);
    out.rejectLines = true;
  }
  return out;
}

std::string displayedEligibilityRow(const EligibilityRows& rows, std::size_t n) {
  // n counts from 1; 0 or a number past the end gives "". Row 3 "DOE JOHN" shows as "3 DOE JOHN",
  // while a reject line is indented two spaces instead of numbered.
  if (n == 0 || n > rows.rows.size()) return {};
  if (rows.rejectLines) return "  " + rows.rows[n - 1];
  return std::to_string(n) + " " + rows.rows[n - 1];
}

std::vector<std::string> eligibilityDetailLines(const SegmentTable& table, const ClaimStartIndex& starts,
                                                std::size_t item, EligibilitySet set, ClaimNumbering numbering) {
  // PERF: the item's rows are found once for the whole detail, not once
  // per field asked.
  const ItemRows rows = itemRows(table, starts, item, numbering);
  auto field = [&](std::string_view name) { return fieldOfRows(rows, name); };
  auto receiver = [&](std::string_view name) { return eligibilityReceiverField(table, name); };
  // LineBuilder starts with one empty current line. write replaces that line and newLine opens the
  // next, so each block writes and then opens a line.
  LineBuilder out;

  out.write(set == EligibilitySet::Request ? "Request" : "Response");
  out.newLine();

  const std::string subscriber = subscriberName(field("SUBLNAME"), field("SUBMI"), field("SUBFNAME"));
  // present() rejects the " " that subscriberName gives for an absent name, so an item without an
  // IL name skips the block.
  if (present(subscriber)) {
    out.write("Subscriber:");
    out.newLine();
    out.write("     " + subscriber);
    for (const char* address : {"SUBADDR1", "SUBADDR2"}) {
      if (!present(field(address))) continue;
      out.newLine();
      out.write("     " + field(address));
    }
    // SUBSTATE reads the SUBST entry by prefix. With city, state and zip all blank, the text trims
    // to ",", one character, which the size test skips.
    const std::string city = trimmed(field("SUBCITY") + ", " + field("SUBSTATE") + " " + field("SUBZIP"));
    if (city.size() > 1) {
      out.newLine();
      out.write("     " + city);
    }
    // The ID goes on this newly opened line. Without SUBID the line stays empty, and the next
    // newLine leaves a blank line.
    out.newLine();
    if (present(field("SUBID"))) {
      const std::string qualifier = field("SUBIDQUAL");
      // MI and ZZ get their own labels; any other qualifier, blank included, gets the plain ID
      // label.
      const std::string label = qualifier == "MI"   ? "Member Number : "
                                : qualifier == "ZZ" ? "Mutually Defined : "
                                                    : "ID : ";
      out.write("          " + label + field("SUBID"));
    }
    if (present(field("SUBADDIDCODE"))) {
      out.newLine();
      out.write("          " + field("SUBADDIDCODEDESC") + " : " + field("SUBADDID"));
    }
    if (present(field("SUBDOB"))) {
      out.newLine();
      out.write("          Date of Birth : " + field("SUBDOB"));
    }
    if (present(field("SUBGENDER"))) {
      out.newLine();
      const std::string gender = field("SUBGENDER");
      // A gender other than M or F leaves an empty line.
      out.write(gender == "M" ? "          Gender : Male" : gender == "F" ? "          Gender : Female" : "");
    }
    out.newLine();
  }

  const std::string dependent = subscriberName(field("DEPLNAME"), field("DEPMI"), field("DEPFNAME"));
  if (present(dependent)) {
    out.write("Dependent:");
    out.newLine();
    out.write("     " + dependent);
    out.newLine();
    // The dependent ID is set off by an empty line before it and after it.
    if (present(field("DEPID"))) {
      out.newLine();
      out.write("     Dependent " + field("DEPIDQUAL") + " :  " + field("DEPID"));
      out.newLine();
      out.newLine();
    }
  }

  // Each receiver value is a look over the whole file: read once.
  if (const std::string receiverName = receiver("INFORMATIONRECEIVERNAME"); present(receiverName)) {
    out.newLine();
    out.write("Information Receiver  : " + receiverName);
    // The ID type text is asked only when an ID is present, which saves another pass over the
    // file.
    if (const std::string receiverId = receiver("INFORMATIONRECEIVERIDCODE"); present(receiverId)) {
      out.newLine();
      out.write("       " + receiver("INFORMATIONRECEIVERIDTYPEDESC") + " : " + receiverId);
      out.newLine();
    }
  }

  // Writes label and value on a new line and opens another after it; a blank value adds nothing.
  auto lineWhenPresent = [&](const std::string& label, const std::string& value) {
    if (!present(value)) return;
    out.newLine();
    out.write(label + value);
    out.newLine();
  };
  lineWhenPresent("Requested Valid Response Code  : ", field("REQVALRESPONSECODE"));
  // These read the item's AAA through the item rows, not the file-level lookup of
  // eligibilityReceiverField.
  if (present(field("REQVALREJECTREASONCODE"))) {
    out.newLine();
    out.write("Requested Valid Reject Reason Code  : " + field("REQVALREJECTREASONCODE"));
    out.newLine();
    out.write("  " + field("REQVALREJECTREASONDESC"));
    out.newLine();
  }
  lineWhenPresent("Requested Valid Follow Up Action Code  : ", field("REQVALFOLLOWUPCODE"));
  lineWhenPresent("Trace Reference ID  : ", field("TRACEREFID"));
  lineWhenPresent("Trace Original ID  : ", field("TRACEORGID"));
  lineWhenPresent("Trace Reference ID  : ", field("TRACEREFRENCEID"));

  if (present(field("INQUIRYCODE"))) {
    out.newLine();
    out.write(" Eligibility Benefit Inqury Code  : " + field("INQUIRYCODE"));
    out.newLine();
    out.write(" Eligibility Benefit Inqury Description  : " + field("INQUIRYDESC"));
    out.newLine();
  }
  lineWhenPresent(" Service Date : ", field("SERVICEDATE"));
  lineWhenPresent(" Issue Date : ", field("ISSUEDATE"));
  lineWhenPresent(" Eligibility Date : ", field("ELIGIBILITYDATE"));
  lineWhenPresent(" Admission Date : ", field("ADMISSIONSERVICEDATE"));

  // The count searches from row 1 of the table, with no start index, and k runs from 1 as nth
  // expects.
  const std::size_t benefits = eligibilityBenefitCount(table, item, numbering);
  for (std::size_t k = 1; k <= benefits; ++k) {
    auto benefit = [&](std::string_view name) {
      return benefitOfRows(rows, name, k);
    };
    // Unlike lineWhenPresent, it opens a line before writing and none after.
    auto writeWhenPresent = [&](const std::string& label, const std::string& value) {
      if (!present(value)) return;
      out.newLine();
      out.write(label + value);
    };
    out.newLine();
    writeWhenPresent("Benefit Eligability Information :", benefit("BENEFIT"));
    writeWhenPresent("Coverage Level  : ", benefit("COVERAGELEVEL"));
    // Each service type of a repeated EB03 with its own code.
    const std::vector<std::string> serviceCodes = repetitionsOf(table, benefit("SERVICECODE"));
    for (const std::string& code : serviceCodes) {
      // A lone code without text is skipped. So is a blank piece of a repeated EB03, such as the
      // empty entry after "1^".
      const std::string text = CodeValueDictionary::textOfTrimmed(codelist::kServiceType, code);
      // A code of a repeated EB03 is listed even without a text of its own.
      if (!present(text) && (serviceCodes.size() < 2 || !present(code))) continue;
      out.newLine();
      out.write("Service Type  : " + text);
      out.newLine();
      out.write("Service Type Code : " + code);
    }
    writeWhenPresent("Insurance Type  : ", benefit("INSURANCETYPE"));
    writeWhenPresent("Plan Description : ", benefit("DESCRIPTION"));
    writeWhenPresent("Time Period : ", benefit("TIMEPERIOD"));
    const std::string amount = benefit("AMOUNT");
    // strtod reads "0", a negative amount or a non-numeric text as not above zero, so those
    // amounts are not shown.
    if (present(amount) && std::strtod(amount.c_str(), nullptr) > 0) writeWhenPresent("Monetary Amount : ", amount);
    writeWhenPresent("Percent : ", benefit("PERCENT"));
    const std::string network = benefit("INPLANNETWORK");
    // The EB12 code is shown as its word through networkText.
    if (present(network)) writeWhenPresent("In Plan Network : ", networkText(network));
  }
  // Opening a line only when the current one has text makes the result always end with an empty
  // line.
  if (!out.current().empty()) out.newLine();
  return out.take();
}

}  // namespace qv::listings
