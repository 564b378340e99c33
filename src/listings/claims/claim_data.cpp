/*
 * Renders one claim of an 837 set as text lines for the claim data dialog, or answers the same
 * claim as report text, a writer's output or a PDF heading. Every path uses the claim's CLM count,
 * at least 1, as the occurrence: report text and writer calls read at it, and the dialog draws
 * view 0 at it. ClaimDataView holds the dialog's lines, cycles the three views and steps through
 * the CLMs of a claim unit in views 1 and 2. showClaimData dispatches on the requested output.
 * When the output is Window, it builds a ClaimDataView and hands its lines to the window service.
 */
#include "listings/claims/claim_data.h"

#include <algorithm>

#include "claims/claim_fields.h"
#include "listings/common/claim_list_services.h"
#include "listings/common/report_formatter.h"
#include "listings/common/report_pdf.h"
#include "platform/files/files.h"

namespace qv::listings {

// Only these nine modes have an output. Pdf and the InBatch outputs are never produced from a mode
// here.
ClaimDataOutput claimDataOutputOf(ViewerOutputMode mode) {
  switch (mode) {
    case ViewerOutputMode::Text: return ClaimDataOutput::Text;
    case ViewerOutputMode::Html: return ClaimDataOutput::Html;
    case ViewerOutputMode::Rtf: return ClaimDataOutput::Rtf;
    case ViewerOutputMode::Pdf: return ClaimDataOutput::Pdf;
    case ViewerOutputMode::WriteClaims837: return ClaimDataOutput::Claim837;
    case ViewerOutputMode::WriteClaims276: return ClaimDataOutput::Claim276;
    case ViewerOutputMode::WriteClaims835: return ClaimDataOutput::Claim835;
    case ViewerOutputMode::Write835Files: return ClaimDataOutput::Own835;
    case ViewerOutputMode::WriteHl7Message: return ClaimDataOutput::Hl7Message;
    default: return ClaimDataOutput::Window;
  }
}

// The return after the switch covers a view value outside the three listed.
ClaimTextView nextClaimTextView(ClaimTextView view) {
  switch (view) {
    case ClaimTextView::Narrative: return ClaimTextView::Loops;
    case ClaimTextView::Loops: return ClaimTextView::Form;
    case ClaimTextView::Form: return ClaimTextView::Narrative;
  }
  return ClaimTextView::Narrative;
}

std::vector<std::string> claimDataLines(const claims::ClaimRef& claim, ClaimTextView view,
                                        const claims::UserExportFields& userFields, const ClaimTextAnswers& answers) {
  std::vector<std::string> lines;
  // The memo is kept alive for the whole render and released when the lines are returned.
  const claims::ClaimRowMemo memo(claim.table, claim.starts, claim.claim);
  renderClaimText(lines, claim, view, userFields, answers);
  if (lines.empty()) lines.emplace_back();
  return lines;
}

ClaimDataView::ClaimDataView(const SegmentTable& table, const ClaimStartIndex& starts, int claim,
                             const claims::UserExportFields& userFields)
    : table_(&table), starts_(&starts), claim_(claim), userFields_(&userFields) {
  // A claim with no CLM segment is still drawn, at occurrence 1. The same value also bounds
  // stepUnitClaim.
  firstOccurrence_ = std::max(1, claims::clmCount(table, starts, claim));
  claimType_ = toUpper(claims::claimFieldValue({table, starts, claim, firstOccurrence_}, "CLAIMTYPE", userFields));
  render(firstOccurrence_);
}

void ClaimDataView::render(int occurrence) {
  // Replaces the lines outright. No answers are passed, so the renderer gets its default.
  lines_ = claimDataLines({*table_, *starts_, claim_, occurrence}, view_, *userFields_);
}

void ClaimDataView::changeView() {
  view_ = nextClaimTextView(view_);
  // View 0 comes back as it was first drawn: a claim unit with several CLM
  // segments keeps showing the same claim of the unit.
  render(view_ == ClaimTextView::Narrative ? firstOccurrence_ : unitClaim_);
}

// For example, with a 3-CLM unit showing CLM 1: a step of +1 draws CLM 2. A step of +3 reaches 4,
// which is greater than 3, so it returns false. A step of -1 reaches 0, so it also returns false.
bool ClaimDataView::stepUnitClaim(int step) {
  const int to = unitClaim_ + step;
  if (view_ == ClaimTextView::Narrative || step == 0 || to < 1 || to > firstOccurrence_) return false;
  unitClaim_ = to;
  render(unitClaim_);
  return true;
}

std::string claimDataLine(const std::vector<std::string>& lines, std::size_t i) {
  // One-based: i = 0 and i past the end both give "".
  return i >= 1 && i <= lines.size() ? lines[i - 1] : std::string();
}

namespace {

// The reserve counts every line and separator, including the last, so it is an upper bound. Zero
// or one line gives "".
std::string joinAllButLast(const std::vector<std::string>& lines, std::string_view after) {
  std::string text;
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + after.size();
  text.reserve(size);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    text += lines[i];
    text += after;
  }
  return text;
}

// The writer call points at the call's claim starts and user fields, so it must not outlive the
// call.
ClaimWriterCall writerCallOf(const ClaimDataCall& call, int occurrence) {
  ClaimWriterCall w;
  w.table = call.table;
  w.claimStarts = &call.claimStarts;
  w.claim = call.claim;
  w.occurrence = occurrence;
  w.claimCount = call.claimCount;
  w.passFlag = call.passFlag;
  w.workingFolder = call.workingFolder;
  w.userFields = &call.userFields;
  return w;
}

}  // namespace

