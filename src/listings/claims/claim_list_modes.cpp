// The claim list's modes without a window: the claims report renderings,
// the claim forms and export, the per-claim writer runs and the files that
// "Create 276" and "Create 837" write.
#include <algorithm>
#include <atomic>
#include <set>
#include <system_error>
#include <utility>

#include "base/blocks_in_order.h"
#include "base/file_names.h"
#include "base/progress_meter.h"
#include "base/textfile.h"
#include "claims/claim_fields.h"
#include "listings/claims/claim_data.h"
#include "listings/claims/claim_list.h"
#include "listings/common/claim_list_services.h"
#include "listings/common/report_formatter.h"
#include "listings/common/pdf_writer.h"
#include "listings/common/report_pdf.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "x12/segment_access.h"

namespace qv::listings {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr char kEndOfFile = '\x1A';

// claimCount: the claim units of the table, counted once by the caller's
// loop (counting them per claim would read the whole file for each).
ClaimDataCall claimDataCallFor(const ClaimListCall& call, int k, int claimCount, ClaimDataOutput output) {
  ClaimDataCall data{ClaimScreenContext(call)};
  data.claim = k;
  data.claimCount = claimCount;
  data.output = output;
  return data;
}

// The texts of a call's claims, one claim after another. The claim data
// call (with its copy of the claim index, 8 bytes a claim) is made once, not
// for every claim: a copy per claim made a run over all claims quadratic.
class ClaimTexts {
 public:
  ClaimTexts(const ClaimListCall& call, int claimCount, ClaimDataOutput output)
      : data_(claimDataCallFor(call, 1, claimCount, output)) {}
  std::string of(int k) {
    data_.claim = k;
    // The claim's rows are kept once for all its views and lookups (with
    // the call's own index, which the views read by).
    const auto rows = memos_.use(*data_.table, data_.claimStarts, k);
    return showClaimData(data_);
  }

