/*
 * Writes the listings' reports as text, HTML, RTF or PDF. formatReport asks for a format and a
 * file, then hands the work to writeReportFile or writeReportPdfFile. Both run through
 * writeReportThroughTemporaryFile, which opens a ReplacingFile, runs the write on the registered
 * work runner and commits only when the write returns normally. Text formats go through
 * writeReportText: a header, the listing's rendering (the meter's first 80 percent), the segment
 * lines built in blocks on several threads (the rest), then a footer. The chooser and the work
 * runner are function-local statics shared by every call.
 */
#include "listings/common/report_formatter.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>
#include <utility>

#include "base/blocks_in_order.h"
#include "base/not_available.h"
#include "base/progress_meter.h"
#include "listings/common/report_pdf.h"
#include "platform/files/files.h"
#include "platform/kit/launcher.h"
#include "platform/kit/ui.h"
#include "viewer/raw_browser.h"
#include "x12/segment_access.h"

namespace qv::listings {

namespace {

// Every line ending in all three text formats is CR LF, in the RTF and HTML output as well.
constexpr const char* kCrLf = "\r\n";

// Built on first use and empty until registerFormatChooser fills it; chooseFormat tests it before
// each choice.
FormatChooser& registeredChooser() {
  static FormatChooser chooser;
  return chooser;
}

// A rule of sixty hyphens followed by an empty line, placed around the text report's header and
// footer.
std::string dashes() { return std::string(60, '-') + kCrLf + kCrLf; }

// Pads to two digits: 7 gives "07", 12 stays "12".
std::string twoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Shows a part of the report on the meter: the part's own 0 to 1 becomes
// from..to of the whole.
class ReportPart : public ReportStream {
 public:
  // Maps the part's progress onto the whole: with from 0.8 and to 1, the part's 0.5 becomes 0.8 +
  // 0.2 * 0.5 = 0.9.
  ReportPart(ReportStream& out, double from, double to) : out_(out), from_(from), to_(to) {}
  void write(std::string_view text) override { out_.write(text); }
  void reached(double fraction) override { out_.reached(from_ + (to_ - from_) * fraction); }

 private:
  ReportStream& out_;
  double from_, to_;
};

// PERF: the segment lines of a large file are millions of rows; they are
// made in blocks on up to four threads (they only read the table) and
// written in order here.
void writeSegmentListing(const SegmentTable* table, FormatChoice format, ReportStream& out) {
  // A missing table, or one with fewer than two rows, lists nothing, because the last row is never
  // listed.
  if (!table || table->rowCount() < 2) return;
  const int lines = static_cast<int>(table->rowCount() - 1);  // every row but the last
  // Lines per block; the 4 passed below is the most threads that build blocks at once.
  constexpr int kBlock = 16384;
  buildBlocksInOrder<std::pair<int, std::string>>(
      lines, kBlock, 4,
      [table, format](int from, int to) {
        std::string text;
        for (int k = from; k <= to; ++k) {
          const std::string shown =
              displayLine(segmentListLine(*table, static_cast<std::size_t>(k), SegmentListView::Segment));
          switch (format) {
            // Each line is escaped for its format. HTML lines end in <BR> and RTF lines in "\par "
            // and CR LF; any other choice adds nothing.
            case FormatChoice::A: text += shown; text += kCrLf; break;
            case FormatChoice::B: appendEscapedHtml(text, shown); text += "<BR>"; break;
            case FormatChoice::C: appendEscapedRtf(text, shown); text += "\\par "; text += kCrLf; break;
            default: break;
          }
        }
        return std::pair{to, std::move(text)};
      },
      [&](const std::pair<int, std::string>& block) {
        out.write(block.second);
        out.reached(static_cast<double>(block.first) / static_cast<double>(lines + 1));
      });
}

// A clock set on the request takes the place of the local time in the footer.
ReportTime timeOf(const ReportRequest& request) { return request.clock ? request.clock() : localReportTime(); }

// A meter that closes on every way out of the formatter.
class FormatterMeter {
 public:
  // The destructor closes the meter, so every return from formatReport after the meter is made
  // closes it.
  FormatterMeter() : meter_(openProgressMeter(0, "Formatting File", "Please Wait..")) {}
  ~FormatterMeter() { closeProgressMeter(meter_); }
  ProgressMeter id() const { return meter_; }

