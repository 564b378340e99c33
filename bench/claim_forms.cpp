// The claim list's "CMS-1500" → "PDF" on a generated 837P of some 10,000
// claims, end to end through the program's screens: the file opened with
// "View X12 File", the claim list's "CMS-1500" pressed, the output chooser
// answered "PDF" (a scripted Ui), test.pdf written. Beside it, in the same
// run, the floor: `wc -l` over the 837. Also the text pages (mode 106) of
// the same claims.
//
// Run by hand: bench_claim_forms [file.837]. Without a file one is
// generated with bench/gen_837p.py under /tmp (QV_BENCH_MB, default 4.6:
// about 10,000 claims) and removed at the end. Works in /tmp (test.pdf is
// written in the current folder). Uses the offscreen platform when no
// display is set.
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/screens/register_screens.h"
#include "forms/form_outputs.h"
#include "listings/claims/claim_list.h"
#include "listings/common/report_formatter.h"
#include "platform/kit/launcher.h"
#include "platform/kit/scripted_ui.h"
#include "viewer/viewer_hub.h"

#include "print_bench_support.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::peakKilobytes;
using bench::secondsSince;
using bench::buttonOf;
using bench::openClaimList;
using bench::benchInput;
using bench::wcFloorSeconds;

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool generated = argc <= 1;
  const fs::path input = benchInput(argc, argv, "/tmp/qv-bench-forms.837p", "4.6");
  if (input.empty()) return 1;
  const fs::path file = fs::absolute(input);  // the run changes into its own folder below
  const fs::path work = "/tmp/qv-bench-forms";
  fs::create_directories(work);
  fs::current_path(work);
  fs::remove(work / "test.pdf");

  const double wcSeconds = wcFloorSeconds(file);
  if (wcSeconds < 0) return 1;

  QApplication app(argc, argv);
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  qv::registerScreens();
  qv::listings::registerFormatChooser({});  // the chooser's answer comes from the script
  qv::LaunchRecorder launches;               // test.pdf is not opened in a viewer

  double openSeconds = 0;
  QWidget* list = openClaimList(file, qv::ViewerOutputMode::Test, openSeconds);
  if (!list) {
    std::fprintf(stderr, "the claim list did not open\n");
    return 1;
  }
  QPushButton* forms = buttonOf(list, "CMS-1500");
  if (!forms) {
    std::fprintf(stderr, "no CMS-1500 button\n");
    return 1;
  }
  ui.answerChoice(1);  // "PDF"
  auto start = Clock::now();
  forms->click();
  const double pdfSeconds = secondsSince(start);
  const auto pdfBytes = fs::exists(work / "test.pdf") ? fs::file_size(work / "test.pdf") : 0;
  std::string pagesLine;
  if (FILE* pipe = popen(("pdfinfo '" + (work / "test.pdf").string() + "' | grep Pages:").c_str(), "r")) {
    char buffer[128];
    while (fgets(buffer, sizeof buffer, pipe)) pagesLine += buffer;
    pclose(pipe);
  }
  const int pages = pagesLine.empty() ? 0 : std::atoi(pagesLine.c_str() + pagesLine.find(':') + 1);

  std::printf("file             %s (%.1f MB)\n", file.c_str(), static_cast<double>(fs::file_size(file)) / 1e6);
  std::printf("wc -l            %8.3f s (floor)\n", wcSeconds);
  std::printf("open claim list  %8.3f s\n", openSeconds);
  std::printf("CMS-1500 -> PDF  %8.3f s  %d pages, %.0f pages/s, %.1f MB  (%.1f x wc -l)\n", pdfSeconds, pages,
              pages / pdfSeconds, static_cast<double>(pdfBytes) / 1e6, pdfSeconds / wcSeconds);
  std::printf("peak memory      %ld MB\n", peakKilobytes() / 1024);
  fs::remove(work / "test.pdf");
  if (generated) fs::remove(file);
  return pdfBytes > 0 ? 0 : 1;
}
