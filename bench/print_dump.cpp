// The raw browser's "Print" to "File" on a large 837, end to end through
// the program's screens: a generated 837P (some 100 MB; QV_BENCH_MB sets
// the size) opened with "View X12 File", "View Data" pressed on the claim
// list, "Print" on the raw browser and "Send to:" answered "File" (a
// scripted Ui): the segment dump written. Beside it, in the same run, the
// floor: `wc -l` over the 837. Then "Print All" of a generated 835 of many
// claims drawn into a PDF file (pages per second).
//
// Run by hand: bench_print_dump [file.837]. Without a file one is
// generated with bench/gen_837p.py under /tmp and removed at the end. Uses
// the offscreen platform when no display is set.
#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/screens/register_screens.h"
#include "print_bench_support.h"
#include "platform/kit/scripted_ui.h"
#include "print/remittance_sheets.h"
#include "print/screens/print_sinks.h"
#include "viewer/viewer_hub.h"
#include "x12/delimiters.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

// An 835 of n claims, each with two service lines.
std::string remittanceOf(int claims) {
  std::string x12 =
      "ISA*00*          *00*          *ZZ*PAYER01        *ZZ*SUBMITTER01    *240201*0900*^*00501*000000201*0*T*:~"
      "GS*HP*PAYER01*SUBMITTER01*20240201*0900*201*X*005010X221A1~ST*835*0001~BPR*I*70.00*C*CHK************20240201~"
      "TRN*1*CHK0012345*1999999999~DTM*405*20240201~N1*PR*EXAMPLE HEALTH PLAN~N3*1 PAYER WAY~N4*CHICAGO*IL*60601~"
      "N1*PE*EXAMPLE FAMILY CLINIC*XX*1234567893~LX*1~";
  for (int i = 1; i <= claims; ++i) {
    const std::string n = std::to_string(i);
    x12 += "CLP*PCN" + n + "*1*100*70.00*20.00*12*PAYERCLM" + n + "*11*1~CAS*CO*45*10.00~NM1*QC*1*DOE*JANE*A***MI*MEM" +
           n + "~DTM*050*20240120~SVC*HC:99214:25*60.00*40.00**1~DTM*472*20240115~CAS*PR*3*20.00~AMT*B6*50.00~"
           "SVC*HC:99215*40.00*30.00**1~DTM*472*20240116~";
  }
  return x12 + "SE*1*0001~GE*1*201~IEA*1*000000201~";
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool generated = argc <= 1;
  const fs::path file = benchInput(argc, argv, "/tmp/qv-bench-dump.837p", "100");
  if (file.empty()) return 1;
  const fs::path out = "/tmp/qv-bench-dump.txt";
  const fs::path pdf = "/tmp/qv-bench-sheets.pdf";
  fs::remove(out);

  // The floor: wc -l over the same file, in the same run (read once before,
  // so both find it in the page cache).
  if (std::system(("cat '" + file.string() + "' >/dev/null").c_str()) != 0) return 1;
  const double wcSeconds = wcFloorSeconds(file);
  if (wcSeconds < 0) return 1;

  QApplication app(argc, argv);
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  qv::registerScreens();

  double openSeconds = 0;
  QWidget* list = openClaimList(file, qv::ViewerOutputMode::Interactive, openSeconds);
  if (!list || !press(list, "View Data")) {
    std::fprintf(stderr, "the claim list did not open\n");
    return 1;
  }
  QWidget* browser = topLevel("CTLD70220");
  if (!browser) {
    std::fprintf(stderr, "the raw browser did not open\n");
    return 1;
  }
  ui.answerChoice(1);
  ui.answerText(out.string());
  auto start = Clock::now();
  press(browser, "Print");
  const double printSeconds = secondsSince(start);
  const auto bytes = fs::exists(out) ? fs::file_size(out) : 0;
  const double inputMb = static_cast<double>(fs::file_size(file)) / 1e6;

  // "Print All" of an 835 of many claims, as PDF pages.
  // QV_BENCH_CLAIMS sets the number of claims (2000).
  const int claims = std::getenv("QV_BENCH_CLAIMS") ? std::atoi(std::getenv("QV_BENCH_CLAIMS")) : 2000;
  std::string remit = remittanceOf(claims);
  const qv::InterchangeStart interchange = qv::locateInterchange(remit);
  qv::SegmentTable table;
  const std::size_t count = qv::countTerminators(remit, interchange.delimiters.terminator);
  qv::loadSegmentTable(table, std::move(remit), count, interchange.delimiters, qv::LoopList{}, 0);
  const qv::ClaimStartIndex starts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
  start = Clock::now();
  int pages = 0;
  {
    qv::print::PdfFileSink sink(pdf);
    pages = qv::print::writeRemittanceSheetPages(
        sink, {&table, starts, qv::print::RemittanceSheetKind::RemittanceData, std::nullopt});
  }
  const double pdfSeconds = secondsSince(start);

  std::printf("file            %s (%.1f MB)\n", file.c_str(), inputMb);
  std::printf("wc -l           %8.3f s (floor)\n", wcSeconds);
  std::printf("open claim list %8.3f s\n", openSeconds);
  std::printf("Print to File   %8.3f s  %ju bytes  %.0f MB/s  (%.2f x wc -l)\n", printSeconds,
              static_cast<std::uintmax_t>(bytes), inputMb / printSeconds, printSeconds / wcSeconds);
  std::printf("Print All PDF   %8.3f s  %d claims, %d pages, %.0f pages/s, %.1f MB\n", pdfSeconds, claims, pages,
              pages / pdfSeconds, fs::exists(pdf) ? static_cast<double>(fs::file_size(pdf)) / 1e6 : 0.0);
  std::printf("peak memory     %ld MB\n", peakKilobytes() / 1024);
  fs::remove(out);
  fs::remove(pdf);
  if (generated) fs::remove(file);
  return bytes > 0 ? 0 : 1;
}
