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
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse_request.h"
#include "claims/claim_scan.h"
#include "claims/user_fields.h"
#include "listings/claims/claim_screen_context.h"
#include "viewer/output_mode.h"
#include "viewer/screen_registry.h"
#include "x12/segment_table.h"
#include "viewer/viewer_settings.h"

namespace qv::listings {

class PdfDocument;
class ReportStream;

// Everything the claim list is handed by the hub (or a batch caller): the
// claim screens' context (a window keeps sharedTable while open; without
// one it keeps a copy of *table) and the loop list and check table.
struct ClaimListCall : ClaimScreenContext {
  LoopList loopList{};
  CheckTable checkTable{};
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

// The lines of a claim list held in one buffer: a list of 200,000 claims
// keeps some 13 MB of text and one offset a line, in place of a string
// (and its own allocation) a line.
class ClaimLines {
 public:
  ClaimLines() = default;
  ClaimLines(std::initializer_list<std::string_view> lines);
  explicit ClaimLines(const std::vector<std::string>& lines);

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // Line i, from 0.
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }
  void push_back(std::string_view line) {
    text_ += line;
    ends_.push_back(text_.size());
  }
  // Appends every line of another list.
  void append(const ClaimLines& more);
  void reserve(std::size_t lines, std::size_t bytes) {
    ends_.reserve(lines);
    text_.reserve(bytes);
  }
  // Bytes of text of all lines.
  std::size_t textBytes() const { return text_.size(); }
  std::vector<std::string> toStrings() const;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    const_iterator() = default;
    const_iterator(const ClaimLines* lines, std::size_t i) : lines_(lines), i_(i) {}
    std::string_view operator*() const { return (*lines_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++i_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const ClaimLines* lines_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = const_iterator;
  using value_type = std::string_view;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  friend bool operator==(const ClaimLines& a, const ClaimLines& b) { return a.ends_ == b.ends_ && a.text_ == b.text_; }
  friend bool operator==(const ClaimLines& a, const std::vector<std::string>& b);

 private:
  std::string text_;
  std::vector<std::size_t> ends_;  // where each line ends in text_
};

// The claim list as shown: the lines (one per claim, or "No Claims
// Detected") and the summary under them.
struct ClaimList {
  ClaimLines lines;
  std::string summary;
  int claimCount = 0;   // subscriber HL rows (claimCountOf of the list's table)
  int clmTotal = 0;     // CLM segments over all claims
  long long totalCents = 0;
};

inline constexpr const char* kNoClaimsLine = "No Claims Detected";

// Number of claims of the table: its HL rows with HL03 "22".
int claimCountOf(const SegmentTable& table);
// CLAIMTYPE of the last claim, upper-cased.
std::string claimTypeOf(const SegmentTable& table, const ClaimStartIndex& starts,
                        const claims::UserExportFields& userFields);
// The same when the claim count is known (claimCountOf).
std::string claimTypeOf(const SegmentTable& table, const ClaimStartIndex& starts, int claimCount,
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
// The same when the claim count is known (claimCountOf).
ClaimList buildClaimList(const SegmentTable& table, const ClaimStartIndex& starts, const ViewerFieldLists& lists,
                         const claims::UserExportFields& userFields, int claimCount);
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
std::string displayedClaimLine(const ClaimLines& lines, std::size_t k);

// The first line after current (1-based) whose text, without trailing
// blanks, contains text ignoring case; every line up to the last is
// searched. Without a match a notice shows text + " Not Found" and current
// is returned; an empty text returns current.
std::size_t searchClaimLines(const std::vector<std::string>& lines, std::size_t current, const std::string& text);
std::size_t searchClaimLines(const ClaimLines& lines, std::size_t current, const std::string& text);

// What loading an acknowledgement file into a claim list brings, gathered
// apart from the list and from the table's notes store.
struct AcknowledgementLoad {
  SegmentNotes notes;               // by row key, as in the table's store
  ClaimLines lines;                 // the error view's lines with them
  std::string summary;              // the acknowledged set's response text
  std::vector<std::string> alerts;  // messages for the user, in order
};

// Reads the acknowledgement file once and builds the error view's lines
// with its notes over those the table holds; the table, its notes store and
// the list stay untouched, so this may run off the screens' thread while
// they show the table. cancelled (may be empty) is asked as the lines are
// built, and the open meter follows them; nullopt when cancelled.
std::optional<AcknowledgementLoad> readAcknowledgementLoad(const std::filesystem::path& ackFile,
                                                           const SegmentTable& table, const ClaimStartIndex& starts,
                                                           const claims::UserExportFields& userFields,
                                                           const std::function<bool()>& cancelled = {});
// Hands a load over where the screens read the table: its notes join the
// table's store, the alerts show, then the list takes its lines and summary.
void takeAcknowledgementLoad(ClaimList& list, const SegmentTable& table, AcknowledgementLoad load);

// "Load 997/999": reads the acknowledgement through the report work runner
// (off the screens' thread) with a meter whose Cancel leaves the list and
// the notes as they were, then takes the load. True when it was taken.
bool applyAcknowledgement(ClaimList& list, const std::filesystem::path& ackFile, const SegmentTable& table,
                          const ClaimStartIndex& starts, const claims::UserExportFields& userFields);

// The claim list in the call's mode: the report renderings (text, HTML,
// RTF; the PDF one per claim with IC), the claim forms, the export, the
// writer runs, the list lines (CR LF after each) or the window.
std::string showClaimList(const ClaimListCall& call);

// The claim list for a set the viewer hub hands over: the viewer settings,
// check table and user fields come from v7.ini of the current folder.
std::string showClaimListForSet(SetScreenCall call);

// The claims report of the claim list in one rendering.
std::string claimsReportText(const ClaimListCall& call, ReportFormat format);
// The same, written piece by piece as the claims are rendered (the meter
// follows the claims; a cancelled stream stops it).
void writeClaimsReport(const ClaimListCall& call, ReportFormat format, ReportStream& out);
// Draws every claim of the list into the PDF document; reached (may be
// empty) follows the claims.
void drawClaimsPdf(const ClaimListCall& call, PdfDocument& pdf, const std::function<void(double)>& reached = {});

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
