// Small pieces the benchmarks that drive the program's screens share: a
// clock, the peak memory and finding a window.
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

// The peak resident memory of the process so far, in kilobytes.
inline long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The visible top-level window of that object name, nullptr when none.
inline QWidget* topLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}

}  // namespace qvbench
