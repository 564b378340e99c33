// The claim lookups in the shapes the field catalogues and older callers
// name them: a start row, a segment id and qualifier, a field (the segment
// id counting as field 1) and optionally a following segment. Each is a
// thin shape over the one scanner of claim_scan.h; the resolvers use the
// scanner directly.
//
// Qualifiers that hold a code are compared whole (AMT*D does not match
// D8), except where a line number (compared as a number) is meant. The
// occurrence k picks the k-th CLM of the claim unit: segments of the
// subscriber's loops before the first CLM are shared by all, segments of
// the claim loops only by their own CLM.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "claims/claim_scan.h"

namespace qv::claims {

struct SegmentLookup {
  SegmentLookup(std::size_t startRow_ = 0, std::string_view id_ = {}, std::string_view qualifier_ = {},
                int field_ = 2, std::string_view nextId_ = {}, std::string_view nextQualifier_ = {})
      : startRow(startRow_), id(id_), qualifier(qualifier_), field(field_), nextId(nextId_),
        nextQualifier(nextQualifier_) {}

  std::size_t startRow = 0;  // 0 or beyond the claim's rows: the claim's first row
  std::string_view id;
  std::string_view qualifier;
  int field = 2;  // the segment id is field 1
  std::string_view nextId;
  std::string_view nextQualifier;
};

// Field of the first id/qualifier row in the claim (k-th CLM), or of the
// first next/nextQualifier row after it (before the next row of the id).
std::string claimSegmentValue(const ClaimRef& claim, const SegmentLookup& lookup);
// Component c (from 1) of that value.
std::string claimSegmentComponent(const ClaimRef& claim, const SegmentLookup& lookup, int component);
// As claimSegmentValue, with the m-th fitting row: the m-th anchor without
// a next segment, else the m-th next segment after the first anchor.
std::string claimSegmentMatch(const ClaimRef& claim, const SegmentLookup& lookup, int match);
std::string claimSegmentMatchComponent(const ClaimRef& claim, const SegmentLookup& lookup, int match, int component);
// The r-th next segment after the anchor, before the next entity.
std::string entityReference(const ClaimRef& claim, const SegmentLookup& lookup, int reference);
// Line lookups: the qualifier is a line number compared as a number, and
// only the k-th CLM's rows count.
std::string serviceLineValue(const ClaimRef& claim, const SegmentLookup& lookup);
std::string serviceLineComponent(const ClaimRef& claim, const SegmentLookup& lookup, int component);
// The thirdId row after the next row after the anchor (the entity's N3 or
// N4); with an empty next qualifier, the next row itself.
std::string entityInClaim(const ClaimRef& claim, const SegmentLookup& lookup, std::string_view thirdId);
// Header lookups before the hlLimit-th HL (1: envelope, submitter and
// receiver; 2: also the first billing-provider block).
std::string headerSegmentValue(const SegmentTable& table, const SegmentLookup& lookup, int hlLimit);
// The r-th next row after the first anchor of the table, before the next
// entity; r = 0 the anchor itself.
std::string headerEntityReference(const SegmentTable& table, const SegmentLookup& lookup, int reference);
// The same three over the claim's billing-provider group (HL*20 run).
std::string billingGroupValue(const ClaimRef& claim, const SegmentLookup& lookup);
std::string billingGroupEntity(const ClaimRef& claim, const SegmentLookup& lookup, std::string_view thirdId);
std::string billingGroupReference(const ClaimRef& claim, const SegmentLookup& lookup, int reference);

}  // namespace qv::claims
