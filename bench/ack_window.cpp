// "Load 997/999" through the claim list window on a large 837: the window
// opened as the user opens it, then the button clicked with the given
// acknowledgement file picked (the program's own screens and meter).
// Prints the longest time the screens' event loop went without turning
// from the click to the list redrawn (what the user feels as a freeze; a
// timer ticks every 5 ms), the seconds from the click to the list
// redrawn, the peak memory before and after, the summary and line 1.
//
//   bench_ack_window FILE.837 FILE.999 [LINES]
//
// With LINES, the summary and every line of the list after the load are
// written there, to compare two builds' results.
//
// Files: bench/gen_837p.py, bench/gen_999.py. Run by hand under
// /usr/bin/time -v; never a test. Uses the offscreen platform when no
// display is set.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/screens/register_screens.h"
#include "child_runs.h"
#include "platform/kit/qt/application.h"
#include "platform/kit/qt/qt_ui.h"
#include "viewer/viewer_hub.h"

namespace {

using bench::Clock;
using bench::peakKilobytes;
using bench::secondsSince;

// The desktop Ui that picks the acknowledgement file when asked for one
// and answers its default to a question.
class AckUi : public qv::kit::QtUi {
 public:
  std::string ack;
  bool askYesNo(const std::string&, const std::string&, bool defaultAnswer) override { return defaultAnswer; }
  std::string pickOpenFile(const std::string&, const std::string&, const std::string&) override { return ack; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_ack_window FILE.837 FILE.999\n");
    return 2;
  }
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  qv::kit::KitApplication app(argc, argv);
  AckUi desktop;
  desktop.ack = argv[2];
  qv::UiScope scope(desktop);
  qv::registerScreens();
  const auto opened = Clock::now();
  qv::viewX12File("P", 0, "", argv[1], {}, qv::ViewerOutputMode::Interactive);
  QApplication::processEvents();
  const double openSeconds = secondsSince(opened);
  QWidget* list = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "CTLD70206" && w->isVisible()) list = w;
  auto* load = list ? list->findChild<QPushButton*>("Load 997/999") : nullptr;
  auto* lines = list ? list->findChild<QTreeView*>("Claim") : nullptr;
  if (!load || !lines) return 1;
  const long before = peakKilobytes();

  // The longest stretch without a tick of the screens' event loop.
  Clock::time_point lastTick = Clock::now();
  double longest = 0;
  QTimer ticks;
  ticks.setInterval(5);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double>(now - lastTick).count());
    lastTick = now;
  });
  ticks.start();
  const auto start = Clock::now();
  lastTick = start;
  load->click();
  QApplication::processEvents();  // the list redrawn in the error view
  const double seconds = secondsSince(start);
  longest = std::max(longest, secondsSince(lastTick));
  ticks.stop();
  const std::string summary = list->findChild<QLabel*>("osummary")->text().toStdString();
  std::printf("claim list opened: %.3f s\n", openSeconds);
  std::printf("Load 997/999: %.3f s to the list redrawn, longest without the event loop %.3f s, peak %.1f MB "
              "before, %.1f MB after\n  summary \"%s\"\n  line 1 \"%s\"\n",
              seconds, longest, static_cast<double>(before) / 1024, static_cast<double>(peakKilobytes()) / 1024,
              summary.c_str(), lines->model()->index(0, 0).data().toString().toStdString().c_str());
  if (argc > 3) {
    std::ofstream out(argv[3], std::ios::binary);
    out << summary << '\n';
    for (int row = 0; row < lines->model()->rowCount(); ++row)
      out << lines->model()->index(row, 0).data().toString().toStdString() << '\n';
  }
  return 0;
}
