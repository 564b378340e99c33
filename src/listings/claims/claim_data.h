// The claim data dialog's core: one claim of an 837 set as the text lines
// of the claim text renderer, in three views, and the same claim as report
// text or as one writer's output, without a window.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "claims/claim_scan.h"
#include "claims/user_fields.h"
#include "listings/claims/claim_screen_context.h"
#include "listings/claims/claim_text.h"
#include "viewer/output_mode.h"
#include "x12/segment_table.h"
#include "viewer/viewer_settings.h"

namespace qv::listings {

class PdfDocument;

// Which of its outputs the claim data entry point is asked for when not
// opening its window.
enum class ClaimDataOutput {
  Window,           // the dialog
  Text,             // report lines, CR LF after each
  Html,             // report lines, "<BR>" after each
  Rtf,              // report lines, "\par" CR LF after each
  Pdf,              // drawn on PDF pages
  Claim837,         // 110
  Claim276,         // 111
  Claim276InBatch,  // 111.1
  Claim835,         // 112 (the 835 writer has nothing to write for a claim)
  Claim835InBatch,  // 112.1
  Own835,           // 113
  Ack997InBatch,    // 113.1
  Hl7Message,       // 114
  Hl7InBatch,       // 114.1
};

// The claim data output of a viewer mode (the claim list's report and
// writer modes); Window for every other mode.
ClaimDataOutput claimDataOutputOf(ViewerOutputMode mode);

// The claim data entry point's call: the claim screens' context it was
// opened from (the caller's mode decides the buttons shown; a window keeps
// sharedTable while open, without one a copy of *table), and the claim.
struct ClaimDataCall : ClaimScreenContext {
  int claim = 1;
  int claimCount = 1;
  ClaimDataOutput output = ClaimDataOutput::Window;
};

// The dialog's state: the lines of the current view and how they were drawn.
class ClaimDataView {
 public:
  // Renders view 0 at the claim's CLM count.
  ClaimDataView(const SegmentTable& table, const ClaimStartIndex& starts, int claim,
                const claims::UserExportFields& userFields);

  // "Change View": the next view (0, 1, 2, 0). View 0 is drawn again at the
  // occurrence it was first drawn with; views 1 and 2 at the unit's claim
  // chosen (the first until another is chosen).
  void changeView();

  // Views 1 and 2 show one CLM of the unit: the claim `step` places after
  // (or before, negative) the one shown, kept within the unit. False, and
  // nothing drawn again, in view 0 (which shows every claim of the unit) or
  // when the step leads out of the unit.
  bool stepUnitClaim(int step);
  // The CLM of the unit views 1 and 2 show (from 1), and how many the unit has.
  int unitClaim() const { return unitClaim_; }
  int unitClaimCount() const { return firstOccurrence_; }

  const std::vector<std::string>& lines() const { return lines_; }
  ClaimTextView view() const { return view_; }
  int firstOccurrence() const { return firstOccurrence_; }
  const std::string& claimType() const { return claimType_; }

 private:
  void render(int occurrence);

  const SegmentTable* table_;
  const ClaimStartIndex* starts_;
  int claim_;
  const claims::UserExportFields* userFields_;
  int firstOccurrence_;
  int unitClaim_ = 1;
  std::string claimType_;
  ClaimTextView view_ = ClaimTextView::Narrative;
  std::vector<std::string> lines_;
};

// The next view: 0, 1, 2, then 0 again.
ClaimTextView nextClaimTextView(ClaimTextView view);

// The rendered lines of one claim in a view; never empty (a claim the
// renderer has nothing for keeps one empty line). Claims drawn one after
// another on a thread may share that thread's `answers`.
std::vector<std::string> claimDataLines(const claims::ClaimRef& claim, ClaimTextView view,
                                        const claims::UserExportFields& userFields,
                                        const ClaimTextAnswers& answers = nullptr);

// Line i (from 1) of the lines; "" beyond them.
std::string claimDataLine(const std::vector<std::string>& lines, std::size_t i);
// Every line but the last (the renderer's closing empty line) with CR LF
// after each.
std::string joinedClaimDataLines(const std::vector<std::string>& lines);

// Draws the claim's lines on PDF pages under the heading "Claim # :" + k
// and returns the heading.
std::string drawClaimPdf(PdfDocument& pdf, int claim, const std::vector<std::string>& lines);

// The report text of a claim (output Text, Html or Rtf) as showClaimData
// answers it, appended onto a report's `text`: view 0 at the claim's CLM
// count, every line but the last, escaped for the format, each followed by
// CR LF, "<BR>" or "\par" CR LF. Reads only the table: claims may be written
// on several threads at once into texts of their own (each thread with its
// own `answers`, when given).
void appendClaimReportText(std::string& text, const SegmentTable& table, const ClaimStartIndex& starts, int claim,
                           const claims::UserExportFields& userFields, ClaimDataOutput output,
                           const ClaimTextAnswers& answers = nullptr);

// The claim data entry point: the text of a report or writer output, or
// "" when the window was opened.
std::string showClaimData(const ClaimDataCall& call);

}  // namespace qv::listings
