// The sheets of every claim of an 835, from the listing's "Print All" (the
// Remittance Data Sheet: each claim's detail, upright, under the page
// header) and "EOB All" (each claim's explanation of benefits, across the
// page, without a header), in bold type, in one print preview. Every claim
// begins a page and counts its pages from 1; a full page ends with
// "Continued.", a claim with "End of <title>.".
//
// The claims are the HL segments with HL03 "22", or, without any, the CLP
// segments; a file with neither prints nothing.
//
//   printRemittanceSheets({&table, starts, RemittanceSheetKind::AllClaims});
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "print/page_sink.h"
#include "x12/segment_table.h"

namespace qv::print {

enum class RemittanceSheetKind {
  ExplanationsOfBenefits = 0,  // "EOB All": "EOB", across the page, no header
  RemittanceData = 1,          // "Print All": "Remittance Data Sheet", upright, with the header
};

struct RemittanceSheets {
  const SegmentTable* table = nullptr;
  ClaimStartIndex claimStarts;  // the listing's index; claims are read by its numbering
  RemittanceSheetKind kind = RemittanceSheetKind::RemittanceData;
  // The time printed in the page headers; the clock's when empty.
  std::optional<std::tm> printedAt;
};

// "Remittance Data Sheet" or "EOB".
std::string remittanceSheetTitle(RemittanceSheetKind kind);

// The number of claims the sheets print.
std::size_t remittanceSheetClaimCount(const SegmentTable& table);

// Prints the sheets on the default printer; false (nothing asked, nothing
// printed) when the file has no claim.
bool printRemittanceSheets(const RemittanceSheets& sheets);

// The sheets' pages on a sink, ended. Returns the number of pages.
int writeRemittanceSheetPages(PageSink& sink, const RemittanceSheets& sheets);

}  // namespace qv::print
