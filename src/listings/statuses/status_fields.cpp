/*
 * Answers the fields of claim status sets and builds their listing and detail text from a
 * SegmentTable. A set is split into numbered items in one of two ways. With subscriber levels
 * (HL03 22), each item is the first run of rows carrying its number. Without them, each item is an
 * HL level that holds an STC or is a patient level. A field name is answered by the first kFields
 * entry it begins with: the value is read from the item's rows and turned into text through the
 * date, amount and code-text helpers, while service-line names carry a line number and read the
 * nth SVC. claimStatusRows and claimStatusDetailLines find the item rows once and then read every
 * field inside them; they use the layout in viewer field lists 100–101 and 104–107 when those are
 * filled, and a fixed layout otherwise.
 */
#include "listings/statuses/status_fields.h"

#include <utility>

#include "codelists/code_value_dictionary.h"
#include "listings/common/status_item_rows.h"

namespace qv::listings {

namespace {

using CodeText = std::pair<std::string_view, std::string_view>;

// Category codes (STC01-1) and their texts. lookUp matches a code exactly, so "F3F" never answers
// "F3", and a code found in neither table gets the not-found text.
constexpr CodeText kCategories[] = {
    {"A1", "Acknowledgement Receipt"},
    {"A2", "Acknowledgement Accepted into adjudication system"},
    {"A3", "Acknowledgement Returned"},
    {"A4", "Acknowledgement Not Found"},
    {"P1", "Pending In Process"},
    {"P3", "Pending Requested Information"},
    {"F0", "Finalized"},
    {"F1", "Finalized Payment"},
    {"F2", "Finalized Denied"},
    {"F3", "Finalized Revised"},
    {"F3F", "Finalized Forward"},
    {"E0", "Error in Submitted Data"},
    {"E1", "Response Not Possible"},
    // The acknowledgement and pending categories of claim acknowledgements
    // (277CA) besides the ones above.
    {"A0", "Acknowledgement Forwarded"},
    {"A5", "Acknowledgement Split Claim"},
    {"A6", "Acknowledgement Rejected for Missing Information"},
    {"A7", "Acknowledgement Rejected for Invalid Information"},
    {"A8", "Acknowledgement Rejected for Relational Field in Error"},
    {"P0", "Pending Adjudication Details"},
    {"P2", "Pending Payer Review"},
    {"P4", "Pending Patient Requested Information"},
    {"P5", "Pending Payer Administrative/System Hold"},
    {"F4", "Finalized Adjudication Complete - No Payment Forthcoming"},
    {"E2", "Information Holder Not Responding"},
    {"E3", "Correction Required - Relational Fields in Error"},
    {"E4", "Trading Partner Agreement Requirement Not Met"},
    {"D0", "Data Search Unsuccessful"},
};

// The texts keep their leading and trailing blanks.
constexpr CodeText kStatuses[] = {
    {"1", "For more detail information, see Remittance Advice"},
    {"3", "Claim has been adjudicated and is awaiting payment cycle."},
    {"9", "No payment will be made for this claim."},
    {"12", "One or more originally submitted procedure codes have been combined."},
    {"16", "Claim/encounter has been forwarded to entity."},
    {"21", "Missing or invalid information."},
    {"24", "Entity not approved as an electronic submitter."},
    {"28", "Claim submitted to wrong payer."},
    {"33", "Subscriber and Subscriber ID not found."},
    {"41", "Special handling required at payer site."},
    {"46", "Internal review/audit."},
    {"48", "Referral/authorization."},
    {"50", "Claim waiting for internal provider verification."},
    {"52", "Investigating existence of other insurance coverage."},
    {"54", "Duplicate of a previously processed claim/line."},
    {"56", "Awaiting eligibility determination."},
    {"81", "Contract/plan does not cover pre-existing conditions."},
    {"83", "No coverage for newborns. "},
    {"84", " Service not authorized. "},
    {"88", " Entity not eligible for benefits for submitted dates of service. "},
    {"89", " Entity not eligible for dental benefits for submitted dates of service."},
    {"90", " Entity not eligible benefit for dates of service "},
    {"92", " Entity does not meet dependent or student qualification. "},
    {"94", " Entity not referred by selected primary care provider. "},
    {"95", " Requested additional information not received. "},
    {"97", " Patient eligibility not found with entity. "},
    {"98", " Charges applied to deductible. "},
    {"100", " Pre-certification penalty taken. "},
    {"101", " Claim was processed as adjustment to previous claim. "},
    {"107", " Processed according to contract/plan provisions."},
    {"109", "Not eligible."},
    {"114", " Should be handled by entity. "},
    {"116", " Claim submitted to incorrect payer. "},
    {"122", " Missing/invalid data prevents payer from processing claim. "},
    {"123", " Additional information requested from entity. "},
    {"158", " Entity's date of birth "},
    {"159", " Entity's date of death "},
    {"182", " Allowable/paid from primary coverage."},
    {"184", " Purchase price for the rented durable medical equipment."},
    {"187", " Dates of service "},
    {"280", " Itemized claim by provider."},
    {"287", " Medical necessity for service. "},
    {"317", " Patient's medical records. "},
    {"363", " Will worker's compensation cover submitted charges? "},
    {"365", " Is service the result of an accident? "},
    {"414", " Need for more than one physician to treat patient. "},
    {"454", " Procedure code for services rendered. "},
    {"474", " Procedure code and patient gender mismatch."},
    {"483", " Maximum coverage amount met or exceeded for benefit period."},
    {"487", " Claim not found; claim should have been submitted to/through another entity. "},
};

// Scans the table from front to back and returns a pointer into it. The pointer stays valid
// because the tables are static. Returns null when no entry's code equals the given one.
template <std::size_t N>
const std::string_view* lookUp(const CodeText (&table)[N], std::string_view code) {
  for (const auto& entry : table)
    if (entry.first == code) return &entry.second;
  return nullptr;
}

// The element and component readers of one field.
enum class Read { Element, DateOf, AmountOf, Component, CategoryText, StatusText, EntityText };

// One named field: the segment id and qualifier to find among an item's rows (optionally after an
// anchor segment), the element to read, and how to read it.
struct FieldEntry {
  std::string_view name;
  std::string_view anchorId;   // "" when the field is read from the first row of `id`
  std::string_view anchorQualifier;
  std::string_view id;
  std::string_view qualifier;
  // The element number. For the Component and code-text readers, this is the composite element
  // whose `component` is read.
  int element;
  Read read = Read::Element;
  int component = 0;
};

// Tested in this order; the first entry whose name begins the asked name
// answers.
constexpr FieldEntry kFields[] = {
    {"DATEOFSERVICE", "", "", "DTP", "472", 3, Read::DateOf},
    {"CLAIMPERIODDATESTART", "", "", "DTP", "232", 3, Read::DateOf},
    {"DATERECEIVED", "", "", "DTP", "050", 3, Read::DateOf},
    {"TRACEID", "", "", "TRN", "", 2},
    {"SUBLNAME", "", "", "NM1", "IL", 3},
    {"SUBIDCODE", "", "", "NM1", "IL", 9},
    {"SUBFNAME", "", "", "NM1", "IL", 4},
    {"SUBMI", "", "", "NM1", "IL", 5},
    {"SUBADDR1", "NM1", "IL", "N3", "", 1},
    {"SUBADDR2", "NM1", "IL", "N3", "", 2},
    {"SUBCITY", "NM1", "IL", "N4", "", 1},
    {"SUBST", "NM1", "IL", "N4", "", 2},
    {"SUBZIP", "NM1", "IL", "N4", "", 3},
    {"SUBDOB", "NM1", "IL", "DMG", "", 2},
    {"SUBSEX", "NM1", "IL", "DMG", "", 3},
    {"SUBPAYERCLAIMID", "NM1", "IL", "REF", "1K", 2},
    {"SUBBILLTYPEID", "NM1", "IL", "REF", "BLT", 2},
    {"SUBMRNO", "NM1", "IL", "REF", "EA", 2},
    {"PAYER", "NM1", "IL", "NM1", "PR", 3},
    {"PATLNAME", "", "", "NM1", "QC", 3},
    {"PATFNAME", "", "", "NM1", "QC", 4},
    {"PATMI", "", "", "NM1", "QC", 5},
    {"PATADDR1", "NM1", "QC", "N3", "", 1},
    {"PATADDR2", "NM1", "QC", "N3", "", 2},
    {"PATCITY", "NM1", "QC", "N4", "", 1},
    {"PATST", "NM1", "QC", "N4", "", 2},
    {"PATZIP", "NM1", "QC", "N4", "", 3},
    {"PATPAYERCLAIMID", "NM1", "QC", "REF", "1K", 2},
    {"PATBILLTYPEID", "NM1", "QC", "REF", "BLT", 2},
    {"PATMRNO", "NM1", "QC", "REF", "EA", 2},
    {"CLAIMPAYMENTMETHODCODE", "", "", "STC", "", 7},
    {"CLAIMCHECKDATE", "", "", "STC", "", 8},
    {"CLAIMCHECKNUMBER", "", "", "STC", "", 9},
    {"CLAIMTOTALAMOUNT", "", "", "STC", "", 4, Read::AmountOf},
    {"CLAIMPAYMENTAMOUNT", "", "", "STC", "", 5, Read::AmountOf},
    {"CLAIMSTATUS1", "", "", "STC", "", 1, Read::CategoryText, 1},
    {"CLAIMSTATUSCODE1", "", "", "STC", "", 1, Read::Component, 1},
    {"CLAIMSTATUS2", "", "", "STC", "", 1, Read::StatusText, 2},
    {"CLAIMSTATUSCODE2", "", "", "STC", "", 1, Read::Component, 2},
    {"CLAIMSTATUS3", "", "", "STC", "", 1, Read::EntityText, 3},
    {"CLAIMSTATUSCODE3", "", "", "STC", "", 1, Read::Component, 3},
    // Names of the export catalogue and the map generator for values read
    // above or beside them: the catalogue's DATERECEIVEIVED and
    // PATNAMEUFIX, the generator's CLAIMPAYMENTMETHODCOD, and the name
    // prefixes and suffixes and the patient's id.
    {"DATERECEIVEIVED", "", "", "DTP", "050", 3, Read::DateOf},
    {"CLAIMPAYMENTMETHODCOD", "", "", "STC", "", 7},
    {"SUBNAMEPREFIX", "", "", "NM1", "IL", 6},
    {"SUBNAMESUFIX", "", "", "NM1", "IL", 7},
    {"PATNAMEPREFIX", "", "", "NM1", "QC", 6},
    {"PATNAMEUFIX", "", "", "NM1", "QC", 7},
    {"PATIDCODE", "", "", "NM1", "QC", 9},
};

// Fills with blanks up to the width and never cuts: padded("Smith", 8) gives "Smith   ", while a
// longer text comes back whole.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Parses the digits after any leading blanks, so " 12 wide" gives 12. Text without a leading digit
// gives 0, which callers take as "no width". Digit reading stops once the value reaches 100000,
// which keeps the result below a million and within int.
int leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long n = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000; ++i) {
    n = n * 10 + (text[i] - '0');
    any = true;
  }
  return any ? static_cast<int>(n) : 0;
}