 private:
  ClaimDataCall data_;
  claims::ClaimMemoCache memos_;
};

// What the claims of one block write: their text, the amounts they count,
// and, while the block is written, the answers store of its thread.
struct ClaimBlock {
  std::string text;
  long long cents = 0;
  ClaimTextAnswers answers;
  // Where in `text` the report text of the claim last read stands, and
  // which claim that was (0: none yet).
  int lastRead = 0;
  std::size_t lastFrom = 0, lastSize = 0;
};

// Appends claim k's report text onto the block's text. A claim number past
// the index's last claim start reads the last claim (every getter lowers it
// to the count), so its text is the one the block wrote for that claim:
// copied, not read again. A file whose subscriber loops outnumber its claim
// starts would otherwise read its last claim, with all its CLMs, once for
// every loop past them.
void appendReportTextOf(ClaimBlock& block, const ClaimListCall& call, int k, ClaimDataOutput output) {
  const int read = std::min(k, static_cast<int>(call.claimStarts.count()));
  if (read == block.lastRead && read >= 1) {
    block.text.append(block.text, block.lastFrom, block.lastSize);
    return;
  }
  const std::size_t from = block.text.size();
  appendClaimReportText(block.text, *call.table, call.claimStarts, k, call.userFields, output, block.answers);
  block.lastRead = read;
  block.lastFrom = from;
  block.lastSize = block.text.size() - from;
}

// PERF: a claim's report text reads only the shared table, so the claims of
// a report are written in blocks by up to four threads, each block onto a
// text of its own, and the blocks written to `out` in claim order as they
// are done, so the report is never held whole. writeClaim(k, block)
// appends claim k's part onto block.text; the rows of claim k are kept (on
// the block's thread) while it writes. Answers the blocks' cents added up.
template <class WriteClaim>
long long writeClaimsInOrder(ReportStream& out, const SegmentTable& table, const ClaimStartIndex& starts,
                             int claimCount, const WriteClaim& writeClaim) {
  // A block of 256 claims holds some 700 KB of report text: the blocks
  // built and waiting stay a few MB.
  constexpr int kBlock = 256;
  // From the first block, to size the texts (a hint the threads read).
  std::atomic<std::size_t> bytesPerClaim = 0;
  long long cents = 0;
  int done = 0;
  buildBlocksInOrder<ClaimBlock>(
      claimCount, kBlock, 4,
      [&table, &starts, &writeClaim, &bytesPerClaim](int from, int to) {
        ClaimBlock block;
        block.text.reserve(bytesPerClaim.load(std::memory_order_relaxed) * static_cast<std::size_t>(to - from + 1) *
                           9 / 8);
        claims::ClaimMemoCache memos;
        // The names the claims read stay resolved on the thread from block
        // to block and from report to report.
        block.answers = threadClaimTextAnswers();
        for (int k = from; k <= to; ++k) {
          const auto rows = memos.use(table, starts, k);
          writeClaim(k, block);
        }
        block.answers.reset();
        return block;
      },
      [&](ClaimBlock block) {
        if (bytesPerClaim.load(std::memory_order_relaxed) == 0 && !block.text.empty())
          bytesPerClaim.store(block.text.size() / static_cast<std::size_t>(std::min(kBlock, claimCount)),
                              std::memory_order_relaxed);
        out.write(block.text);
        cents += block.cents;
        done = std::min(claimCount, done + kBlock);
        out.reached(static_cast<double>(done) / static_cast<double>(claimCount));
      });
  return cents;
}

// The folder the writers put their files in: slot 3 of the request when it
// names an existing folder, else the working folder.
std::filesystem::path destinationFolder(const ClaimListCall& call) {
  std::error_code ec;
  const ParseRequest& request = call.batchRequest();
  if (!request.slot3.empty()) {
    const std::filesystem::path folder = resolveUserPath(request.slot3);
    if (std::filesystem::is_directory(folder, ec)) return folder;
  }
  return call.workingFolder.empty() ? std::filesystem::path(".") : call.workingFolder;
}

// The one output file of the runs that write all claims together: slot 3
// when it names a file, else the source file's name up to its first point
// with the extension (in the destination folder when slot 3 names one).
std::filesystem::path singleOutputFile(const ClaimListCall& call, std::string_view extension) {
  std::error_code ec;
  const ParseRequest& request = call.batchRequest();
  if (!request.slot3.empty()) {
    const std::filesystem::path named = resolveUserPath(request.slot3);
    if (!std::filesystem::is_directory(named, ec)) return named;
  }
  const std::filesystem::path source = request.source.empty() ? call.file : resolveUserPath(request.source);
  std::string base = source.filename().string();
  base = base.substr(0, base.find('.'));
  if (base.empty()) base = "claims";
  const std::filesystem::path folder =
      request.slot3.empty() ? (source.has_parent_path() ? source.parent_path() : destinationFolder(call))
                            : destinationFolder(call);
  return folder / (base + std::string(extension));
}

// Keeps the names a run has used, so that two claims with the same claim id
// do not write over each other.
class UniqueNames {
 public:
  std::filesystem::path take(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::path candidate = folder / name;
    const std::string stem = std::filesystem::path(name).stem().string();
    const std::string extension = std::filesystem::path(name).extension().string();
    for (int n = 2; used_.contains(candidate.string()); ++n)
      candidate = folder / (stem + "_" + std::to_string(n) + extension);
    used_.insert(candidate.string());
    return candidate;
  }

 private:
  std::set<std::string> used_;
};

// What a writer run could not write, told to the user once at its end.
class SkippedFiles {
 public:
  void nothingToWrite(const std::filesystem::path& file) {
    lines_.push_back(file.string() + ": nothing to write, no file written");
  }
  void exists(const std::filesystem::path& file) {
    lines_.push_back(file.string() + ": already exists, not replaced");
  }
  void failed(const std::filesystem::path& file, const std::string& reason) {
    lines_.push_back(file.string() + ": could not be written (" + reason + ")");
  }
  void report() const {
    if (lines_.empty()) return;
    std::string text = "Files not written:";
    for (const std::string& line : lines_) text += std::string(kCrLf) + line;
    ui().alert(text);
  }

