#include "x12/claim_copy.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "x12/exact_decimal.h"
#include "x12/segment_view.h"

namespace qv {

namespace {

// A row's text without the blanks and line breaks before its id (its
// elements are read from it).
std::string_view cleanText(const SegmentTable& table, std::size_t k) {
  std::string_view text = table.text(k);
  while (!text.empty() && isSegmentSpace(text.front())) text.remove_prefix(1);
  return text;
}

// A row's id as the copy compares it. The interchange's first segment is
// found whatever the case of its "ISA" (the loader takes "isa" or "ISa"),
// so the copy knows it by the same rule; every other id is compared as
// written.
std::string_view cleanId(const SegmentTable& table, std::size_t k) {
  const std::string_view id = table.id(k);
  if (id.size() == 3 && (id[0] | 0x20) == 'i' && (id[1] | 0x20) == 's' && (id[2] | 0x20) == 'a') return "ISA";
  return id;
}

int numberOf(const ClaimNumbers& row, ClaimNumbering numbering) {
  const int value = numbering == ClaimNumbering::File  ? row.fileClaim
                    : numbering == ClaimNumbering::Set ? row.setClaim
                                                       : row.interchangeClaim;
  return value < 0 ? 0 : value;
}

std::string elementText(const SegmentTable& table, std::size_t k, int element) {
  return std::string(SegmentView::piece(cleanText(table, k), table.delimiters().element, element + 1));
}

// Builds the output segment by segment and counts the segments of the
// open set.
class InterchangeText {
 public:
  explicit InterchangeText(const Delimiters& d) : d_(d) {}
  // A segment of the table or one built here, written from its id on.
  void write(std::string_view segment, std::string_view id) {
    appendSegmentFromId(out_, segment, d_.element);
    out_ += d_.terminator;
    if (id == "ST") setSegments_ = 0;
    ++setSegments_;
  }
  // SE with the segments from ST to SE counted.
  void closeSet(std::string_view controlNumber) {
    ++setSegments_;
    out_ += "SE" + sep() + std::to_string(setSegments_) + sep() + std::string(controlNumber) + d_.terminator;
  }
  void writeTrailer(std::string_view id, std::string_view controlNumber) { writeTrailer(id, "1", controlNumber); }
  void writeTrailer(std::string_view id, std::string_view count, std::string_view controlNumber) {
    out_ += std::string(id) + sep() + std::string(count) + sep() + std::string(controlNumber) + d_.terminator;
  }
  std::string take() { return std::move(out_); }

