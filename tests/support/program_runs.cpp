/*
 * Starts several runs of one program at once with fork and execve, each in its own folder with a
 * trimmed environment, and then watches them through /proc. For each run, the constructor records
 * its canonical folder, its pid and a status of -1. waitUntil polls a condition while reaping any
 * run that has ended; waitUntilEachHasOpen and the descriptor and lock queries read /proc/<pid>/fd
 * and fdinfo of the runs still going. finish, also called by the destructor, blocks on each
 * remaining run and sets its pid to 0 once its status is kept, so no run is waited for twice.
 */
#include "program_runs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string_view>
#include <system_error>
#include <thread>

// Read to copy the test's environment into each run.
extern char** environ;

namespace qvtest {

namespace fs = std::filesystem;

namespace {

// The test's environment without a display, with the offscreen platform
// and the runtime folder.
std::vector<std::string> runEnvironment(const fs::path& runtimeFolder) {
  // Drops the display variables and any existing platform or runtime folder, so the two pushed at
  // the end are the only ones and a run never reaches the test's real display.
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    // An entry with no '=' gives npos, so the whole entry is taken as its name.
    const std::string_view name = text.substr(0, text.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" || name == "XDG_RUNTIME_DIR")
      continue;
    env.emplace_back(text);
  }
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("XDG_RUNTIME_DIR=" + runtimeFolder.string());
  return env;
}

// The pointers borrow each string's buffer, so texts must stay alive and unresized while the
// result is used; the trailing nullptr ends the list as execve needs.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The process's descriptors open on the file, as their /proc/<pid>/fd
// entries.
std::vector<fs::path> descriptorsOf(pid_t pid, const fs::path& file) {
  std::vector<fs::path> found;
  std::error_code ec;
  // With ec, a process that has ended (its /proc folder gone) yields an empty walk instead of an
  // exception.
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code linkError;
    const fs::path target = fs::read_symlink(fd.path(), linkError);
    // The target is compared with file exactly, so file must be in the absolute form the kernel
    // reports; this is why the constructor stores folders through weakly_canonical.
    if (!linkError && target == file) found.push_back(fd.path());
  }
  return found;
}

bool processHasOpen(pid_t pid, const fs::path& file) { return !descriptorsOf(pid, file).empty(); }

// A run ended by a signal gives -1; a child that could not chdir or exec reports 127.
int exitStatusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }

}  // namespace

ProgramRuns::ProgramRuns(const fs::path& program, const std::vector<Run>& runs, const fs::path& runtimeFolder) {
  // The environment and its pointer list are built before any fork, so the child only has to hand
  // them to execve.
  std::vector<std::string> env = runEnvironment(runtimeFolder);
  std::vector<char*> envp = pointersTo(env);
  for (const Run& run : runs) {
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), run.args.begin(), run.args.end());
    // argv[0] is the program's full path, because execve does not search PATH.
    std::vector<char*> argv = pointersTo(words);
    const std::string folder = run.folder.string();
    // Kept canonical so that folder / file can match the link targets read from /proc; a failed
    // fork still gets an entry here and a pid of -1 below.
    folders_.push_back(fs::weakly_canonical(run.folder));
    statuses_.push_back(-1);
    const pid_t pid = fork();
    if (pid == 0) {
      // Only calls that are safe after fork in a threaded program.
      const int devNull = ::open("/dev/null", O_RDWR);
      if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
      }
      if (chdir(folder.c_str()) == 0) execve(argv[0], argv.data(), envp.data());
      // _exit skips the atexit handlers and stream flushes copied from the parent.
      _exit(127);
    }
    pids_.push_back(pid);
  }
}

ProgramRuns::~ProgramRuns() { finish(); }

bool ProgramRuns::waitUntilEachHasOpen(const std::string& file, std::chrono::milliseconds deadline) {
  // seen keeps a run counted once it has been found with the file open, so a run that closes it
  // again before the others open theirs still counts.
  std::vector<bool> seen(pids_.size(), false);
  return waitUntil(
      [&] {
        bool all = true;
        for (std::size_t i = 0; i < pids_.size(); ++i) {
          if (!seen[i]) seen[i] = processHasOpen(pids_[i], folders_[i] / file);
          all = all && seen[i];
        }
        return all;
      },
      deadline);
}

bool ProgramRuns::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    for (std::size_t i = 0; i < pids_.size(); ++i) {
      // A run already reaped (pid 0) or never started (pid -1) ends the wait at once with false.
      if (pids_[i] <= 0) return false;
      int status = 0;
      // WNOHANG checks without blocking; a run that has exited is reaped here and its status kept
      // for finish.
      if (waitpid(pids_[i], &status, WNOHANG) == pids_[i]) {
        statuses_[i] = exitStatusOf(status);
        pids_[i] = 0;
        return false;
      }
    }
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    // The deadline is checked only after the condition, so even a zero deadline evaluates the
    // condition once; the polling interval is 10 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int ProgramRuns::descriptorsOn(std::size_t run, const fs::path& file) const {
  // A run that has ended has no /proc entries to count, so it reports 0.
  return pids_.at(run) > 0 ? static_cast<int>(descriptorsOf(pids_[run], file).size()) : 0;
}

bool ProgramRuns::holdsOfdWriteLock(std::size_t run, const fs::path& file) const {
  if (pids_.at(run) <= 0) return false;
  for (const fs::path& fd : descriptorsOf(pids_[run], file)) {
    // The locks taken through a descriptor are listed in its fdinfo as
    // "lock:\t1: OFDLCK ADVISORY  WRITE -1 <dev>:<inode> <first> <last>".
    std::ifstream info(fs::path("/proc/" + std::to_string(pids_[run]) + "/fdinfo") / fd.filename());
    // A matching lock line on any one of the run's descriptors on the file is enough.
    for (std::string line; std::getline(info, line);)
      if (line.starts_with("lock:") && line.find(" OFDLCK ") != std::string::npos &&
          line.find(" WRITE ") != std::string::npos)
        return true;
  }
  return false;
}

std::vector<int> ProgramRuns::finish() {
  for (std::size_t i = 0; i < pids_.size(); ++i) {
    if (pids_[i] <= 0) continue;
    int status = 0;
    // Retries while a signal interrupts the wait.
    while (waitpid(pids_[i], &status, 0) < 0 && errno == EINTR) {
    }
    statuses_[i] = exitStatusOf(status);
    pids_[i] = 0;
  }
  // Includes the statuses already kept by waitUntil for runs reaped there.
  return statuses_;
}

}  // namespace qvtest