 private:
  std::vector<std::string> lines_;
};

enum class FileEnd { EndOfFileByte, Plain };

bool writeOutput(const std::filesystem::path& file, const std::string& text, FileEnd end, SkippedFiles& skipped) {
  std::error_code ec;
  const std::string bytes = end == FileEnd::EndOfFileByte ? text + kEndOfFile : text;
  if (!replaceFile(file, bytes, ec)) {
    skipped.failed(file, ec.message());
    return false;
  }
  return true;
}

bool mayWrite(const std::filesystem::path& file, bool overwrite, SkippedFiles& skipped) {
  std::error_code ec;
  if (overwrite || !std::filesystem::exists(file, ec)) return true;
  skipped.exists(file);
  return false;
}

// The meter of a writer run.
class WriterMeter {
 public:
  explicit WriterMeter(const std::string& message)
      : meter_(openProgressMeter(0, message, "Please Stand By..")) {}
  ~WriterMeter() {
    setProgressStatus("");
    closeProgressMeter(meter_);
  }
  void claimDone(int k, int n) { setProgressMeter(n > 0 ? 100.0 * k / n : 100.0); }

 private:
  ProgressMeter meter_;
};

ClaimWriterCall writerCall(const ClaimListCall& call, int claim) {
  ClaimWriterCall w;
  w.table = call.table;
  w.claimStarts = &call.claimStarts;
  w.claim = claim;
  w.occurrence = claim > 0 ? std::max(1, claims::clmCount(*call.table, call.claimStarts, claim)) : 1;
  w.claimCount = claimCountOf(*call.table);
  w.passFlag = call.passFlag;
  w.workingFolder = call.workingFolder;
  w.userFields = &call.userFields;
  return w;
}

// One file for all claims written by one writer call (claim 0).
std::string writeWholeFile(const ClaimListCall& call, ClaimWriterOutput output, const std::filesystem::path& file,
                           const std::string& message, bool overwrite) {
  SkippedFiles skipped;
  std::string text;
  {
    WriterMeter meter(message);
    text = writeClaimText(output, writerCall(call, 0));
    meter.claimDone(1, 1);
  }
  if (text.empty()) skipped.nothingToWrite(file);
  else if (mayWrite(file, overwrite, skipped)) writeOutput(file, text, FileEnd::EndOfFileByte, skipped);
  skipped.report();
  return text;
}

// One file per claim: the claim data text of the output plus CR LF.
std::string writePerClaimFiles(const ClaimListCall& call, ClaimDataOutput output, std::string_view extension,
                               const std::string& message, bool overwrite) {
  const int n = claimCountOf(*call.table);
  const std::filesystem::path folder = destinationFolder(call);
  UniqueNames names;
  SkippedFiles skipped;
  WriterMeter meter(message);
  std::string last;
  ClaimTexts texts(call, n, output);
  for (int k = 1; k <= n; ++k) {
    const std::filesystem::path file =
        names.take(folder, claimFileName(*call.table, call.claimStarts, k, extension, call.userFields));
    const std::string text = texts.of(k);
    last = text;
    if (text.empty()) skipped.nothingToWrite(file);
    else if (mayWrite(file, overwrite, skipped)) writeOutput(file, text + kCrLf, FileEnd::EndOfFileByte, skipped);
    meter.claimDone(k, n);
  }
  skipped.report();
  return last;
}

// One file for all claims: a header, each claim's text plus CR LF (or the
// selected claim alone), a trailer. Nothing is written when the writers
// gave no text at all.
struct CombinedRun {
  ClaimDataOutput claimOutput;
  ClaimWriterOutput header;
  ClaimWriterOutput trailer;
  bool hasEnvelope = true;
  bool selectedClaimOnly = false;  // CLAIM= picks the claim; no CR LF after it; plain write
};

std::string writeCombinedFile(const ClaimListCall& call, const CombinedRun& run, const std::filesystem::path& file,
                              const std::string& message, bool overwrite) {
  const int n = claimCountOf(*call.table);
  const ClaimListOptions options = readClaimListOptions(call.batchRequest().options);
  SkippedFiles skipped;
  WriterMeter meter(message);
  std::string text;
  bool anyText = false;
  auto add = [&](const std::string& part) {
    anyText = anyText || !part.empty();
    text += part;
  };
  if (run.hasEnvelope) add(writeClaimText(run.header, writerCall(call, run.selectedClaimOnly ? options.selectedClaim : 0)));
  ClaimTexts texts(call, n, run.claimOutput);
  for (int k = 1; k <= n; ++k) {
    if (run.selectedClaimOnly && options.selectedClaim != 0 && options.selectedClaim != k) continue;
    add(texts.of(k));
    if (!run.selectedClaimOnly) text += kCrLf;
    meter.claimDone(k, n);
  }
  if (run.hasEnvelope) {
    ClaimWriterCall trailer = writerCall(call, 0);
    const std::size_t terminators = countTerminators(text, call.table->delimiters().terminator);
    trailer.segmentCount = terminators > 0 ? terminators - 1 : 0;
    add(writeClaimText(run.trailer, trailer));
  }
  if (!anyText) skipped.nothingToWrite(file);
  else if (mayWrite(file, overwrite, skipped))
    writeOutput(file, text, run.selectedClaimOnly ? FileEnd::Plain : FileEnd::EndOfFileByte, skipped);
  skipped.report();
  return text;
}

std::string runWriter(const ClaimListCall& call) {
  const ClaimListOptions options = readClaimListOptions(call.batchRequest().options);
  switch (call.mode) {
    case ViewerOutputMode::WriteClaims837:
      return writePerClaimFiles(call, ClaimDataOutput::Claim837, ".837", "Creating 837 files ", true);
    case ViewerOutputMode::WriteClaims276:
      if (options.filePerClaim)
        return writePerClaimFiles(call, ClaimDataOutput::Claim276, ".276", "Creating 276 files ", true);
      // One request holding every claim: one interchange, one control
      // number.
      return writeWholeFile(call, ClaimWriterOutput::Claim276, destinationFolder(call) / "Claims.276",
                            "Creating 276 files ", true);
    case ViewerOutputMode::WriteClaims835:
      if (options.filePerClaim)
        return writePerClaimFiles(call, ClaimDataOutput::Claim835, ".835", "Creating 835 files ", options.overwrite);
      // The 835 writer has no envelope of its own: its parts are empty.
      return writeCombinedFile(call, {ClaimDataOutput::Claim835InBatch, {}, {}, false, false},
                               singleOutputFile(call, ".835"), "Creating 835 files ", options.overwrite);
    case ViewerOutputMode::Write835Files:
      if (options.filePerClaim)
        return writePerClaimFiles(call, ClaimDataOutput::Own835, ".835", "Creating 835 files ", options.overwrite);
      return writeCombinedFile(call, {ClaimDataOutput::Claim835InBatch, {}, {}, false, true},
                               singleOutputFile(call, ".835"), "Creating 835 files ", options.overwrite);
    case ViewerOutputMode::Write997Files:
      return writeCombinedFile(
          call, {ClaimDataOutput::Ack997InBatch, ClaimWriterOutput::Ack997Header, ClaimWriterOutput::Ack997Trailer},
          singleOutputFile(call, ".997"), "Creating 997 files ", options.overwrite);
    case ViewerOutputMode::WriteHl7Message:
      // One message of every claim, numbered 1 to n.
      return writeWholeFile(call, ClaimWriterOutput::Hl7Message, singleOutputFile(call, ".hl7"),
                            "Creating message files ", options.overwrite);
    default:
      return "";
  }
}

std::string defaultNumber(long long number) { return rightAligned(number, 10); }

std::string defaultAmount(long long cents) {
  const std::string text = centsText(cents);
  const std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  if (whole.size() < 10) whole.insert(0, 10 - whole.size(), ' ');
  return whole + text.substr(point);
}

// One pass of a report of several passes over the claims: its text goes
// on to the report, and the meter moves over its share of the run.
class PartOfReport : public ReportStream {
 public:
  PartOfReport(ReportStream& out, double from, double to) : out_(out), from_(from), to_(to) {}
  void write(std::string_view text) override {
    if (!text.empty()) out_.write(text);
  }
  void reached(double fraction) override { out_.reached(from_ + fraction * (to_ - from_)); }