// HL03, the level code of HL row k: for example "22" for a subscriber level or "PT" for a patient
// level.
std::string_view hlLevelOf(const SegmentTable& table, std::size_t k) {
  return rowElement(table.text(k), table.delimiters().element, 3);
}

// Decides which of the two item splits every function here uses. Returns true as soon as one HL
// row has level 22.
bool hasSubscriberLevel(const SegmentTable& table) {
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (table.id(k) == "HL" && hlLevelOf(table, k) == "22") return true;
  return false;
}

// Without subscriber levels (a 277CA, 005010X214), the statuses sit under
// the patient level (HL*PT) or under a source, receiver or provider level:
// every HL that is a patient level or holds an STC is an item, up to the
// next HL (or SE).
std::vector<std::pair<std::size_t, std::size_t>> statusLevelItems(const SegmentTable& table) {
  std::vector<std::pair<std::size_t, std::size_t>> items;
  const std::size_t last = table.rowCount();
  for (std::size_t k = 1; k < last; ++k) {
    if (table.id(k) != "HL") continue;
    std::size_t end = k + 1;
    bool status = false;
    // Each item runs from its HL to the row before the next HL or SE, with the end exclusive.
    // HL*PT at 5, NM1 at 6, STC at 7 and HL at 8 give item (5, 8). An HL with neither an STC nor
    // PT still ends the item before it, but starts none of its own.
    for (; end < last; ++end) {
      const std::string_view id = table.id(end);
      if (id == "HL" || id == "SE") break;
      status |= id == "STC";
    }
    if (status || hlLevelOf(table, k) == "PT") items.emplace_back(k, end);
  }
  return items;
}

