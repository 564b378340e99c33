/*
 * Tests reading and writing INI-style profiles through file, section and key names. Section and
 * key names match ignoring case, values are trimmed and unquoted, and only the first section of a
 * name counts. Writes rewrite the whole file with CRLF line ends, keeping comments and other
 * lines, and a failed write reports through an error code.
 */
#include <gtest/gtest.h>

#include "platform/ini/profile.h"
#include "test_support.h"

using qvtest::readFile;
using qvtest::TempDir;
using qvtest::writeFile;

TEST(Profile, MissingFileReadsEmptyAndFirstWriteCreatesIt) {
  TempDir t;
  const auto file = t / "list.mru";
  // A missing file reads as the default; deleting a section from it succeeds and creates no file.
  EXPECT_EQ(qv::profileGet(file, "Viewer-Files", "1", "none"), "none");
  EXPECT_TRUE(qv::profileKeys(file, "Viewer-Files").empty());
  EXPECT_TRUE(qv::profileSections(file).empty());
  EXPECT_TRUE(qv::profileDeleteSection(file, "Viewer-Files"));
  EXPECT_FALSE(std::filesystem::exists(file));

  ASSERT_TRUE(qv::profileSet(file, "Viewer-Files", "1", "a.x12"));
  EXPECT_EQ(readFile(file), "[Viewer-Files]\r\n1=a.x12\r\n");
}

TEST(Profile, NamesIgnoreCaseAndValuesAreTrimmedAndUnquoted) {
  TempDir t;
  const auto file = t / "x.ini";
  writeFile(file, "; comment\nTop=ignored\n[Tables]\n  Name = Claims  \nQuoted=\"  padded \"\r\n[Other]\nName=2");
  EXPECT_EQ(qv::profileGet(file, "tables", "NAME"), "Claims");
  EXPECT_EQ(qv::profileGet(file, "TABLES", "quoted"), "  padded ");
  EXPECT_EQ(qv::profileGet(file, "other", "name"), "2");  // last line without line end
  // Top comes before any section header, so no section holds it.
  EXPECT_EQ(qv::profileGet(file, "Tables", "Top", "-"), "-");
  EXPECT_EQ(qv::profileKeys(file, "TABLES"), (std::vector<std::string>{"Name", "Quoted"}));
  EXPECT_EQ(qv::profileSections(file), (std::vector<std::string>{"Tables", "Other"}));
}

TEST(Profile, NamesRepeatedInAnotherCaseAreListedOnceAsFirstWritten) {
  TempDir t;
  const auto file = t / "x.ini";
  writeFile(file, "[Recent]\nFile1=a\nfile1=b\nFILE2=c\nFile1=d\n[recent]\nFile3=e\n[Other]\nk=v\n[RECENT]\n");
  // The keys of the first section of that name only.
  EXPECT_EQ(qv::profileKeys(file, "RECENT"), (std::vector<std::string>{"File1", "FILE2"}));
  EXPECT_EQ(qv::profileSections(file), (std::vector<std::string>{"Recent", "Other"}));
}

TEST(Profile, WritingKeepsOtherLinesAndUsesCrLf) {
  TempDir t;
  const auto file = t / "x.ini";
  writeFile(file, "; keep me\n[A]\nk1=v1\n\n[B]\nk=v\n");
  // The key takes the spelling of this write, K1, and k2 is added at the end of section A, before
  // its blank line.
  ASSERT_TRUE(qv::profileSet(file, "a", "K1", "new"));
  ASSERT_TRUE(qv::profileSet(file, "A", "k2", "two"));
  ASSERT_TRUE(qv::profileSet(file, "C", "x", "line\r\nbreak"));
  EXPECT_EQ(readFile(file),
            "; keep me\r\n[A]\r\nK1=new\r\nk2=two\r\n\r\n[B]\r\nk=v\r\n[C]\r\nx=linebreak\r\n");
}

TEST(Profile, DeletesKeysAndSections) {
  TempDir t;
  const auto file = t / "x.ini";
  writeFile(file, "[A]\r\n1=x\r\n2=y\r\n[B]\r\n1=z\r\n[a]\r\n3=w\r\n");
  std::error_code ec;
  ASSERT_TRUE(qv::profileDeleteKey(file, "a", "2", ec));
  EXPECT_EQ(qv::profileKeys(file, "A"), std::vector<std::string>{"1"});
  // Deleting A also removes the later [a] section, leaving only B.
  ASSERT_TRUE(qv::profileDeleteSection(file, "A"));
  EXPECT_EQ(readFile(file), "[B]\r\n1=z\r\n");
}

TEST(Profile, ValuesAreLimitedTo4095Bytes) {
  TempDir t;
  const auto file = t / "x.ini";
  // 5000 bytes are asked for but only kMaxProfileValue come back; a hand-written 4100-byte value
  // is likewise read as its first 4095.
  ASSERT_TRUE(qv::profileSet(file, "S", "k", std::string(5000, 'v')));
  EXPECT_EQ(qv::profileGet(file, "S", "k").size(), qv::kMaxProfileValue);
  writeFile(file, "[S]\nk=" + std::string(4100, 'w') + "\n");
  EXPECT_EQ(qv::profileGet(file, "S", "k"), std::string(4095, 'w'));
}

TEST(Profile, FailedWriteLeavesTheFileAlone) {
  TempDir t;
  const auto file = t / "missing-folder" / "x.ini";
  std::error_code ec;
  // The folder does not exist, so the write fails and sets the error code.
  EXPECT_FALSE(qv::profileSet(file, "S", "k", "v", ec));
  EXPECT_TRUE(ec);
}
