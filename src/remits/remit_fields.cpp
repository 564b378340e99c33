#include "remits/remit_fields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <span>

#include "base/name_answers.h"
#include "codelists/code_value_dictionary.h"
#include "platform/files/files.h"
#include "x12/segment_access.h"
#include "x12/segment_view.h"

namespace qv::remits {

// One dictionary entry read from one segment: the element of the first
// fitting row, or the text of its code from a code list of the 835 set.
struct RemitFieldEntry {
  std::string_view name;
  std::string_view id;
  std::string_view qualifier;
  int element = 1;
  std::optional<CodeListRef> codeText = std::nullopt;
  std::string_view nextId = {};  // header entries: a segment after the anchor
};

namespace {

using Entry = RemitFieldEntry;

const Entry* firstEntryBeginning(std::span<const Entry> entries, std::string_view name) {
  for (const Entry& e : entries)
    if (matchesKey(name, e.name)) return &e;
  return nullptr;
}

// The first entry whose name begins the name asked. The answer depends on
// the name only, and an export asks each of its fields for every claim, so
// the answers are kept per table (one instance of this function each) and
// per thread.
template <const auto& Entries>
const Entry* matchEntry(std::string_view name) {
  thread_local NameAnswers<const Entry*> answers;
  return answers.answer(name, [](std::string_view n) { return firstEntryBeginning(Entries, n); });
}

std::string entryValue(const SegmentTable& table, Rows rows, const Entry& e,
                       FollowStop stop = FollowStop::NextAnchor) {
  SegmentFind find{e.id, e.qualifier, e.element};
  if (!e.nextId.empty()) find.nextId = e.nextId;
  std::string value = findValue(table, rows, find, stop);
  return e.codeText ? CodeValueDictionary::textOf(*e.codeText, value) : value;
}

// The number right behind a name's entry; 0 when there is none.
int suffixAfter(std::string_view name, std::string_view entry) { return leadingNumber(name.substr(entry.size())); }

// ---- Claim level ---------------------------------------------------------------

constexpr Entry kClaimEntries[] = {
    {"XOVERCARRIER", "NM1", "TT", 3},
    {"CLAIMDATEEXP", "DTM", "036", 2},
    {"CLAIMDATEREC", "DTM", "050", 2},
    {"CLAIMMSTATEMENTPERIODSTART", "DTM", "232", 2},
    {"CLAIMMSTATEMENTPERIODEND", "DTM", "233", 2},
    {"CLMREMARKCODE", "LQ", "", 2},
    {"CLMCODELISTQUALIFIER", "LQ", "", 1},
    {"CLAIMPATCTL", "CLP", "", 1},
    {"CLAIMSTATUSCODE", "CLP", "", 2},
    {"CLAIMSTATUSDESC", "CLP", "", 2, codelist::kClaimStatus},
    {"CLAIMSTATUS", "CLP", "", 2, codelist::kClaimStatus},
    {"CLAIMTOTALCHARGE", "CLP", "", 3},
    {"CLAIMTOTALPAID", "CLP", "", 4},
    {"PATRESPONSIBLE", "CLP", "", 5},
    {"FILINDDESC", "CLP", "", 6, codelist::kRemittanceClaimFiling},
    {"FILIND", "CLP", "", 6},
    {"PAYERCLAIMCODE", "CLP", "", 7},
    {"FACILITYTYPECODE", "CLP", "", 8},
    {"CLAIMFREQ", "CLP", "", 9},
    {"PATSTATCODE", "CLP", "", 10},
    {"DRGCODE", "CLP", "", 11},
    {"DRGQTY", "CLP", "", 12},
    {"DISCHGPCT", "CLP", "", 13},
    {"SERVICEPROVIDERIDQUAL", "NM1", "82", 8, codelist::kServiceProviderIdQualifier},
    {"SERVICEPROVIDERID", "NM1", "82", 9},
    {"SERVICEPROVIDER", "NM1", "82", 3},
    {"SUBIDQUALCODE", "NM1", "IL", 8},
    {"SUBIDQUAL", "NM1", "IL", 8, codelist::kSubscriberIdQualifier},
    {"SUBID", "NM1", "IL", 9},
    {"SUBLNAME", "NM1", "IL", 3},
    {"SUBFNAME", "NM1", "IL", 4},
    {"SUBMI", "NM1", "IL", 5},
    {"MEDICALRECORDIDNUMBER", "REF", "EA", 2},
    {"GROUPPOLICYNUMBER", "REF", "1L", 2},
    {"MEMBERIDNUMBER", "REF", "1W", 2},
    {"REPRICECLAIMREFNUMBER", "REF", "9A", 2},
    {"ADJREPRICECLAIMREFNUMBER", "REF", "9C", 2},
    {"EMPLOYEEIDNUMBER", "REF", "A6", 2},
    {"AUTHORIZATIONNUMBER", "REF", "BB", 2},
    {"CLASSCONTRACTCODE", "REF", "CE", 2},
    {"ORIGINALREFNUMBER", "REF", "F8", 2},
    {"PRIORAUTHORIZATIONMUMBER", "REF", "G1", 2},
    {"BENEFITIDNUMBER", "REF", "G3", 2},
    {"INSURANCEPOLICYNUMBER", "REF", "IG", 2},
    {"SSN", "REF", "SY", 2},
    {"RENPROVBLUECROSSID", "REF", "1A", 2},
    {"RENPROVBULESHIELDDID", "REF", "1B", 2},
    {"RENPROVMEDICAREID", "REF", "1C", 2},
    {"RENPROVMEDICAIDID", "REF", "1D", 2},
    {"RENPROVUPINID", "REF", "1G", 2},
    {"RENPROVCHAMPUSID", "REF", "1H", 2},
    {"RENPROVFACILITYID", "REF", "1J", 2},
    {"RENPROVNPIID", "REF", "HPI", 2},
    {"RENPROVTAXID", "REF", "TJ", 2},
    {"CLAIMSUPPLEMENTALAMTAU", "AMT", "AU", 2},
    {"CLAIMSUPPLEMENTALAMTD8", "AMT", "D8", 2},
    {"CLAIMSUPPLEMENTALAMTDY", "AMT", "DY", 2},
    {"CLAIMSUPPLEMENTALAMTF5", "AMT", "F5", 2},
    {"CLAIMSUPPLEMENTALAMTI", "AMT", "I", 2},
    {"CLAIMSUPPLEMENTALAMTNL", "AMT", "NL", 2},
    {"CLAIMSUPPLEMENTALAMTT2", "AMT", "T2", 2},
    {"CLAIMSUPPLEMENTALAMTZK", "AMT", "ZK", 2},
    {"CLAIMSUPPLEMENTALAMTZL", "AMT", "ZL", 2},
    {"CLAIMSUPPLEMENTALAMTZM", "AMT", "ZM", 2},
    {"CLAIMSUPPLEMENTALAMTZN", "AMT", "ZN", 2},
    {"CLAIMSUPPLEMENTALAMTZO", "AMT", "ZO", 2},
    {"CLAIMSUPPLEMENTALAMTZZ", "AMT", "ZZ", 2},
    {"CLAIMSUPPLEMENTALQTYCA", "QTY", "CA", 2},
    {"CLAIMSUPPLEMENTALQTYCD", "QTY", "CD", 2},
    {"CLAIMSUPPLEMENTALQTYLA", "QTY", "LA", 2},
    {"CLAIMSUPPLEMENTALQTYLE", "QTY", "LE", 2},
    {"CLAIMSUPPLEMENTALQTYNA", "QTY", "NA", 2},
    {"CLAIMSUPPLEMENTALQTYNE", "QTY", "NE", 2},
    {"CLAIMSUPPLEMENTALQTYNR", "QTY", "NR", 2},
    {"CLAIMSUPPLEMENTALQTYOU", "QTY", "OU", 2},
    {"CLAIMSUPPLEMENTALQTYPS", "QTY", "PS", 2},
    {"CLAIMSUPPLEMENTALQTYVS", "QTY", "VS", 2},
    {"CLAIMSUPPLEMENTALQTYZK", "QTY", "ZK", 2},
    {"CLAIMSUPPLEMENTALQTYZL", "QTY", "ZL", 2},
    {"CLAIMSUPPLEMENTALQTYZM", "QTY", "ZM", 2},
    {"CLAIMSUPPLEMENTALQTYZN", "QTY", "ZN", 2},
    {"CLAIMSUPPLEMENTALQTYZO", "QTY", "ZO", 2},
    {"PATIDQUALCODE", "NM1", "QC", 8},
    {"PATIDQUAL", "NM1", "QC", 8, codelist::kSubscriberIdQualifier},
    {"PATID", "NM1", "QC", 9},
    {"PATFNAME", "NM1", "QC", 4},
    {"PATLNAME", "NM1", "QC", 3},
    {"PATMI", "NM1", "QC", 5},
    {"MOAPERCENT", "MOA", "", 1},
    {"MOAMOUNTPAYABLE", "MOA", "", 2},
    {"MOAREMARK1", "MOA", "", 3},
    {"MOAREMARK2", "MOA", "", 4},
    {"MOAREMARK3", "MOA", "", 5},
    {"MOAREMARK4", "MOA", "", 6},
    {"MOAREMARK5", "MOA", "", 7},
    {"MOAPAYMENT", "MOA", "", 8},
    {"MOANONPAYABLE", "MOA", "", 9},
    {"MIACOVDVC", "MIA", "", 1},
    {"MIAOPOUTAMT", "MIA", "", 2},
    {"MIALIFPSYDAYS", "MIA", "", 3},
    {"MIADRGAMT", "MIA", "", 4},
    {"MIAREMARK1", "MIA", "", 5},
    {"MIASHAREAMT", "MIA", "", 6},
    {"MIAMSPPASSAMT", "MIA", "", 7},
    {"MIAPPSCAPAMT", "MIA", "", 8},
    {"MIAFSPDRGAMT", "MIA", "", 9},
    {"MIAHSPDRGAMT", "MIA", "", 10},
    {"MIADHSDRGAMT", "MIA", "", 11},
    {"MIAOLDCAPAMT", "MIA", "", 12},
    {"MIAIMEAMT", "MIA", "", 13},
    {"MIAOHSDRG", "MIA", "", 14},
    {"MIACOSTRPTDATCNT", "MIA", "", 15},
    {"MIAOFSDRG", "MIA", "", 16},
    {"MIAPPSCAPOUTAMT", "MIA", "", 17},
    {"MIAINDTEACHAMT", "MIA", "", 18},
    {"MIANONPAYPROAMT", "MIA", "", 19},
    {"MIAREMARK2", "MIA", "", 20},
    {"MIAREMARK3", "MIA", "", 21},
    {"MIAREMARK4", "MIA", "", 22},
    {"MIACAPEXCPAMT", "MIA", "", 23},
    // The export catalogue's short names for the same values (after every
    // name above, so none of them answers for a longer name).
    {"MRIN", "REF", "EA", 2},
    {"GRPPOLNO", "REF", "1L", 2},
    {"MEMIDNO", "REF", "1W", 2},
    {"REPCLMREFNO", "REF", "9A", 2},
    {"ADJREPCLMNO", "REF", "9C", 2},
    {"EIN", "REF", "A6", 2},
    {"AUTHNUM", "REF", "BB", 2},
    {"COCCODE", "REF", "CE", 2},
    {"ORIGINALREFNO", "REF", "F8", 2},
    {"PRIORAUTHNUM", "REF", "G1", 2},
    {"BENIDNUM", "REF", "G3", 2},
    {"INSPOLNUM", "REF", "IG", 2},
    {"EXPIRATIONDATE", "DTM", "036", 2},
    {"RECEIVEDDATE", "DTM", "050", 2},
    {"PATNAMESUFIX", "NM1", "QC", 7},
    {"SUBNAMESUFIX", "NM1", "IL", 7},
    {"PAYABLEAMOUNT", "MOA", "", 2},
    {"DRGAMOUNT", "MIA", "", 4},
};

// The claim fields that PRIMARY, SECONDARY and TERTIARY may stand before.
constexpr std::string_view kPayerOrderFields[] = {
    "CLAIMPATCTL", "CLAIMTOTALCHARGE", "CLAIMTOTALPAID", "PATRESPONSIBLE", "FILINDDESC", "FILIND", "PAYERCLAIMCODE",
    "FACILITYTYPECODE", "CLAIMFREQ", "PATSTATCODE", "DRGCODE", "DRGQTY", "DISCHGPCT"};

struct PayerOrder {
  std::string_view prefix;
  std::string_view status1, status2;  // CLP02 values, compared whole
};
constexpr PayerOrder kPayerOrders[] = {
    {"PRIMARY", "1", "19"}, {"SECONDARY", "2", "20"}, {"TERTIARY", "3", "21"}};

// The claim adjustment fields by CAS element: reason, amount, quantity,
// group, and the group's text.
struct AdjustmentField {
  std::string_view name;
  int element;
  bool groupText;
};
constexpr AdjustmentField kAdjustmentFields[] = {
    {"CLMADJCODE", 2, false},   {"CLMADJAMT", 3, false}, {"CLMADJQTY", 4, false},
    {"CLMADJGRPCODE", 1, false}, {"CLMADJGRPDESC", 1, true}};

std::string adjustmentValue(const SegmentTable& table, std::size_t row, const AdjustmentField& f) {
  if (row == 0) return {};
  std::string value = elementOf(table, row, f.element);
  return f.groupText ? CodeValueDictionary::textOf(codelist::kAdjustmentGroup, value) : value;
}

// The six amounts (first = 3) or quantities (first = 4) of a CAS row, summed;
// "" when the sum is 0.
std::string casSum(const SegmentTable& table, std::size_t row, int first) {
  if (row == 0) return {};
  DecimalSum sum;
  for (int e = first; e <= first + 15; e += 3) sum.add(elementOf(table, row, e));
  return sum.isZero() ? std::string() : sum.text();
}

std::optional<std::string> claimAdjustmentValue(const SegmentTable& table, const RemitClaim& claim, Rows rows,
                                                std::string_view name) {
  // The exact names read the claim's first CAS, wherever it stands.
  for (const AdjustmentField& f : kAdjustmentFields)
    if (name == f.name) return adjustmentValue(table, findRow(table, rows, {"CAS", "", f.element}), f);
  // With a number k: the k-th CAS of the claim-level run.
  for (const AdjustmentField& f : kAdjustmentFields)
    if (matchesKey(name, f.name))
      return adjustmentValue(table, nthRowOfFirstRun(table, claimLevelRows(claim), "CAS", "", suffixAfter(name, f.name)),
                             f);
  for (std::string_view base : {"XCLMADJAMT", "XCLMADJQTY"})
    if (matchesKey(name, base))
      return casSum(table, nthRowOfFirstRun(table, claimLevelRows(claim), "CAS", "", suffixAfter(name, base)),
                    base == "XCLMADJAMT" ? 3 : 4);
  return std::nullopt;
}

}  // namespace

std::string claimFieldValue(const RemitClaim& claim, std::string_view name) {
  const SegmentTable& table = claim.table;
  const Rows rows = claimRows(claim);
  if (rows.empty()) return {};
  if (auto v = claimAdjustmentValue(table, claim, rows, name)) return *v;
  for (const PayerOrder& order : kPayerOrders) {
    if (!matchesKey(name, order.prefix)) continue;
    const std::string_view field = name.substr(order.prefix.size());
    for (std::string_view f : kPayerOrderFields) {
      if (!matchesKey(field, f)) continue;
      const std::string status = findValue(table, rows, {"CLP", "", 2});
      if (status != order.status1 && status != order.status2) return {};
      return claimFieldValue(claim, field);
    }
    return {};
  }
  if (matchesKey(name, "MOAMIATYPE")) {
    if (findRow(table, rows, {"MOA"}) != 0) return "O";
    return findRow(table, rows, {"MIA"}) != 0 ? "I" : "N";
  }
  return claimRowsFieldValue(table, rows, name);
}

std::string claimRowsFieldValue(const SegmentTable& table, Rows rows, std::string_view name) {
  if (rows.empty()) return {};
  const Entry* e = matchEntry<kClaimEntries>(name);
  return e ? entryValue(table, rows, *e) : std::string();
}

// ---- Header ----------------------------------------------------------------------

namespace {

constexpr Entry kHeaderEntries[] = {
    {"SETCONTROLNUMBER", "ST", "", 2},
    {"TRANSHANDCODE", "BPR", "", 1, codelist::kTransactionHandling},
    {"TRANSTOTALPAYAMT", "BPR", "", 2},
    {"TRANSDC", "BPR", "", 3, codelist::kCreditDebitFlag},
    {"TRANSPAYMETHOD", "BPR", "", 4, codelist::kPaymentMethod},
    {"TRANSDATE", "BPR", "", 16},
    {"TRACEREFID", "TRN", "", 2},
    {"TRACEORGID", "TRN", "", 3},
    {"TRACEREFRENCEID", "TRN", "", 4},
    {"RECEIVERID", "REF", "EV", 2},
    {"PRODDATE", "DTM", "405", 2},
    {"PAYERNAME", "N1", "PR", 2},
    {"PAYERADDRESS1", "N1", "PR", 1, std::nullopt, "N3"},
    {"PAYERADDRESS2", "N1", "PR", 2, std::nullopt, "N3"},
    {"PAYERCITY", "N1", "PR", 1, std::nullopt, "N4"},
    {"PAYERSTATE", "N1", "PR", 2, std::nullopt, "N4"},
    {"PAYERZIPCODE", "N1", "PR", 3, std::nullopt, "N4"},
    {"PAYEEIDQUAL", "N1", "PE", 3, codelist::kPayeeIdQualifier},
    {"PAYEEID", "N1", "PE", 4},
    {"PAYEEADIDQUAL", "N1", "PE", 1, codelist::kPayeeReferenceQualifier, "REF"},
    {"PAYEEADID", "N1", "PE", 2, std::nullopt, "REF"},
    {"PAYEENAME", "N1", "PE", 2},
    {"PAYEEADDRESS1", "N1", "PE", 1, std::nullopt, "N3"},
    {"PAYEEADDRESS2", "N1", "PE", 2, std::nullopt, "N3"},
    {"PAYEECITY", "N1", "PE", 1, std::nullopt, "N4"},
    {"PAYEESTATE", "N1", "PE", 2, std::nullopt, "N4"},
    {"PAYEEZIPCODE", "N1", "PE", 3, std::nullopt, "N4"},
};

// A PLB pair: its composite (reason code : reference) and its amount.
int plbCompositeElement(int pair) { return 2 * pair + 1; }  // PLB03, PLB05, ... PLB13
int plbAmountElement(int pair) { return 2 * pair + 2; }     // PLB04, PLB06, ... PLB14

// A provider adjustment name: a base, then a pair letter A-F (the PLB
// occurrence follows) or a digit 1-6 (the first PLB).
std::optional<std::string> providerAdjustmentValue(const SegmentTable& table, const std::vector<std::size_t>& plbRows,
                                                   std::string_view name) {
  // Every name below begins so: the other header names are passed on at once.
  if (!matchesKey(name, "PROVADJ")) return std::nullopt;
  auto nthPlb = [&](int n) -> std::size_t {
    return n >= 1 && static_cast<std::size_t>(n) <= plbRows.size() ? plbRows[static_cast<std::size_t>(n) - 1] : 0;
  };
  for (std::string_view base : {"PROVADJREFID", "PROVADJPERIOD"}) {
    if (!matchesKey(name, base)) continue;
    const int n = suffixAfter(name, base);
    const int element = base == "PROVADJREFID" ? 1 : 2;
    if (n > 0) return elementOf(table, nthPlb(n), element);
  }
  struct Family {
    std::string_view base;
    int component;  // of the composite; 0 the amount
  };
  constexpr Family kFamilies[] = {{"PROVADJREASONCODE", 1}, {"PROVADJREASONID", 2}, {"PROVADJAMT", 0}};
  for (const Family& f : kFamilies) {
    if (!matchesKey(name, f.base) || name.size() == f.base.size()) continue;
    const char pairChar = name[f.base.size()];
    if (pairChar < 'A' || pairChar > 'F') continue;
    const int pair = pairChar - 'A' + 1;
    const int n = leadingNumber(name.substr(f.base.size() + 1));
    if (n == 0) return std::string();
    const std::size_t row = nthPlb(n);
    return f.component ? elementOf(table, row, plbCompositeElement(pair), f.component)
                       : elementOf(table, row, plbAmountElement(pair));
  }
  if (matchesKey(name, "PROVADJREFID")) return elementOf(table, nthPlb(1), 1);
  if (matchesKey(name, "PROVADJPERIOD")) return elementOf(table, nthPlb(1), 2);
  for (const Family& f : kFamilies) {
    if (!matchesKey(name, f.base) || name.size() == f.base.size()) continue;
    const char pairChar = name[f.base.size()];
    if (pairChar < '1' || pairChar > '6') continue;
    const int pair = pairChar - '0';
    const std::size_t row = nthPlb(1);
    return f.component ? elementOf(table, row, plbCompositeElement(pair), f.component)
                       : elementOf(table, row, plbAmountElement(pair));
  }
  return std::nullopt;
}

}  // namespace

std::string headerFieldValue(const SegmentTable& claimTable, const RemitSetRows& set, std::string_view name) {
  if (set.rows.empty()) return {};
  const SegmentTable& table = set.tableFor(claimTable);
  if (auto v = providerAdjustmentValue(table, set.plbRows, name)) return *v;
  const Entry* e = matchEntry<kHeaderEntries>(name);
  // A payer's or payee's N3, N4 or REF is looked for only up to the next
  // entity and never among the claims, so a payee without a REF does not
  // answer with a claim's REF.
  return e ? entryValue(table, set.rows, *e, FollowStop::NextAnchorOrClaimLoop) : std::string();
}

std::string headerFieldValue(const SegmentTable& table, std::size_t startRow, std::string_view name) {
  const Rows rows = tableRows(table, startRow);
  if (rows.empty()) return {};
  const bool plbName = matchesKey(name, "PROVADJ");
  RemitSetRows set;
  set.rows = rows;
  if (plbName) set.plbRows = rowsWithId(table, rows, "PLB");
  return headerFieldValue(table, set, name);
}

namespace {

constexpr std::uint64_t kNone = ~std::uint64_t{0};

// Segments of the file's bytes: where each begins (right after the terminator
// before it, as the table's rows begin) and its id.
struct ByteSegment {
  std::uint64_t begin = 0;
  std::uint64_t length = 0;
  std::string_view id;
};

std::string_view idAt(std::string_view bytes, std::uint64_t begin, std::uint64_t end, char separator) {
  return segmentIdOfText(bytes.substr(begin, end - begin), separator);
}

// The start (right after the terminator before it) of the nearest ST
// segment that begins before `offset`; kNone when none. Looks for "ST" and
// the element separator and keeps the one that opens a segment.
std::uint64_t setStartBefore(const SegmentTable& table, std::uint64_t offset) {
  const std::string_view bytes = *table.buffer();
  const Delimiters& d = table.delimiters();
  const std::string needle = std::string("ST") + d.element;
  std::size_t at = std::min<std::uint64_t>(offset, bytes.size());
  while (at > 0) {
    const std::size_t found = bytes.rfind(needle, at - 1);
    if (found == std::string_view::npos) return kNone;
    std::size_t begin = found;
    while (begin > 0 && (bytes[begin - 1] == '\r' || bytes[begin - 1] == '\n' || bytes[begin - 1] == ' ' ||
                         bytes[begin - 1] == '\t'))
      --begin;
    if (begin == 0 || bytes[begin - 1] == d.terminator) return begin;
    at = found;
  }
  return kNone;
}

// The set that begins at `stBegin`, read from the bytes: its header (up to
// its first LX or CLP), its PLBs and its SE.
RemitSetRows setFromBytes(const SegmentTable& table, std::uint64_t stBegin) {
  const std::string_view bytes = *table.buffer();
  const Delimiters& d = table.delimiters();
  auto own = std::make_shared<SegmentTable>(table.emptyCopy());
  bool header = true;
  for (std::uint64_t begin = stBegin; begin < bytes.size();) {
    std::size_t end = bytes.find(d.terminator, begin);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view id = idAt(bytes, begin, end, d.element);
    if (id == "LX" || id == "CLP") header = false;
    if (header || id == "PLB" || id == "SE") {
      PackedSegmentRow row;
      row.setTextBegin(begin);
      row.textLength = static_cast<std::uint32_t>(end - begin);
      own->appendPackedRow(row);
    }
    if (id == "SE" || (id == "ST" && begin != stBegin)) break;
    begin = end + 1;
  }
  RemitSetRows set;
  set.rows = {1, own->rowCount() + 1};
  set.plbRows = rowsWithId(*own, set.rows, "PLB");
  set.ownRows = std::move(own);
  return set;
}

// The table's own set when it holds the claim's ST, else the set read from
// the bytes.
bool holdsSetStart(const SegmentTable& table, const RemitSetRows& set, std::uint64_t stBegin) {
  return !set.rows.empty() && table.textOffset(set.rows.first) == stBegin;
}

}  // namespace

RemitSetRows remitSetOf(const RemitClaim& claim) {
  RemitSetRows set;
  set.rows = setRowsOf(claim);
  const Rows rows = claimRows(claim);
  if (!rows.empty() && claim.table.buffer()) {
    const std::uint64_t stBegin = setStartBefore(claim.table, claim.table.textOffset(rows.first));
    if (stBegin != kNone && !holdsSetStart(claim.table, set, stBegin)) return setFromBytes(claim.table, stBegin);
  }
  if (set.rows.empty()) set.rows = tableRows(claim.table, 1);
  set.plbRows = rowsWithId(claim.table, set.rows, "PLB");
  return set;
}

namespace {

std::vector<RemitSetRows> remitSetsOf(const SegmentTable& table, std::vector<std::size_t>& stRows,
                                      std::vector<std::size_t>& setEndRows, std::vector<std::size_t>& plbRows) {
  std::vector<RemitSetRows> sets;
  const Rows all = tableRows(table, 1);
  // A PLB past its set's SE is not the set's: a merged table carries the
  // later sets' claim rows, their PLBs among them, after the first SE.
  bool open = false;
  for (std::size_t k = all.first; k < all.end; ++k) {
    const std::string_view id = table.id(k);
    if (id == "ST") {
      stRows.push_back(k);
      setEndRows.push_back(k);
      sets.emplace_back();
      sets.back().rows = {k, all.end};
      open = true;
    }
    if (id == "SE") setEndRows.push_back(k);
    if (id == "PLB") plbRows.push_back(k);
    if (!open) continue;
    if (id == "PLB") sets.back().plbRows.push_back(k);
    if (id == "SE") {
      sets.back().rows.end = k + 1;
      open = false;
    }
  }
  return sets;
}

// The rows among sorted rows that lie in [first, end).
std::vector<std::size_t> rowsWithin(const std::vector<std::size_t>& sorted, Rows rows) {
  return {std::lower_bound(sorted.begin(), sorted.end(), rows.first),
          std::lower_bound(sorted.begin(), sorted.end(), std::max(rows.first, rows.end))};
}

const RemitSetRows* remitSetOfRow(const std::vector<RemitSetRows>& sets, std::size_t row) {
  auto after = std::upper_bound(sets.begin(), sets.end(), row,
                                [](std::size_t r, const RemitSetRows& s) { return r < s.rows.first; });
  if (after == sets.begin()) return nullptr;
  const RemitSetRows& set = *std::prev(after);
  return row < set.rows.end ? &set : nullptr;
}

}  // namespace

RemitSets::RemitSets(const SegmentTable& table)
    : table_(table), tableSets_(remitSetsOf(table, stRows_, setEndRows_, plbRows_)) {
  if (!table.buffer()) return;
  const std::string_view bytes = *table.buffer();
  const Delimiters& d = table.delimiters();
  for (std::uint64_t begin = 0; begin < bytes.size();) {
    std::size_t end = bytes.find(d.terminator, begin);
    if (end == std::string_view::npos) end = bytes.size();
    if (idAt(bytes, begin, end, d.element) == "ST") setStarts_.push_back(begin);
    begin = end + 1;
  }
}

// PERF: what remitSetOf finds by walking the table from the claim (back to
// an ST, on to an SE, over both for the PLBs) is looked up in the rows of
// those ids found once: a file whose claims stand outside any set would
// otherwise be walked whole for every claim.
RemitSetRows RemitSets::outsideSets(const RemitClaim& claim, Rows rows) const {
  RemitSetRows set;
  if (rows.empty()) {
    // A claim without rows reads the whole table.
    set.rows = tableRows(claim.table, 1);
  } else {
    // Back to the nearest ST at or before the claim (row 1 when none) ...
    const auto st = std::upper_bound(stRows_.begin(), stRows_.end(), rows.first);
    set.rows.first = st == stRows_.begin() ? 1 : *std::prev(st);
    // ... and on to the next SE (taken in) or ST (left out) from its end.
    const auto stop = std::lower_bound(setEndRows_.begin(), setEndRows_.end(), rows.end);
    set.rows.end = stop == setEndRows_.end() ? claim.table.rowCount() : *stop;
    if (stop != setEndRows_.end() && claim.table.id(*stop) == "SE") ++set.rows.end;
  }
  set.plbRows = rowsWithin(plbRows_, set.rows);
  return set;
}

RemitSetRows RemitSets::of(const RemitClaim& claim) const {
  const Rows rows = claimRows(claim);
  if (rows.empty()) return outsideSets(claim, rows);
  const std::uint64_t clp = table_.textOffset(rows.first);
  const RemitSetRows* own = remitSetOfRow(tableSets_, rows.first);
  auto after = std::upper_bound(setStarts_.begin(), setStarts_.end(), clp);
  // No ST of the bytes stands before the claim: remitSetOf finds none either.
  if (after == setStarts_.begin()) return own ? *own : outsideSets(claim, rows);
  const std::uint64_t stBegin = *std::prev(after);
  if (own && holdsSetStart(table_, *own, stBegin)) return *own;
  auto cached = fromBytes_.find(stBegin);
  if (cached == fromBytes_.end()) cached = fromBytes_.emplace(stBegin, setFromBytes(table_, stBegin)).first;
  return cached->second;
}

namespace {

void appendAdjustments(const SegmentTable& table, std::size_t row, std::vector<Adjustment>& out) {
  const std::string group = elementOf(table, row, 1);
  for (int pair = 1; pair <= 6; ++pair) {
    Adjustment a{group, elementOf(table, row, 3 * pair - 1), elementOf(table, row, 3 * pair),
                 elementOf(table, row, 3 * pair + 1)};
    if (trimBlanks(a.reason).empty() && trimBlanks(a.amount).empty()) continue;
    out.push_back(std::move(a));
  }
}

std::vector<Adjustment> adjustmentsIn(const SegmentTable& table, Rows rows) {
  std::vector<Adjustment> out;
  for (std::size_t row : rowsWithId(table, rows, "CAS")) appendAdjustments(table, row, out);
  return out;
}

}  // namespace

std::vector<Adjustment> claimLevelAdjustments(const RemitClaim& claim) {
  return adjustmentsIn(claim.table, claimLevelRows(claim));
}

std::vector<Adjustment> lineAdjustments(const RemitClaim& claim, int s) {
  return adjustmentsIn(claim.table, serviceLineRows(claim, s));
}

// ---- Service lines ---------------------------------------------------------------

namespace {

constexpr Entry kLineEntries[] = {
    {"PROCBILLEDAMT", "SVC", "", 2},
    {"PROCPAYAMT", "SVC", "", 3},
    {"PROCREVENUECODE", "SVC", "", 4},
    {"PROCUNITSPAID", "SVC", "", 5},
    {"PROCUNITS", "SVC", "", 7},
    {"PROCALLOWEDAMT", "AMT", "B6", 2},
    {"PROCPERDAYLIMITAMT", "AMT", "DY", 2},
    {"PROCDEDUCTIONAMT", "AMT", "KH", 2},
    {"PROCNETBILLEDAMT", "AMT", "NE", 2},
    {"PROCTAXAMT", "AMT", "T", 2},
    {"PROCTOTALBEFORETAXESAMT", "AMT", "T2", 2},
    {"PROCCOADJAMT", "CAS", "CO", 3},
    // The export catalogue's names for the same values, and the payment
    // mandate categories 1 to 5 (A to E) it lists.
    {"LINECHARGEAMT", "SVC", "", 2},
    {"LINEPAYAMT", "SVC", "", 3},
    {"REVENUECODE", "SVC", "", 4},
    {"LINEQTY", "SVC", "", 5},
    {"PROCPERDAYLIMIT", "AMT", "DY", 2},
    {"PROCNETBILLED", "AMT", "NE", 2},
    {"PROCTAX", "AMT", "T", 2},
    {"PROCTOTBT", "AMT", "T2", 2},
    {"PROCFMMPMCAMTA", "AMT", "ZK", 2},
    {"PROCFMMPMCAMTB", "AMT", "ZL", 2},
    {"PROCFMMPMCAMTC", "AMT", "ZM", 2},
    {"PROCFMMPMCAMTD", "AMT", "ZN", 2},
    {"PROCFMMPMCAMTE", "AMT", "ZO", 2},
    {"PROCFMMPMCQTYA", "QTY", "ZK", 2},
    {"PROCFMMPMCQTYB", "QTY", "ZL", 2},
    {"PROCFMMPMCQTYC", "QTY", "ZM", 2},
    {"PROCFMMPMCQTYD", "QTY", "ZN", 2},
    {"PROCFMMPMCQTYE", "QTY", "ZO", 2},
};

// The patient-responsibility adjustments by reason code.
struct ResponsibilityField {
  std::string_view name;
  std::string_view reason;  // "" any reason other than 1, 2 and 3
};
// PROCPROTHERAM, as the map generator spells it, is the same value.
constexpr ResponsibilityField kResponsibilityFields[] = {{"PROCDEDUCTAMT", "1"},
                                                         {"PROCCOINSAMT", "2"},
                                                         {"PROCCOPAYAMT", "3"},
                                                         {"PROCPROTHERAMT", ""},
                                                         {"PROCPROTHERAM", ""}};

// The amount of the line's first CAS*PR whose first pair names the reason,
// else of the first whose second pair does, and so on to the sixth. For the other patient responsibility: the
// amount of the first pair whose reason is none of 1, 2 and 3.
std::string responsibilityAmount(const SegmentTable& table, Rows line, std::string_view reason) {
  // Most lines carry no CAS*PR: one look over the line settles them (each
  // search below goes over the line again).
  if (findRow(table, line, {"CAS", "PR"}) == 0) return {};
  if (!reason.empty()) {
    // The reason may stand in any of the six pairs (a copay is often the
    // third pair of a CAS*PR); the first pair that names it, pair by pair.
    for (int pair = 1; pair <= 6; ++pair) {
      SegmentFind find{"CAS", "PR", 3 * pair};
      find.testElement = 3 * pair - 1;
      find.testValue = reason;
      if (std::size_t row = findRow(table, line, find)) return elementOf(table, row, 3 * pair);
    }
    return {};
  }
  for (int occurrence = 1;; ++occurrence) {
    SegmentFind find{"CAS", "PR", 1};
    find.occurrence = occurrence;
    const std::size_t row = findRow(table, line, find);
    if (row == 0) return {};
    for (int pair = 1; pair <= 6; ++pair) {
      const std::string code = elementOf(table, row, 3 * pair - 1);
      if (!code.empty() && code != "1" && code != "2" && code != "3") return elementOf(table, row, 3 * pair);
    }
  }
}

struct ComponentField {
  std::string_view name;
  int component;  // of SVC01
};
constexpr ComponentField kProcedureFields[] = {
    {"PROCEDUREMODA", 3}, {"PROCEDUREMODB", 4}, {"PROCEDUREMODC", 5}, {"PROCEDUREMODD", 6},
    {"PROCEDUREDESCRIPTION", 7}, {"PROCEDURECODE", 2}, {"PROCEDURE", 2}};

constexpr Entry kLineReferenceEntries[] = {
    {"DATEOFSERVICE", "DTM", "472", 2},      {"SERVICEDATEFROM", "DTM", "150", 2},
    {"SERVICEDATETO", "DTM", "151", 2},      {"PROCPRIORAUTHNUMBER", "REF", "G1", 2},
    {"PROCCTLNUMBER", "REF", "6R", 2},
};

// The dotted number behind a PROCADJ name: line.cas.pair, each 0 when absent.
struct DottedSuffix {
  int line = 0, cas = 0, pair = 0;
};
DottedSuffix dottedSuffix(std::string_view rest) {
  return {leadingNumber(dottedPart(rest, 0)), leadingNumber(dottedPart(rest, 1)), leadingNumber(dottedPart(rest, 2))};
}

struct LineAdjustmentFamily {
  std::string_view base;
  int offset;  // of the pair's first element: reason 0, amount 1, quantity 2; -1 the group
  bool sum;
};
constexpr LineAdjustmentFamily kLineAdjustmentFamilies[] = {
    {"PROCADJGRPCODE", -1, false}, {"PROCADJCODE", 0, false}, {"PROCADJAMT", 1, false},
    {"PROCADJQTY", 2, false},      {"XPROCADJAMT", 1, true},  {"XPROCADJQTY", 2, true}};

// The family's value at line.cas.pair of the suffix (line s when it names none).
std::string lineAdjustmentAt(const RemitClaim& claim, const LineAdjustmentFamily& f, DottedSuffix suffix, int s) {
  const SegmentTable& table = claim.table;
  const int line = suffix.line > 0 ? suffix.line : s;
  SegmentFind find{"CAS", "", 1};
  find.occurrence = suffix.cas > 0 ? suffix.cas : 1;
  const std::size_t row = findRow(table, serviceLineRows(claim, line), find);
  if (f.sum) return casSum(table, row, 2 + f.offset);
  if (f.offset < 0) return elementOf(table, row, 1);
  const int pair = suffix.pair > 0 ? suffix.pair : 1;
  return row == 0 || pair > 6 ? std::string() : elementOf(table, row, 3 * pair - 1 + f.offset);
}

std::optional<std::string> lineAdjustmentValue(const RemitClaim& claim, std::string_view name, int s) {
  for (const LineAdjustmentFamily& f : kLineAdjustmentFamilies)
    if (matchesKey(name, f.base)) return lineAdjustmentAt(claim, f, dottedSuffix(name.substr(f.base.size())), s);
  return std::nullopt;
}

}  // namespace

std::string serviceFieldValue(const RemitClaim& claim, std::string_view name, int s) {
  const SegmentTable& table = claim.table;
  const Rows rows = claimRows(claim);
  if (rows.empty() || rows.first != claim.starts.at(static_cast<std::size_t>(claim.claim))) return {};
  auto lineOf = [&](std::string_view entry) {
    const int n = suffixAfter(name, entry);
    return serviceLineRows(claim, n > 0 ? n : s);
  };
  if (const Entry* e = matchEntry<kLineEntries>(name)) return entryValue(table, lineOf(e->name), *e);
  for (const ResponsibilityField& f : kResponsibilityFields)
    if (matchesKey(name, f.name)) return responsibilityAmount(table, lineOf(f.name), f.reason);
  for (const ComponentField& f : kProcedureFields)
    if (matchesKey(name, f.name)) return findValue(table, lineOf(f.name), {"SVC", "", 1, f.component});
  if (const Entry* e = matchEntry<kLineReferenceEntries>(name)) return entryValue(table, lineOf(e->name), *e);
  if (auto v = lineAdjustmentValue(claim, name, s)) return *v;
  for (std::string_view base : {"PROCCODELISTQUALIFIER", "PROCREMARKCODE"}) {
    if (!matchesKey(name, base)) continue;
    const int k = suffixAfter(name, base);
    if (k == 0) return {};
    return findValue(table, serviceLineRows(claim, k), {"LQ", "", base == "PROCREMARKCODE" ? 2 : 1});
  }
  return {};
}

int serviceLineReadBy(std::string_view name) {
  // The same rules, in the same order, as serviceFieldValue asked for the
  // claim's rows (s = 0): each reads one line, numbered behind its name.
  if (const Entry* e = matchEntry<kLineEntries>(name)) return suffixAfter(name, e->name);
  for (const ResponsibilityField& f : kResponsibilityFields)
    if (matchesKey(name, f.name)) return suffixAfter(name, f.name);
  for (const ComponentField& f : kProcedureFields)
    if (matchesKey(name, f.name)) return suffixAfter(name, f.name);
  if (const Entry* e = matchEntry<kLineReferenceEntries>(name)) return suffixAfter(name, e->name);
  for (std::string_view base :
       {"PROCADJGRPCODE", "PROCADJCODE", "PROCADJAMT", "PROCADJQTY", "XPROCADJAMT", "XPROCADJQTY"})
    if (matchesKey(name, base)) return dottedSuffix(name.substr(base.size())).line;
  for (std::string_view base : {"PROCCODELISTQUALIFIER", "PROCREMARKCODE"})
    if (matchesKey(name, base)) return suffixAfter(name, base);
  return 0;
}

// ---- Names resolved once -----------------------------------------------------------
// The rules below are those of claimFieldValue and serviceFieldValue, tried
// in the same order; a rule that needs more than a name and numbers (the
// payer orders, MOAMIATYPE) is matched again for each claim.

RemitNameReader::RemitNameReader(Getter getter, std::string_view name) : getter_(getter) {
  auto numbered = [&](Rule rule, std::string_view entry) {
    rule_ = rule;
    line_ = suffixAfter(name, entry);
  };
  if (getter == Getter::Claim) {
    for (std::size_t i = 0; i < std::size(kAdjustmentFields) && rule_ == Rule::Nothing; ++i)
      if (name == kAdjustmentFields[i].name) {
        rule_ = Rule::FirstCas;
        number_ = static_cast<int>(i);
      }
    for (std::size_t i = 0; i < std::size(kAdjustmentFields) && rule_ == Rule::Nothing; ++i)
      if (matchesKey(name, kAdjustmentFields[i].name)) {
        numbered(Rule::RunCas, kAdjustmentFields[i].name);
        number_ = static_cast<int>(i);
      }
    for (std::string_view base : {"XCLMADJAMT", "XCLMADJQTY"})
      if (rule_ == Rule::Nothing && matchesKey(name, base)) {
        numbered(Rule::RunCasSum, base);
        number_ = base == "XCLMADJAMT" ? 3 : 4;
      }
    if (rule_ != Rule::Nothing) return;
    const bool payerOrder = std::any_of(std::begin(kPayerOrders), std::end(kPayerOrders),
                                        [&](const PayerOrder& order) { return matchesKey(name, order.prefix); });
    if (payerOrder || matchesKey(name, "MOAMIATYPE")) {
      rule_ = Rule::ByName;
      name_ = std::string(name);
    } else if ((entry_ = firstEntryBeginning(kClaimEntries, name))) {
      rule_ = Rule::ClaimEntry;
    }
    return;
  }
  if ((entry_ = firstEntryBeginning(kLineEntries, name))) {
    numbered(Rule::LineEntry, entry_->name);
    return;
  }
  for (const ResponsibilityField& f : kResponsibilityFields)
    if (matchesKey(name, f.name)) {
      text_ = f.reason;
      numbered(Rule::Responsibility, f.name);
      return;
    }
  for (const ComponentField& f : kProcedureFields)
    if (matchesKey(name, f.name)) {
      number_ = f.component;
      numbered(Rule::Procedure, f.name);
      return;
    }
  if ((entry_ = firstEntryBeginning(kLineReferenceEntries, name))) {
    numbered(Rule::LineEntry, entry_->name);
    return;
  }
  for (std::size_t i = 0; i < std::size(kLineAdjustmentFamilies); ++i)
    if (matchesKey(name, kLineAdjustmentFamilies[i].base)) {
      const DottedSuffix suffix = dottedSuffix(name.substr(kLineAdjustmentFamilies[i].base.size()));
      rule_ = Rule::LineAdjustment;
      number_ = static_cast<int>(i);
      line_ = suffix.line;
      cas_ = suffix.cas;
      pair_ = suffix.pair;
      return;
    }
  for (std::string_view base : {"PROCCODELISTQUALIFIER", "PROCREMARKCODE"})
    if (matchesKey(name, base)) {
      number_ = base == "PROCREMARKCODE" ? 2 : 1;
      numbered(Rule::LineRemark, base);
      return;
    }
}

std::string RemitNameReader::value(const RemitClaim& claim, int s) const {
  if (rule_ == Rule::Nothing) return {};
  const SegmentTable& table = claim.table;
  const Rows rows = claimRows(claim);
  if (rows.empty()) return {};
  if (getter_ == Getter::Claim) {
    switch (rule_) {
      case Rule::ByName: return claimFieldValue(claim, name_);
      case Rule::ClaimEntry: return entryValue(table, rows, *entry_);
      case Rule::FirstCas: {
        const AdjustmentField& f = kAdjustmentFields[static_cast<std::size_t>(number_)];
        return adjustmentValue(table, findRow(table, rows, {"CAS", "", f.element}), f);
      }
      case Rule::RunCas:
        return adjustmentValue(table, nthRowOfFirstRun(table, claimLevelRows(claim), "CAS", "", line_),
                               kAdjustmentFields[static_cast<std::size_t>(number_)]);
      case Rule::RunCasSum:
        return casSum(table, nthRowOfFirstRun(table, claimLevelRows(claim), "CAS", "", line_), number_);
      default: return {};
    }
  }
  if (rows.first != claim.starts.at(static_cast<std::size_t>(claim.claim))) return {};
  auto line = [&] { return serviceLineRows(claim, line_ > 0 ? line_ : s); };
  switch (rule_) {
    case Rule::LineEntry: return entryValue(table, line(), *entry_);
    case Rule::Responsibility: return responsibilityAmount(table, line(), text_);
    case Rule::Procedure: return findValue(table, line(), {"SVC", "", 1, number_});
    case Rule::LineAdjustment:
      return lineAdjustmentAt(claim, kLineAdjustmentFamilies[static_cast<std::size_t>(number_)],
                              {line_, cas_, pair_}, s);
    case Rule::LineRemark:
      return line_ == 0 ? std::string() : findValue(table, serviceLineRows(claim, line_), {"LQ", "", number_});
    default: return {};
  }
}

// ---- Service-line filter and name test ------------------------------------------

namespace {

std::string upperTrimmed(std::string_view text) {
  std::string out(trimBlanks(text));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The value of a filter field on one service line (its rows).
std::string filterFieldValue(const SegmentTable& table, std::string_view name, Rows rows) {
  struct FilterField {
    std::string_view name;
    SegmentFind find;
  };
  const FilterField kFields[] = {
      {"CLMADJCODE", {"CAS", "", 2}},          {"PROCREVENUECODE", {"SVC", "", 4}},
      {"PROCEDUREMODA", {"SVC", "", 1, 3}},    {"PROCEDUREMODB", {"SVC", "", 1, 4}},
      {"PROCEDUREMODC", {"SVC", "", 1, 5}},    {"PROCEDUREMODD", {"SVC", "", 1, 6}},
      {"PROCEDURE", {"SVC", "", 1, 2}},        {"DATEOFSERVICE", {"DTM", "472", 2}},
      {"SERVICEDATEFROM", {"DTM", "150", 2}},  {"SERVICEDATETO", {"DTM", "151", 2}},
      {"PROCPRIORAUTHNUMBER", {"REF", "G1", 2}}, {"PROCCTLNUMBER", {"REF", "6R", 2}},
      {"PROCADJGRPCODE", {"CAS", "", 1}},      {"PROCADJCODE", {"CAS", "", 2}},
  };
  for (const FilterField& f : kFields)
    if (matchesKey(name, f.name)) return findValue(table, rows, f.find);
  return {};
}

}  // namespace

std::string serviceLineMatch(const RemitClaim& claim, std::string_view name, std::string_view wanted) {
  const Rows rows = claimRows(claim);
  if (rows.empty() || rows.first != claim.starts.at(static_cast<std::size_t>(claim.claim))) return {};
  const std::string want = upperTrimmed(wanted);
  // The lines found in one walk, not the claim walked again for each line.
  for (const Rows& line : serviceLines(claim)) {
    const std::string value = filterFieldValue(claim.table, name, line);
    if (trimBlanks(value).empty()) continue;
    if (matchesKey(upperTrimmed(value), want)) return value;
  }
  return {};
}

bool isServiceLineExportName(std::string_view name) {
  constexpr std::string_view kNames[] = {
      "ICLAIMPATCTLSEQSERVLINE", "PROCCTLNUMBER", "PROCREVENUECODE", "PROCEDUREMODA", "PROCEDUREMODB",
      "PROCEDUREMODC",           "PROCEDUREMODD", "PROCEDURECODE",   "DATEOFSERVICE", "SERVICEDATEFROM",
      "SERVICEDATETO",           "PROCPRIORAUTHNUMBER", "PROCADJGRPCODE", "PROCADJCODE"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// ---- Names the getters know -------------------------------------------------------
// Each follows its getter's order of tests over the same tables, without a
// table to read.

bool knowsClaimFieldName(std::string_view name) {
  for (const AdjustmentField& f : kAdjustmentFields)
    if (matchesKey(name, f.name)) return true;
  for (std::string_view base : {"XCLMADJAMT", "XCLMADJQTY"})
    if (matchesKey(name, base)) return true;
  for (const PayerOrder& order : kPayerOrders) {
    if (!matchesKey(name, order.prefix)) continue;
    const std::string_view field = name.substr(order.prefix.size());
    return std::any_of(std::begin(kPayerOrderFields), std::end(kPayerOrderFields),
                       [&](std::string_view f) { return matchesKey(field, f); });
  }
  return matchesKey(name, "MOAMIATYPE") || matchEntry<kClaimEntries>(name) != nullptr;
}

bool knowsHeaderFieldName(std::string_view name) {
  if (matchesKey(name, "PROVADJREFID") || matchesKey(name, "PROVADJPERIOD")) return true;
  for (std::string_view base : {"PROVADJREASONCODE", "PROVADJREASONID", "PROVADJAMT"}) {
    if (!matchesKey(name, base) || name.size() == base.size()) continue;
    const char pair = name[base.size()];
    if ((pair >= 'A' && pair <= 'F') || (pair >= '1' && pair <= '6')) return true;
  }
  return matchEntry<kHeaderEntries>(name) != nullptr;
}

bool knowsServiceFieldName(std::string_view name) {
  if (matchEntry<kLineEntries>(name)) return true;
  for (const ResponsibilityField& f : kResponsibilityFields)
    if (matchesKey(name, f.name)) return true;
  for (const ComponentField& f : kProcedureFields)
    if (matchesKey(name, f.name)) return true;
  if (matchEntry<kLineReferenceEntries>(name)) return true;
  for (std::string_view base :
       {"PROCADJGRPCODE", "PROCADJCODE", "PROCADJAMT", "PROCADJQTY", "XPROCADJAMT", "XPROCADJQTY"})
    if (matchesKey(name, base)) return true;
  for (std::string_view base : {"PROCCODELISTQUALIFIER", "PROCREMARKCODE"})
    if (matchesKey(name, base)) return suffixAfter(name, base) != 0;
  return false;
}

}  // namespace qv::remits
