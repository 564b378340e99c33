/*
 * Checks classifyCommandLine against a table of word lists, run in a temporary folder that holds
 * claims.x12, an in folder with a.x12, and a hipaa.dbs schema, then checks an absolute path and
 * the case of names on their own. Each case gives the expected batch flag, the four words and the
 * working folder below the temporary folder. startFolder must equal the folder passed in every
 * time. In the table, batch is expected only when the second word names an existing schema file.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "test_support.h"

namespace {

// Expected value of the second and third words when they are not given, while a missing first or
// fourth word comes back empty.
const std::string kBlanks(255, ' ');

struct Case {
  const char* what;
  std::vector<std::string> words;
  bool batch;
  std::string word1, word2, word3, word4;
  const char* workingSub;  // working folder below the current folder ("" = current)
};

}  // namespace

TEST(CommandLine, ClassificationTable) {
  qvtest::TempDir t;
  qvtest::writeFile(t / "claims.x12", "ISA");
  qvtest::writeFile(t / "in" / "a.x12", "ISA");
  qvtest::writeFile(t / "hipaa.dbs", "[DATABASE]");
  const std::string cur = t.path().string();
  const Case cases[] = {
      {"no words: interactive in the current folder", {}, false, "", kBlanks, kBlanks, "", ""},
      {"a folder alone becomes the working folder", {"in"}, false, "", kBlanks, kBlanks, "", "in"},
      {"a folder with a backslash path", {"in\\"}, false, "", kBlanks, kBlanks, "", "in"},
      {"folder and existing schema: batch over the folder", {"in", "hipaa.dbs"}, true, "in", "hipaa.dbs", kBlanks, "", ""},
      {"file and existing schema: batch", {"claims.x12", "hipaa.dbs", "x", "y"}, true, "claims.x12", "hipaa.dbs", "x", "y", ""},
      {"second word names no file: interactive, first word kept as type", {"claims.x12", "none.dbs"}, false, "claims.x12", "none.dbs", kBlanks, "", ""},
      {"second word names a folder: interactive", {"claims.x12", "in"}, false, "claims.x12", "in", kBlanks, "", ""},
      {"one word naming a file", {"claims.x12"}, false, "claims.x12", kBlanks, kBlanks, "", ""},
      {"more than four words are ignored", {"a", "b", "c", "d", "e"}, false, "a", "b", "c", "d", ""},
  };
  // For example, {"claims.x12", "none.dbs"} must stay interactive with both words kept, because
  // none.dbs does not exist.
  for (const auto& c : cases) {
    qv::CommandLine cl = qv::classifyCommandLine(c.words, cur);
    EXPECT_EQ(cl.batch, c.batch) << c.what;
    EXPECT_EQ(cl.word1, c.word1) << c.what;
    EXPECT_EQ(cl.word2, c.word2) << c.what;
    EXPECT_EQ(cl.word3, c.word3) << c.what;
    EXPECT_EQ(cl.word4, c.word4) << c.what;
    EXPECT_EQ(cl.startFolder, cur) << c.what;
    // An empty workingSub means the temporary folder itself. equivalent() compares the folders on
    // disk rather than their spelling, so "in\\" can still match the in folder.
    const auto expected = std::string(c.workingSub).empty() ? t.path() : t.path() / c.workingSub;
    EXPECT_TRUE(std::filesystem::equivalent(cl.workingFolder, expected)) << c.what << " " << cl.workingFolder;
  }
}

TEST(CommandLine, AbsolutePathsAndCaseOfNames) {
  qvtest::TempDir t;
  qvtest::writeFile(t / "HIPAA.DBS", "[DATABASE]");
  // The src folder is never created, yet the first word must come back exactly as the absolute
  // path given.
  qv::CommandLine cl = qv::classifyCommandLine({(t / "src").string(), "hipaa.dbs"}, t.path().string());
  EXPECT_TRUE(cl.batch);  // the schema is found ignoring case
  EXPECT_EQ(cl.word1, (t / "src").string());
}