 private:
  ProgressMeter meter_;
};

ReportWorkRunner& workRunner() {
  static ReportWorkRunner runner;
  return runner;
}

// The meter of a report being written, moved as the rendering goes, and
// the user's Cancel asked at each step.
class ReportMeter {
 public:
  explicit ReportMeter(std::function<bool()> cancelled) : cancelled_(std::move(cancelled)) {}
  // Throws ReportCancelled, which unwinds the rendering up to writeReportThroughTemporaryFile.
  void checkCancel() const {
    if (cancelled_ && cancelled_()) throw ReportCancelled{};
  }
  // Cancel is asked on every call, but the meter moves only when the whole percent changes. 0.499
  // and 0.493 both show 49, so millions of calls cause at most 101 updates.
  void reached(double fraction) {
    checkCancel();
    const int percent = static_cast<int>(fraction * 100);
    if (percent == shown_) return;
    shown_ = percent;
    setProgressMeter(percent);
  }

 private:
  std::function<bool()> cancelled_;
  int shown_ = -1;
};

// The report file being written: the text gathered into large writes.
class FileReportStream : public ReportStream {
 public:
  FileReportStream(ReplacingFile& file, ReportMeter& meter) : file_(file), meter_(meter) {}
  // Pieces under 1 MiB are gathered in the buffer. A larger piece first flushes what is gathered,
  // which keeps the bytes in order.
  void write(std::string_view text) override {
    // A large piece goes to the file as it stands, without a copy.
    if (text.size() >= kFlushBytes) {
      flush();
      writeToFile(text);
      return;
    }
    buffer_ += text;
    if (buffer_.size() >= kFlushBytes) flush();
  }
  void reached(double fraction) override { meter_.reached(fraction); }
  // Must run once the rendering ends, or the buffered tail never reaches the file;
  // writeStreamedFile calls it before the commit.
  void flush() {
    writeToFile(buffer_);
    buffer_.clear();
  }

 private:
  // Cancel is asked before every write, so it is answered at least once per MiB. A failed write
  // throws, and the temporary file is then never committed.
  void writeToFile(std::string_view bytes) {
    meter_.checkCancel();
    std::error_code ec;
    if (!file_.write(bytes, ec)) throw std::system_error(ec);
  }

  static constexpr std::size_t kFlushBytes = std::size_t(1) << 20;
  ReplacingFile& file_;
  ReportMeter& meter_;
  std::string buffer_;
};

// The PDF report's pages on their way into the file: Cancel is asked at
// every page, and a failed write of the bytes so far stops the drawing.
class PdfReportPages : public PdfPageSink {
 public:
  PdfReportPages(PdfPageStream& stream, ReportMeter& meter, const std::error_code& writeError)
      : stream_(stream), meter_(meter), writeError_(writeError) {}
  // The byte callback only records a failed write, so the failure is noticed here and the drawing
  // stops at the next page.
  void page(const PdfPage& page) override {
    meter_.checkCancel();
    if (writeError_) throw std::system_error(writeError_);
    stream_.page(page);
  }

 private:
  PdfPageStream& stream_;
  ReportMeter& meter_;
  // Refers to the error code in writeReportPdfFile's lambda, which the byte callback sets; these
  // pages must not outlive that lambda.
  const std::error_code& writeError_;
};

// A report that could not be written, with the reason.
struct ReportFailed {
  std::string reason;
};

// Runs write(file, meter) through the registered report work runner into a
// temporary file beside `file`, renamed into place once write returns.
// write throws ReportCancelled (nothing is left), std::system_error or
// ReportFailed (the reason goes to error).
bool writeReportThroughTemporaryFile(const std::filesystem::path& file, std::string& error,
                                     const std::function<void(ReplacingFile&, ReportMeter&)>& write) {
  // Cleared first, so a cancelled report answers false with an empty error, which callers take as
  // cancelled.
  error.clear();
  // Offers the Cancel of the meter opened last; formatReport opens its FormatterMeter before
  // calling here.
  ReportMeter meter(ui().offerMeterCancel(progressMeterState().lastOpened));
  bool written = false;
  auto work = [&] {
    ReplacingFile out;
    std::error_code ec;
    // When the temporary file cannot be opened, nothing runs and the reason is returned.
    if (!out.open(file, ec)) {
      error = ec.message();
      return;
    }
    try {
      write(out, meter);
    } catch (const ReportCancelled&) {
      return;  // the temporary file goes with `out`
    } catch (const std::system_error& e) {
      error = e.code().message();
      return;
    } catch (const ReportFailed& e) {
      error = e.reason;
      return;
    }
    // Only a write that returned normally reaches the commit, which puts the file in place.
    if (!out.commit(ec)) {
      error = ec.message();
      return;
    }
    written = true;
  };
  doWork(workRunner(), work);
  return written;
}

// The save dialog's title, default file name and mask, and the kind used to open the finished
// report.
struct FormatFile {
  const char* title;
  const char* defaultName;
  const char* mask;
  ReportKind kind;
};

FormatFile formatFileOf(FormatChoice format) {
  switch (format) {
    case FormatChoice::A: return {"Formatting to Text", "format.txt", "*.txt", ReportKind::Text};
    case FormatChoice::B: return {"Formatting to HTML", "format.htm", "*.htm", ReportKind::Html};
    case FormatChoice::C: return {"Formatting to RTF", "format.rtf", "*.rtf", ReportKind::Rtf};
    // Covers D, and also None, which formatReport turns away before calling here.
    default: return {"Formatting to PDF", "format.pdf", "*.pdf", ReportKind::Pdf};
  }
}

}  // namespace

// Copies each run between special characters whole; for example, "a<b" appends "a", then "&lt;",
// then "b".
void appendEscapedHtml(std::string& out, std::string_view text) {
  // Runs without a special character are copied whole.
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* entity = text[i] == '<' ? "&lt;" : text[i] == '>' ? "&gt;" : text[i] == '&' ? "&amp;" : nullptr;
    if (!entity) continue;
    out.append(text.substr(from, i - from));
    out += entity;
    from = i + 1;
  }
  out.append(text.substr(from));
}

