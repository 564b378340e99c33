#include "platform/kit/launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace qv {

namespace {

bool spawnDetached(const std::vector<std::string>& argv, std::string& error) {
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
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

SpawnFunction& spawner() {
  static SpawnFunction current = spawnDetached;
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

bool launch(const std::string& target, std::string* error) {
  return launchProgram({openerProgram(), target}, error);
}

void setOpenerProgram(const std::string& program) { opener() = program; }

std::string openerProgram() { return opener().empty() ? std::string("xdg-open") : opener(); }

SpawnFunction setSpawnFunction(SpawnFunction spawn) {
  SpawnFunction previous = spawner();
  spawner() = spawn ? std::move(spawn) : SpawnFunction(spawnDetached);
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
