// Index from the documented names of the 837 claim field functions to the
// code. Each is a one-line forward; the code outside this file calls the
// readable names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "claims/claim_field_dictionary.h"
#include "claims/claim_fields.h"
#include "claims/claim_scan.h"
#include "claims/code_texts.h"
#include "claims/lookup_primitives.h"
#include "claims/user_fields.h"

namespace qv::claims {

// ---- Dictionary and getters --------------------------------------------------

// Field name to its resolver group (user fields read from v7.ini of the current folder).
ClaimFieldGroup CTL70206AJ(std::string_view name);
// Header getter: header, submitter, receiver, first-block providers, the claim's billing-provider group.
std::string CTL70206AA(const ClaimRef& claim, std::string_view name);
// Claim getter: every claim value of the k-th CLM of the claim.
std::string CTL70206AB(const ClaimRef& claim, std::string_view name);
// Number of CLM rows of the claim.
int CTL70206CO(const SegmentTable& table, const ClaimStartIndex& starts, int claim);
// Number of SV1, SV2 and SV3 rows of the claim.
int CTL70206DW(const SegmentTable& table, const ClaimStartIndex& starts, int claim);
// True for the names the export writes once per service line.
bool CTL70206DB(std::string_view name);

// ---- User-defined fields ([X12UDF]) ------------------------------------------

// Reads [X12UDF] of v7.ini in the current folder.
UserExportFields CTL70204V();
// UserClaimField for a user field of a claim loop, else Unknown.
ClaimFieldGroup CTL70206CZ(std::string_view name);
// Header user field value.
std::string CTL70206CY(const ClaimRef& claim, std::string_view name);
// Claim user field value.
std::string CTL70206DA(const ClaimRef& claim, std::string_view name);

// ---- Lookup primitives --------------------------------------------------------

// Claim segment field.
std::string CTL70206C(const ClaimRef& claim, const SegmentLookup& lookup);
// Claim segment component.
std::string CTL70206D(const ClaimRef& claim, const SegmentLookup& lookup, int component);
// The m-th match.
std::string CTL70206DS(const ClaimRef& claim, const SegmentLookup& lookup, int match);
// Component of the m-th match.
std::string CTL70206DT(const ClaimRef& claim, const SegmentLookup& lookup, int match, int component);
// Entity reference (r-th REF after a 2310 provider).
std::string CTL70206H(const ClaimRef& claim, const SegmentLookup& lookup, int reference);
// Service line field (qualifier is the line number).
std::string CTL70206CM(const ClaimRef& claim, const SegmentLookup& lookup);
// Service line component.
std::string CTL70206CL(const ClaimRef& claim, const SegmentLookup& lookup, int component);
// Entity in the claim (its N3 or N4).
std::string CTL70206CK(const ClaimRef& claim, const SegmentLookup& lookup, std::string_view thirdId);
// Header segment before the hlLimit-th HL.
std::string CTL70206Q(const SegmentTable& table, const SegmentLookup& lookup, int hlLimit);
// Header entity reference.
std::string CTL70206W(const SegmentTable& table, const SegmentLookup& lookup, int reference);
// Billing-provider group segment.
std::string CTL70206CX(const ClaimRef& claim, const SegmentLookup& lookup);
// Billing-provider group entity.
std::string CTL70206CW(const ClaimRef& claim, const SegmentLookup& lookup, std::string_view thirdId);
// Billing-provider group entity reference.
std::string CTL70206CV(const ClaimRef& claim, const SegmentLookup& lookup, int reference);

// ---- Code texts ------------------------------------------------------------------

// Tooth surface text.
std::string CTL70206AE(std::string_view code);
// Yes/No text.
std::string CTL70206AF(std::string_view code);
// Assignment text.
std::string CTL70206AG(std::string_view code);
// Related-cause text.
std::string CTL70206AH(std::string_view code);
// Revenue code description.
std::string CTL70206DX(std::string_view code);

}  // namespace qv::claims
