// Cutting a loaded SegmentTable into parts: one interchange, one transaction
// set with an envelope, or the sets of one interchange merged into one. The
// results are new tables over the same buffer, delimiters and error notes;
// the source table is not changed (except by mergeSetsInPlace).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "x12/segment_access.h"
#include "x12/segment_table.h"

namespace qv {

// Interchange n: the n-th ISA row and every following row up to the row
// before the next ISA row (rows 1..rowCount-1); for n = 0 the rows before
// the first ISA row.
SegmentTable interchangeTable(const SegmentTable& table, std::size_t n);
// The ISA rows of the table in order, found in one pass; with them a loop
// over every interchange cuts each without scanning the table again.
std::vector<std::size_t> interchangeStartRows(const SegmentTable& table);
SegmentTable interchangeTable(const SegmentTable& table, std::size_t n, const std::vector<std::size_t>& startRows);

// Transaction set n with the first ISA and GS of the table and the GE and
// IEA that close it. Claims of 837 (HL*22), 835 (CLP) and 277 (every HL)
// sets are numbered again from 1 in columns 8, 10 and 11 ("0" before the
// first claim).
SegmentTable transactionSetTable(const SegmentTable& table, std::size_t n);

// The sets of one interchange merged into one: the rows up to the first SE,
// then only the rows that carry a claim number (and, of a later 837 set, its
// billing-provider loop: the rows from its first HL to its first claim,
// which carry none), and the IEA that closes the interchange. Column 8 is renumbered so that the claims of all sets
// run 1, 2, 3, ...; columns 10 and 11 are kept. With fewer than two sets
// the table is returned as it is.
SegmentTable mergeSets(const SegmentTable& table, std::size_t numberOfSets);
// The same merge done in the table itself, for a caller that no longer
// needs the table's whole form: no second table is made. progress hears
// the percent of rows walked.
void mergeSetsInPlace(SegmentTable& table, std::size_t numberOfSets,
                      const std::function<void(int)>& progress = {});

// The items of the interchange selector: "ST01  ISA13  ST03" of every
// interchange; {"Error"} when the table has no ISA row.
std::vector<std::string> interchangeSelectorItems(const SegmentTable& table);
// The items of the set selector: "ST01  ST03  submitter name" of every set;
// {"Error"} when the table has no ST row.
std::vector<std::string> setSelectorItems(const SegmentTable& table);

}  // namespace qv