 private:
  ReportStream& out_;
  double from_;
  double to_;
};

void writeClaimsHtml(const ClaimListCall& call, ReportStream& out) {
  const SegmentTable& table = *call.table;
  const int n = claimCountOf(table);
  const std::string quote = "\"";
  // The sum of every CLM of every claim unit, as the list's total counts
  // them, heads the report: it is added up first, and the index of the
  // claims (a few lines a claim) then written straight on, never held.
  PartOfReport sums(out, 0, 0.05), indexed(out, 0.05, 0.1), claimed(out, 0.1, 1);
  const long long sum = writeClaimsInOrder(sums, table, call.claimStarts, n, [&](int k, ClaimBlock& block) {
    const int clms = std::max(1, claims::clmCount(table, call.claimStarts, k));
    for (int j = 1; j <= clms; ++j)
      block.cents += amountCents(claims::claimFieldValue({table, call.claimStarts, k, j}, "CLAIMAMT", call.userFields));
  });
  out.write("<A name=0000><H2>837 " + escapeHtml(claimTypeOf(table, call.claimStarts, call.userFields)) +
            " Claims Data.</H2><HR>Claims in file=" + defaultNumber(n) + "<BR>Total claims amount=$" +
            defaultAmount(sum) + "<BR><A HREF=" + quote + "#9999" + quote + "> [Segment Data]</A><HR>");
  writeClaimsInOrder(indexed, table, call.claimStarts, n, [&](int k, ClaimBlock& block) {
    const int clms = std::max(1, claims::clmCount(table, call.claimStarts, k));
    const claims::ClaimRef ref{table, call.claimStarts, k, clms};
    auto field = [&](std::string_view name) { return escapeHtml(claims::claimFieldValue(ref, name, call.userFields)); };
    const std::string initial = field("SUBMI");
    block.text += "<A HREF=" + quote + "#" + std::to_string(k) + quote + "><I>Claim " + std::to_string(k) +
                  " -  </I>" + field("SUBFNAME") + " " + (trimBlanks(initial).empty() ? std::string() : initial + ". ") +
                  field("SUBLNAME") + "<BR> - Claim ID " + field("CLAIMID") + "<BR> - Amount $" + field("CLAIMAMT") +
                  "</A><BR><BR>";
  });
  out.write("<HR>");
  writeClaimsInOrder(claimed, table, call.claimStarts, n, [&call](int k, ClaimBlock& block) {
    const std::string number = std::to_string(k);
    std::string& text = block.text;
    text += "<H3>Claim # :";
    text += number;
    text += "</H3><A name=";
    text += number;
    text += "><A HREF=\"#0000\"> [TOP] - </A>";
    appendReportTextOf(block, call, k, ClaimDataOutput::Html);
    text += "<BR><HR>";
  });
  out.write("<A name=9999><A HREF=" + quote + "#0000" + quote + "> [TOP]</A><H3>Segment Data</H3>File=" +
            escapeHtml(call.file.string()) + "<BR><BR>");
}

}  // namespace

