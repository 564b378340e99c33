// listings/common: what every set's listing shares: the services table
// the listings reach above their layer through (claim_list_services.h), the
// report formatter and its PDF writer, and the item rows of the 277/271 sets.
//
// The report formatter of the listings' "Format" buttons: the user picks a
// format (text, HTML, RTF or PDF) and a file; the report holds the
// listing's own rendering and the raw segment listing between a header and
// a footer with the date and time, and is then opened in a matching
// program. Also the small format chooser that other screens use.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/slot.h"
#include "viewer/output_mode.h"
#include "x12/segment_table.h"

namespace qv::listings {

class PdfDocument;

// Which listing the report comes from.
enum class ReportSource {
  ClaimList = 1,    // the 837 claim list: its rendering in every format
  ClaimStatus = 2,  // the 277 listing: its rendering in text and HTML only
  Remittance = 3,   // the 835 listing: the segment listing only
};

// The format chooser's answer (the letters are the ones callers compare).
enum class FormatChoice { None, A, B, C, D };

// The chooser's button sets.
enum class FormatButtonSet {
  Report = 1,       // "Text" A, "HTML" B, "RTF" C, "PDF" D
  Export = 2,       // "CSV" A, "XML" B
  ClaimForm = 3,    // "Print" A, "PDF" B, "Image" C, "Form Control" (opens the form alignment)
  ImageFormat = 4,  // "BMP" A, "JPG" B, "TIF" C
};

// One choice button of a set: caption and answer (None for "Form Control",
// which keeps the chooser open).
struct FormatButton {
  std::string caption;
  FormatChoice answer;
};
// The buttons of a set top to bottom, "Cancel" last.
std::vector<FormatButton> formatButtons(FormatButtonSet set);
// The chooser's size on the standard dialog sizing: width, height.
std::pair<int, int> formatChooserSize(FormatButtonSet set);

// Asks with the registered chooser dialog (the Qt one); without one, the
// choice goes through ui().choose. formControlValue is handed to the form
// alignment dialog of set 3.
FormatChoice chooseFormat(FormatButtonSet set, int formControlValue = 0);
using FormatChooser = Slot<FormatChoice(FormatButtonSet set, int formControlValue)>;
void registerFormatChooser(FormatChooser chooser);

// A moment as the report footer shows it.
struct ReportTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
using ReportClock = std::function<ReportTime()>;
// The local time now.
ReportTime localReportTime();
// "YYYY/MM/DD" and "hh:mm:ss": the report's own explicit formats, which no
// other output takes over.
std::string reportDateText(const ReportTime& t);
std::string reportTimeText(const ReportTime& t);

// Where a report is written, piece by piece in order, so that a report of
// a large file is never held whole in memory.
class ReportStream {
 public:
  virtual ~ReportStream() = default;
  virtual void write(std::string_view text) = 0;
  // How far the listing's rendering has come (0 to 1). A stream that the
  // user cancelled throws ReportCancelled here or in write.
  virtual void reached(double fraction) { (void)fraction; }
};
struct ReportCancelled {};
// A stream into one text (small reports and tests).
class StringReportStream : public ReportStream {
 public:
  void write(std::string_view text) override { text_ += text; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// How far a rendering has come (0 to 1); may throw ReportCancelled.
using ReportReached = std::function<void(double fraction)>;

// A stream into one text that moves the open meter as the rendering goes:
// a rendering handed back whole to its caller (the report modes).
class MeterReportStream : public StringReportStream {
 public:
  void reached(double fraction) override;

 private:
  int shown_ = -1;
};

// A listing's own renderings; an empty member renders nothing.
struct ListingRenderings {
  // Text, HTML and RTF written as a stream (choice A, B or C); when set it
  // takes the place of the text, html and rtf members.
  std::function<void(FormatChoice format, ReportStream& out)> streamed;
  std::function<std::string()> text;        // the listing's mode-100 text
  std::function<std::string()> html;        // mode 101
  std::function<std::string()> rtf;         // mode 102
  // Mode 103: draws its pages, telling how far it has come (0 to 1).
  std::function<void(PdfDocument&, const ReportReached& reached)> pdf;
};

struct ReportRequest {
  std::string outputSpec;  // comma-separated; the second part names the output file
  ReportSource source = ReportSource::ClaimList;
  ListingRenderings listing;
  const SegmentTable* table = nullptr;  // the raw segment listing
  std::filesystem::path startFolder;
  ViewerOutputMode listingMode = ViewerOutputMode::Interactive;
  ReportClock clock;  // empty: localReportTime
};

// The report text of a format (A text, B HTML, C RTF); "" for others.
std::string reportText(const ReportRequest& request, FormatChoice format);
// The same, written to a stream.
void writeReportText(const ReportRequest& request, FormatChoice format, ReportStream& out);
// Writes the report of a format (A text, B HTML, C RTF) into file through
// a temporary file in the same folder, renamed into place when complete:
// the meter follows the rendering and its Cancel stops the writing, and a
// cancelled or failed report leaves no file behind (an older file of that
// name stays as it was). The work runs through the registered report work
// runner (off the screens' thread). Answers false with the reason in
// error, "" when cancelled.
bool writeReportFile(const ReportRequest& request, FormatChoice format, const std::filesystem::path& file,
                     std::string& error);
// Writes into file what write puts into its stream, as writeReportFile
// writes a report: through a temporary file renamed into place when
// whole, through the report work runner, the open meter following write's
// reached and its Cancel stopping the writing (nothing is left; an older
// file of that name stays). Answers false with the reason in error, ""
// when cancelled.
bool writeStreamedFile(const std::filesystem::path& file, std::string& error,
                       const std::function<void(ReportStream& out)>& write);
// How a report's writing is run: the screens register a runner that keeps
// the windows painting; without one the work runs in place.
using ReportWorkRunner = WorkRunner;
void setReportWorkRunner(ReportWorkRunner runner);
// Runs other long work of the listings' screens the same way.
void runReportWork(const std::function<void()>& work);
// The report's PDF pages drawn onto pdf: the claim list's own pages, then
// the segment lines from a page of their own; reached (may be empty)
// follows the drawing.
void drawReportPdf(const ReportRequest& request, PdfDocument& pdf, const ReportReached& reached = {});
// The same pages held in memory (small reports and tests).
PdfDocument reportPdf(const ReportRequest& request);
// Writes the PDF report into file page by page as writeReportFile writes
// the others: through a temporary file renamed into place, off the
// screens' thread, with the meter and its Cancel; no page is held beyond
// the one being drawn. Answers false with the reason in error, "" when
// cancelled.
bool writeReportPdfFile(const ReportRequest& request, const std::filesystem::path& file, std::string& error);

// The whole formatter: chooser, file dialog, write, open. Returns the
// completion message, "" when nothing was written.
std::string formatReport(const ReportRequest& request);

// Data placed into an HTML or RTF report: "<", ">" and "&" become HTML
// entities; "\\", "{" and "}" get the RTF escape.
std::string escapeHtml(std::string_view text);
std::string escapeRtf(std::string_view text);
// The same, appended to `out` (a report built in one string).
void appendEscapedHtml(std::string& out, std::string_view text);
void appendEscapedRtf(std::string& out, std::string_view text);

// How a report file is opened.
enum class ReportKind { Text = 1, Html = 2, Rtf = 3, Pdf = 4 };
// Opens the report in the desktop's program for its kind (the launcher);
// when nothing can be started, a notice names the file as ready.
void openReport(const std::filesystem::path& file, ReportKind kind);

}  // namespace qv::listings
