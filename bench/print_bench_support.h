// What the printing benchmarks share: a clock, the run's peak memory and
// the program's windows by name.
#pragma once

#include <sys/resource.h>

#include <QApplication>
#include <QWidget>
#include <chrono>

namespace qvbench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The largest resident size of the run so far, in kilobytes.
inline long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The visible top-level window with this object name, or nullptr.
inline QWidget* topLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}

}  // namespace qvbench
