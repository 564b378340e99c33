// Index from the names that issues and older callers use for the 837 claim
// field functions to the code. Each is a one-line forward; the code outside
// this file calls the readable names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "claims/claim_field_dictionary.h"
#include "claims/claim_fields.h"
#include "claims/claim_scan.h"
#include "claims/code_texts.h"
#include "claims/lookup_primitives.h"
#include "claims/order_code_filter.h"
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

// ---- Header resolvers: set header and submitter, receiver, first-block billing and pay-to providers.

// Set header and submitter.
std::string CTL70206BT(const ClaimRef& claim, std::string_view name);
// Submitter address.
std::string CTL70206BU(const ClaimRef& claim, std::string_view name);
// Submitter contact and id.
std::string CTL70206BV(const ClaimRef& claim, std::string_view name);
// Set header and submitter (the values the three above fall back to).
std::string CTL70206AK(const ClaimRef& claim, std::string_view name);
// Receiver.
std::string CTL70206BW(const ClaimRef& claim, std::string_view name);
// Receiver address.
std::string CTL70206BX(const ClaimRef& claim, std::string_view name);
// Receiver (fallback of the two above).
std::string CTL70206AL(const ClaimRef& claim, std::string_view name);
// Billing provider of the first block.
std::string CTL70206BY(const ClaimRef& claim, std::string_view name);
// Billing provider address, ids and contact.
std::string CTL70206BZ(const ClaimRef& claim, std::string_view name);
// Billing provider references.
std::string CTL70206AM(const ClaimRef& claim, std::string_view name);
// Pay-to provider names, addresses, ids and references (no group leads here; CB to CD answer the same).
std::string CTL70206AN(const ClaimRef& claim, std::string_view name);
// Billing provider references only (no group leads here; AM answers the same).
std::string CTL70206CA(const ClaimRef& claim, std::string_view name);
// Pay-to provider.
std::string CTL70206CB(const ClaimRef& claim, std::string_view name);
// Pay-to provider ids.
std::string CTL70206CC(const ClaimRef& claim, std::string_view name);
// Pay-to provider references.
std::string CTL70206CD(const ClaimRef& claim, std::string_view name);

// ---- Claim resolvers, one per group.

// The CLM.
std::string CTL70206AO(const ClaimRef& claim, std::string_view name);
// Claim dates, indicators, institutional codes, references, amounts, notes.
std::string CTL70206AP(const ClaimRef& claim, std::string_view name);
// Other payer amounts and other subscriber.
std::string CTL70206AQ(const ClaimRef& claim, std::string_view name);
// Facility code, principal diagnoses, K3.
std::string CTL70206AR(const ClaimRef& claim, std::string_view name);
// Subscriber.
std::string CTL70206BD(const ClaimRef& claim, std::string_view name);
// Payer.
std::string CTL70206BE(const ClaimRef& claim, std::string_view name);
// Patient.
std::string CTL70206BF(const ClaimRef& claim, std::string_view name);
// Referring provider.
std::string CTL70206BG(const ClaimRef& claim, std::string_view name);
// Attending provider.
std::string CTL70206BH(const ClaimRef& claim, std::string_view name);
// Operating provider.
std::string CTL70206BI(const ClaimRef& claim, std::string_view name);
// Rendering provider.
std::string CTL70206BJ(const ClaimRef& claim, std::string_view name);
// Facility (NM1*77 in 5010, NM1*FA before).
std::string CTL70206BK(const ClaimRef& claim, std::string_view name);
// Facility read from the 5010 service facility location NM1*77, whatever the version.
std::string CTL70206DG(const ClaimRef& claim, std::string_view name);
// Service location.
std::string CTL70206BL(const ClaimRef& claim, std::string_view name);
// Laboratory NM1*LI.
std::string CTL70206BM(const ClaimRef& claim, std::string_view name);
// Laboratory NM1*TL.
std::string CTL70206BN(const ClaimRef& claim, std::string_view name);
// Billing provider of the claim unit.
std::string CTL70206CE(const ClaimRef& claim, std::string_view name);
// Its address and ids.
std::string CTL70206CF(const ClaimRef& claim, std::string_view name);
// Its references.
std::string CTL70206CG(const ClaimRef& claim, std::string_view name);
// Pay-to provider of the claim unit.
std::string CTL70206CH(const ClaimRef& claim, std::string_view name);
// Its address and ids.
std::string CTL70206CI(const ClaimRef& claim, std::string_view name);
// Its references.
std::string CTL70206CJ(const ClaimRef& claim, std::string_view name);
// PRIMARY, SECONDARY and TERTIARY payer blocks.
std::string CTL70206CN(const ClaimRef& claim, std::string_view name);
// Billing provider of the claim's billing-provider group.
std::string CTL70206CP(const ClaimRef& claim, std::string_view name);
// Its address and ids.
std::string CTL70206CQ(const ClaimRef& claim, std::string_view name);
// Its references, in REF01 list order.
std::string CTL70206CR(const ClaimRef& claim, std::string_view name);
// Pay-to provider of that group.
std::string CTL70206CS(const ClaimRef& claim, std::string_view name);
// Its address and ids.
std::string CTL70206CT(const ClaimRef& claim, std::string_view name);
// Its references.
std::string CTL70206CU(const ClaimRef& claim, std::string_view name);
// Prior payment.
std::string CTL70206DV(const ClaimRef& claim, std::string_view name);

