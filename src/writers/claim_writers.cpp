#include "writers/claim_writers.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "claims/claim_fields.h"
#include "claims/claim_scan.h"
#include "platform/files/files.h"
#include "writers/x12_settings.h"
#include "x12/claim_copy.h"
#include "x12/segment_view.h"

namespace qv::writers {

namespace {

// The segments of one output's body, counted for SE01.
class SegmentList {
 public:
  explicit SegmentList(const X12OutputSeparators& separators) : separators_(separators) {}
  void add(std::vector<std::string> elements) {
    text_ += x12SegmentText(std::move(elements), separators_, false);
    ++count_;
  }
  const std::string& text() const { return text_; }
  long long count() const { return count_; }

 private:
  X12OutputSeparators separators_;
  std::string text_;
  long long count_ = 0;
};

// PERF: the writers ask the same score of names for every claim: each is
// resolved for the user fields once (its upper case, its dictionary group,
// what it asks for) and kept on the thread for the next output with the
// same user fields, instead of at every value.
class ResolvedNames {
 public:
  // The name resolved for the user fields; the names kept for others go.
  static const claims::ResolvedFieldName& of(std::string_view name, const claims::UserExportFields& userFields) {
    thread_local ResolvedNames kept;
    if (kept.userFields_.rows != userFields.rows) {
      kept.userFields_ = userFields;
      kept.names_.clear();
    }
    auto found = kept.names_.find(name);
    if (found == kept.names_.end())
      found = kept.names_.emplace(std::string(name), claims::resolveFieldName(name, userFields)).first;
    return found->second;
  }

 private:
  claims::UserExportFields userFields_;
  std::map<std::string, claims::ResolvedFieldName, std::less<>> names_;
};

// The values of one claim (occurrence 1) and of the header.
class ClaimValues {
 public:
  ClaimValues(const ClaimSelection& claims, int claim)
      : ref_{claims.table, claims.starts, claim, 1}, userFields_(claims.userFields) {}
  std::string claim(std::string_view name) const {
    return claims::claimFieldValue(ref_, ResolvedNames::of(name, userFields_), userFields_);
  }
  std::string header(std::string_view name) const {
    return claims::headerFieldValue(ref_, ResolvedNames::of(name, userFields_), userFields_);
  }

