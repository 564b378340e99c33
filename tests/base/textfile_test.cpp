// The program's text-file writes (logs created empty, then appended to).
#include <gtest/gtest.h>

#include "base/textfile.h"
#include "test_support.h"

namespace fs = std::filesystem;

// A log name made a symbolic link is not followed: creating the log
// replaces the link (the file it pointed at is not emptied), and lines
// appended to a link go nowhere.
TEST(TextFile, CreatingOrAppendingNeverFollowsASymbolicLink) {
  qvtest::TempDir t;
  const auto victim = t / "claims.x12";
  qvtest::writeFile(victim, "KEEP");
  const auto log = t / "parse.log";
  fs::create_symlink(victim, log);
  qv::writeTextFile("", log, qv::TextFileWrite::Append);
  qv::writeTextFile("line\r\n", log, qv::TextFileWrite::Append);
  EXPECT_EQ(qvtest::readFile(victim), "KEEP");
  qv::writeTextFile("", log, qv::TextFileWrite::Create);
  EXPECT_EQ(qvtest::readFile(victim), "KEEP");
  ASSERT_FALSE(fs::is_symlink(log));
  qv::writeTextFile("line\r\n", log, qv::TextFileWrite::Append);
  EXPECT_EQ(qvtest::readFile(log), "line\r\n");
}