// ---- HI repeats and service lines (a letter after the base name picks the k-th HI; the same resolver reads both forms).

// Other diagnoses.
std::string CTL70206AS(const ClaimRef& claim, std::string_view name);
// Other diagnoses, letter form.
std::string CTL70206DH(const ClaimRef& claim, std::string_view name);
// Principal procedure and its date, other procedure dates.
std::string CTL70206AT(const ClaimRef& claim, std::string_view name);
// Occurrence spans.
std::string CTL70206AU(const ClaimRef& claim, std::string_view name);
// Occurrence spans, letter form.
std::string CTL70206DJ(const ClaimRef& claim, std::string_view name);
// Occurrence codes.
std::string CTL70206AV(const ClaimRef& claim, std::string_view name);
// Occurrence codes, letter form.
std::string CTL70206DK(const ClaimRef& claim, std::string_view name);
// Occurrence dates.
std::string CTL70206AW(const ClaimRef& claim, std::string_view name);
// Occurrence dates, letter form.
std::string CTL70206DL(const ClaimRef& claim, std::string_view name);
// Value codes.
std::string CTL70206AX(const ClaimRef& claim, std::string_view name);
// Value codes, letter form.
std::string CTL70206DM(const ClaimRef& claim, std::string_view name);
// Value amounts.
std::string CTL70206AY(const ClaimRef& claim, std::string_view name);
// Value amounts, letter form.
std::string CTL70206DN(const ClaimRef& claim, std::string_view name);
// Value quantities.
std::string CTL70206AZ(const ClaimRef& claim, std::string_view name);
// Value quantities, letter form.
std::string CTL70206DO(const ClaimRef& claim, std::string_view name);
// Condition codes.
std::string CTL70206BA(const ClaimRef& claim, std::string_view name);
// Condition codes, letter form.
std::string CTL70206DP(const ClaimRef& claim, std::string_view name);
// Condition dates.
std::string CTL70206BB(const ClaimRef& claim, std::string_view name);
// Condition dates, letter form.
std::string CTL70206DQ(const ClaimRef& claim, std::string_view name);
// Treatment codes.
std::string CTL70206BC(const ClaimRef& claim, std::string_view name);
// Treatment codes, letter form.
std::string CTL70206DR(const ClaimRef& claim, std::string_view name);
// Other procedures.
std::string CTL70206DU(const ClaimRef& claim, std::string_view name);
// Other procedures, letter form.
std::string CTL70206DI(const ClaimRef& claim, std::string_view name);
// DX1 to DX12 and DX1_XX to DX4_XX.
std::string CTL70206BO(const ClaimRef& claim, std::string_view name);
// Claim type and dental lines.
std::string CTL70206BP(const ClaimRef& claim, std::string_view name);
// Professional lines.
std::string CTL70206BQ(const ClaimRef& claim, std::string_view name);
// Institutional lines.
std::string CTL70206BR(const ClaimRef& claim, std::string_view name);
// Line place of service text and pricing.
std::string CTL70206BS(const ClaimRef& claim, std::string_view name);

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

// ---- Claims of one payer responsibility (SUBORDERCODE) ----------------------------

// Values of a per-claim array at the claims whose SUBORDERCODE begins with the code.
std::vector<std::string> CTL70206DC(const std::vector<std::string>& perClaim, const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code);
// Number of such claims.
int CTL70206DD(const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code);
// Claim number of the m-th such claim, or the number of claims when there are fewer.
int CTL70206DE(const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code, int m);
// Claim number of the m-th such claim; 0 when there are fewer.
int CTL70206DF(const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code, int m);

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
