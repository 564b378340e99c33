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
// The pages are never all held: the claims' page counts are found in
// blocks on several threads, and each page is drawn when the preview shows
// it or a print or PDF run paints it. The preview opens on the first
// claims' pages at once and takes in the others as they are counted (it
// prints and saves once the count is over; closing it stops the count);
// another printer waits for the count, the meter moving, its Cancel
// stopping the run before anything is printed. A file of hundreds of
// thousands of claims thus opens its preview in seconds, in memory that
// does not grow with the claims.
//
//   printRemittanceSheets({&table, starts, RemittanceSheetKind::AllClaims});
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/slot.h"
#include "print/page_sink.h"
#include "print/page_source.h"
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
  // Keeps the table alive while a preview still draws its pages (the
  // listing window may close first); may be empty when table outlives it.
  SharedSegmentTable keepTable = nullptr;
};

// Told how far the page count has come (0 to 1); false stops it.
using SheetProgress = std::function<bool(double fraction)>;

// The sheets' pages, each drawn when asked for, for a device of these
// resolutions. nullptr when progress stopped the count.
std::shared_ptr<const PageSource> remittanceSheetPages(const RemittanceSheets& sheets, double dotsPerInchX,
                                                       double dotsPerInchY, const SheetProgress& progress = {});

// How the count of a print run is run: the screens register a runner that
// keeps the windows painting; without one it runs in place.
void setPrintWorkRunner(WorkRunner runner);

// "Remittance Data Sheet" or "EOB".
std::string remittanceSheetTitle(RemittanceSheetKind kind);

// The number of claims the sheets print.
std::size_t remittanceSheetClaimCount(const SegmentTable& table);

// Prints the sheets on the default printer; false (nothing asked, nothing
// printed) when the file has no claim.
bool printRemittanceSheets(const RemittanceSheets& sheets);

// The sheets' pages on a sink, ended. Returns the number of pages, 0 when
// progress stopped the run (the document is then discarded).
int writeRemittanceSheetPages(PageSink& sink, const RemittanceSheets& sheets, const SheetProgress& progress = {});

}  // namespace qv::print
