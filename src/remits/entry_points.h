// Index from the names that issues and older callers use for the 835
// remittance field functions to the code. Each is a one-line forward; the
// code outside this file calls the readable names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "remits/claim_filter.h"
#include "remits/remit_fields.h"
#include "remits/remit_scan.h"

namespace qv::remits {

// Claim-level field of the claim.
std::string CTL70207AB(const RemitClaim& claim, std::string_view name);
// Set-level field from the start row (callers pass 1).
std::string CTL70207AC(const SegmentTable& table, std::size_t startRow, std::string_view name);
// Field of service line s of the claim.
std::string CTL70207AE(const RemitClaim& claim, std::string_view name, int s);
// The first service line's value of the field that begins with the wanted value.
std::string CTL70207AL(const RemitClaim& claim, std::string_view name, std::string_view wanted);
// True for the service-line names of the export engine.
bool CTL70207AO(std::string_view name);
// Claim scope: the first fitting row's element (or of the segment after it).
std::string CTL70207C(const RemitClaim& claim, const SegmentFind& find);
// The k-th row of the claim-level run of the id.
std::size_t CTL70207P(const RemitClaim& claim, std::string_view id, std::string_view qualifier, int k);
// Service line s: the element of the fitting row (find.occurrence the n-th, find.component a component).
std::string CTL70207X(const RemitClaim& claim, int s, const SegmentFind& find);
// Whole table from the start row, no claim scope.
std::string CTL70207W(const SegmentTable& table, std::size_t startRow, const SegmentFind& find);
// Row of the n-th row of the id from the start row; 0 when none.
std::size_t CTL70207AM(const SegmentTable& table, std::size_t startRow, std::string_view id, int n);
// Element (id 0) of a row, or its component c.
std::string CTL70207G(const SegmentTable& table, std::size_t row, int element, int component);

// Filter operator: mode 1 answers 1 when the filter value is an operator
// ("#", ">" or "<"); mode 2 answers 1 when the field value passes it.
int CTL70204AA(int mode, std::string_view filterValue, std::string_view fieldValue);

}  // namespace qv::remits
