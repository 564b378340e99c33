// Runs of the quorvane program started side by side, each in a folder of
// its own, for tests of what two runs do to one table. Each run has no
// display (the offscreen platform), its output thrown away, and the given
// runtime folder.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qvtest {

class ProgramRuns {
 public:
  struct Run {
    std::filesystem::path folder;    // the run's current folder
    std::vector<std::string> args;   // the words after the program's name
  };

  // Starts every run at once.
  ProgramRuns(const std::filesystem::path& program, const std::vector<Run>& runs,
              const std::filesystem::path& runtimeFolder);
  // Waits for the runs still going.
  ~ProgramRuns();
  ProgramRuns(const ProgramRuns&) = delete;
  ProgramRuns& operator=(const ProgramRuns&) = delete;

  // Polls until every run holds the file open (a name relative to the
  // run's folder: its source, which a run keeps open while it reads and
  // waits for its tables). False when a run ended first or the deadline
  // passed.
  bool waitUntilEachHasOpen(const std::string& file, std::chrono::milliseconds deadline);

  // Polls until the condition holds. False when a run ended first or the
  // deadline passed.
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

  // How many descriptors the run (0 for the first started) has open on the
  // file (a path as given, not taken relative to the run's folder).
  int descriptorsOn(std::size_t run, const std::filesystem::path& file) const;

  // Whether the run holds an open-file-description write lock (fcntl
  // F_OFD_SETLK) on some byte of the file.
  bool holdsOfdWriteLock(std::size_t run, const std::filesystem::path& file) const;

  // Waits for every run to end; their exit statuses in the order started
  // (-1 for a run that did not start or ended by a signal).
  std::vector<int> finish();

 private:
  std::vector<std::filesystem::path> folders_;
  std::vector<pid_t> pids_;
  std::vector<int> statuses_;
};

}  // namespace qvtest
