// The listing screens' actions on big files, each timed at the function its
// button calls (what the window runs between the click and the redraw),
// with `wc -l` over the same file measured in the same run as the floor.
//
//   bench_listing_actions 837 FILE.837 [FILE.999]
//       load, claim list lines, "Load 997/999" (notes and error view),
//       "Format" report texts (text, HTML, RTF), opening the last claim
//   bench_listing_actions 835 FILE.835
//       load, listing rows, detail and EOB of the last claim (with the
//       set's PLBs)
//   bench_listing_actions render835 FILE.835 OUT [A|B|C]
//       the listing's text (A), HTML (B) or RTF (C) rendering written to
//       OUT as a report mode with a request naming a file writes it; alone,
//       for its peak memory
//   bench_listing_actions format FILE.837 OUT [A|B|C]
//       the "Format" report of the claim list (A text, B HTML, C RTF)
//       written to OUT as the button writes it: streamed, the segment
//       listing after the claims; alone, for its peak memory
//   bench_listing_actions format FILE.837 OUT D
//       the same for the PDF report (its pages streamed into OUT by the
//       program's own PDF writer)
//   bench_listing_actions ack FILE.837 FILE.999
//       "Load 997/999" as the claim list window runs it, alone, for its
//       peak memory: load, list lines, then the notes and error view
//   bench_listing_actions sheets835 FILE.835 [1|0]
//       "Print All" (1) or "EOB All" (0): the claims' pages counted as
//       the preview's source counts them, then the first, middle and last
//       page drawn as the preview draws them; alone, for its peak memory
//   bench_listing_actions renderings835 DIR FILE.835...
//       no timing: each file's text, HTML and RTF renderings written into
//       DIR as <name>.100, .101 and .102, to compare two builds' outputs
//   bench_listing_actions lines FILE.837...
//       no timing: each file's claim list as its list-lines mode hands it
//       back (one CR LF line a claim), to compare two builds' lists
//
// Files: bench/gen_837p.py, bench/gen_999.py, bench/gen_835.py. Run by
// hand; never a test.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <memory>
#include <string>

#include "listings/claims/claim_data.h"
#include "listings/claims/claim_list.h"
#include "listings/common/report_formatter.h"
#include "listings/common/report_pdf.h"
#include "listings/remits/remit_detail.h"
#include "listings/remits/remit_listing.h"
#include "print/remittance_sheets.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Wall time, with the process's processor time beside it: on a machine
// shared with other work the wall time of a run varies far more.
template <typename F>
double timed(const char* what, F&& f) {
  const auto start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  f();
  const double s = secondsSince(start);
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  std::printf("%-44s %8.3f s  (cpu %.3f s)\n", what, s, cpu);
  return s;
}

double wcFloor(const std::filesystem::path& file) {
  const auto start = Clock::now();
  const std::string command = "wc -l '" + file.string() + "' >/dev/null";
  if (std::system(command.c_str()) != 0) return 0;
  return secondsSince(start);
}