 private:
  std::string sep() const { return std::string(1, d_.element); }
  Delimiters d_;
  std::string out_;
  int setSegments_ = 0;
};

bool endsClaim(std::string_view id) {
  for (std::string_view stop : {"CLP", "LX", "TS3", "TS2", "PLB", "SE", "GE", "IEA", "ST"})
    if (id == stop) return true;
  return false;
}

// An exact decimal in millionths, enough for any X12 amount: amounts are
// never added in binary floating point.
long long decimalUnits(std::string_view text) { return readExactDecimal(text).millionths; }

// The segment with element `element` replaced by a value.
std::string withElement(std::string_view segment, char separator, int element, std::string_view value) {
  std::string out;
  std::size_t index = 0, start = 0;
  for (;;) {
    const std::size_t end = segment.find(separator, start);
    const std::string_view piece = segment.substr(start, end == std::string_view::npos ? end : end - start);
    if (index > 0) out += separator;
    out += static_cast<int>(index) == element ? value : piece;
    ++index;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  for (; static_cast<int>(index) <= element; ++index) {
    out += separator;
    if (static_cast<int>(index) == element) out += value;
  }
  return out;
}

// What a copy that leaves claims out changes in each set it keeps: the
// payment BPR02 is what the kept claims were paid (their CLP04) less the
// provider adjustments kept, so the set still balances; the PLB pairs that
// name a left-out claim (by its CLP01 or CLP07) go with it.
struct ChosenSet {
  long long paid = 0;  // millionths
};
struct ChosenClaims {
  std::map<int, bool> kept;                   // by claim number
  std::vector<ChosenSet> sets;                // by the set's place in the file (0: rows before any ST)
  std::map<std::size_t, std::string> plbs;    // a kept PLB row's text with only its kept pairs (none: left out)
};

// The PLB at row k with only the pairs that take accepts by their reference
// (the second component of the reason composite; a pair without a reason
// is never taken); "" when none is. units gets the amounts taken.
std::string plbWithPairs(const SegmentTable& table, std::size_t k,
                         const std::function<bool(std::string_view reference)>& take, long long& units) {
  const Delimiters& d = table.delimiters();
  std::string out = "PLB" + std::string(1, d.element) + elementText(table, k, 1) + d.element + elementText(table, k, 2);
  bool any = false;
  for (int pair = 1; pair <= 6; ++pair) {
    const std::string composite = elementText(table, k, 2 * pair + 1);
    const std::string amount = elementText(table, k, 2 * pair + 2);
    if (composite.empty() || !take(SegmentView::piece(composite, d.subElement, 2))) continue;
    out += std::string(1, d.element) + composite + d.element + amount;
    units = addMillionths(units, decimalUnits(amount));
    any = true;
  }
  return any ? out : std::string();
}

// The PLB with the pairs that name a left-out claim removed.
std::string keptPlbPairs(const SegmentTable& table, std::size_t k, const std::set<std::string>& leftOut,
                         long long& units) {
  auto kept = [&](std::string_view reference) {
    return reference.empty() || leftOut.count(std::string(reference)) == 0;
  };
  return plbWithPairs(table, k, kept, units);
}

ChosenClaims chooseClaims(const SegmentTable& table, ClaimNumbering numbering, const std::function<bool(int)>& keep) {
  ChosenClaims out;
  out.sets.emplace_back();
  std::set<std::string> leftOut;  // CLP01 and CLP07 of the set's left-out claims
  int skipping = 0;
  for (std::size_t k = 1; k <= table.rowCount(); ++k) {
    const std::string_view id = cleanId(table, k);
    const int claim = numberOf(table.claimNumbers(k), numbering);
    if (id == "ST") {
      out.sets.emplace_back();
      leftOut.clear();
    }
    if (id == "CLP") {
      auto [at, fresh] = out.kept.try_emplace(claim, true);
      if (fresh) at->second = keep(claim);
      skipping = at->second ? 0 : claim;
      if (!at->second) {
        for (const int element : {1, 7})
          if (std::string value = elementText(table, k, element); !value.empty()) leftOut.insert(std::move(value));
      } else {
        out.sets.back().paid = addMillionths(out.sets.back().paid, decimalUnits(elementText(table, k, 4)));
      }
      continue;
    }
    if (skipping != 0 && (endsClaim(id) || claim != skipping)) skipping = 0;
    if (skipping != 0 || id != "PLB") continue;
    long long units = 0;
    std::string kept = keptPlbPairs(table, k, leftOut, units);
    out.sets.back().paid = addMillionths(out.sets.back().paid, -units);
    if (!kept.empty()) out.plbs.emplace(k, std::move(kept));
  }
  return out;
}

// Every row of the table with each SE recounted, leaving out the rows of
// the claims that keep refuses (from the CLP to the end of the claim). When
// claims are left out, each set's payment is recomputed, a provider group
// (LX with its TS3 and TS2) left with no claim is left out as well, and so
// are the provider adjustments of left-out claims (ChosenClaims).
std::string copyChosenRows(const SegmentTable& table, ClaimNumbering numbering, const std::function<bool(int)>& keep) {
  std::optional<ChosenClaims> chosen;
  if (keep) chosen = chooseClaims(table, numbering, keep);
  InterchangeText out(table.delimiters());
  std::string control, groupControl, interchangeControl;
  int setsInGroup = 0, groupsInInterchange = 0;
  std::size_t setIndex = 0;
  std::vector<std::size_t> group;  // an LX and its TS3/TS2 not written until a claim of it is kept
  int skipping = 0;  // the claim whose rows are being left out
  for (std::size_t k = 1; k <= table.rowCount(); ++k) {
    const std::string_view id = cleanId(table, k);
    const int claim = numberOf(table.claimNumbers(k), numbering);
    if (id == "CLP") skipping = chosen && !chosen->kept[claim] ? claim : 0;
    else if (skipping != 0 && (endsClaim(id) || claim != skipping)) skipping = 0;
    if (skipping != 0) continue;
    if (chosen) {
      if (id == "LX") {
        group.assign(1, k);
        continue;
      }
      if (!group.empty() && (id == "TS3" || id == "TS2")) {
        group.push_back(k);
        continue;
      }
      if (id == "CLP")
        for (const std::size_t g : group) out.write(cleanText(table, g), cleanId(table, g));
      group.clear();
    }
    if (id == "ST") {
      control = elementText(table, k, 2);
      ++setsInGroup;
      ++setIndex;
    }
    if (id == "GS") {
      groupControl = elementText(table, k, 6);
      setsInGroup = 0;
      ++groupsInInterchange;
    }
    if (id == "ISA") {
      interchangeControl = elementText(table, k, 13);
      groupsInInterchange = 0;
    }
    // Each set, group and interchange closed with its own counts and the
    // control numbers of the copied ST, GS and ISA.
    if (id == "SE") {
      out.closeSet(control);
      continue;
    }
    if (id == "GE") {
      out.writeTrailer("GE", std::to_string(setsInGroup), groupControl);
      continue;
    }
    if (id == "IEA") {
      out.writeTrailer("IEA", std::to_string(groupsInInterchange), interchangeControl);
      continue;
    }
    if (chosen && id == "BPR" && setIndex < chosen->sets.size()) {
      out.write(withElement(cleanText(table, k), table.delimiters().element, 2,
                            exactDecimalText(chosen->sets[setIndex].paid)),
                id);
      continue;
    }
    if (chosen && id == "PLB") {
      if (const auto plb = chosen->plbs.find(k); plb != chosen->plbs.end()) out.write(plb->second, id);
      continue;
    }
    out.write(cleanText(table, k), id);
  }
  return out.take();
}

// The provider adjustments that belong to one claim: the PLB pairs whose
// reference (the second component of the reason composite) is the claim's
// patient control number (CLP01) or the payer's claim number (CLP07). The
// rest of a PLB concerns the provider's whole check and stays with it.
struct ClaimPlb {
  std::string segment;  // a PLB with only the claim's pairs
  long long units = 0;  // their amounts
};

std::vector<ClaimPlb> claimProviderAdjustments(const SegmentTable& table, std::size_t from, std::size_t to,
                                               std::string_view patientControl, std::string_view payerControl) {
  std::vector<ClaimPlb> out;
  auto names = [&](std::string_view reference) {
    return !reference.empty() && (reference == patientControl || reference == payerControl);
  };
  for (std::size_t k = from; k < to; ++k) {
    if (cleanId(table, k) != "PLB") continue;
    ClaimPlb plb;
    plb.segment = plbWithPairs(table, k, names, plb.units);
    if (!plb.segment.empty()) out.push_back(std::move(plb));
  }
  return out;
}

}  // namespace

namespace {

// ---- The file's bytes, for a table that lacks the claim's own set ----------

std::string_view idAt(std::string_view bytes, std::size_t begin, std::size_t end, char separator) {
  return segmentIdOfText(bytes.substr(begin, end - begin), separator);
}

// The start (right after the terminator before it) of the last segment of
// the id that begins in [from, to); npos when none does.
std::size_t lastSegmentStart(std::string_view bytes, const Delimiters& d, std::size_t from, std::size_t to,
                             std::string_view id) {
  std::size_t at = std::min(to, bytes.size());
  while (at > from) {
    const std::size_t found = bytes.rfind(id, at - 1);
    if (found == std::string_view::npos || found < from) return std::string_view::npos;
    at = found;
    std::size_t begin = found;
    while (begin > 0 && isSegmentSpace(bytes[begin - 1])) --begin;
    if (begin != 0 && bytes[begin - 1] != d.terminator) continue;
    const std::size_t end = std::min(bytes.find(d.terminator, found), bytes.size());
    if (idAt(bytes, begin, end, d.element) == id) return begin < from ? std::string_view::npos : begin;
  }
  return std::string_view::npos;
}

// A table of the file's segments from `begin` through the first SE after
// `through` (or the end of the bytes), over the same buffer.
SegmentTable segmentsFromBytes(const SegmentTable& table, std::size_t begin, std::size_t through) {
  const std::string_view bytes = *table.buffer();
  const Delimiters& d = table.delimiters();
  SegmentTable out = table.emptyCopy();
  while (begin < bytes.size()) {
    std::size_t end = bytes.find(d.terminator, begin);
    if (end == std::string_view::npos) end = bytes.size();
    PackedSegmentRow row;
    row.setTextBegin(begin);
    row.textLength = static_cast<std::uint32_t>(end - begin);
    out.appendPackedRow(row);
    if (begin >= through && idAt(bytes, begin, end, d.element) == "SE") break;
    begin = end + 1;
  }
  // The loaded tables end with one row that is never read as a segment.
  out.appendPackedRow(PackedSegmentRow{});
  return out;
}

// The copy of the claim whose rows are [first, end) of the table.
std::string copyClaimRows(const SegmentTable& table, std::size_t first, std::size_t end) {
  const std::size_t last = table.rowCount();
  // The envelope and set the claim stands in, and the LX (provider group)
  // it stands under.
  std::size_t isa = 0, gs = 0, st = 0, lx = 0;
  for (std::size_t k = first; k >= 1; --k) {
    const std::string_view id = cleanId(table, k);
    if (id == "LX" && lx == 0 && st == 0) lx = k;
    if (id == "ST" && st == 0) st = k;
    if (id == "GS" && gs == 0) gs = k;
    if (id == "ISA") {
      isa = k;
      break;
    }
  }
  if (isa == 0 || gs == 0 || st == 0) return {};
  std::size_t se = end;
  while (se < last && cleanId(table, se) != "SE" && cleanId(table, se) != "ST") ++se;
  if (se >= last || cleanId(table, se) != "SE") se = 0;

  // The claim's payment: its CLP04 less the provider adjustments it carries.
  long long paid = 0;
  std::string patientControl, payerControl;
  for (std::size_t k = first; k < end; ++k) {
    if (cleanId(table, k) != "CLP") continue;
    paid = addMillionths(paid, decimalUnits(elementText(table, k, 4)));
    if (patientControl.empty()) patientControl = elementText(table, k, 1);
    if (payerControl.empty()) payerControl = elementText(table, k, 7);
  }
  const std::vector<ClaimPlb> adjustments =
      claimProviderAdjustments(table, end, se != 0 ? se : last, patientControl, payerControl);
  for (const ClaimPlb& plb : adjustments) paid = addMillionths(paid, -plb.units);

  const char separator = table.delimiters().element;
  InterchangeText out(table.delimiters());
  out.write(cleanText(table, isa), "ISA");
  out.write(cleanText(table, gs), "GS");
  out.write(cleanText(table, st), "ST");
  // The set's header: the rows before its first provider group or claim.
  for (std::size_t k = st + 1; k < first; ++k) {
    const std::string_view id = cleanId(table, k);
    if (id == "LX" || id == "CLP") break;
    if (id == "BPR")
      out.write(withElement(cleanText(table, k), separator, 2, exactDecimalText(paid)), id);
    else
      out.write(cleanText(table, k), id);
  }
  // The claim's own provider group: its LX and the TS3/TS2 that follow it.
  if (lx != 0) {
    out.write(cleanText(table, lx), "LX");
    for (std::size_t j = lx + 1; j < first; ++j) {
      const std::string_view id = cleanId(table, j);
      if (id != "TS3" && id != "TS2") break;
      out.write(cleanText(table, j), id);
    }
  }
  for (std::size_t j = first; j < end; ++j) out.write(cleanText(table, j), cleanId(table, j));
  for (const ClaimPlb& plb : adjustments) out.write(plb.segment, "PLB");
  out.closeSet(elementText(table, st, 2));
  out.writeTrailer("GE", elementText(table, gs, 6));
  out.writeTrailer("IEA", elementText(table, isa, 13));
  return out.take();
}

}  // namespace

std::string copyClaimAsInterchange(const SegmentTable& table, ClaimNumbering numbering, int claim) {
  if (claim == 0) return copyChosenRows(table, numbering, nullptr);
  const std::size_t last = table.rowCount();
  std::size_t first = 0;
  for (std::size_t k = 1; k < last && first == 0; ++k)
    if (numberOf(table.claimNumbers(k), numbering) == claim) first = k;
  if (first == 0) return {};
  // The claim's own rows: from its CLP to the next provider group, claim,
  // provider adjustment or set trailer (those rows carry the number of the
  // claim before them but are not part of it).
  std::size_t end = first + 1;
  while (end < last && numberOf(table.claimNumbers(end), numbering) == claim && !endsClaim(cleanId(table, end))) ++end;

  // A table whose sets were merged holds the first set's header only: when
  // an ST stands in the file between the table's ST and the claim, the
  // claim's interchange is read again from the bytes (its own ISA, GS, ST,
  // header, provider group, PLBs and SE).
  std::size_t st = first;
  while (st > 1 && cleanId(table, st) != "ST") --st;
  if (table.buffer() && cleanId(table, st) == "ST") {
    const std::string_view bytes = *table.buffer();
    const Delimiters& d = table.delimiters();
    const std::size_t clp = table.textOffset(first);
    const std::size_t ownSt = lastSegmentStart(bytes, d, table.textOffset(st) + 1, clp, "ST");
    if (ownSt != std::string_view::npos) {
      const std::size_t isa = lastSegmentStart(bytes, d, 0, ownSt, "ISA");
      const SegmentTable own = segmentsFromBytes(table, isa == std::string_view::npos ? ownSt : isa, clp);
      std::size_t ownFirst = 1;
      while (ownFirst < own.rowCount() && own.textOffset(ownFirst) != clp) ++ownFirst;
      const std::size_t ownEnd = ownFirst + (end - first);
      if (ownFirst < own.rowCount() && ownEnd <= own.rowCount()) return copyClaimRows(own, ownFirst, ownEnd);
    }
  }
  return copyClaimRows(table, first, end);
}

std::string copyChosenClaimsAsInterchange(const SegmentTable& table, ClaimNumbering numbering,
                                          const std::function<bool(int claim)>& keep) {
  return copyChosenRows(table, numbering, keep);
}

}  // namespace qv
