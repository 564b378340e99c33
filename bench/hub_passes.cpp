// The viewer hub on files of many parts, as the user meets them: the
// program's screens registered, the desktop Ui, the offscreen platform when
// no display is set. One child run per mode prints "seconds peak-KB" and
// what it counted:
//
//   open FILE    the interactive hub up to its first dialog painted (the
//                interchange or set selector, which is then closed: the
//                user left), or up to the set's window painted when none
//                is asked; prints the seconds to that point, the peak
//                memory, the rows of the dialog's (or window's) list and the
//                windows open.
//   export FILE  the batch export, taking every interchange in turn.
//   noisa FILE   a file that is not X12: refused from its start (alerts
//                taken silently, questions answered no).
//
// bench/hub_passes.sh runs them with the `wc -l` floor beside each. Run by
// hand; never a test.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/screens/register_screens.h"
#include "child_runs.h"
#include "platform/kit/qt/qt_ui.h"
#include "viewer/viewer_hub.h"

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::peakKilobytes;
using bench::secondsSince;

class BenchUi : public qv::kit::QtUi {
 public:
  bool quiet = false;
  bool askYesNo(const std::string& title, const std::string& text, bool defaultAnswer) override {
    return quiet ? false : QtUi::askYesNo(title, text, defaultAnswer);
  }
  void alert(const std::string& text, const std::string& title) override {
    if (!quiet) QtUi::alert(text, title);
  }
};

int run(const std::string& mode, const fs::path& file, int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  BenchUi desktop;
  desktop.quiet = mode != "open";
  qv::UiScope scope(desktop);
  qv::registerScreens();
  const auto start = Clock::now();
  double toDialog = -1;
  long listRows = -1;
  // The first modal dialog, once painted, is timed, counted and closed.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || toDialog >= 0) return;
    QApplication::processEvents();
    toDialog = secondsSince(start);
    for (QAbstractItemView* view : modal->findChildren<QAbstractItemView*>())
      if (view->model()) listRows = std::max<long>(listRows, view->model()->rowCount());
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  });
  watch.start(0);
  qv::ParseRequest request;
  if (mode == "export")
    qv::viewX12File("P", 0, "", file, {}, qv::ViewerOutputMode::Export, {}, true, &request);
  else
    qv::viewX12File("P", 0, "", file, {}, qv::ViewerOutputMode::Interactive, {}, mode == "noisa");
  QApplication::processEvents();  // the windows painted
  const double seconds = toDialog >= 0 ? toDialog : secondsSince(start);
  int windows = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    ++windows;
    // Without a dialog: the rows of the window's list.
    if (toDialog < 0)
      for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>())
        if (view->model()) listRows = std::max<long>(listRows, view->model()->rowCount());
  }
  std::printf("%.3f %ld %ld %d\n", seconds, peakKilobytes(), listRows, windows);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "open") != 0 && std::strcmp(argv[1], "export") != 0 &&
                    std::strcmp(argv[1], "noisa") != 0)) {
    std::fprintf(stderr, "usage: bench_hub_passes open|export|noisa FILE\n");
    return 2;
  }
  return run(argv[1], argv[2], argc, argv);
}
