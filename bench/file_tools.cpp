// The X12 file tools end to end through their menu actions, the file
// pickers answered by a script. Prints the seconds from the menu action to
// the finished work (de-identifier) or the filled window (information,
// compare), the longest pause of the window's event loop meanwhile, and for
// the DBF viewer the seconds until the grid showed its last record. Run by
// hand under /usr/bin/time -v (bench/file_tools.sh); never a test.
//
//   bench_file_tools deid FILE
//   bench_file_tools info FILE
//   bench_file_tools compare BASE OTHER
//   bench_file_tools dbf TABLE
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/main_actions.h"
#include "app/screens/register_screens.h"
#include "platform/kit/scripted_ui.h"
#include "tools/screens/dbf_viewer_window.h"
#include "tools/screens/file_compare_window.h"
#include "tools/screens/file_info_window.h"

namespace fs = std::filesystem;

namespace {

// The longest time between two ticks of a 10 ms timer: how long the window
// could not answer.
class PauseMeter {
 public:
  PauseMeter() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.elapsed();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
    clock_.start();
    timer_.start(10);
  }
  qint64 longestMs() const { return longest_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

template <typename Window>
Window* openedWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) return dynamic_cast<Window*>(w);
  return nullptr;
}

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s deid|info|compare|dbf FILE [OTHER]\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  qv::registerScreens();
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  const std::string mode = argv[1];
  const fs::path file = fs::absolute(argv[2]);
  qv::ShellContext ctx;
  ctx.workingFolder = file.parent_path().string();
  ctx.startFolder = ctx.workingFolder;
  settle();

  PauseMeter pauses;
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> finished;
  std::uintmax_t bytes = fs::file_size(file);
  if (mode == "deid") {
    ui.answerText(file.string());
    ui.answerYes();  // replace a copy of an earlier run
    qv::menuDeIdentifier(ctx);
  } else if (mode == "info") {
    qv::menuFileInformation(ctx);
    auto* window = openedWindow<qv::FileInformationWindow>("o65200");
    if (!window) return 1;
    ui.answerText(file.string());
    window->selectFile();
    settle();
    std::printf("tree nodes %zu, claims shown %s\n", window->information()->tree.size(),
                window->findChild<QWidget*>("oClaims")->property("text").toString().toStdString().c_str());
  } else if (mode == "compare") {
    if (argc < 4) return 2;
    bytes += fs::file_size(argv[3]);
    qv::menuFileCompare(ctx);
    auto* window = openedWindow<qv::FileCompareWindow>("o63400");
    if (!window) return 1;
    ui.answerText(file.string());
    ui.answerText(fs::absolute(argv[3]).string());
    window->selectFiles();
    settle();
    std::printf("report lines %d\n", window->report()->model()->rowCount());
    finished = std::chrono::steady_clock::now();
    // What the user waits for when opening the list of every position
    // (after the figure above).
    QElapsedTimer opening;
    opening.start();
    QTreeView* tree = window->comparisonTree();
    tree->expand(tree->model()->index(0, 0, tree->model()->index(0, 0)));
    settle();
    std::printf("opening \"Segment Data\" (%d positions): %lld ms\n",
                tree->model()->rowCount(tree->model()->index(0, 0, tree->model()->index(0, 0))),
                static_cast<long long>(opening.elapsed()));
  } else if (mode == "dbf") {
    std::string last;
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<qv::DbfViewerDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      QTableView* grid = dialog->grid();
      grid->scrollToBottom();
      const QModelIndex cell = grid->model()->index(grid->model()->rowCount() - 1, 2);
      grid->setCurrentIndex(cell);
      settle();
      last = cell.data().toString().toStdString() + " (record " + std::to_string(cell.row() + 1) + ")";
      dialog->close();
    });
    ui.answerText(file.string());
    qv::menuDbfViewer(ctx);  // asks for the table in the current folder
    std::printf("last record's first field: %s\n", last.c_str());
  }
  const double seconds =
      std::chrono::duration<double>(finished.value_or(std::chrono::steady_clock::now()) - start).count();
  std::printf("%s: %.3f s, %.1f MB/s, longest event-loop pause %lld ms, alerts %zu\n", mode.c_str(), seconds,
              double(bytes) / 1e6 / seconds, static_cast<long long>(pauses.longestMs()), ui.promptsOf("alert").size());
  for (const auto& a : ui.promptsOf("alert")) std::printf("  alert: %s\n", a.text.c_str());
  return 0;
}
