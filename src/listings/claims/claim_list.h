// listings/claims: the 837 set: the claim list, the claim data dialog's
// text, the claim text forms and the 837 viewer rows.
//
// The 837 claim list: one line per claim of a loaded set with a summary of
// claim count and amount; the same entry point renders the claims report
// (text, HTML, RTF, PDF), runs the per-claim writers and hands back the
// list lines without a window.
#pragma once

#include "base/file_names.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse_request.h"
#include "claims/claim_scan.h"
#include "claims/user_fields.h"
#include "viewer/output_mode.h"
#include "viewer/screen_registry.h"
#include "x12/segment_table.h"
#include "viewer/viewer_settings.h"

namespace qv::listings {

class PdfDocument;

// Everything the claim list is handed by the hub (or a batch caller).
struct ClaimListCall {
  std::string productCode;
  double passValue = 0;
  std::string passFlag;
  const SegmentTable* table = nullptr;
  // The loaded table shared with the other screens; windows keep it while
  // open. Empty: the window keeps a copy of *table.
  SharedSegmentTable sharedTable;
  ClaimStartIndex claimStarts;
  std::filesystem::path file;
  std::filesystem::path startFolder;
  std::filesystem::path workingFolder;
  LoopList loopList;
  CheckTable checkTable{};
  ViewerFieldLists fieldLists;
  ViewerOutputMode mode = ViewerOutputMode::Interactive;
  ParseRequest request;
  claims::UserExportFields userFields;
};

// The options of the request's option slot that the claim list reads.
struct ClaimListOptions {
  bool filePerClaim = false;  // IC: one output file per claim
  bool overwrite = false;     // OW: existing files may be replaced
  int selectedClaim = 0;      // CLAIM=n: only claim n (0: all)
};
ClaimListOptions readClaimListOptions(std::string_view options);

// How a list line is built.
enum class ClaimLineKind {
  Default = 1,  // names, then the amount and claim id (or the claim unit's total)
  Errors = 2,   // names, then the first acknowledgement note of the claim
};

// The claim list as shown: the lines (one per claim, or "No Claims
// Detected") and the summary under them.
struct ClaimList {
  std::vector<std::string> lines;
  std::string summary;
  int claimCount = 0;   // subscriber HL rows
  int clmTotal = 0;     // CLM segments over all claims
  long long totalCents = 0;
};

inline constexpr const char* kNoClaimsLine = "No Claims Detected";

// Number of claims of the table: its HL rows with HL03 "22".
int claimCountOf(const SegmentTable& table);
// CLAIMTYPE of the last claim, upper-cased.
std::string claimTypeOf(const SegmentTable& table, const ClaimStartIndex& starts,
                        const claims::UserExportFields& userFields);

// An amount as the list shows it: ".00" appended unless a point stands
// before the last character.
std::string listAmountText(std::string_view amount);
// An amount text in cents ("125.5" 12550, "-3" -300); unreadable text 0.
long long amountCents(std::string_view amount);
// Cents as plain digits with two decimals ("350.00").
std::string centsText(long long cents);

// The list line of claim k in a kind.
std::string claimListLine(const SegmentTable& table, const ClaimStartIndex& starts, int k, ClaimLineKind kind,
                          const claims::UserExportFields& userFields);
// The line of claim k from the configured columns (names of list 100,
// widths of list 101).
std::string configuredClaimLine(const SegmentTable& table, const ClaimStartIndex& starts, int k,
                                const ViewerFieldLists& lists, const claims::UserExportFields& userFields);
// True when list 100 configures the columns (its first name is longer than
// one character).
bool hasConfiguredColumns(const ViewerFieldLists& lists);

// Builds the lines and the summary.
ClaimList buildClaimList(const SegmentTable& table, const ClaimStartIndex& starts, const ViewerFieldLists& lists,
                         const claims::UserExportFields& userFields);
// The summary for a CLM total and an amount total.
std::string claimSummary(int clmTotal, long long totalCents);

// Every line rebuilt in the error view.
std::vector<std::string> errorViewLines(const SegmentTable& table, const ClaimStartIndex& starts,
                                        const claims::UserExportFields& userFields);
// The default lines of the claims whose SUBORDERCODE begins with the code,
// in order; "ALL" gives every claim.
std::vector<std::string> orderCodeLines(const SegmentTable& table, const ClaimStartIndex& starts,
                                        std::string_view orderCode, const claims::UserExportFields& userFields);

// Line k as the list shows it: k left-aligned in five positions, a blank,
// the line.
std::string displayedClaimLine(const std::vector<std::string>& lines, std::size_t k);

// The first line after current (1-based) whose text, without trailing
// blanks, contains text ignoring case; every line up to the last is
// searched. Without a match a notice shows text + " Not Found" and current
// is returned; an empty text returns current.
std::size_t searchClaimLines(const std::vector<std::string>& lines, std::size_t current, const std::string& text);

// Writes the notes of an acknowledgement file into the table, rebuilds the
// lines in the error view and sets the summary to the acknowledged set's
// response text.
void applyAcknowledgement(ClaimList& list, const std::filesystem::path& ackFile, SegmentTable& table,
                          const ClaimStartIndex& starts, const claims::UserExportFields& userFields);

// The claim list in the call's mode: the report renderings (text, HTML,
// RTF; the PDF one per claim with IC), the claim forms, the export, the
// writer runs, the list lines (CR LF after each) or the window.
std::string showClaimList(const ClaimListCall& call);

// The claim list for a set the viewer hub hands over: the viewer settings,
// check table and user fields come from v7.ini of the current folder.
std::string showClaimListForSet(const SetScreenCall& call);

// The claims report of the claim list in one rendering.
std::string claimsReportText(const ClaimListCall& call, ReportFormat format);
// Draws every claim of the list into the PDF document.
void drawClaimsPdf(const ClaimListCall& call, PdfDocument& pdf);

// The file name of claim k's output: CLAIMID of occurrence 1 reduced to a
// safe name, or "Claim" + k, plus the extension.
std::string claimFileName(const SegmentTable& table, const ClaimStartIndex& starts, int k,
                          std::string_view extension, const claims::UserExportFields& userFields);

// "Create 276": claim 0 writes one file per claim in the folder after one
// overwrite question; claim k > 0 asks for the file.
void createClaimStatusFiles(const ClaimListCall& call, int claim, int occurrence);
// "Create 837" of one claim: asks for the file and writes the claim alone.
void createSingleClaimFile(const ClaimListCall& call, int claim);

}  // namespace qv::listings