std::string claimFileName(const SegmentTable& table, const ClaimStartIndex& starts, int k,
                          std::string_view extension, const claims::UserExportFields& userFields) {
  const std::string id = safeFileName(claims::claimFieldValue({table, starts, k, 1}, "CLAIMID", userFields));
  return (id.empty() ? "Claim" + std::to_string(k) : id) + std::string(extension);
}

std::string claimsReportText(const ClaimListCall& call, ReportFormat format) {
  StringReportStream out;
  writeClaimsReport(call, format, out);
  return out.take();
}

void writeClaimsReport(const ClaimListCall& call, ReportFormat format, ReportStream& out) {
  const int n = claimCountOf(*call.table);
  auto writeClaims = [&](ClaimDataOutput output, std::string_view afterHeading, std::string_view afterClaim) {
    writeClaimsInOrder(out, *call.table, call.claimStarts, n, [&](int k, ClaimBlock& block) {
      std::string& text = block.text;
      text += "Claim # :";
      text += std::to_string(k);
      text += afterHeading;
      appendReportTextOf(block, call, k, output);
      text += afterClaim;
    });
  };
  switch (format) {
    case ReportFormat::Text:
      out.write("X12 837 Claims Report.\r\n\r\n");
      writeClaims(ClaimDataOutput::Text, kCrLf, kCrLf);
      return;
    case ReportFormat::Html:
      writeClaimsHtml(call, out);
      return;
    case ReportFormat::Rtf:
      writeClaims(ClaimDataOutput::Rtf, "\\par\r\n", "\\par \\par\r\n");
      return;
    default:
      return;
  }
}

