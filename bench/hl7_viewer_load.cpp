// Opening a large HL7 file in the HL7 viewer: a file of repeated ADT^A01
// messages (bench/gen_hl7_adt.py; 50 MB unless QV_BENCH_MB says otherwise)
// is written to /tmp, then three child runs each report their time and
// their own peak memory (getrusage):
//
//   wc      `wc -l` over the file: the floor, reading every byte once;
//   load    the load into the message (read in blocks, cut into segments),
//           the library part of the path;
//   screen  the path the user runs after picking the file: the viewer with
//           the program's screens registered, the Qt meter, the load off
//           the GUI thread, up to the filled grid painted.
//
// Run by hand: bench_hl7_viewer_load [file]. With a file, that file is used
// and kept; without one the generated file is removed at the end, unless
// QV_BENCH_FILE names where to write and keep it. The screen run uses the
// offscreen platform when no display is set.
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/screens/register_screens.h"
#include "child_runs.h"
#include "platform/kit/qt/qt_ui.h"
#include "tools/hl7_viewer.h"

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::secondsSince;
using bench::peakKilobytes;

int runLoad(const fs::path& file) {
  const auto start = Clock::now();
  const auto message = qv::loadHl7Message(file);
  if (!message) return 1;
  std::printf("%.3f %ld %zu\n", secondsSince(start), peakKilobytes(), message->segmentCount());
  return 0;
}

// Waits for the viewer dialog, paints it and closes it; reports the time
// from the call to the painted grid and the grid's line count.
void whenViewerShows(Clock::time_point start, double& seconds, int& rows) {
  QTimer::singleShot(1, [&seconds, &rows, start] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != "o61400") {
      whenViewerShows(start, seconds, rows);
      return;
    }
    modal->repaint();
    seconds = secondsSince(start);
    if (auto* grid = modal->findChild<QTableView*>("HL7 Message Data")) rows = grid->model()->rowCount();
    static_cast<QDialog*>(modal)->reject();
  });
}

int runScreen(const fs::path& file, int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  qv::kit::QtUi desktop;
  qv::UiScope scope(desktop);
  qv::registerScreens();
  double seconds = 0;
  int rows = 0;
  const auto start = Clock::now();
  whenViewerShows(start, seconds, rows);
  qv::openHl7Viewer(file.parent_path(), file);
  std::printf("%.3f %ld %d\n", seconds, peakKilobytes(), rows);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    const std::string mode = argv[1];
    if (mode == "wc") return bench::runWc(argv[2]);
    if (mode == "load") return runLoad(argv[2]);
    if (mode == "screen") return runScreen(argv[2], argc, argv);
  }
  fs::path file;
  const bool generated = argc < 2;
  if (generated) {
    const char* mb = std::getenv("QV_BENCH_MB");
    const char* keep = std::getenv("QV_BENCH_FILE");
    file = keep && *keep ? fs::path(keep)
                         : fs::temp_directory_path() / ("qv_hl7_bench_" + std::to_string(::getpid()) + ".hl7");
    const std::string generator = fs::path(QV_BENCH_SOURCE_DIR) / "gen_hl7_adt.py";
    const std::string command =
        "python3 '" + generator + "' '" + file.string() + "' " + std::string(mb ? mb : "50");
    if (std::system(command.c_str()) != 0) return 1;
  } else {
    file = argv[1];
  }
  const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
  std::printf("file %s: %.1f MB\n", file.c_str(), mb);

  double wcSeconds = 0, loadSeconds = 0, screenSeconds = 0;
  long wcKb = 0, loadKb = 0, screenKb = 0;
  std::size_t segments = 0;
  int rows = 0;
  std::sscanf(bench::childLine(argv[0], "wc", file).c_str(), "%lf %ld", &wcSeconds, &wcKb);
  std::sscanf(bench::childLine(argv[0], "load", file).c_str(), "%lf %ld %zu", &loadSeconds, &loadKb, &segments);
  std::sscanf(bench::childLine(argv[0], "screen", file).c_str(), "%lf %ld %d", &screenSeconds, &screenKb, &rows);

  auto report = [&](const char* what, double seconds, long kb) { bench::reportLine(what, seconds, kb, mb, wcSeconds); };
  report("floor: wc -l", wcSeconds, wcKb);
  report("load into the message", loadSeconds, loadKb);
  report("viewer to the filled grid painted", screenSeconds, screenKb);
  std::printf("%zu segments loaded, %d grid lines\n", segments, rows);
  const char* keep = std::getenv("QV_BENCH_FILE");
  if (generated && !(keep && *keep)) fs::remove(file);
  return 0;
}
