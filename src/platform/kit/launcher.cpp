#include "platform/kit/launcher.h"

#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace qv {

namespace {

std::mutex& reportLock() {
  static std::mutex m;
  return m;
}

LaunchFailureReport& failureReport() {
  static LaunchFailureReport report;
  return report;
}

void reportLateFailure(const std::string& target, const std::string& reason) {
  LaunchFailureReport report;
  {
    std::lock_guard<std::mutex> lock(reportLock());
    report = failureReport();
  }
  if (report)
    report(target, reason);
  else
    std::fprintf(stderr, "%s could not be opened: %s\n", target.c_str(), reason.c_str());
}

// Starts argv and returns at once; onFailure, when given, is called from the
// thread that reaps the child when the child ends with a failure status.
bool spawnDetached(const std::vector<std::string>& argv, std::string& error,
                   std::function<void(int status)> onFailure) {
  if (argv.empty() || argv[0].empty()) {
    error = "no program to start";
    return false;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    error = argv[0] + ": " + std::strerror(rc);
    return false;
  }
  // Reap the child when it ends so it leaves no zombie; the caller goes on.
  std::thread([pid, onFailure = std::move(onFailure)] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!onFailure) return;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) onFailure(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) onFailure(128 + WTERMSIG(status));
  }).detach();
  return true;
}

bool spawnProgram(const std::vector<std::string>& argv, std::string& error) { return spawnDetached(argv, error, {}); }

SpawnFunction& spawner() {
  static SpawnFunction current = spawnProgram;
  return current;
}

std::string& opener() {
  static std::string program;
  return program;
}

}  // namespace

bool launchProgram(const std::vector<std::string>& argv, std::string* error) {
  std::string reason;
  bool ok = spawner()(argv, reason);
  if (!ok && error) *error = reason;
  return ok;
}


namespace {

bool usingTheRealSpawner() {
  using Real = bool (*)(const std::vector<std::string>&, std::string&);
  const Real* real = spawner().target<Real>();
  return real && *real == spawnProgram;
}

// What xdg-open's exit statuses mean, in the user's words; the opener and
// its status follow in brackets for whoever looks further.
std::string openerFailure(const std::string& program, int status) {
  std::string why;
  switch (status) {
    case 2: why = "the file does not exist"; break;
    case 3: why = "no program was found to open this kind of file"; break;
    case 4: why = "the program that opens this kind of file could not be started"; break;
    default: why = "the program that opens it reported a failure"; break;
  }
  return why + " (" + program + " ended with status " + std::to_string(status) + ")";
}

}  // namespace

bool launch(const std::string& target, std::string* error) {
  if (!usingTheRealSpawner()) return launchProgram({openerProgram(), target}, error);  // tests record instead
  // The opener hands the file on and ends, or fails moments later (no
  // program for this kind of file): that failure is reported when it comes,
  // without holding up the caller.
  const std::string program = openerProgram();
  std::string reason;
  const bool started = spawnDetached({program, target}, reason, [program, target](int status) {
    reportLateFailure(target, openerFailure(program, status));
  });
  if (!started && error) *error = reason;
  return started;
}

void setLaunchFailureReport(LaunchFailureReport report) {
  std::lock_guard<std::mutex> lock(reportLock());
  failureReport() = std::move(report);
}

bool launchAndConfirm(const std::string& target, std::string* error) {
  if (!usingTheRealSpawner()) return launch(target, error);  // tests record instead
  const std::string program = openerProgram();
  std::vector<char*> args = {const_cast<char*>(program.c_str()), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    if (error) *error = program + ": " + std::strerror(rc);
    return false;
  }
  // The opener hands the address on and ends at once; one that fails says
  // so by its status within moments.
  constexpr int kTries = 100;
  for (int i = 0; i < kTries; ++i) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
      if (error) *error = openerFailure(program, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      return false;
    }
    if (done < 0 && errno != EINTR) return true;
    usleep(50 * 1000);
  }
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

void setOpenerProgram(const std::string& program) { opener() = program; }

std::string openerProgram() { return opener().empty() ? std::string("xdg-open") : opener(); }

SpawnFunction setSpawnFunction(SpawnFunction spawn) {
  SpawnFunction previous = spawner();
  spawner() = spawn ? std::move(spawn) : SpawnFunction(spawnProgram);
  return previous;
}

LaunchRecorder::LaunchRecorder() {
  previous_ = setSpawnFunction([this](const std::vector<std::string>& argv, std::string& error) {
    launches_.push_back(argv);
    if (!failure_.empty()) {
      error = failure_;
      return false;
    }
    return true;
  });
}

LaunchRecorder::~LaunchRecorder() { setSpawnFunction(previous_); }

}  // namespace qv