 private:
  claims::ClaimRef ref_;
  const claims::UserExportFields& userFields_;
};

bool blank(std::string_view text) { return trimBlanks(text).empty(); }

// The claims an output holds, in order.
std::vector<int> selectedClaims(const ClaimSelection& claims) {
  std::vector<int> out;
  if (claims.claim > 0) {
    if (claims.claim <= claims.claimCount) out.push_back(claims.claim);
    return out;
  }
  for (int k = 1; k <= claims.claimCount; ++k) out.push_back(k);
  return out;
}

// The billing provider of the request: the first selected claim's own
// billing-provider loop (a file of several providers names the claim's),
// else the first one of the file.
struct RequestProvider {
  std::string name, idCode, id;
};
RequestProvider requestProviderOf(const ClaimValues& values) {
  RequestProvider p{values.claim("CLAIMBILLINGPROVIDERNAME"), values.claim("CLAIMBILLINGPROVIDERIDCODE"),
                    values.claim("CLAIMBILLINGPROVIDERID")};
  if (blank(p.name) && blank(p.id))
    p = {values.header("BILLINGPROVIDERNAME"), values.header("BILLINGPROVIDERIDCODE"), values.header("BILLINGPROVIDERID")};
  return p;
}

// The claim's service dates as an RD8 range: a single date as the range of
// that day, a range (the claim's own RD8) as it stands; "" without a date.
std::string serviceDateRange(std::string_view dates) {
  const std::string text(trimBlanks(dates));
  if (text.empty() || text == "-") return {};
  if (text.find('-') != std::string::npos) return text;
  return text + "-" + text;
}

void addRequestProvider(SegmentList& out, const RequestProvider& provider) {
  out.add({"NM1", "1P", "2", provider.name, "", "", "", "", provider.idCode.starts_with("XX") ? "XX" : "SV",
           provider.id});
}

// The payer, submitter and billing provider parts of the request, the
// first claim's values (steps 2 to 4), each part an HL and an NM1.
void addRequestParties(SegmentList& out, const ClaimValues& first, bool withHl) {
  const RequestProvider provider = requestProviderOf(first);
  if (withHl) out.add({"HL", "1", "", "20", "1"});
  out.add({"NM1", "PR", "2", first.claim("PAYERNAME"), "", "", "", "", "PI", first.claim("PAYERID")});
  if (withHl) out.add({"HL", "2", "1", "21", "1"});
  out.add({"NM1", "41", "2", first.header("SUBMITTERNAME"), "", "", "", "", "46", first.header("SUBMITTERID")});
  if (withHl) out.add({"HL", "3", "2", "19", "1"});
  addRequestProvider(out, provider);
}

// One claim's part of the request (step 5); hl is its HL number, 0 for
// none, under the provider HL parent.
void addRequestClaim(SegmentList& out, const ClaimValues& claim, int hl, int parent = 3) {
  if (hl > 0) out.add({"HL", std::to_string(hl), std::to_string(parent), "22", "0"});
  // A request without a birth date or service date leaves the optional
  // segment out: "DMG*D8" alone or "RD8*-" is no date a payer can read.
  // (The name fragment, hl 0, lists every element of the form as it is.)
  const bool fragment = hl == 0;
  if (const std::string born(trimBlanks(claim.claim("SUBDOB"))); fragment || !born.empty())
    out.add({"DMG", "D8", born, claim.claim("SUBSEX")});
  out.add({"NM1", "QC", "1", claim.claim("SUBLNAME"), claim.claim("SUBFNAME"), claim.claim("SUBMI"), "", "", "MI",
           claim.claim("SUBID")});
  out.add({"TRN", "1", claim.claim("CLAIMID")});
  if (const std::string pos = claim.claim("POSCODE"); !blank(pos))
    out.add({"REF", "BLT", pos + claim.claim("FREQUENCYCODE")});
  if (const std::string record = claim.claim("MEDICALRECORDNUMBER"); !blank(record)) out.add({"REF", "EA", record});
  out.add({"AMT", "T3", claim.claim("CLAIMAMT")});
  if (const std::string range = serviceDateRange(claim.claim("DOS1")); fragment || !range.empty())
    out.add({"DTP", "232", "RD8", fragment ? range + "-" : range});
}

// The request form (BHT, the parties, the claims) in an envelope of the
// kind; "" when the envelope was refused or no claim is selected.
std::string requestForm(const ClaimSelection& claims, const EnvelopeKind& kind, const SettingsFile& settings) {
  const std::vector<int> selected = selectedClaims(claims);
  if (selected.empty()) return {};
  const std::optional<WriterEnvelope> envelope = writerEnvelope(claims.table, kind, settings);
  if (!envelope) return {};
  const std::tm now = envelopeNow();
  SegmentList body(envelope->separators);
  // BHT03 names the request for the payer's answer (277) to refer to: the
  // interchange control number it goes out under.
  body.add({"BHT", "0010", "13", envelope->header.isa13, envelopeDateTimeOf(now).ccyymmdd});
  // PERF: each claim's values are read from its rows cut once (a request of
  // every claim of a big file reads some twenty values a claim).
  claims::ClaimMemoCache memos;
  RequestProvider provider;
  {
    const auto rows = memos.use(claims.table, claims.starts, selected.front());
    addRequestParties(body, ClaimValues(claims, selected.front()), true);
    // Each subscriber hangs under its own billing provider: the first
    // claim's is HL 3; a claim of another provider opens a provider HL of
    // its own under the submitter (a file of one provider has HL 3 only).
    provider = requestProviderOf(ClaimValues(claims, selected.front()));
  }
  int hl = 4, providerHl = 3;
  for (const int k : selected) {
    const auto rows = memos.use(claims.table, claims.starts, k);
    const ClaimValues values(claims, k);
    const RequestProvider own = requestProviderOf(values);
    if (own.name != provider.name || own.id != provider.id) {
      provider = own;
      providerHl = hl++;
      body.add({"HL", std::to_string(providerHl), "2", "19", "1"});
      addRequestProvider(body, provider);
    }
    addRequestClaim(body, values, hl++, providerHl);
  }
  return envelopeHeaderSegments(envelope->header, envelope->separators, false, now) + body.text() +
         envelopeTrailerSegments(body.count() + 2, envelope->header, envelope->separators, false);
}

std::string guideOfClaimType(std::string_view claimType) {
  const std::string type = toUpper(trimBlanks(claimType));
  if (type.starts_with("INSTITUTIONAL")) return "005010X223A1";
  if (type.starts_with("PROFESSIONAL")) return "005010X222A2";
  if (type.starts_with("DENTAL")) return "005010X224A2";
  return {};
}

// ---- The row copy of one 837 claim -------------------------------------------

std::string elementText(const SegmentTable& table, std::size_t k, int element) {
  return std::string(SegmentView::piece(claims::rowText(table, k), table.delimiters().element, element + 1));
}

bool isHlOfLevel(const SegmentTable& table, std::size_t k, std::string_view level) {
  return claims::rowId(table, k) == "HL" && elementText(table, k, 3) == level;
}

bool endsClaim(std::string_view id) {
  for (std::string_view stop : {"SE", "GE", "IEA", "ST", "GS", "ISA"})
    if (id == stop) return true;
  return false;
}

// The HL numbers of a copy that holds only some of the file's HL rows: the
// copied HLs numbered from 1 in order, each parent the new number of the
// copied HL its source parent names, and HL04 "1" when a copied HL hangs
// under it, else "0" (a reader checks the tree of the copy, not the
// source's). Rows that are not HLs get an empty id.
struct HlNumbers {
  std::string id, parent, child;
};
std::vector<HlNumbers> renumberedHierarchy(const SegmentTable& table, const std::vector<std::size_t>& rows) {
  std::vector<HlNumbers> out(rows.size());
  std::map<std::string, std::string> renamed;  // source HL01 -> copy HL01
  std::vector<std::size_t> hls;
  int next = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (claims::rowId(table, rows[i]) != "HL") continue;
    const std::string source = elementText(table, rows[i], 1);
    out[i].id = std::to_string(++next);
    const auto parent = renamed.find(elementText(table, rows[i], 2));
    if (parent != renamed.end()) out[i].parent = parent->second;
    renamed[source] = out[i].id;
    out[i].child = "0";
    hls.push_back(i);
  }
  for (const std::size_t i : hls)
    for (const std::size_t j : hls)
      if (!out[i].parent.empty() && out[j].id == out[i].parent) out[j].child = "1";
  return out;
}

}  // namespace