// The rows of item n in a set without subscriber levels.
ItemRows statusLevelItemRows(const SegmentTable& table, std::size_t item) {
  // Rebuilds the whole item list on every call. Item 0, or an item past the last level, gives an
  // empty range.
  const auto items = statusLevelItems(table);
  if (item < 1 || item > items.size()) return ItemRows::range(table, 0, 0);
  return ItemRows::range(table, items[item - 1].first, items[item - 1].second);
}

// The rows of item n.
ItemRows statusItemRows(const SegmentTable& table, std::size_t item) {
  // With subscriber levels, the item comes from the rows carrying its number; otherwise it comes
  // from its status level.
  if (hasSubscriberLevel(table)) return ItemRows(table, item);
  return statusLevelItemRows(table, item);
}

// The rows of items 1..count, found in one pass over the table: what
// statusItemRows answers item by item (the first run of rows carrying the
// item's number, or its status level).
std::vector<ItemRows> everyStatusItemRows(const SegmentTable& table, std::size_t count) {
  std::vector<ItemRows> all;
  all.reserve(count);
  if (!hasSubscriberLevel(table)) {
    const auto items = statusLevelItems(table);
    for (std::size_t n = 1; n <= count; ++n)
      all.push_back(n <= items.size() ? ItemRows::range(table, items[n - 1].first, items[n - 1].second)
                                      : ItemRows::range(table, 0, 0));
    return all;
  }
  const std::size_t last = table.rowCount();
  // Items whose number never appears keep the empty range {last, last}.
  std::vector<std::pair<std::size_t, std::size_t>> runs(count + 1, {last, last});
  std::vector<bool> seen(count + 1, false);
  for (std::size_t k = 1; k < last;) {
    // Consecutive rows with the same item number form one run. The scan jumps from run to run, so
    // the whole table is walked once.
    const int number = itemNumberOf(table.packedRow(k), ClaimNumbering::Set);
    std::size_t end = k + 1;
    while (end < last && itemNumberOf(table.packedRow(end), ClaimNumbering::Set) == number) ++end;
    // Runs numbered 0 or below, or past count, are skipped, and only an item's first run is kept.
    // With rows numbered 1, 1, 2, 1, the last row is not part of item 1.
    if (number > 0 && static_cast<std::size_t>(number) <= count && !seen[static_cast<std::size_t>(number)]) {
      seen[static_cast<std::size_t>(number)] = true;
      runs[static_cast<std::size_t>(number)] = {k, end};
    }
    k = end;
  }
  for (std::size_t n = 1; n <= count; ++n) all.push_back(ItemRows::range(table, runs[n].first, runs[n].second));
  return all;
}

