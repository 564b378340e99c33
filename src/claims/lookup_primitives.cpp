/*
 * Turns each named lookup into one SegmentQuery for the scanner and runs it over a row range: the
 * claim's rows (optionally started later), the claim's billing-provider group, the header rows or
 * the whole table. A Shape holds the query settings with defaults (qualifier compared as a code,
 * shared-and-CLM part, stop at the next anchor, first match at each step). Each public function
 * adjusts these through chained setters before queryOf builds the query. Claim and group lookups
 * pass the claim's occurrence, while header lookups always pass 1.
 */
#include "claims/lookup_primitives.h"

#include <algorithm>

namespace qv::claims {
namespace {

// How a primitive shapes its query.
struct Shape {
  QualifierMatch anchorMatch = QualifierMatch::Code;
  ClaimPart part = ClaimPart::SharedAndClm;
  StopRule stops = StopRule::NextAnchor;
  int anchorMatchNumber = 1;
  int nextMatchNumber = 1;
  std::string_view thirdId;

  Shape& over(ClaimPart p) { part = p; return *this; }
  Shape& stoppingAt(StopRule s) { stops = s; return *this; }
  // Also narrows the part to ClmOnly; a later over() call replaces that part but keeps the numeric
  // match, as billingGroupValue does.
  Shape& lineNumbered() { anchorMatch = QualifierMatch::Number; part = ClaimPart::ClmOnly; return *this; }
  Shape& nextMatch(int m) { nextMatchNumber = m; return *this; }
  Shape& then(std::string_view id) { thirdId = id; return *this; }
};

SegmentQuery queryOf(const SegmentLookup& l, const Shape& s) {
  SegmentQuery q(Step(l.id, l.qualifier, s.anchorMatchNumber, s.anchorMatch), s.stops, s.part);
  q.then[0] = Step(l.nextId, l.nextQualifier, s.nextMatchNumber);
  // With no next segment, then[0] holds an empty step and the third id overwrites it; otherwise
  // the third id follows at then[1].
  if (!s.thirdId.empty()) q.then[l.nextId.empty() ? 0 : 1] = Step(s.thirdId);
  return q;
}

// A start row is used only strictly inside the range: with rows [40, 60), start 45 gives [45, 60),
// while 0, 40 or 70 keep the claim's first row.
RowRange fromStart(RowRange rows, std::size_t startRow) {
  if (startRow > rows.first && startRow < rows.end) rows.first = startRow;
  return rows;
}

std::string claimValue(const ClaimRef& c, const SegmentLookup& l, const Shape& s, int component = 0) {
  const RowRange rows = fromStart(claimRows(c.table, c.starts, c.claim), l.startRow);
  // field - 1 turns the catalogue numbering, where the segment id is field 1, into what
  // lookupValue receives; the default field 2 becomes 1.
  return lookupValue(c.table, rows, c.occurrence, queryOf(l, s), l.field - 1, component);
}

std::string groupValue(const ClaimRef& c, const SegmentLookup& l, const Shape& s) {
  // Neither the start row nor a component applies here; rows come from the claim's
  // billing-provider group.
  return lookupValue(c.table, billingGroupRows(c.table, c.starts, c.claim), c.occurrence, queryOf(l, s), l.field - 1);
}

}  // namespace

std::string claimSegmentValue(const ClaimRef& claim, const SegmentLookup& lookup) {
  return claimValue(claim, lookup, Shape());
}

std::string claimSegmentComponent(const ClaimRef& claim, const SegmentLookup& lookup, int component) {
  return claimValue(claim, lookup, Shape(), component);
}

std::string claimSegmentMatch(const ClaimRef& claim, const SegmentLookup& lookup, int match) {
  return claimSegmentMatchComponent(claim, lookup, match, 0);
}

std::string claimSegmentMatchComponent(const ClaimRef& claim, const SegmentLookup& lookup, int match, int component) {
  Shape s;
  (lookup.nextId.empty() ? s.anchorMatchNumber : s.nextMatchNumber) = std::max(match, 1);
  return claimValue(claim, lookup, s, component);
}

std::string entityReference(const ClaimRef& claim, const SegmentLookup& lookup, int reference) {
  // References count from 1; 0 or less yields an empty string without scanning.
  if (reference < 1) return {};
  return claimValue(claim, lookup, Shape().stoppingAt(StopRule::EntityEnd).nextMatch(reference));
}

std::string serviceLineValue(const ClaimRef& claim, const SegmentLookup& lookup) {
  return claimValue(claim, lookup, Shape().lineNumbered());
}

std::string serviceLineComponent(const ClaimRef& claim, const SegmentLookup& lookup, int component) {
  return claimValue(claim, lookup, Shape().lineNumbered(), component);
}

std::string entityInClaim(const ClaimRef& claim, const SegmentLookup& lookup, std::string_view thirdId) {
  // Without a next qualifier the next row itself answers.
  const std::string_view third = lookup.nextQualifier.empty() ? std::string_view() : thirdId;
  return claimValue(claim, lookup, Shape().over(ClaimPart::Whole).stoppingAt(StopRule::EntityEnd).then(third));
}

std::string headerSegmentValue(const SegmentTable& table, const SegmentLookup& lookup, int hlLimit) {
  const SegmentQuery q = queryOf(lookup, Shape().over(ClaimPart::Whole).stoppingAt(StopRule::EntityEnd));
  return lookupValue(table, headerRows(table, hlLimit), 1, q, lookup.field - 1);
}

std::string headerEntityReference(const SegmentTable& table, const SegmentLookup& lookup, int reference) {
  if (reference < 0) return {};
  SegmentLookup l = lookup;
  // Reference 0 clears the next segment so the anchor row itself answers; max keeps the match
  // number at 1 in that case.
  if (reference == 0) l.nextId = {};
  const SegmentQuery q =
      queryOf(l, Shape().over(ClaimPart::Whole).stoppingAt(StopRule::EntityEnd).nextMatch(std::max(reference, 1)));
  // A positive reference needs a next segment in the caller's lookup, else the result is empty.
  if (reference > 0 && lookup.nextId.empty()) return {};
  // Always the whole table with occurrence 1, unlike headerSegmentValue, which stops before the
  // hlLimit-th HL.
  return lookupValue(table, wholeTable(table), 1, q, lookup.field - 1);
}

std::string billingGroupValue(const ClaimRef& claim, const SegmentLookup& lookup) {
  return groupValue(claim, lookup, Shape().lineNumbered().over(ClaimPart::Whole));
}

std::string billingGroupEntity(const ClaimRef& claim, const SegmentLookup& lookup, std::string_view thirdId) {
  const std::string_view third = lookup.nextQualifier.empty() ? std::string_view() : thirdId;
  return groupValue(claim, lookup, Shape().over(ClaimPart::Whole).stoppingAt(StopRule::EntityEnd).then(third));
}

std::string billingGroupReference(const ClaimRef& claim, const SegmentLookup& lookup, int reference) {
  if (reference < 1) return {};
  return groupValue(claim, lookup, Shape().over(ClaimPart::Whole).stoppingAt(StopRule::EntityEnd).nextMatch(reference));
}

}  // namespace qv::claims