std::string claimStatusRequest(const ClaimSelection& claims, const SettingsFile& settings) {
  return requestForm(claims, {"276", "HR", "005010X212"}, settings);
}

std::string claimFile837(const ClaimSelection& claims, const SettingsFile& settings) {
  if (conversionTypeOf(settings) == ConversionType::RowCopy)
    return copyClaimAs837Interchange(claims.table, claims.starts, claims.claim);
  const ClaimValues first(claims, 1);
  return requestForm(claims, {"837", "HC", guideOfClaimType(first.claim("CLAIMTYPE"))}, settings);
}

std::string claimMessage(const ClaimSelection& claims) {
  const Delimiters& d = claims.table.delimiters();
  std::string text = "MSH";
  text += d.terminator;
  text += d.element;
  text += d.subElement;
  text += "\r\n";
  const std::size_t count = selectedClaims(claims).size();
  for (std::size_t n = 1; n <= count; ++n) text += "PID" + std::string(1, d.element) + std::to_string(n) + "\r\n" + d.terminator;
  return text;
}

std::string requestNameFragment(const SegmentTable& table, const ClaimStartIndex& starts,
                                const claims::UserExportFields& userFields) {
  const ClaimSelection none{table, starts, 0, 0, userFields};
  X12OutputSeparators separators;
  separators.element = table.delimiters().element;
  separators.terminator = '\0';
  SegmentList fragment(separators);
  const ClaimValues values(none, 0);
  addRequestParties(fragment, values, false);
  addRequestClaim(fragment, values, 0);
  std::string text = fragment.text();
  std::erase(text, '\0');
  return text;
}