// A missing entry reads as the static empty string. So when the widths list is shorter than its
// names list, the extra names get no width.
const std::string& entryOf(const std::vector<std::string>& list, std::size_t k) {
  static const std::string none;
  return k < list.size() ? list[k] : none;
}

}  // namespace

std::string claimStatusCategoryText(std::string_view code) {
  if (const std::string_view* text = lookUp(kCategories, code)) return std::string(*text);
  // An unknown code keeps its code in front of the not-found text, e.g. "Z9 Industry Code Not
  // Found".
  return std::string(code) + " Industry Code Not Found";
}

std::string claimStatusCodeText(std::string_view code) {
  if (const std::string_view* text = lookUp(kStatuses, code)) return std::string(*text);
  // The status not-found text differs from the category one: code 999 gives "999 F2 Industry
  // Status Code Not Found".
  return std::string(code) + " F2 Industry Status Code Not Found";
}

std::string claimStatusAmount(std::string_view value) {
  // A value keeps its form when a '.' appears before its last character; otherwise ".00" is
  // appended. So "125" becomes "125.00", and "125.5" is kept as it is.
  if (value.size() > 1 && value.substr(0, value.size() - 1).find('.') != std::string_view::npos)
    return std::string(value);
  return std::string(value) + ".00";
}

std::string claimStatusDate(std::string_view value) {
  // Only an 8-character CCYYMMDD value is converted, to MM/DD/CCYY. Any other length, such as a
  // 17-character range, gives "".
  if (value.size() != 8) return {};
  return std::string(value.substr(4, 2)) + "/" + std::string(value.substr(6, 2)) + "/" +
         std::string(value.substr(0, 4));
}

