// listings/remits: the 835 set: the remittance listing, its claim detail
// and explanation of benefits, and the batch renderings.
//
// The 835 remittance listing: one row per claim (CLP) with its payee-side
// name and amounts, the totals, the search over the rows, the renderings
// that report callers ask for instead of the window, and the "Create 835"
// action of the claim detail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse_request.h"
#include "listings/common/listing_services.h"
#include "listings/remits/remit_detail.h"
#include "remits/remit_scan.h"
#include "viewer/output_mode.h"
#include "x12/segment_table.h"

namespace qv::listings {

class ReportStream;

// The listing's count of claims and its totals.
struct RemittanceTotals {
  std::size_t claims = 0;         // CLP rows
  long long billedCents = 0;      // sums of CLP03, CLP04, CLP05
  long long paidCents = 0;
  long long responsibilityCents = 0;
  std::size_t claimCount() const { return claims; }
};

struct RemittanceListing : RemittanceTotals {
  // One per CLP, in file order; an 835 without a CLP has one per PLB
  // instead ("Provider Adjustment <PLB01> <PLB02>" and the PLB's amounts
  // added up).
  std::vector<std::string> rows;
  std::size_t rowCount() const { return rows.size(); }
};

// Walks the table: each CLP with the rows up to the next CLP is one row,
// its amounts (CLAIMTOTALCHARGE, CLAIMTOTALPAID, PATRESPONSIBLE) and name
// read through the 835 dictionary: the insured (SUB...) when the claim has
// an NM1*IL, else the patient (PAT...) of its NM1*QC, else blanks.
RemittanceListing buildRemittanceListing(const SegmentTable& table);
// The claims of that listing (its claimCount), counted without making its
// rows.
std::size_t remittanceClaimCount(const SegmentTable& table);

// The same listing as a window keeps it: the totals, and for each row where
// its claim stands in the table and its length. A row's text is made again
// when it is shown or searched, so a file of 250,000 claims holds no text
// per row. The rows are those of buildRemittanceListing, one for one.
class RemittanceListingRows : public RemittanceTotals {
 public:
  explicit RemittanceListingRows(SharedSegmentTable table);
  std::size_t rowCount() const { return claims > 0 ? claimRows_.size() : adjustmentRows_.size(); }
  // Row n (from 1 to rowCount()), and its length in characters.
  std::string row(std::size_t n) const;
  std::size_t rowLength(std::size_t n) const;

 private:
  SharedSegmentTable table_;
  std::vector<std::size_t> claimRows_;        // each claim's CLP
  std::vector<std::uint16_t> lengths_;        // each claim row's length (65,535 at most)
  std::vector<std::string> adjustmentRows_;  // the PLB rows of a file without claims
};

// "<n> claim(s)  Billed = $<billed>   Paid = $<paid>"
std::string listingSummaryLine(const RemittanceTotals& listing);
// "Patient Responsibility = $<responsibility>"
std::string listingResponsibilityLine(const RemittanceTotals& listing);
// The browse line of row n (from 1): the number, a blank and the row.
std::string listingBrowseLine(const RemittanceListing& listing, std::size_t n);
std::string listingBrowseLine(const RemittanceListingRows& listing, std::size_t n);

// The caption "View X12 <ST01> Version <ISA12>".
std::string listingCaption(const SegmentTable& table);
inline constexpr const char* kListingColumnTitle =
    "Remittance Items                        Billed    Paid    Patient Responsibility";

// The next row after `current` (both from 1) whose text contains the search
// text (case ignored, trailing blanks dropped); every row up to the last
// is searched. nullopt when none does or the text is empty.
std::optional<std::size_t> findListingRow(const std::vector<std::string>& rows, std::size_t current,
                                          std::string_view text);
// The same over rows made as they are searched: blocks of them on several
// threads, the nearest match winning.
std::optional<std::size_t> findListingRow(const RemittanceListingRows& rows, std::size_t current,
                                          std::string_view text);

// Everything a listing window or rendering works on: the hub's table and
// claim index, with the numbering the index was built by.
struct RemittanceSource {
  std::shared_ptr<const SegmentTable> table;
  ClaimStartIndex starts;
  ClaimNumbering numbering = ClaimNumbering::File;
  std::filesystem::path file;
  std::filesystem::path startFolder;
  // The request of a batch run (mode 113), as the hub hands it on.
  std::optional<ParseRequest> request;
  remits::RemitClaim claim(int n) const { return {*table, starts, numbering, n}; }
};
// The source over a table of its own (a copy of the rows; the file bytes
// stay shared) ...
RemittanceSource makeRemittanceSource(const SegmentTable& table, const ClaimStartIndex& starts,
                                      const std::filesystem::path& file, const std::filesystem::path& startFolder);
// ... or over the loaded table that the other screens share.
RemittanceSource makeRemittanceSource(SharedSegmentTable table, const ClaimStartIndex& starts,
                                      const std::filesystem::path& file, const std::filesystem::path& startFolder);

// The call the listing's services are handed.
ListingCall listingCallOf(const RemittanceSource& source, ViewerOutputMode mode);

// The renderings of the listing for the report modes (text, HTML, RTF,
// list lines) and the writer modes that do not apply to an 835 (276 and
// 837 writers: a message and ""). Other modes give "". A text, HTML or RTF
// rendering for a request that names a destination file is written into
// that file (writeRemittanceListingFile; a relative name lies in the
// request's folder, slot 3) and "" is returned: a large file's rendering
// is several times its size. Without option OW an existing file is kept
// ("File Exists"); a failed write is told.
std::string renderRemittanceListing(const RemittanceSource& source, ViewerOutputMode mode);
// The text, HTML or RTF rendering written to `out` in file order, a block
// of claims at a time, telling it how far it has come; the blocks are
// rendered on several threads and nothing is held whole here.
inline constexpr int kRenderBlockClaims = 512;
void writeRemittanceListing(const RemittanceSource& source, ReportFormat format, ReportStream& out,
                            int blockClaims = kRenderBlockClaims);
// The same rendering written into file through a temporary file renamed
// into place when whole, off the screens' thread, the open meter following
// it and its Cancel stopping it: a cancelled or failed write leaves no file
// and keeps an older one. False with the reason in error ("" when
// cancelled).
bool writeRemittanceListingFile(const RemittanceSource& source, ReportFormat format,
                                const std::filesystem::path& file, std::string& error);
// The detail of one claim as text (lines joined with CR LF) or RTF (each
// line but the last followed by "\par" and CR LF).
std::string renderRemittanceDetail(const RemittanceSource& source, int claim, ReportFormat format);

// "Create 835": asks for a file ("remittance.835" in the current folder),
// asks before overwriting, and writes the claim as an interchange of its
// own. A failed write is reported. Returns true when a file was written.
bool createRemittanceFile(const RemittanceSource& source, int claim);

// The listing's "Format" button: the report formatter with the segment
// listing of the file (an 835 report has no listing rendering of its own).
void openRemittanceReportFormatter(const RemittanceSource& source);

}  // namespace qv::listings