std::string joinedClaimDataLines(const std::vector<std::string>& lines) { return joinAllButLast(lines, "\r\n"); }

// Opens a new page for each claim before drawing its heading and lines.
std::string drawClaimPdf(PdfDocument& pdf, int claim, const std::vector<std::string>& lines) {
  const std::string heading = "Claim # :" + std::to_string(claim);
  pdf.newPage();
  pdf.placeText(kPdfTopLine, kPdfColumn, heading, true);
  double y = kPdfTopLine - 20;  // the first line stands at 718
  // Every line but the last.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) pdf.placeLine(lines[i], y);
  return heading;
}

void appendClaimReportText(std::string& text, const SegmentTable& table, const ClaimStartIndex& starts, int claim,
                           const claims::UserExportFields& userFields, ClaimDataOutput output,
                           const ClaimTextAnswers& answers) {
  const claims::ClaimRowMemo memo(table, starts, claim);
  // The report is read at the claim's CLM count (at least 1), the same occurrence the dialog first
  // draws.
  const claims::ClaimRef ref{table, starts, claim, std::max(1, claims::clmCount(table, starts, claim))};
  switch (output) {
    case ClaimDataOutput::Text:
      appendClaimText(text, ref, ClaimTextView::Narrative, userFields, "\r\n", nullptr, answers);
      return;
    case ClaimDataOutput::Html:
      appendClaimText(text, ref, ClaimTextView::Narrative, userFields, "<BR>", appendEscapedHtml, answers);
      return;
    case ClaimDataOutput::Rtf:
      appendClaimText(text, ref, ClaimTextView::Narrative, userFields, "\\par\r\n", appendEscapedRtf, answers);
      return;
    // Any output other than Text, Html and Rtf appends nothing.
    default:
      return;
  }
}

std::string showClaimData(const ClaimDataCall& call) {
  // Without a table, nothing is written and no window opens.
  if (!call.table) return "";
  const int occurrence = std::max(1, claims::clmCount(*call.table, call.claimStarts, call.claim));
  switch (call.output) {
    case ClaimDataOutput::Claim837:
      return writeClaimText(ClaimWriterOutput::Claim837, writerCallOf(call, occurrence));
    case ClaimDataOutput::Claim276:
      return writeClaimText(ClaimWriterOutput::Claim276, writerCallOf(call, occurrence));
    case ClaimDataOutput::Claim276InBatch:
      return writeClaimText(ClaimWriterOutput::Claim276InBatch, writerCallOf(call, occurrence));
    case ClaimDataOutput::Claim835:
    case ClaimDataOutput::Claim835InBatch:
    case ClaimDataOutput::Own835:
    case ClaimDataOutput::Ack997InBatch:
      // The 835 writer writes nothing for a claim of an 837.
      return "";
    case ClaimDataOutput::Hl7Message:
      return writeClaimText(ClaimWriterOutput::Hl7Message, writerCallOf(call, occurrence));
    case ClaimDataOutput::Hl7InBatch:
      return writeClaimText(ClaimWriterOutput::Hl7InBatch, writerCallOf(call, occurrence));
    case ClaimDataOutput::Text:
    case ClaimDataOutput::Html:
    case ClaimDataOutput::Rtf: {
      std::string text;
      // No answers are given here, so the report uses its default.
      appendClaimReportText(text, *call.table, call.claimStarts, call.claim, call.userFields, call.output);
      return text;
    }
    case ClaimDataOutput::Pdf: {
      // Drawn by the caller into its open document (drawClaimPdf); here
      // only the heading is answered.
      return "Claim # :" + std::to_string(call.claim);
    }
    case ClaimDataOutput::Window:
      break;
  }
  // Only the Window output reaches this point. The window gets view 0's lines, and the text
  // answered is "".
  const ClaimDataView view(*call.table, call.claimStarts, call.claim, call.userFields);
  claimListServices().openClaimDataWindow(call, view.lines());
  return "";
}

}  // namespace qv::listings