namespace {

// The value of a named field among the rows of one item.
std::string fieldOfItem(const ItemRows& rows, std::string_view name) {
  // Entries are tried in table order, and the first whose name begins `name` decides. So a name
  // with a suffix, such as "SUBLNAME_X", still reads SUBLNAME.
  for (const FieldEntry& f : kFields) {
    if (!name.starts_with(f.name)) continue;
    // An item without rows gives "" for every field, amounts and code texts included.
    if (rows.empty()) return {};
    // Anchored entries search after the anchor segment. This lets the same N3, N4, DMG and REF
    // readings serve both the subscriber (NM1*IL) and the patient (NM1*QC).
    const std::size_t row = f.anchorId.empty() ? rows.find(f.id, f.qualifier)
                                               : rows.findAfter(f.anchorId, f.anchorQualifier, f.id, f.qualifier);
    // A missing row ends the read, though an amount is still given through claimStatusAmount. The
    // category and status texts instead go on with an empty view and return whatever their lookup
    // gives for the code read from it.
    if (row == 0 && f.read != Read::CategoryText && f.read != Read::StatusText) {
      return f.read == Read::AmountOf ? claimStatusAmount("") : std::string();
    }
    const SegmentView v = row == 0 ? SegmentView() : rows.view(row);
    switch (f.read) {
      case Read::Element: return std::string(v.element(f.element));
      case Read::DateOf: return claimStatusDate(v.element(f.element));
      case Read::AmountOf: return claimStatusAmount(v.element(f.element));
      case Read::Component: return std::string(v.component(f.element, f.component));
      case Read::CategoryText: return claimStatusCategoryText(v.component(f.element, f.component));
      case Read::StatusText: return claimStatusCodeText(v.component(f.element, f.component));
      case Read::EntityText:
        return CodeValueDictionary::textOf(codelist::kStatusEntity, v.component(f.element, f.component));
    }
    return {};
  }
  return {};
}

std::vector<ClaimStatusCodes> codesOfItem(const ItemRows& rows) {
  const SegmentTable& table = rows.table();
  std::vector<ClaimStatusCodes> out;
  // Reads the STC rows from the item's start up to its first SVC. Each of STC01, STC10 and STC11
  // whose category component is filled gives one entry of category, status and entity (components
  // 1 to 3), in row order and then element order.
  for (std::size_t k = rows.first(); k < rows.end(); ++k) {
    const std::string_view id = table.id(k);
    if (id == "SVC") break;  // a service line's own statuses follow
    if (id != "STC") continue;
    const SegmentView v = rows.view(k);
    // STC01, and STC10 and STC11 when a status carries more than one.
    for (int element : {1, 10, 11}) {
      const std::string category(v.component(element, 1));
      if (category.empty()) continue;
      out.push_back({category, std::string(v.component(element, 2)), std::string(v.component(element, 3))});
    }
  }
  return out;
}

}  // namespace

std::string claimStatusField(const SegmentTable& table, std::size_t item, std::string_view name) {
  // The name is checked against kFields before the item's rows are built, so an unknown name costs
  // no scan. A known name rebuilds the rows on each call.
  for (const FieldEntry& f : kFields)
    if (name.starts_with(f.name)) return fieldOfItem(statusItemRows(table, item), name);
  return {};
}

namespace {

// The rows whose SVCs number an item's service lines: with subscriber
// levels, the item's run from its start in the index (none when the index
// does not start the item there); else its status level.
ItemRows statusServiceRows(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item) {
  // Without subscriber levels, this is the same status level that statusItemRows gives.
  if (!hasSubscriberLevel(table)) return statusLevelItemRows(table, item);
  const std::size_t start = starts.at(item);
  // The indexed start must lie inside the table, and its packed row must carry this item's set
  // number. Otherwise no SVC is found for the item.
  if (start == 0 || start >= table.rowCount() || table.packedRow(start).setClaim != static_cast<int>(item))
    return ItemRows::range(table, 0, 0);
  return ItemRows(table, item, ClaimNumbering::Set, start);
}

// The service-line fields: the stems they begin with, tested in this
// order, and the element (or SVC01 component) each reads.
struct ServiceField {
  std::string_view stem;
  int element;
  int component = 0;
};
// Each stem is tested by prefix, in this order. SERVICELINECODE reads component 2 of SVC01; the
// others read SVC04, SVC03 and SVC02 whole.
constexpr ServiceField kServiceFields[] = {
    {"SERVICELINEREVENUECODE", 4}, {"SERVICELINEPAYAMT", 3}, {"SERVICELINEAMT", 2}, {"SERVICELINECODE", 1, 2}};

// The service field a numbered name asks for (its line number in k); null
// for any other name.
const ServiceField* serviceFieldOf(std::string_view name, std::size_t& k) {
  std::string_view stem;
  // trailingNumber splits off the line number: "SERVICELINEAMT2" gives stem "SERVICELINEAMT" and k
  // = 2. A line number of 0 answers null.
  k = trailingNumber(name, &stem);
  if (k == 0) return nullptr;
  for (const ServiceField& f : kServiceFields)
    if (stem.starts_with(f.stem)) return &f;
  return nullptr;
}

std::string serviceFieldOfRows(const ItemRows& rows, std::string_view name) {
  std::size_t k = 0;
  const ServiceField* f = serviceFieldOf(name, k);
  if (!f) return {};
  // The k-th SVC among the item's rows holds line k. A result of 0 means the item has fewer lines.
  const std::size_t svc = rows.nth("SVC", k);
  if (svc == 0) return {};
  const SegmentView v = rows.view(svc);
  return std::string(f->component ? v.component(f->element, f->component) : v.element(f->element));
}

}  // namespace

