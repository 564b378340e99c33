// The claim list's "Print" to "File" on a large 837, end to end through the
// program's screens: a generated 837P (some 100 MB; QV_BENCH_MB sets the
// size) opened with "View X12 File", "Print" pressed on the claim list and
// "Send to:" answered "File" (a scripted Ui), the text file written. Beside
// it, in the same run, the floor: `wc -l` over the 837. Then "Printer":
// the time from the click to the preview shown and answering events, the
// pages it drew, the last page shown, and "Save as PDF" from it with the
// longest wait between two event rounds meanwhile. Last, the same report's
// pages drawn into a PDF file (pages per second).
//
// Run by hand: bench_print_lines [file.837]. Without a file one is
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
#include "listings/common/claim_list_services.h"
#include "platform/kit/scripted_ui.h"
#include "print/line_report.h"
#include "print/screens/print_sinks.h"
#include "viewer/viewer_hub.h"


namespace fs = std::filesystem;
using namespace bench;

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool generated = argc <= 1;
  const fs::path file = benchInput(argc, argv, "/tmp/qv-bench-print.837p", "100");
  if (file.empty()) return 1;
  const fs::path out = "/tmp/qv-bench-print.txt";
  const fs::path pdf = "/tmp/qv-bench-print.pdf";
  fs::remove(out);

  // The floor: wc -l over the same file, in the same run.
  const double wcSeconds = wcFloorSeconds(file);
  if (wcSeconds < 0) return 1;

  QApplication app(argc, argv);
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  qv::registerScreens();

  double openSeconds = 0;
  QWidget* list = openClaimList(file, qv::ViewerOutputMode::Interactive, openSeconds);
  if (!list) {
    std::fprintf(stderr, "the claim list did not open\n");
    return 1;
  }
  QPushButton* print = buttonOf(list, "Print");
  ui.answerChoice(1);
  ui.answerText(out.string());
  auto start = Clock::now();
  print->click();
  const double printSeconds = secondsSince(start);
  const auto bytes = fs::exists(out) ? fs::file_size(out) : 0;

  // "Printer": from the click to the preview shown and answering events.
  ui.answerChoice(0);
  start = Clock::now();
  print->click();
  QApplication::processEvents();
  const double previewSeconds = secondsSince(start);
  qv::print::PrintPreview* preview = qv::print::lastPrintPreview();
  const bool previewShown = preview && preview->isVisible();
  const int drawnAtOpen = preview ? preview->pagesDrawn() : 0;
  // Going to the last page draws only the pages then in view.
  start = Clock::now();
  if (preview) preview->showPage(preview->pageCount());
  QApplication::processEvents();
  const double lastPageSeconds = secondsSince(start);

  // "Save as PDF" from the preview: the pages are drawn on a worker while
  // the window answers; the longest wait between two event rounds is the
  // longest the user would wait for it.
  const fs::path previewPdf = "/tmp/qv-bench-preview.pdf";
  double savedSeconds = 0;
  double longestGap = 0;
  if (preview) {
    start = Clock::now();
    preview->saveAsPdf(previewPdf);
    auto round = Clock::now();
    while (preview->busy()) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      longestGap = std::max(longestGap, secondsSince(round));
      round = Clock::now();
    }
    savedSeconds = secondsSince(start);
  }

  // The same lines as PDF pages (the claim list's report, portrait).
  std::vector<std::string> lines;
  {
    std::string text;
    std::FILE* f = std::fopen(out.c_str(), "rb");
    char buffer[1 << 16];
    for (std::size_t n; f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    if (f) std::fclose(f);
    std::size_t from = 0;
    for (std::size_t crlf; (crlf = text.find("\r\n", from)) != std::string::npos; from = crlf + 2)
      lines.emplace_back(text, from, crlf - from);
  }
  start = Clock::now();
  qv::print::PdfFileSink sink(pdf);
  const int pages = qv::print::writeLineReportPages(
      sink, {&lines, lines.size(), "X12 837 Claim Data", qv::print::PageOrientation::Portrait, true, std::nullopt});
  const double pdfSeconds = secondsSince(start);

  std::printf("file            %s (%.1f MB)\n", file.c_str(), static_cast<double>(fs::file_size(file)) / 1e6);
  std::printf("wc -l           %8.3f s (floor)\n", wcSeconds);
  std::printf("open claim list %8.3f s\n", openSeconds);
  std::printf("Print to File   %8.3f s  %zu lines, %ju bytes  (%.2f x wc -l)\n", printSeconds, lines.size(),
              static_cast<std::uintmax_t>(bytes), printSeconds / wcSeconds);
  std::printf("open + Print    %8.3f s  (%.2f x wc -l)\n", openSeconds + printSeconds,
              (openSeconds + printSeconds) / wcSeconds);
  std::printf("Printer preview %8.3f s  %s (%.2f x wc -l)\n", previewSeconds, previewShown ? "shown" : "NOT shown",
              previewSeconds / wcSeconds);
  std::printf("  pages drawn at open %d; last page shown in %.3f s\n", drawnAtOpen, lastPageSeconds);
  std::printf("Save as PDF     %8.3f s  from the preview, %.1f MB; longest event wait %.3f s\n", savedSeconds,
              fs::exists(previewPdf) ? static_cast<double>(fs::file_size(previewPdf)) / 1e6 : 0.0, longestGap);
  std::printf("PDF pages       %8.3f s  %d pages, %.0f pages/s, %.1f MB\n", pdfSeconds, pages, pages / pdfSeconds,
              fs::exists(pdf) ? static_cast<double>(fs::file_size(pdf)) / 1e6 : 0.0);
  std::printf("peak memory     %ld MB\n", peakKilobytes() / 1024);
  fs::remove(out);
  fs::remove(pdf);
  std::fflush(stdout);
  if (fs::exists(previewPdf)) (void)std::system(("pdfinfo '" + previewPdf.string() + "' 2>/dev/null | grep Pages").c_str());
  fs::remove(previewPdf);
  if (generated) fs::remove(file);
  return bytes > 0 ? 0 : 1;
}
