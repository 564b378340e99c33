#include "listings/common/report_formatter.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <utility>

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

constexpr const char* kCrLf = "\r\n";

FormatChooser& registeredChooser() {
  static FormatChooser chooser;
  return chooser;
}

std::string dashes() { return std::string(60, '-') + kCrLf + kCrLf; }

std::string twoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Shows a part of the report on the meter: the part's own 0 to 1 becomes
// from..to of the whole.
class ReportPart : public ReportStream {
 public:
  ReportPart(ReportStream& out, double from, double to) : out_(out), from_(from), to_(to) {}
  void write(std::string_view text) override { out_.write(text); }
  void reached(double fraction) override { out_.reached(from_ + (to_ - from_) * fraction); }

 private:
  ReportStream& out_;
  double from_, to_;
};

void writeSegmentListing(const SegmentTable* table, FormatChoice format, ReportStream& out) {
  if (!table) return;
  const std::size_t rows = table->rowCount();
  std::string line;
  for (std::size_t k = 1; k < rows; ++k) {
    line.clear();
    const std::string shown = displayLine(segmentListLine(*table, k, SegmentListView::Segment));
    switch (format) {
      case FormatChoice::A: line = shown; line += kCrLf; break;
      case FormatChoice::B: appendEscapedHtml(line, shown); line += "<BR>"; break;
      case FormatChoice::C: appendEscapedRtf(line, shown); line += "\\par "; line += kCrLf; break;
      default: break;
    }
    out.write(line);
    if (k % 4096 == 0) out.reached(static_cast<double>(k) / static_cast<double>(rows));
  }
}

ReportTime timeOf(const ReportRequest& request) { return request.clock ? request.clock() : localReportTime(); }

// A meter that closes on every way out of the formatter.
class FormatterMeter {
 public:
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

// The report file being written: the text gathered into large writes, the
// meter moved as the rendering goes and the user's Cancel asked at each
// step.
class FileReportStream : public ReportStream {
 public:
  FileReportStream(ReplacingFile& file, std::function<bool()> cancelled)
      : file_(file), cancelled_(std::move(cancelled)) {}
  void write(std::string_view text) override {
    buffer_ += text;
    if (buffer_.size() >= kFlushBytes) flush();
  }
  void reached(double fraction) override {
    if (cancelled_ && cancelled_()) throw ReportCancelled{};
    const int percent = static_cast<int>(fraction * 100);
    if (percent == shown_) return;
    shown_ = percent;
    setProgressMeter(percent);
  }
  void flush() {
    if (cancelled_ && cancelled_()) throw ReportCancelled{};
    std::error_code ec;
    if (!file_.write(buffer_, ec)) throw std::system_error(ec);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kFlushBytes = std::size_t(1) << 20;
  ReplacingFile& file_;
  std::function<bool()> cancelled_;
  std::string buffer_;
  int shown_ = -1;
};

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
    default: return {"Formatting to PDF", "format.pdf", "*.pdf", ReportKind::Pdf};
  }
}

}  // namespace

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
  return {{"Cancel", FormatChoice::None}};
}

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
  const int picked = ui().choose("Select Format", "", captions, 0);
  if (picked < 0 || static_cast<std::size_t>(picked) >= choices.size()) return FormatChoice::None;
  return choices[static_cast<std::size_t>(picked)].answer;
}

ReportTime localReportTime() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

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
  if (format != FormatChoice::A && format != FormatChoice::B && format != FormatChoice::C) return;
  const ReportTime now = timeOf(request);
  const std::string date = reportDateText(now);
  const std::string time = reportTimeText(now);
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
  if (!withListing) {
  } else if (request.listing.streamed) {
    request.listing.streamed(format, listing);
  } else {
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

bool writeReportFile(const ReportRequest& request, FormatChoice format, const std::filesystem::path& file,
                     std::string& error) {
  error.clear();
  const std::function<bool()> cancelled = ui().offerMeterCancel(progressMeterState().lastOpened);
  bool written = false;
  auto work = [&] {
    ReplacingFile out;
    std::error_code ec;
    if (!out.open(file, ec)) {
      error = ec.message();
      return;
    }
    try {
      FileReportStream stream(out, cancelled);
      writeReportText(request, format, stream);
      stream.write("\x1A");
      stream.flush();
    } catch (const ReportCancelled&) {
      return;  // the temporary file goes with `out`
    } catch (const std::system_error& e) {
      error = e.code().message();
      return;
    }
    if (!out.commit(ec)) {
      error = ec.message();
      return;
    }
    written = true;
  };
  doWork(workRunner(), work);
  return written;
}

PdfDocument reportPdf(const ReportRequest& request) {
  PdfDocument pdf;
  if (request.source == ReportSource::ClaimList && request.listing.pdf) request.listing.pdf(pdf);
  std::vector<std::string> lines;
  if (request.table)
    for (std::size_t k = 1; k < request.table->rowCount(); ++k)
      lines.push_back(displayLine(segmentListLine(*request.table, k, SegmentListView::Segment)));
  double y = 0;  // the segment lines begin a page of their own
  pdf.placeLines(lines, y);
  return pdf;
}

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
  if (static_cast<int>(request.listingMode) >= 100) return "";
  const FormatChoice format = chooseFormat(FormatButtonSet::Report);
  if (format == FormatChoice::None) return "";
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
    if (!writePdfFile(file, reportPdf(request), error)) {
      ui().alert("The PDF report " + file.string() + " was not written: " + error);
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
  return "Format File " + file.string() + " Complete" + (format == FormatChoice::A ? kCrLf : "");
}

void openReport(const std::filesystem::path& file, ReportKind) {
  // Every kind opens in the desktop's program for the file's type.
  std::string error;
  if (!launch(file.string(), &error)) ui().notice("", file.string() + " is Ready.", 2000);
}

}  // namespace qv::listings