std::string claimStatusServiceField(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item,
                                    std::string_view name) {
  // A name no service field answers is settled before the item's rows are
  // looked for (an export asks every name of its map here).
  std::size_t k = 0;
  if (!serviceFieldOf(name, k)) return {};
  return serviceFieldOfRows(statusServiceRows(table, starts, item), name);
}

// True for any name that the item fields or the numbered service fields answer; this is the same
// test the two readers apply before reading.
bool knowsClaimStatusFieldName(std::string_view name) {
  for (const FieldEntry& f : kFields)
    if (name.starts_with(f.name)) return true;
  std::size_t k = 0;
  return serviceFieldOf(name, k) != nullptr;
}

std::size_t claimStatusItemCount(const SegmentTable& table) {
  std::size_t n = 0;
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (table.id(k) == "HL" && hlLevelOf(table, k) == "22") ++n;
  // Counts the subscriber levels. A set with none counts its status levels instead.
  return n > 0 ? n : statusLevelItems(table).size();
}

std::size_t claimStatusServiceCount(const SegmentTable& table, std::size_t item) {
  // Counts the SVC rows among the item's rows as statusItemRows finds them, not among the rows the
  // start index gives.
  return statusItemRows(table, item).count("SVC");
}

std::vector<ClaimStatusCodes> claimStatusCodes(const SegmentTable& table, std::size_t item) {
  return codesOfItem(statusItemRows(table, item));
}

// PERF NOTES: the rows of every item are found once; each row's fields are
// then read inside its item's rows, so the listing is linear in the file.
std::vector<std::string> claimStatusRows(const SegmentTable& table, const ViewerFieldLists& lists) {
  std::vector<std::string> rows;
  const std::size_t items = claimStatusItemCount(table);
  const std::vector<ItemRows> itemRows = everyStatusItemRows(table, items);
  // Field list 100 holds the listing's field names and list 101 their widths. The lists are used
  // only when the first name is longer than one character.
  const std::vector<std::string>& names = lists[100];
  const std::vector<std::string>& widths = lists[101];
  const bool fromLists = !names.empty() && names.front().size() > 1;
  const bool statusLevels = !hasSubscriberLevel(table);
  for (std::size_t n = 1; n <= items; ++n) {
    const ItemRows& levelRows = itemRows[n - 1];
    auto field = [&](std::string_view name) { return fieldOfItem(levelRows, name); };
    std::string row;
    if (fromLists) {
      for (std::size_t k = 0; k < names.size(); ++k) {
        if (names[k].empty()) continue;
        const std::string value = field(names[k]);
        // A value longer than the width is cut to it and followed by a blank; a shorter or equal
        // value is padded to it, with no blank added. Width 5 keeps "Smith" as "Smith" and turns
        // "Johnson" into "Johns ". Without a width, the value is simply followed by a blank.
        const int width = leadingNumber(entryOf(widths, k));
        if (width > 0) {
          const auto w = static_cast<std::size_t>(width);
          row += value.size() > w ? value.substr(0, w) + " " : padded(value, w);
        } else {
          row += value + " ";
        }
      }
    } else if (statusLevels) {
      // A claim acknowledgement's level: who it names and its first status.
      std::string name;
      // The subscriber's name is used when present, otherwise the patient's; the middle initial
      // gets a period.
      for (std::string_view prefix : {"SUB", "PAT"})
        if (name.empty() && present(field(std::string(prefix) + "LNAME"))) {
          const std::string p(prefix);
          name = field(p + "LNAME") + " " + field(p + "FNAME") + " ";
          if (present(field(p + "MI"))) name += field(p + "MI") + ".";
        }
      if (name.empty()) {
        // A level that names neither reads elements 3 and 4 of its first NM1.
        const std::size_t nm1 = levelRows.find("NM1");
        name = levelRows.element(nm1, 3) + " " + levelRows.element(nm1, 4);
      }
      // The name takes 32 columns. It is followed by the total amount, then the first status's
      // category code and text.
      row = padded(name, 32) + field("CLAIMTOTALAMOUNT");
      const std::vector<ClaimStatusCodes> codes = codesOfItem(levelRows);
      if (!codes.empty()) row += "  " + codes.front().category + " " + claimStatusCategoryText(codes.front().category);
    } else if (present(field("SUBLNAME"))) {
      std::string name = field("SUBLNAME") + " " + field("SUBFNAME") + " ";
      if (present(field("SUBMI"))) name += field("SUBMI") + ".";
      row = padded(name, 32) + field("CLAIMTOTALAMOUNT");
    } else if (present(field("PATLNAME"))) {
      std::string name = field("PATLNAME") + " " + field("PATFNAME") + " ";
      if (present(field("PATMI"))) name += field("PATMI") + ".";
      row = padded(name, 32);
    } else {
      // An item with neither a subscriber nor a patient name gets a fixed error row.
      row = " Health Level Error";
    }
    rows.push_back(std::move(row));
  }
  // A set without items still lists one line.
  if (rows.empty()) rows.push_back("No Response Detected");
  return rows;
}