void drawClaimsPdf(const ClaimListCall& call, PdfDocument& pdf, const std::function<void(double)>& reached) {
  // PERF: the claims' lines read only the shared table and each claim
  // begins a page, so the pages are drawn in blocks on up to six threads,
  // each block into a document of its own and its pages already written as
  // PDF content; here they are only handed on, in claim order. A block of
  // 64 claims holds about 1 MB of pages: the seven blocks built or waiting
  // stay small beside the file's table.
  struct ClaimPagesBlock {
    int last = 0;
    std::vector<PdfPage> pages;
  };
  constexpr int kBlock = 64;
  const int n = claimCountOf(*call.table);
  buildBlocksInOrder<ClaimPagesBlock>(
      n, kBlock, 6,
      [&call](int from, int to) {
        PdfDocument drawn;
        claims::ClaimMemoCache memos;
        // The claim data dialog's first view, the names it reads resolved
        // once on the thread.
        const ClaimTextAnswers answers = threadClaimTextAnswers();
        for (int k = from; k <= to; ++k) {
          const auto rows = memos.use(*call.table, call.claimStarts, k);
          const claims::ClaimRef ref{*call.table, call.claimStarts, k,
                                     std::max(1, claims::clmCount(*call.table, call.claimStarts, k))};
          drawClaimPdf(drawn, k, claimDataLines(ref, ClaimTextView::Narrative, call.userFields, answers));
        }
        ClaimPagesBlock block{to, drawn.takePages()};
        for (PdfPage& page : block.pages) preparePdfContent(page);
        return block;
      },
      [&](ClaimPagesBlock block) {
        pdf.addPages(std::move(block.pages));
        if (reached) reached(static_cast<double>(block.last) / static_cast<double>(n));
      });
}

namespace {

// The claim list in the call's mode; the window takes `movable` (the call
// itself, when the caller is done with it) or a copy of the call.
std::string showClaimListIn(const ClaimListCall& call, ClaimListCall* movable) {
  if (!call.table) return "";
  const int n = claimCountOf(*call.table);
  const ViewerOutputMode mode = call.mode;
  ClaimListServices& services = claimListServices();
  if (const std::optional<ReportFormat> format = reportFormatOf(mode); format && *format <= ReportFormat::Rtf)
    return claimsReportText(call, *format);
  if (mode == ViewerOutputMode::Pdf) {
    // Without IC no PDF file is open here: the report formatter draws the
    // claims into its own file through drawClaimsPdf.
    if (!readClaimListOptions(call.batchRequest().options).filePerClaim) return "";
    UniqueNames names;
    SkippedFiles skipped;
    for (int k = 1; k <= n; ++k) {
      PdfDocument pdf;
      ClaimDataView view(*call.table, call.claimStarts, k, call.userFields);
      drawClaimPdf(pdf, k, view.lines());
      const std::filesystem::path file = names.take(
          destinationFolder(call), claimFileName(*call.table, call.claimStarts, k, ".pdf", call.userFields));
      std::string error;
      if (!writePdfFile(file, pdf, error)) skipped.failed(file, error);
    }
    skipped.report();
    return "";
  }
  if (isClaimFormMode(mode)) return services.claimForms(static_cast<int>(mode), call, 1, n);
  if (mode == ViewerOutputMode::Export) {
    services.exportClaims(call);
    return "";
  }
  if (isWriterMode(mode)) return runWriter(call);
  // Only the list-lines mode and the window show the lines.
  ClaimList list = buildClaimList(*call.table, call.claimStarts, call.fieldLists, call.userFields, n);
  if (mode == ViewerOutputMode::ListLines) {
    std::string text;
    text.reserve(list.lines.textBytes() + list.lines.size() * 2);
    for (const std::string_view line : list.lines) {
      text += line;
      text += kCrLf;
    }
    return text;
  }
  // The lines of 200,000 claims are not copied, nor their claim index when
  // the caller hands the call over.
  services.openClaimListWindow(movable ? std::move(*movable) : ClaimListCall(call), std::move(list));
  return "";
}

}  // namespace

std::string showClaimList(const ClaimListCall& call) { return showClaimListIn(call, nullptr); }

namespace {

// What the claim list reads of the current folder: its settings and the
// user's export fields.
struct ClaimListReads {
  ViewerFieldLists fieldLists;
  CheckTable checkTable{};
  claims::UserExportFields userFields;
};

ClaimListReads readClaimListReads() {
  const SettingsFile settings = SettingsFile::load(".");
  return {readViewerFieldLists(settings), readCheckTable(settings), claims::readUserExportFields(".")};
}

}  // namespace

