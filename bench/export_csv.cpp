// The claim list's "Export" to CSV on a large 837, end to end through the
// program's screens: a generated 837P (some 100 MB; QV_BENCH_MB sets the
// size) opened with "View X12 File", "Export" pressed on the claim list,
// the format answered "CSV" and the file name given (a scripted Ui), the
// field selection taken with its default map, and "Begin" measured until
// the CSV file is closed. Beside it, in the same run, the floor: `wc -l`
// over the 837.
//
// Run by hand: bench_export_csv [file.837]. Without a file one is generated
// with bench/gen_837p.py under /tmp and removed at the end. Uses the
// offscreen platform when no display is set.
#include <QApplication>
#include <QPushButton>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/screens/register_screens.h"
#include "export/field_selection.h"
#include "listings/common/report_formatter.h"
#include "platform/kit/scripted_ui.h"
#include "print_bench_support.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

// Processor time of the process so far, every thread: on a machine shared
// with other work it varies far less than the wall time.
double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool generated = argc <= 1;
  const fs::path file = benchInput(argc, argv, "/tmp/qv-bench-export.837p", "100");
  if (file.empty()) return 1;
  const fs::path out = "/tmp/qv-bench-export.csv";
  fs::remove(out);
  // The export's logs (temp.log, export.log, v7map.log) go to the current
  // folder: a scratch folder, not the caller's.
  const fs::path input = fs::absolute(file);
  const fs::path work = "/tmp/qv-bench-export-work";
  fs::create_directories(work);
  fs::current_path(work);

  const double wcSeconds = wcFloorSeconds(file);
  if (wcSeconds < 0) return 1;

  QApplication app(argc, argv);
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  qv::registerScreens();
  // The format chooser answered by the scripted Ui ("CSV" first).
  qv::listings::registerFormatChooser({});
  // The dialog's state as "Export" opened it (the scripted Ui shows no
  // window): the default map, CSV, header on.
  std::shared_ptr<qv::exporting::FieldSelection> selection;
  qv::exporting::registerFieldSelectionWindow(
      [&](std::shared_ptr<qv::exporting::FieldSelection> state) { selection = std::move(state); });

  double openSeconds = 0;
  ui.answerNo();  // the sets shown together, in one claim list
  QWidget* list = openClaimList(input, qv::ViewerOutputMode::InteractiveWithOutputs, openSeconds);
  if (!list || !buttonOf(list, "Export")) {
    std::fprintf(stderr, "the claim list did not open\n");
    return 1;
  }
  if (ui.pendingAnswers() > 0) ui.clear();  // one set: nothing was asked
  // Beside the export: the last claim opened from the list ("Select"), until
  // its claim data window is shown.
  double claimSeconds = -1;
  if (auto* lines = list->findChild<QTreeView*>("Claim"); lines && lines->model()->rowCount() > 0) {
    lines->setCurrentIndex(lines->model()->index(lines->model()->rowCount() - 1, 0));
    auto start = Clock::now();
    buttonOf(list, "Select")->click();
    QApplication::processEvents();
    if (QWidget* claim = topLevel("CTLD70203")) {
      claimSeconds = secondsSince(start);
      claim->close();
    }
  }
  ui.answerChoice(0);  // CSV
  auto start = Clock::now();
  buttonOf(list, "Export")->click();
  const double dialogSeconds = secondsSince(start);
  if (!selection) {
    std::fprintf(stderr, "the field selection did not open\n");
    return 1;
  }
  qv::exporting::toggleHeader(*selection);
  ui.answerText(out.string());
  start = Clock::now();
  const double cpuBefore = processorSeconds();
  qv::exporting::beginExport(*selection);
  const double exportSeconds = secondsSince(start);
  const double exportCpu = processorSeconds() - cpuBefore;
  const auto bytes = fs::exists(out) ? fs::file_size(out) : 0;
  const double megabytes = static_cast<double>(fs::file_size(input)) / 1e6;
  start = Clock::now();
  std::system(("wc -l '" + out.string() + "'").c_str());

  std::printf("file            %s (%.1f MB)\n", file.c_str(), megabytes);
  std::printf("wc -l           %8.3f s (floor)\n", wcSeconds);
  std::printf("open claim list %8.3f s\n", openSeconds);
  std::printf("open last claim %8.3f s  (\"Select\" to its window shown)\n", claimSeconds);
  std::printf("Export dialog   %8.3f s  %zu fields\n", dialogSeconds, selection->selection.size());
  std::printf("Begin to closed %8.3f s  %ju bytes, %.0f MB/s of the 837 (%.2f x wc -l)\n", exportSeconds,
              static_cast<std::uintmax_t>(bytes), megabytes / exportSeconds, exportSeconds / wcSeconds);
  std::printf("  processor     %8.3f s  (every thread, user and system)\n", exportCpu);
  std::printf("peak memory     %ld MB\n", peakKilobytes() / 1024);
  if (!std::getenv("QV_BENCH_KEEP_OUTPUT")) fs::remove(out);  // kept to compare the output of two builds
  fs::remove_all(work);
  if (generated) fs::remove(input);
  return bytes > 0 ? 0 : 1;
}
