// What the viewer benchmarks share: each measured step runs as a child
// process of the benchmark (so each reports its own peak memory) and prints
// one line: its seconds, its peak memory and what it counted.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Peak resident memory of this process in kilobytes.
inline long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The floor: `wc -l` over the file; prints "seconds peak".
inline int runWc(const std::filesystem::path& file) {
  const auto start = Clock::now();
  const std::string command = "wc -l '" + file.string() + "' >/dev/null";
  if (std::system(command.c_str()) != 0) return 1;
  std::printf("%.3f %ld\n", secondsSince(start), peakKilobytes());
  return 0;
}

// Runs this program in a mode on the file and returns its one line.
inline std::string childLine(const char* self, const char* mode, const std::filesystem::path& file) {
  const std::string command = std::string("'") + self + "' " + mode + " '" + file.string() + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char line[256] = {};
  std::string out = std::fgets(line, sizeof line, pipe) ? line : "";
  pclose(pipe);
  return out;
}

// One result line: time, speed, peak memory and the ratio to the floor.
inline void reportLine(const char* what, double seconds, long kb, double mb, double floorSeconds) {
  std::printf("%-36s %7.3f s %8.1f MB/s  peak %7.1f MB (%.2f x file)  %.2f x floor\n", what, seconds,
              seconds > 0 ? mb / seconds : 0.0, static_cast<double>(kb) / 1024.0,
              static_cast<double>(kb) * 1024.0 / (mb * 1e6), floorSeconds > 0 ? seconds / floorSeconds : 0.0);
}

}  // namespace bench