std::string showClaimListForSet(SetScreenCall set) {
  ClaimListCall call;
  // The set's context moves over whole: its claim index is not copied.
  call.screen() = std::move(set.screen());
  std::error_code ec;
  if (call.workingFolder.empty()) call.workingFolder = std::filesystem::current_path(ec);
  const ClaimListReads reads = set.runKeep ? set.runKeep->get<ClaimListReads>("claim list", readClaimListReads)
                                           : readClaimListReads();
  call.fieldLists = reads.fieldLists;
  call.checkTable = reads.checkTable;
  call.loopList = standardLoopList();
  call.userFields = reads.userFields;
  return showClaimListIn(call, &call);
}

void createClaimStatusFiles(const ClaimListCall& call, int claim, int occurrence) {
  const SegmentTable& table = *call.table;
  SkippedFiles skipped;
  auto nameOf = [&](int k, int at) {
    const std::string id = safeFileName(claims::claimFieldValue({table, call.claimStarts, k, at}, "CLAIMID",
                                                                call.userFields));
    return id.empty() ? std::string("claimstatus.276") : id + ".276";
  };
  if (claim == 0) {
    const bool overwrite = ui().askYesNo("Overwite Files?", "Overwrite any existing files?", false);
    const std::filesystem::path folder = call.workingFolder.empty() ? std::filesystem::path(".") : call.workingFolder;
    UniqueNames names;
    const int count = claimCountOf(table);
    for (int k = 1; k <= count; ++k) {
      // Each claim's own claim id names its file, read at the given
      // occurrence or the claim's last CLM when it has fewer.
      const int at = std::clamp(occurrence, 1, std::max(1, claims::clmCount(table, call.claimStarts, k)));
      const std::filesystem::path file = names.take(folder, nameOf(k, at));
      ClaimWriterCall w = writerCall(call, k);
      w.occurrence = at;
      const std::string text = writeClaimText(ClaimWriterOutput::Claim276, w);
      if (text.empty()) skipped.nothingToWrite(file);
      else if (mayWrite(file, overwrite, skipped)) writeOutput(file, text, FileEnd::EndOfFileByte, skipped);
    }
    skipped.report();
    return;
  }
  const std::string chosen =
      ui().pickSaveFile("Create a 276 Claims File", call.startFolder.string(), "*.276", nameOf(claim, occurrence));
  if (chosen.empty()) return;
  const std::filesystem::path file = resolveUserPath(chosen);
  std::error_code ec;
  if (std::filesystem::exists(file, ec) &&
      !ui().askYesNo("Overwite File?", file.string() + " already exists. Overwrite it?", false))
    return;
  ClaimWriterCall w = writerCall(call, claim);
  w.occurrence = std::max(1, occurrence);
  const std::string text = writeClaimText(ClaimWriterOutput::Claim276, w);
  if (text.empty()) skipped.nothingToWrite(file);
  else writeOutput(file, text, FileEnd::EndOfFileByte, skipped);
  skipped.report();
}

void createSingleClaimFile(const ClaimListCall& call, int claim) {
  if (claim <= 0) return;
  const std::string id =
      safeFileName(claims::claimFieldValue({*call.table, call.claimStarts, claim, 1}, "CLAIMID", call.userFields));
  const std::string chosen = ui().pickSaveFile("Create a 837 Claims File", call.startFolder.string(), "*.837",
                                               id.empty() ? std::string("claims.837") : id + ".837");
  if (chosen.empty()) return;
  const std::filesystem::path file = resolveUserPath(chosen);
  std::error_code ec;
  if (std::filesystem::exists(file, ec) &&
      !ui().askYesNo("Overwite File?", file.string() + " already exists. Overwrite it?", false))
    return;
  SkippedFiles skipped;
  const std::string text = writeClaimText(ClaimWriterOutput::SingleClaim837, writerCall(call, claim));
  if (text.empty()) skipped.nothingToWrite(file);
  else writeOutput(file, text, FileEnd::EndOfFileByte, skipped);
  skipped.report();
}

}  // namespace qv::listings