std::string displayedStatusRow(const std::vector<std::string>& rows, std::size_t n) {
  // Prefixes the 1-based item number, padded to 5 columns, and a blank: item 3 gives "3" followed
  // by five blanks before its row. Item 0, or one past the end, gives "".
  if (n == 0 || n > rows.size()) return {};
  return padded(std::to_string(n), 5) + " " + rows[n - 1];
}

std::vector<std::string> claimStatusDetailLines(const SegmentTable& table, const ClaimStartIndex& starts,
                                                std::size_t item, const ViewerFieldLists& lists) {
  // PERF: the item's rows are found once for the whole detail, not once
  // per field asked.
  const ItemRows itemRows = statusItemRows(table, item);
  auto field = [&](std::string_view name) { return fieldOfItem(itemRows, name); };
  LineBuilder out;

  // Lists 104 to 107 hold the detail's field names, widths, line numbers and columns. This layout
  // is used when the first name is filled.
  const std::vector<std::string>& names = lists[104];
  if (!names.empty() && !names.front().empty()) {
    // Exactly 64 lines are produced, blank ones included. A field shows only when its width, line
    // and column are all positive and its line is below 61.
    for (int line = 1; line <= 64; ++line) {
      for (std::size_t j = 0; j < names.size(); ++j) {
        const int width = leadingNumber(entryOf(lists[105], j));
        const int at = leadingNumber(entryOf(lists[106], j));
        const int column = leadingNumber(entryOf(lists[107], j));
        if (width <= 0 || at <= 0 || at >= 61 || column <= 0 || at != line) continue;
        std::string& current = out.current();
        // The line is padded to the field's column, and the value is cut to its width. With column
        // 10 and width 6, the value's first 6 characters follow ten characters; a line already
        // longer than the column just gets the value appended.
        if (current.size() < static_cast<std::size_t>(column)) current.append(static_cast<std::size_t>(column) - current.size(), ' ');
        current += field(names[j]).substr(0, static_cast<std::size_t>(width));
      }
      out.newLine();
    }
    return out.take();
  }

  // The fixed layout: a subscriber block, a patient block only when a patient last name is
  // present, then payment, statuses, dates and service lines.
  out.write("Subscriber:");
  if (present(field("SUBIDCODE"))) {
    out.newLine();
    out.write("      Subscriber ID Code : " + field("SUBIDCODE"));
  }
  out.newLine();
  {
    std::string name = "      " + field("SUBFNAME") + " ";
    if (present(field("SUBMI"))) name += field("SUBMI") + ". ";
    out.write(name + field("SUBLNAME"));
  }
  out.newLine();
  if (present(field("SUBADDR1"))) {
    out.write("       " + field("SUBADDR1"));
    out.newLine();
    if (present(field("SUBADDR2"))) {
      out.write("       " + field("SUBADDR2"));
      out.newLine();
    }
    out.write("       " + field("SUBCITY") + ", " + field("SUBST") + " " + field("SUBZIP"));
  }
  if (present(field("SUBDOB"))) {
    out.newLine();
    out.write("      Subscriber Date of Birth : " + field("SUBDOB"));
  }
  if (present(field("PATLNAME"))) {
    out.newLine();
    out.newLine();
    out.write("  Patient:");
    out.newLine();
    out.write("      " + field("PATFNAME") + " " + field("PATMI") + ". " + field("PATLNAME"));
    out.newLine();
    if (present(field("PATADDR1"))) {
      out.write("      " + field("PATADDR1"));
      out.newLine();
      if (present(field("PATADDR2"))) {
        out.write("      " + field("PATADDR2"));
        out.newLine();
      }
      out.write("      " + field("PATCITY") + ", " + field("PATST") + " " + field("PATZIP"));
    }
  }
  out.newLine();
  out.newLine();
  out.write("      Check Number : " + field("CLAIMCHECKNUMBER"));
  out.newLine();
  out.write("      Check Date: " + field("CLAIMCHECKDATE") + " ");
  out.newLine();
  out.write("      Payment Method : " + field("CLAIMPAYMENTMETHODCODE") + " ");
  out.newLine();
  out.write("      Total Claim Amount : " + field("CLAIMTOTALAMOUNT"));
  out.newLine();
  out.write("      Claim Status Codes: " + field("CLAIMSTATUSCODE1") + " " + field("CLAIMSTATUSCODE2") + " " +
            field("CLAIMSTATUSCODE3") + " ");
  out.newLine();
  if (present(field("CLAIMSTATUS1"))) {
    out.write("      Claim Status : ");
    out.newLine();
    out.write("      " + field("CLAIMSTATUS1"));
    out.newLine();
  }
  if (present(field("CLAIMSTATUS2"))) {
    out.write("      " + field("CLAIMSTATUS2"));
    out.newLine();
  }
  if (present(field("CLAIMSTATUS3"))) {
    out.write("      Claim Status Entity : " + field("CLAIMSTATUS3"));
    out.newLine();
  }
  // Every further status of the item (a later STC, or STC10 and STC11).
  const std::vector<ClaimStatusCodes> codes = codesOfItem(itemRows);
  // Starts at 1 because the first code, STC01 of the item's first STC, is the status the
  // CLAIMSTATUS fields above already show.
  for (std::size_t k = 1; k < codes.size(); ++k) {
    const ClaimStatusCodes& c = codes[k];
    out.write("      Claim Status Codes: " + c.category + " " + c.status + " " + c.entity + " ");
    out.newLine();
    out.write("      " + claimStatusCategoryText(c.category));
    out.newLine();
    if (!c.status.empty()) {
      out.write("      " + claimStatusCodeText(c.status));
      out.newLine();
    }
  }
  const std::pair<const char*, const char*> dated[] = {{"      Claim Trace Reference ID : ", "TRACEID"},
                                                       {"      Claim Period Start : ", "CLAIMPERIODDATESTART"},
                                                       {"      Date Received : ", "DATERECEIVED"},
                                                       {"      Date of Service : ", "DATEOFSERVICE"}};
  // Each trace or date field is printed only when present.
  for (const auto& [label, name] : dated) {
    if (!present(field(name))) continue;
    out.write(label + field(name));
    out.newLine();
  }
  // The line count comes from the item's rows, but the values come from serviceRows. So when the
  // start index does not start the item, the lines are counted but every value is empty, and none
  // is printed.
  const std::size_t lines = itemRows.count("SVC");
  const ItemRows serviceRows = statusServiceRows(table, starts, item);
  for (std::size_t k = 1; k <= lines; ++k) {
    const std::string n = std::to_string(k);
    const std::pair<std::string, std::string> service[] = {
        {"      Service Line Code " + n + ": ", "SERVICELINECODE"},
        {"      Service Line Amount " + n + " : ", "SERVICELINEAMT"},
        {"      Service Line Payment Amount " + n + " : ", "SERVICELINEPAYAMT"},
        {"      Service Line Revenue Code " + n + " : ", "SERVICELINEREVENUECODE"}};
    for (const auto& [label, name] : service) {
      const std::string value = serviceFieldOfRows(serviceRows, name + n);
      if (!present(value)) continue;
      out.write(label + value);
      out.newLine();
    }
  }
  return out.take();
}

}  // namespace qv::listings
