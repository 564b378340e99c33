// The program-wide state: a few values every subsystem shares. They live for
// the whole run and are touched only by the one GUI thread, so no locks.
// (The main window itself is kept by the screens: app/screens/main_window.h.)
#pragma once

namespace qv {

struct ProgramState {
  // 1 while a parse or conversion request runs; 0, 1 or 2 as the viewer
  // hub sets it.
  int RunMode = 0;
  // Non-zero silences every progress meter (set by the export option that
  // switches meters off; never reset).
  int MetersOff = 0;
  // Result of the last folder creation: 0 or the negated system error.
  int folderCreationResult = 0;
  // Number of the file of a folder that the Database Parser is parsing.
  int parseFileIndex = 0;
  // Exit status of a batch run: 0 when it succeeded. Anything that makes a
  // run fail sets it (the first failure's status is kept).
  int exitStatus = 0;
};

ProgramState& state();

// The RunMode values a parse or conversion run and the viewer hub set.
inline constexpr int kRunModeInteractive = 0;
inline constexpr int kRunModeParsing = 1;   // a parse or conversion request runs: no raw browser opens
inline constexpr int kRunModeStatusOnly = 2;

// Sets RunMode for as long as it lives and gives the old value back on
// every way out (a run that fails or throws leaves the viewer as it was).
class RunModeScope {
 public:
  explicit RunModeScope(int mode) : previous_(state().RunMode) { state().RunMode = mode; }
  ~RunModeScope() { state().RunMode = previous_; }
  // A run that moves between modes (the viewer hub after a merge) changes
  // the value it holds; the old one still comes back at the end.
  void change(int mode) { state().RunMode = mode; }
  RunModeScope(const RunModeScope&) = delete;
  RunModeScope& operator=(const RunModeScope&) = delete;

 private:
  int previous_;
};

// Records that the run failed with status (kept when one was set already).
void markRunFailed(int status);

}  // namespace qv
