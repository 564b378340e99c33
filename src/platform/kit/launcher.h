// Starts external programs: a file or an address is opened in the desktop's
// handler (xdg-open) or in a program named in the settings. Programs are
// always started with an argument vector, never through a shell, so no part
// of a file name or address is ever read as a command.
//
// Tests replace the spawning function with a recorder (LaunchRecorder), so
// nothing is started while they run.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qv {

// Starts argv[0] (looked up in PATH when it has no "/") with the arguments
// argv[1..] and does not wait for it. Returns false, with a reason in error,
// when it could not be started.
using SpawnFunction = std::function<bool(const std::vector<std::string>& argv, std::string& error)>;

// Opens target (a file path or an address) in the opener program: the one
// set by setOpenerProgram, else "xdg-open". False when the opener cannot be
// started; when it starts and then fails, the launch failure report hears
// of it.
bool launch(const std::string& target, std::string* error = nullptr);

// As launch, and waits a few seconds for the opener to end: an opener that
// ends with a failure status (xdg-open without a program for the address)
// is a failure too, with the reason in error. An opener still running after
// the wait counts as started.
bool launchAndConfirm(const std::string& target, std::string* error = nullptr);

// Hears of an opener that started but then failed (xdg-open finding no
// program for the file, or a program that could not start): target is the
// file or address, reason says why. It is called on the thread that waited
// for the opener, never the caller's; without one the failure goes to
// standard error.
using LaunchFailureReport = std::function<void(const std::string& target, const std::string& reason)>;
void setLaunchFailureReport(LaunchFailureReport report);

// Starts a program with its arguments (argv[0] is the program).
bool launchProgram(const std::vector<std::string>& argv, std::string* error = nullptr);

// The program that opens files and addresses; empty restores "xdg-open".
// Only a program name or path is taken: it is never split into words.
void setOpenerProgram(const std::string& program);
std::string openerProgram();

// Replaces the function that really starts programs; an empty function
// restores the real one. Returns the previous function.
SpawnFunction setSpawnFunction(SpawnFunction spawn);

// Records launches instead of starting anything, for the lifetime of the
// object.
class LaunchRecorder {
 public:
  LaunchRecorder();
  ~LaunchRecorder();
  LaunchRecorder(const LaunchRecorder&) = delete;
  LaunchRecorder& operator=(const LaunchRecorder&) = delete;

  const std::vector<std::vector<std::string>>& launches() const { return launches_; }
  // Makes the next launches report a failure to start.
  void failWith(const std::string& error) { failure_ = error; }

 private:
  std::vector<std::vector<std::string>> launches_;
  std::string failure_;
  SpawnFunction previous_;
};

}  // namespace qv
