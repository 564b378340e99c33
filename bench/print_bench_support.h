// What the printing benchmarks share beside the viewer benchmarks' clock
// and peak memory (child_runs.h): the program's windows by name and their
// buttons.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "child_runs.h"
#include "viewer/viewer_hub.h"

namespace bench {

// The visible top-level window with this object name, or nullptr.
inline QWidget* topLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}

// The window's button with this caption, or nullptr.
inline QPushButton* buttonOf(QWidget* window, const char* caption) {
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (b->text() == caption) return b;
  return nullptr;
}

// Clicks the window's button with this caption; false when it has none.
inline bool press(QWidget* window, const char* caption) {
  QPushButton* b = buttonOf(window, caption);
  if (!b) return false;
  b->click();
  QApplication::processEvents();
  return true;
}

// The 837P a benchmark measures: the file named on its command line, else
// `generated`, made with bench/gen_837p.py (QV_BENCH_MB megabytes, else
// defaultMegabytes) when it is not there yet. Empty when it cannot be made.
inline std::filesystem::path benchInput(int argc, char** argv, const std::filesystem::path& generated,
                                        const char* defaultMegabytes) {
  if (argc > 1) return argv[1];
  const char* megabytes = std::getenv("QV_BENCH_MB") ? std::getenv("QV_BENCH_MB") : defaultMegabytes;
  if (!std::filesystem::exists(generated)) {
    const std::string command = "python3 '" + (std::filesystem::path(QV_SOURCE_DIR) / "bench/gen_837p.py").string() +
                                "' '" + generated.string() + "' " + megabytes;
    if (std::system(command.c_str()) != 0) return {};
  }
  return generated;
}

// The floor, measured in the same run: seconds of `wc -l` over the file;
// negative when it could not run.
inline double wcFloorSeconds(const std::filesystem::path& file) {
  const auto start = Clock::now();
  if (std::system(("wc -l '" + file.string() + "' >/dev/null").c_str()) != 0) return -1;
  return secondsSince(start);
}

// Opens the file's claim list as "View X12 File" does and gives its window
// (nullptr when none opened) and the seconds it took.
inline QWidget* openClaimList(const std::filesystem::path& file, qv::ViewerOutputMode mode, double& seconds) {
  const auto start = Clock::now();
  qv::viewX12File("P", 0, "", file, {}, mode);
  QApplication::processEvents();
  seconds = secondsSince(start);
  return topLevel("CTLD70206");
}

}  // namespace bench