std::string copyClaimAs837Interchange(const SegmentTable& table, const ClaimStartIndex& starts, int claim) {
  if (claim == 0) return copyClaimAsInterchange(table, ClaimNumbering::File, 0);
  // The getters read the last claim for a number past it; a copy has none.
  if (claim < 0 || static_cast<std::size_t>(claim) > starts.count()) return {};
  const claims::RowRange unit = claims::subscriberRows(table, starts, claim);
  if (unit.empty()) return {};
  const char separator = table.delimiters().element;
  auto id = [&](std::size_t k) { return claims::rowId(table, k); };

  // The envelope and set the claim stands in, and the provider loop its
  // subscriber HL names as parent.
  std::size_t isa = 0, gs = 0, st = 0, provider = 0;
  const std::string parent = elementText(table, unit.first, 2);
  for (std::size_t k = unit.first; k >= 1 && isa == 0; --k) {
    const std::string_view rowId = id(k);
    if (rowId == "HL" && provider == 0 && st == 0 && isHlOfLevel(table, k, "20") && elementText(table, k, 1) == parent)
      provider = k;
    if (rowId == "ST" && st == 0) st = k;
    if (rowId == "GS" && gs == 0) gs = k;
    if (rowId == "ISA") isa = k;
  }
  if (isa == 0 || gs == 0 || st == 0) return {};

  X12OutputSeparators separators;
  separators.element = separator;
  separators.terminator = table.delimiters().terminator;
  std::vector<std::size_t> rows = {isa, gs, st};
  for (std::size_t k = st + 1; k < unit.first && id(k) != "HL"; ++k) rows.push_back(k);
  if (provider != 0) {
    rows.push_back(provider);
    for (std::size_t k = provider + 1; k < unit.first && id(k) != "HL"; ++k) rows.push_back(k);
  }
  for (std::size_t k = unit.first; k < unit.end && !endsClaim(id(k)) && !(k > unit.first && isHlOfLevel(table, k, "20"));
       ++k)
    rows.push_back(k);
  const std::vector<HlNumbers> hl = renumberedHierarchy(table, rows);
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (hl[i].id.empty()) {
      appendSegmentFromId(out, claims::rowText(table, rows[i]), separator);
      out += separators.terminator;
    } else {
      out += x12SegmentText({"HL", hl[i].id, hl[i].parent, elementText(table, rows[i], 3), hl[i].child}, separators,
                            false);
    }
  }
  const long long setSegments = static_cast<long long>(rows.size()) - 2;  // ST on, without ISA and GS
  return out + x12SegmentText({"SE", std::to_string(setSegments + 1), elementText(table, st, 2)}, separators, false) +
         x12SegmentText({"GE", "1", elementText(table, gs, 6)}, separators, false) +
         x12SegmentText({"IEA", "1", elementText(table, isa, 13)}, separators, false);
}

std::string copyClaimAsRowCopy(const SegmentTable& table, const ClaimStartIndex& starts, ClaimNumbering numbering,
                               int claim) {
  bool is837 = false;
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    if (claims::rowId(table, k) != "ST") continue;
    is837 = elementText(table, k, 1) == "837";
    break;
  }
  return is837 ? copyClaimAs837Interchange(table, starts, claim) : copyClaimAsInterchange(table, numbering, claim);
}

}  // namespace qv::writers