// Starting the next run at the special character itself keeps it after its backslash: "a{b"
// becomes "a\{b".
void appendEscapedRtf(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' && text[i] != '{' && text[i] != '}') continue;
    out.append(text.substr(from, i - from));
    out += '\\';
    from = i;  // the character itself follows its escape
  }
  out.append(text.substr(from));
}

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscapedHtml(out, text);
  return out;
}

std::string escapeRtf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscapedRtf(out, text);
  return out;
}

// "Cancel" and "Form Control" answer None; chooseFormat leaves them out when it offers a plain
// choice.
std::vector<FormatButton> formatButtons(FormatButtonSet set) {
  switch (set) {
    case FormatButtonSet::Report:
      return {{"Text", FormatChoice::A}, {"HTML", FormatChoice::B}, {"RTF", FormatChoice::C},
              {"PDF", FormatChoice::D}, {"Cancel", FormatChoice::None}};
    case FormatButtonSet::Export:
      return {{"CSV", FormatChoice::A}, {"XML", FormatChoice::B}, {"DBF", FormatChoice::C}, {"ODBC", FormatChoice::D},
              {"Cancel", FormatChoice::None}};
    case FormatButtonSet::ClaimForm:
      return {{"Print", FormatChoice::A},
              {"PDF", FormatChoice::B},
              {"Image", FormatChoice::C},
              {"Form Control", FormatChoice::None},
              {"Cancel", FormatChoice::None}};
    case FormatButtonSet::ImageFormat:
      return {{"BMP", FormatChoice::A}, {"JPG", FormatChoice::B}, {"TIF", FormatChoice::C},
              {"Cancel", FormatChoice::None}};
  }
  // Reached only by a value outside the four sets.
  return {{"Cancel", FormatChoice::None}};
}

// The three five-button sets get height 260; the four-button image set gets 180.
std::pair<int, int> formatChooserSize(FormatButtonSet set) {
  const bool fiveButtons =
      set == FormatButtonSet::Report || set == FormatButtonSet::ClaimForm || set == FormatButtonSet::Export;
  return fiveButtons ? std::pair{180, 260} : std::pair{180, 180};
}

void registerFormatChooser(FormatChooser chooser) { registeredChooser() = std::move(chooser); }

FormatChoice chooseFormat(FormatButtonSet set, int formControlValue) {
  if (registeredChooser()) return registeredChooser()(set, formControlValue);
  // Without the dialog the choice buttons are offered as a plain choice.
  std::vector<FormatButton> choices;
  for (const FormatButton& b : formatButtons(set))
    if (b.answer != FormatChoice::None) choices.push_back(b);
  std::vector<std::string> captions;
  for (const FormatButton& b : choices) captions.push_back(b.caption);
  // Any index outside the offered list answers None.
  const int picked = ui().choose("Select Format", "", captions, 0);
  if (picked < 0 || static_cast<std::size_t>(picked) >= choices.size()) return FormatChoice::None;
  return choices[static_cast<std::size_t>(picked)].answer;
}

// The same percent throttling as ReportMeter, but no Cancel is asked.
void MeterReportStream::reached(double fraction) {
  const int percent = static_cast<int>(fraction * 100);
  if (percent == shown_) return;
  shown_ = percent;
  setProgressMeter(percent);
}

