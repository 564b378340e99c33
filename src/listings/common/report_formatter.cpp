#include "listings/common/report_formatter.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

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

// The raw segment listing of the report, with the data escaped for the
// format.
std::vector<std::string> segmentLines(const SegmentTable* table) {
  std::vector<std::string> lines;
  if (!table) return lines;
  for (std::size_t k = 1; k < table->rowCount(); ++k)
    lines.push_back(displayLine(segmentListLine(*table, k, SegmentListView::Segment)));
  return lines;
}

std::string segmentListing(const SegmentTable* table, FormatChoice format) {
  std::string out;
  for (const std::string& line : segmentLines(table)) {
    switch (format) {
      case FormatChoice::A: out += line + kCrLf; break;
      case FormatChoice::B: out += escapeHtml(line) + "<BR>"; break;
      case FormatChoice::C: out += escapeRtf(line) + "\\par " + kCrLf; break;
      default: break;
    }
  }
  return out;
}

ReportTime timeOf(const ReportRequest& request) { return request.clock ? request.clock() : localReportTime(); }

// A meter that closes on every way out of the formatter.
class FormatterMeter {
 public:
  FormatterMeter() : meter_(openProgressMeter(0, "Formatting File", "Please Wait..")) {}
  ~FormatterMeter() { closeProgressMeter(meter_); }

 private:
  ProgressMeter meter_;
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
  const ReportTime now = timeOf(request);
  const std::string date = reportDateText(now);
  const std::string time = reportTimeText(now);
  const bool claimList = request.source == ReportSource::ClaimList;
  const bool withListing = claimList || request.source == ReportSource::ClaimStatus;
  auto render = [](const std::function<std::string()>& f) { return f ? f() : std::string(); };
  std::string out;
  switch (format) {
    case FormatChoice::A:
      out = std::string("X12 Report") + kCrLf + dashes();
      if (withListing) out += render(request.listing.text);
      out += segmentListing(request.table, format);
      out += dashes() + "Generated - Date:" + date + kCrLf + " Time:" + time + kCrLf + dashes();
      return out;
    case FormatChoice::B:
      for (const char* line : {"<HTML>", "<HEAD>", "<TITLE>X12 Report</TITLE>", "</HEAD>",
                               "<BODY BGCOLOR=\"ffffff\">", "<PRE>"})
        out += std::string(line) + kCrLf;
      if (withListing) out += render(request.listing.html);
      out += segmentListing(request.table, format);
      out += std::string("</PRE><HR>") + kCrLf + "Generated - Date:" + date + kCrLf + " Time:" + time + "<BR>" +
             kCrLf + "<HR>" + kCrLf + "</BODY>" + kCrLf + "</HTML>" + kCrLf;
      return out;
    case FormatChoice::C:
      out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Tms Rmn;}{\\f20\\froman emperorPS;}"
            "{Fsl240\\f5\\fmodern elite;}}";
      // "\par " ends the control word before the listing's first text.
      out += std::string("\\par X12 Report \\par") + kCrLf + "\\par ";
      if (claimList) out += render(request.listing.rtf);
      out += segmentListing(request.table, format);
      out += std::string("\\par") + kCrLf + "Generated - Date:" + date + kCrLf + " Time:" + time + kCrLf + "\\par" +
             kCrLf + "\\par" + kCrLf + "}" + kCrLf;
      return out;
    default:
      return "";
  }
}

PdfDocument reportPdf(const ReportRequest& request) {
  PdfDocument pdf;
  if (request.source == ReportSource::ClaimList && request.listing.pdf) request.listing.pdf(pdf);
  double y = 0;  // the segment lines begin a page of their own
  pdf.placeLines(segmentLines(request.table), y);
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
    std::error_code ec;
    if (!replaceFile(file, reportText(request, format) + '\x1A', ec)) {
      ui().alert("The report " + file.string() + " was not written: " + ec.message());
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
