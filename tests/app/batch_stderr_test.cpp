// A batch run on a machine without a session: standard error carries our
// own alerts and nothing of Qt's (no runtime-folder warning, no note from
// the offscreen plugin).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

TEST(BatchRun, StandardErrorHoldsNothingOfQt) {
  const fs::path binary = fs::path(QV_BINARY_DIR) / "quorvane";
  if (!fs::exists(binary)) GTEST_SKIP() << "no program at " << binary;
  qvtest::TempDir dir;
  for (const char* name : {"claims.837i", "claims.dbs", "837i.cfg"})
    fs::copy_file(qvtest::fixture(std::string("tables/") + name), dir.path() / name);

  // The environment of a login without a desktop session.
  std::vector<std::string> kept;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool drop = false;
    for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM="})
      drop = drop || entry.starts_with(name);
    if (!drop) kept.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : kept) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    dup2(pipeEnds[1], 2);
    close(pipeEnds[0]);
    std::string program = binary.string(), source = "claims.837i", schema = "claims.dbs";
    char* argv[] = {program.data(), source.data(), schema.data(), nullptr};
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  std::string errors;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << errors;
  EXPECT_LT(WEXITSTATUS(status), 126) << errors;
  for (const char* qt : {"propagateSizeHints", "XDG_RUNTIME_DIR", "QStandardPaths", "qt.qpa"})
    EXPECT_EQ(errors.find(qt), std::string::npos) << qt << " in:\n" << errors;
  EXPECT_TRUE(fs::exists(dir.path() / "parse.log"));
}

// The program started as from a login without a desktop session, its
// standard output and error kept in files; a program that does not end
// within 20 seconds is killed, so a start that would wait for ever fails.
struct SessionlessRun {
  bool exited = false;
  int status = -1;
  std::string out, err;
};

std::string fileText(const fs::path& file) {
  std::string text;
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

SessionlessRun runWithoutSession(const fs::path& binary, const fs::path& folder, std::vector<std::string> words,
                                 const std::vector<std::string>& extraEnvironment = {}) {
  std::vector<std::string> kept = extraEnvironment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool drop = false;
    for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM=",
                             "QUORVANE_QUIT_AFTER_START="})
      drop = drop || entry.starts_with(name);
    if (!drop) kept.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : kept) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = binary.string();
  std::vector<char*> argv{program.data()};
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const fs::path outFile = folder / "stdout.txt", errFile = folder / "stderr.txt";
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (!std::freopen(outFile.c_str(), "wb", stdout) || !std::freopen(errFile.c_str(), "wb", stderr)) _exit(126);
    alarm(20);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  SessionlessRun run;
  run.exited = WIFEXITED(status);
  run.status = run.exited ? WEXITSTATUS(status) : -1;
  run.out = fileText(outFile);
  run.err = fileText(errFile);
  return run;
}

// The questions asked before anything else, and a start that would open a
// window nobody can see: each ends at once with its answer.
TEST(CommandLine, HelpVersionAndAWindowWithoutADisplay) {
  const fs::path binary = fs::path(QV_BINARY_DIR) / "quorvane";
  if (!fs::exists(binary)) GTEST_SKIP() << "no program at " << binary;
  struct Case {
    const char* program;
    std::vector<std::string> words;
    std::vector<std::string> environment;
    int status;
    const char* out;  // expected in standard output ("" for none)
    const char* err;  // expected in standard error ("" for none)
  };
  const Case cases[] = {
      {"quorvane", {"--help"}, {}, 0, "quorvane SOURCE SCHEMA", ""},
      {"quorvane", {"-h"}, {}, 0, "Exit status:", ""},
      {"quorvane", {"--version"}, {}, 0, " 1.25C-31", ""},
      {"quorvane", {}, {}, 2, "", "no display is set"},
      {"quorvane", {"."}, {}, 2, "", "no display is set"},
      // A display that is named but cannot be opened: a message, not an abort.
      {"quorvane", {}, {"DISPLAY=:987"}, 2, "", "the display \":987\" (DISPLAY) cannot be opened"},
      {"quorvane-build-tables", {"--help"}, {}, 0, "Usage: quorvane-build-tables SCHEMA", ""},
      {"quorvane-build-tables", {"-h"}, {}, 0, "Exit status:", ""},
      {"quorvane-build-tables", {}, {}, 2, "", "Usage: quorvane-build-tables SCHEMA"},
  };
  for (const Case& c : cases) {
    qvtest::TempDir dir;
    const fs::path program = fs::path(QV_BINARY_DIR) / c.program;
    const SessionlessRun run = runWithoutSession(program, dir.path(), c.words, c.environment);
    const std::string label = std::string(c.program) + " " + (c.words.empty() ? std::string("(no words)") : c.words[0]) +
                              (c.environment.empty() ? std::string() : " " + c.environment[0]);
    ASSERT_TRUE(run.exited) << label << " did not end";
    EXPECT_EQ(run.status, c.status) << label << "\n" << run.err;
    if (*c.out) {
      EXPECT_NE(run.out.find(c.out), std::string::npos) << label << ":\n" << run.out;
    } else {
      EXPECT_EQ(run.out, "") << label;
    }
    if (*c.err) {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << label << ":\n" << run.err;
    }
    // Nothing of the program's own files appears for a question.
    EXPECT_FALSE(fs::exists(dir.path() / "v7.ini")) << label;
  }
}

}  // namespace