// localtime_r counts years from 1900 and months from 0, hence the two corrections.
ReportTime localReportTime() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// The year is shown whole, and the month and day are padded, so month 3 shows as 03.
std::string reportDateText(const ReportTime& t) {
  return std::to_string(t.year) + "/" + twoDigits(t.month) + "/" + twoDigits(t.day);
}

std::string reportTimeText(const ReportTime& t) {
  return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

std::string reportText(const ReportRequest& request, FormatChoice format) {
  StringReportStream out;
  writeReportText(request, format, out);
  return out.take();
}

void writeReportText(const ReportRequest& request, FormatChoice format, ReportStream& out) {
  // Only A, B and C write anything; D and None leave the stream untouched.
  if (format != FormatChoice::A && format != FormatChoice::B && format != FormatChoice::C) return;
  const ReportTime now = timeOf(request);
  const std::string date = reportDateText(now);
  const std::string time = reportTimeText(now);
  // The claim list's rendering appears in all three formats, the claim status listing's in text
  // and HTML, and the remittance listing's in none.
  const bool claimList = request.source == ReportSource::ClaimList;
  // The claim status listing has no RTF rendering.
  const bool withListing = format == FormatChoice::C ? claimList
                                                     : claimList || request.source == ReportSource::ClaimStatus;
  const std::string crLf = kCrLf;
  switch (format) {
    case FormatChoice::A: out.write("X12 Report" + crLf + dashes()); break;
    case FormatChoice::B:
      for (const char* line : {"<HTML>", "<HEAD>", "<TITLE>X12 Report</TITLE>", "</HEAD>",
                               "<BODY BGCOLOR=\"ffffff\">", "<PRE>"})
        out.write(line + crLf);
      break;
    default:
      out.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Tms Rmn;}{\\f20\\froman emperorPS;}"
                "{Fsl240\\f5\\fmodern elite;}}");
      // "\par " ends the control word before the listing's first text.
      out.write("\\par X12 Report \\par" + crLf + "\\par ");
      break;
  }
  // The listing's rendering is most of the report: it takes the meter to
  // 80 percent, the segment lines the rest.
  ReportPart listing(out, 0, 0.8);
  // Without a listing, the meter moves only with the segment lines.
  if (!withListing) {
  } else if (request.listing.streamed) {
    // A streamed rendering replaces the three whole-text members.
    request.listing.streamed(format, listing);
  } else {
    // A whole-text rendering returns at once, so the meter does not move while it runs.
    const std::function<std::string()>& render = format == FormatChoice::A   ? request.listing.text
                                                 : format == FormatChoice::B ? request.listing.html
                                                                             : request.listing.rtf;
    if (render) out.write(render());
  }
  ReportPart segments(out, 0.8, 1);
  writeSegmentListing(request.table, format, segments);
  switch (format) {
    case FormatChoice::A:
      out.write(dashes() + "Generated - Date:" + date + crLf + " Time:" + time + crLf + dashes());
      break;
    case FormatChoice::B:
      out.write("</PRE><HR>" + crLf + "Generated - Date:" + date + crLf + " Time:" + time + "<BR>" + crLf + "<HR>" +
                crLf + "</BODY>" + crLf + "</HTML>" + crLf);
      break;
    default:
      out.write("\\par" + crLf + "Generated - Date:" + date + crLf + " Time:" + time + crLf + "\\par" + crLf +
                "\\par" + crLf + "}" + crLf);
      break;
  }
}

void setReportWorkRunner(ReportWorkRunner runner) { workRunner() = std::move(runner); }
void runReportWork(const std::function<void()>& work) { doWork(workRunner(), work); }

bool writeStreamedFile(const std::filesystem::path& file, std::string& error,
                       const std::function<void(ReportStream& out)>& write) {
  // The flush after write sends the buffered tail to the file before the commit.
  return writeReportThroughTemporaryFile(file, error, [&](ReplacingFile& out, ReportMeter& meter) {
    FileReportStream stream(out, meter);
    write(stream);
    stream.flush();
  });
}

bool writeReportFile(const ReportRequest& request, FormatChoice format, const std::filesystem::path& file,
                     std::string& error) {
  return writeStreamedFile(file, error, [&](ReportStream& out) {
    writeReportText(request, format, out);
    // The single byte 0x1A follows the footer in each of the three formats.
    out.write("\x1A");
  });
}

