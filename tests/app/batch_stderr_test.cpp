// A batch run on a machine without a session: standard error carries our
// own alerts and nothing of Qt's (no runtime-folder warning, no note from
// the offscreen plugin).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
