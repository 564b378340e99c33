// The program-wide state: a few values every subsystem shares. They live for
// the whole run and are touched only by the one GUI thread, so no locks.
// (The main window itself is kept by the screens: app/screens/main_window.h.)
#pragma once

namespace qv {

// What the program is busy with, as the parse runs and the viewer hub tell
// the screens they open. The numbers are the values the state had when it
// was a number, kept so that a value named in an issue reads the same.
enum class RunMode {
  Interactive = 0,  // the user at the screens: a screen may open its windows
  Parsing = 1,      // a parse or conversion request runs (or a dialog of one is open): no raw browser opens
  StatusOnly = 2,   // the hub runs for a request (batch output, the ST option): screens give their text, no window
};

// True when a screen may show its own window to the user.
constexpr bool isInteractive(RunMode mode) { return mode == RunMode::Interactive; }

struct ProgramState {
  // Set by the parse and conversion runs and by the viewer hub, each for as
  // long as it lasts (RunModeScope).
  qv::RunMode RunMode = qv::RunMode::Interactive;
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

// Sets RunMode for as long as it lives and gives the old value back on
// every way out (a run that fails or throws leaves the viewer as it was).
class RunModeScope {
 public:
  explicit RunModeScope(RunMode mode) : previous_(state().RunMode) { state().RunMode = mode; }
  ~RunModeScope() { state().RunMode = previous_; }
  // A run that moves between modes (the viewer hub after a merge) changes
  // the value it holds; the old one still comes back at the end.
  void change(RunMode mode) { state().RunMode = mode; }
  RunModeScope(const RunModeScope&) = delete;
  RunModeScope& operator=(const RunModeScope&) = delete;

 private:
  RunMode previous_;
};

// Records that the run failed with status (kept when one was set already).
void markRunFailed(int status);

}  // namespace qv