void drawReportPdf(const ReportRequest& request, PdfDocument& pdf, const ReportReached& reached) {
  // As in the other formats, the listing's pages take the meter to 80
  // percent when there are any, the segment lines the rest.
  const bool withListing = request.source == ReportSource::ClaimList && request.listing.pdf;
  const double listingShare = withListing ? 0.8 : 0;
  if (withListing)
    request.listing.pdf(pdf, [&](double fraction) {
      // The listing's own 0 to 1 is scaled to 0 to 0.8.
      if (reached) reached(fraction * listingShare);
    });
  // Without a table, the PDF holds only the listing's pages.
  if (!request.table) return;
  const std::size_t rows = request.table->rowCount();
  double y = 0;  // the segment lines begin a page of their own
  for (std::size_t k = 1; k < rows; ++k) {
    pdf.placeLine(displayLine(segmentListLine(*request.table, k, SegmentListView::Segment)), y);
    // Reports every 4096 rows. With 8193 rows, row 4096 reports 0.8 + 0.2 * 4096 / 8193, about
    // 0.9.
    if (reached && k % 4096 == 0)
      reached(listingShare + (1 - listingShare) * static_cast<double>(k) / static_cast<double>(rows));
  }
}

PdfDocument reportPdf(const ReportRequest& request) {
  PdfDocument pdf;
  drawReportPdf(request, pdf);
  return pdf;
}

bool writeReportPdfFile(const ReportRequest& request, const std::filesystem::path& file, std::string& error) {
  return writeReportThroughTemporaryFile(file, error, [&](ReplacingFile& out, ReportMeter& meter) {
    std::error_code writeError;
    std::string reason;
    std::unique_ptr<PdfPageStream> stream = openPdfStream(
        [&](std::string_view bytes) {
          // After the first failed write, later bytes are dropped and the first error is kept for
          // PdfReportPages and the final check.
          if (!writeError) out.write(bytes, writeError);
        },
        reason);
    // A stream that cannot open gives its reason through ReportFailed.
    if (!stream) throw ReportFailed{reason};
    PdfReportPages pages(*stream, meter, writeError);
    PdfDocument pdf(pages);
    drawReportPdf(request, pdf, [&](double fraction) { meter.reached(fraction); });
    // The drawn document is finished before the stream, whose finish writes the file's closing
    // parts.
    pdf.finish();
    if (!stream->finish(reason)) throw ReportFailed{reason};
    // Catches a write that failed while the stream's closing bytes went out.
    if (writeError) throw std::system_error(writeError);
  });
}

// An output spec of "x,out.txt,y" or "x,out.txt" names "out.txt"; without a comma, the name is
// empty and the save dialog is shown.
std::string formatReport(const ReportRequest& request) {
  // The second comma-separated part of the output spec names the file.
  std::string namedFile;
  {
    const std::size_t comma = request.outputSpec.find(',');
    if (comma != std::string::npos) {
      namedFile = request.outputSpec.substr(comma + 1);
      namedFile = namedFile.substr(0, namedFile.find(','));
    }
  }
  // A listing mode numbered 100 or above writes nothing and answers empty.
  if (static_cast<int>(request.listingMode) >= 100) return "";
  const FormatChoice format = chooseFormat(FormatButtonSet::Report);
  if (format == FormatChoice::None) return "";
  // Opened before the write, so writeReportThroughTemporaryFile finds it as the meter opened last.
  FormatterMeter meter;
  const FormatFile kind = formatFileOf(format);
  std::string chosen = namedFile;
  if (chosen.empty())
    chosen = ui().pickSaveFile(kind.title, request.startFolder.string(), kind.mask,
                               (request.startFolder / kind.defaultName).string());
  if (chosen.empty()) return "";
  const std::filesystem::path file = resolveUserPath(chosen);
  if (format == FormatChoice::D) {
    std::string error;
    if (!writeReportPdfFile(request, file, error)) {
      // An empty error means the user cancelled, so no alert is shown.
      if (!error.empty()) ui().alert("The PDF report " + file.string() + " was not written: " + error);
      return "";
    }
  } else {
    std::string error;
    if (!writeReportFile(request, format, file, error)) {
      if (!error.empty()) ui().alert("The report " + file.string() + " was not written: " + error);
      return "";
    }
  }
  openReport(file, kind.kind);
  // Only the text format's message ends with CR LF.
  return "Format File " + file.string() + " Complete" + (format == FormatChoice::A ? kCrLf : "");
}

void openReport(const std::filesystem::path& file, ReportKind) {
  // Every kind opens in the desktop's program for the file's type.
  std::string error;
  // When the launch fails, the notice names the file as ready.
  if (!launch(file.string(), &error)) ui().notice("", file.string() + " is Ready.", 2000);
}

}  // namespace qv::listings