// With QV_BENCH_KEEP_OUTPUT=DIR, an output is kept there under `name`, to
// compare the outputs of two builds.
void keepOutput(const std::string& name, const std::string& text) {
  const char* keep = std::getenv("QV_BENCH_KEEP_OUTPUT");
  if (!keep) return;
  if (std::FILE* out = std::fopen((std::filesystem::path(keep) / name).c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
}

qv::SegmentTable load(const std::filesystem::path& file) {
  const qv::InterchangeStart start = qv::readInterchangeStart(file);
  return qv::loadX12File(file, start.delimiters, start.isaOffset.value_or(0));
}

int bench837(const std::filesystem::path& file, const std::filesystem::path& ack) {
  const double floor = wcFloor(file);
  std::printf("%-44s %8.3f s  (floor)\n", "wc -l", floor);
  qv::SegmentTable table;
  timed("load", [&] { table = load(file); });
  // Numbered in the file, as the viewer hands a file's claims to the claim
  // list (a file of several sets is merged first).
  const qv::ClaimStartIndex starts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
  qv::listings::ClaimList list;
  timed("claim list lines", [&] { list = qv::listings::buildClaimList(table, starts, {}, {}); });
  std::printf("  %d claim units, %s\n", list.claimCount, list.summary.c_str());
  if (!ack.empty()) {
    const double s = timed("Load 997/999 (notes and error view)",
                           [&] { qv::listings::applyAcknowledgement(list, ack, table, starts, {}); });
    std::printf("  %s  ratio to wc -l %.1f\n", list.summary.c_str(), floor > 0 ? s / floor : 0.0);
  }
  qv::listings::ClaimListCall call;
  call.table = &table;
  call.claimStarts = starts;
  call.file = file;
  for (auto [name, format] : {std::pair{"Format report text", qv::ReportFormat::Text},
                              std::pair{"Format report HTML", qv::ReportFormat::Html},
                              std::pair{"Format report RTF", qv::ReportFormat::Rtf}}) {
    std::string text;
    const double s = timed(name, [&, format = format] { text = qv::listings::claimsReportText(call, format); });
    std::printf("  %zu bytes, ratio to wc -l %.1f\n", text.size(), floor > 0 ? s / floor : 0.0);
    keepOutput("format-" + std::to_string(static_cast<int>(format)) + ".txt", text);
  }
  qv::listings::ClaimDataCall claim;
  claim.table = &table;
  claim.claimStarts = starts;
  claim.claim = list.claimCount;
  claim.claimCount = list.claimCount;
  claim.output = qv::listings::ClaimDataOutput::Text;
  std::string lastClaim;
  timed("open the last claim (its text)", [&] { lastClaim = qv::listings::showClaimData(claim); });
  keepOutput("last-claim.txt", lastClaim);
  return 0;
}

int bench835(const std::filesystem::path& file) {
  const double floor = wcFloor(file);
  std::printf("%-44s %8.3f s  (floor)\n", "wc -l", floor);
  qv::SegmentTable loaded;
  timed("load", [&] { loaded = load(file); });
  const qv::ClaimStartIndex starts = qv::findClaimStarts(loaded, qv::ClaimNumbering::File);
  const qv::listings::RemittanceSource source = qv::listings::makeRemittanceSource(loaded, starts, file, file.parent_path());
  qv::listings::RemittanceListing listing;
  timed("listing rows", [&] { listing = qv::listings::buildRemittanceListing(*source.table); });
  std::printf("  %s\n", qv::listings::listingSummaryLine(listing).c_str());
  const int last = static_cast<int>(listing.claimCount());
  std::size_t lines = 0;
  timed("detail of the last claim (view 1)", [&] {
    lines = qv::listings::remittanceDetailLines(source.claim(last), qv::listings::RemitDetailView::Claim).size();
  });
  std::printf("  %zu lines\n", lines);
  timed("EOB of the last claim", [&] { (void)qv::listings::explanationOfBenefitsLines(source.claim(last)); });
  return 0;
}

// One rendering of the 835 listing written into OUT as a report mode with
// a request naming a file writes it; alone, for its peak memory.
int benchRender835(const std::filesystem::path& file, const std::filesystem::path& out, char kind) {
  const double floor = wcFloor(file);
  std::printf("%-44s %8.3f s  (floor)\n", "wc -l", floor);
  const auto start = Clock::now();
  qv::SegmentTable loaded;
  timed("load", [&] { loaded = load(file); });
  const qv::ClaimStartIndex starts = qv::findClaimStarts(loaded, qv::ClaimNumbering::File);
  const qv::listings::RemittanceSource source =
      qv::listings::makeRemittanceSource(std::make_shared<const qv::SegmentTable>(std::move(loaded)), starts, file,
                                         file.parent_path());
  const qv::ReportFormat format = kind == 'A'   ? qv::ReportFormat::Text
                                  : kind == 'C' ? qv::ReportFormat::Rtf
                                                : qv::ReportFormat::Html;
  std::string error;
  const double s = timed("listing rendering to file", [&] {
    if (!qv::listings::writeRemittanceListingFile(source, format, out, error)) std::fprintf(stderr, "%s\n", error.c_str());
  });
  const double all = secondsSince(start);
  // The writing thread's own share: the part no other thread can take.
  timespec own{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &own);
  std::printf("  this thread's processor time %.3f s (load included)\n",
              static_cast<double>(own.tv_sec) + static_cast<double>(own.tv_nsec) / 1e9);
  std::error_code ec;
  std::printf("  %ju bytes; rendering %.1f x wc -l, load and rendering %.3f s = %.1f x wc -l\n",
              static_cast<std::uintmax_t>(std::filesystem::file_size(out, ec)), floor > 0 ? s / floor : 0.0, all,
              floor > 0 ? all / floor : 0.0);
  return 0;
}

int benchAck(const std::filesystem::path& file, const std::filesystem::path& ack) {
  const double floor = wcFloor(file);
  std::printf("%-44s %8.3f s  (floor)\n", "wc -l", floor);
  auto table = std::make_shared<qv::SegmentTable>();
  timed("load", [&] { *table = load(file); });
  const qv::ClaimStartIndex starts = qv::findClaimStarts(*table, qv::ClaimNumbering::File);
  qv::listings::ClaimList list;
  timed("claim list lines", [&] { list = qv::listings::buildClaimList(*table, starts, {}, {}); });
  // As the window does it: the notes go into the loaded table's store.
  const double s = timed("Load 997/999 (notes and error view)",
                         [&] { qv::listings::applyAcknowledgement(list, ack, *table, starts, {}); });
  std::printf("  %s  ratio to wc -l %.1f\n", list.summary.c_str(), floor > 0 ? s / floor : 0.0);
  return 0;
}

int benchFormat(const std::filesystem::path& file, const std::filesystem::path& out, char kind) {
  const double floor = wcFloor(file);
  std::printf("%-44s %8.3f s  (floor)\n", "wc -l", floor);
  const auto start = Clock::now();
  qv::SegmentTable table;
  timed("load", [&] { table = load(file); });
  qv::listings::ClaimListCall call;
  call.table = &table;
  call.claimStarts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
  call.file = file;
  qv::listings::ReportRequest request;
  request.source = qv::listings::ReportSource::ClaimList;
  request.table = &table;
  // The claims' part timed apart from the segment listing after it.
  double claimsPart = 0;
  request.listing.streamed = [&call, &claimsPart](qv::listings::FormatChoice format,
                                                  qv::listings::ReportStream& stream) {
    const qv::ReportFormat f = format == qv::listings::FormatChoice::A   ? qv::ReportFormat::Text
                               : format == qv::listings::FormatChoice::B ? qv::ReportFormat::Html
                                                                         : qv::ReportFormat::Rtf;
    const auto begun = Clock::now();
    qv::listings::writeClaimsReport(call, f, stream);
    claimsPart = secondsSince(begun);
  };
  request.listing.pdf = [&call, &claimsPart](qv::listings::PdfDocument& pdf,
                                             const qv::listings::ReportReached& reached) {
    const auto begun = Clock::now();
    qv::listings::drawClaimsPdf(call, pdf, reached);
    claimsPart = secondsSince(begun);
  };
  const qv::listings::FormatChoice format = kind == 'A'   ? qv::listings::FormatChoice::A
                                            : kind == 'C' ? qv::listings::FormatChoice::C
                                            : kind == 'D' ? qv::listings::FormatChoice::D
                                                          : qv::listings::FormatChoice::B;
  std::string error;
  const double s = timed("Format report to file", [&] {
    const bool written = format == qv::listings::FormatChoice::D
                             ? qv::listings::writeReportPdfFile(request, out, error)
                             : qv::listings::writeReportFile(request, format, out, error);
    if (!written) std::fprintf(stderr, "%s\n", error.c_str());
  });
  const double all = secondsSince(start);
  std::printf("  of which the claims' part %.3f s\n", claimsPart);
  std::error_code ec;
  std::printf("  %ju bytes; report %.1f x wc -l, load and report %.3f s = %.1f x wc -l\n",
              static_cast<std::uintmax_t>(std::filesystem::file_size(out, ec)), floor > 0 ? s / floor : 0.0, all,
              floor > 0 ? all / floor : 0.0);
  return 0;
}

}  // namespace

// Each file's claim list lines, the file's name before them.
int dumpLines(int count, char** files) {
  for (int i = 0; i < count; ++i) {
    qv::SegmentTable table = load(files[i]);
    qv::listings::ClaimListCall call;
    call.table = &table;
    call.claimStarts = qv::findClaimStarts(table, qv::ClaimNumbering::Set);
    call.file = files[i];
    call.mode = qv::ViewerOutputMode::ListLines;
    const std::string text = qv::listings::showClaimList(call);
    const std::string summary = qv::listings::buildClaimList(table, call.claimStarts, {}, {}).summary;
    std::printf("== %s\n%s-- %s\n", files[i], text.c_str(), summary.c_str());
  }
  return 0;
}

// Each 835 file's three renderings written into a folder.
int dumpRenderings835(const std::filesystem::path& folder, int count, char** files) {
  for (int i = 0; i < count; ++i) {
    const std::filesystem::path file = files[i];
    qv::SegmentTable table = load(file);
    const qv::ClaimStartIndex starts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
    const qv::listings::RemittanceSource source =
        qv::listings::makeRemittanceSource(table, starts, file, file.parent_path());
    for (const qv::ReportFormat format : {qv::ReportFormat::Text, qv::ReportFormat::Html, qv::ReportFormat::Rtf}) {
      const std::filesystem::path out =
          folder / (file.filename().string() + "." + std::to_string(static_cast<int>(format)));
      std::string error;
      if (!qv::listings::writeRemittanceListingFile(source, format, out, error))
        std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
    }
  }
  return 0;
}

int benchSheets835(const std::filesystem::path& file, char kind) {
  const double floor = wcFloor(file);
  std::printf("%-44s %8.3f s  (floor)\n", "wc -l", floor);
  qv::SegmentTable loaded;
  timed("load", [&] { loaded = load(file); });
  const qv::print::RemittanceSheets sheets{&loaded, qv::findClaimStarts(loaded, qv::ClaimNumbering::File),
                                           kind == '0' ? qv::print::RemittanceSheetKind::ExplanationsOfBenefits
                                                       : qv::print::RemittanceSheetKind::RemittanceData,
                                           std::nullopt};
  std::shared_ptr<const qv::print::PageSource> pages;
  const double s = timed("pages counted", [&] { pages = qv::print::remittanceSheetPages(sheets, 2400, 2400); });
  const std::size_t count = pages ? pages->pageCount() : 0;
  std::printf("  %zu pages, ratio to wc -l %.1f\n", count, floor > 0 ? s / floor : 0.0);
  for (std::size_t page : {std::size_t{0}, count / 2, count - 1}) {
    std::size_t items = 0;
    timed(("page " + std::to_string(page + 1) + " drawn").c_str(), [&] { items = pages->page(page).items.size(); });
    std::printf("  %zu items\n", items);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "sheets835") return benchSheets835(argv[2], argc > 3 ? argv[3][0] : '1');
  if (argc >= 4 && std::string(argv[1]) == "renderings835") return dumpRenderings835(argv[2], argc - 3, argv + 3);
  if (argc >= 3 && std::string(argv[1]) == "lines") return dumpLines(argc - 2, argv + 2);
  if (argc >= 4 && std::string(argv[1]) == "format") {
    return benchFormat(argv[2], argv[3], argc > 4 ? argv[4][0] : 'B');
  }
  if (argc >= 4 && std::string(argv[1]) == "render835")
    return benchRender835(argv[2], argv[3], argc > 4 ? argv[4][0] : 'B');
  if (argc >= 4 && std::string(argv[1]) == "ack") return benchAck(argv[2], argv[3]);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s 837 FILE [ACK] | 835 FILE\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  if (kind == "837") return bench837(argv[2], argc > 3 ? argv[3] : "");
  if (kind == "835") return bench835(argv[2]);
  std::fprintf(stderr, "unknown kind %s\n", argv[1]);
  return 2;
}
