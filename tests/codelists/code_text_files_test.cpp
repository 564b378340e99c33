/*
 * Checks the reader of code-text CSV files and the cache around it. parseCodeTextCsv turns text
 * into a code-to-text map, a count of skipped records and a message naming the first problem.
 * codeTextFileStatus and publishedCodeText read a named file from the folder set by
 * setCodeListFolder, which is global state that each test here changes. Files are read once per
 * folder setting: every call to setCodeListFolder, even with the same path, moves
 * codeListGeneration on, and only then are files read again.
 */
#include "codelists/code_text_files.h"

#include <gtest/gtest.h>

#include <map>

#include "code_list_folder.h"

namespace {

using Texts = std::map<std::string, std::string>;

// One parser case: the input text, the whole expected map, and how many records must be dropped.
struct CsvCase {
  const char* what;
  std::string csv;
  Texts texts;
  size_t skipped;
};

// Copies the parsed texts into an ordered map so the comparison does not depend on the order in
// which the parsed container holds them.
Texts sorted(const qv::ParsedCodeTexts& p) { return Texts(p.texts.begin(), p.texts.end()); }

TEST(CodeTextCsv, ParsesRecordsAndSkipsMalformedOnes) {
  // A first line reading code,text in any case is a header, and a leading byte order mark is
  // dropped. CR, LF and CR LF all end lines, and a run of line breaks inside quotes becomes one
  // space (First, two breaks, second gives First second). An empty text is dropped without
  // counting as skipped. A record is skipped when it has other than two fields, an empty code, a
  // repeated code or an unterminated quote. Output text is converted from UTF-8 to Windows-1252,
  // as the last case shows.
  const CsvCase cases[] = {
      {"plain, CR LF", "code,text\r\n1,One\r\n2,Two\r\n", {{"1", "One"}, {"2", "Two"}}, 0},
      {"LF and CR line ends, no last line end", "code,text\n1,One\r2,Two", {{"1", "One"}, {"2", "Two"}}, 0},
      {"no header", "1,One\r\n", {{"1", "One"}}, 0},
      {"header in capitals", "CODE,TEXT\r\n1,One\r\n", {{"1", "One"}}, 0},
      {"quoted comma and quotes", "code,text\r\n14,\"Medicare Secondary, No-fault\"\r\n5,\"a \"\"b\"\" c\"\r\n",
       {{"14", "Medicare Secondary, No-fault"}, {"5", "a \"b\" c"}}, 0},
      {"quoted code", "\"A1\",Denied\r\n", {{"A1", "Denied"}}, 0},
      {"line break inside a quoted text", "M26,\"First\r\n\r\nsecond\"\r\nM27,x\r\n",
       {{"M26", "First second"}, {"M27", "x"}}, 0},
      {"blank lines", "\r\n1,One\r\n\r\n\r\n2,Two\r\n\r\n", {{"1", "One"}, {"2", "Two"}}, 0},
      {"byte order mark", "\xEF\xBB\xBF" "code,text\r\n1,One\r\n", {{"1", "One"}}, 0},
      {"blanks around the code", " 45 ,Text\r\n", {{"45", "Text"}}, 0},
      {"empty text is no text", "1,\r\n2,Two\r\n", {{"2", "Two"}}, 0},
      {"three fields", "1,One,extra\r\n2,Two\r\n", {{"2", "Two"}}, 1},
      {"one field", "1\r\n2,Two\r\n", {{"2", "Two"}}, 1},
      {"empty code", ",Nothing\r\n2,Two\r\n", {{"2", "Two"}}, 1},
      {"repeated code keeps the first", "1,One\r\n1,Uno\r\n", {{"1", "One"}}, 1},
      {"unterminated quote", "1,One\r\n2,\"Two\r\n3,Three\r\n", {{"1", "One"}}, 1},
      {"quote inside an unquoted text", "1,a \"b\" c\r\n", {{"1", "a \"b\" c"}}, 0},
      {"empty file", "", {}, 0},
      {"header only", "code,text\r\n", {}, 0},
      {"UTF-8 to Windows-1252", "1,payer\xE2\x80\x99s caf\xC3\xA9 \xE2\x86\x92 end\r\n",
       {{"1", "payer\x92s caf\xE9 ? end"}}, 0},
  };
  for (const auto& c : cases) {
    const auto parsed = qv::parseCodeTextCsv(c.csv);
    EXPECT_EQ(sorted(parsed), c.texts) << c.what;
    EXPECT_EQ(parsed.skipped, c.skipped) << c.what;
    // problem is filled exactly when at least one record was skipped, so an empty file or a
    // dropped empty text leaves it empty.
    EXPECT_EQ(parsed.problem.empty(), c.skipped == 0) << c.what;
  }
}

TEST(CodeTextCsv, NamesTheFirstSkippedLine) {
  const auto parsed = qv::parseCodeTextCsv("code,text\r\n1,One\r\n2,\"Two\r\nlong\"\r\n3,a,b\r\n4,x,y\r\n");
  EXPECT_EQ(parsed.skipped, 2u);
  EXPECT_EQ(parsed.problem, "line 5: not two fields (code,text)");
}

// With no folder the status reports neither found nor loaded, yet still carries a problem message.
// Lookups answer nullopt rather than an empty string.
TEST(CodeTextFiles, MissingFolderAndMissingFiles) {
  qvtest::useNoCodeLists();
  const auto st = qv::codeTextFileStatus(qv::kReasonCodeFile);
  EXPECT_FALSE(st.found);
  EXPECT_FALSE(st.loaded);
  EXPECT_EQ(st.entries, 0u);
  EXPECT_FALSE(st.problem.empty());
  EXPECT_EQ(qv::publishedCodeText(qv::kReasonCodeFile, "1"), std::nullopt);
}

TEST(CodeTextFiles, ReadsAMalformedFileAsFarAsItIsSound) {
  // The fixture file mixes sound and broken records: the three sound texts are kept, the three
  // broken records are counted, and code 3 gets no text.
  qv::setCodeListFolder(qvtest::fixture("codelists/malformed"));
  const auto st = qv::codeTextFileStatus(qv::kReasonCodeFile);
  EXPECT_TRUE(st.loaded);
  EXPECT_EQ(st.entries, 3u);
  EXPECT_EQ(st.skipped, 3u);
  EXPECT_EQ(qv::publishedCodeText(qv::kReasonCodeFile, "1"), "First text");
  EXPECT_EQ(qv::publishedCodeText(qv::kReasonCodeFile, "2"), "Second text, with a comma");
  EXPECT_EQ(qv::publishedCodeText(qv::kReasonCodeFile, "4"), "Fourth text");
  EXPECT_EQ(qv::publishedCodeText(qv::kReasonCodeFile, "3"), std::nullopt);
}

TEST(CodeTextFiles, FindsFilesIgnoringCaseAndRefusesWhatIsNoFile) {
  qvtest::TempDir dir;
  // One folder holds three entries. A capitalised CARC.CSV is found and read. A directory named
  // rarc.csv is found but not loaded. An eb03.csv one byte over kMaxCodeTextFileBytes, reported
  // under the service-type status, is refused with a too large message.
  qvtest::writeFile(dir / "CARC.CSV", "code,text\r\n1,From the capital name\r\n");
  std::filesystem::create_directory(dir / "rarc.csv");
  qvtest::writeFile(dir / "eb03.csv", "");
  // resize_file pads the empty file with zero bytes to just past the limit, so the size check is
  // hit without writing real content.
  std::filesystem::resize_file(dir / "eb03.csv", qv::kMaxCodeTextFileBytes + 1);
  qv::setCodeListFolder(dir.path());

  EXPECT_EQ(qv::publishedCodeText(qv::kReasonCodeFile, "1"), "From the capital name");

  const auto folder = qv::codeTextFileStatus(qv::kRemarkCodeFile);
  EXPECT_TRUE(folder.found);
  EXPECT_FALSE(folder.loaded);
  EXPECT_EQ(qv::publishedCodeText(qv::kRemarkCodeFile, "M1"), std::nullopt);

  const auto large = qv::codeTextFileStatus(qv::kServiceTypeFile);
  EXPECT_TRUE(large.found);
  EXPECT_FALSE(large.loaded);
  EXPECT_NE(large.problem.find("too large"), std::string::npos);
}

TEST(CodeTextFiles, ReadsOnceUntilTheFolderChanges) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "carc.csv", "1,Old text\r\n");
  qv::setCodeListFolder(dir.path());
  EXPECT_EQ(qv::codeListFolder(), dir.path());
  const unsigned generation = qv::codeListGeneration();
  EXPECT_EQ(qv::publishedCodeText(qv::kReasonCodeFile, "1"), "Old text");

  // The rewrite is not seen yet: the text read under the current folder setting is kept until
  // setCodeListFolder is called again.
  qvtest::writeFile(dir / "carc.csv", "1,New text\r\n");
  EXPECT_EQ(qv::publishedCodeText(qv::kReasonCodeFile, "1"), "Old text");

  qv::setCodeListFolder(dir.path());
  EXPECT_NE(qv::codeListGeneration(), generation);
  EXPECT_EQ(qv::publishedCodeText(qv::kReasonCodeFile, "1"), "New text");
}

// The default folder is named codelists and sits in a folder that also holds test_codelists.
TEST(CodeTextFiles, DefaultFolderIsBesideTheProgram) {
  const auto folder = qv::defaultCodeListFolder();
  EXPECT_EQ(folder.filename(), "codelists");
  EXPECT_TRUE(std::filesystem::exists(folder.parent_path() / "test_codelists"));
}

TEST(CodeTextFiles, SharedListsAreReadWhole) {
  QV_REQUIRE_SHARED_CODE_LISTS();
  const std::pair<std::string_view, size_t> files[] = {
      {qv::kReasonCodeFile, 280}, {qv::kRemarkCodeFile, 781}, {qv::kServiceTypeFile, 187},
      {qv::kInsuranceTypeFile, 45}};
  // Each of the four shared files must load whole. When records are skipped, the failure prints
  // the problem message.
  for (const auto& [file, entries] : files) {
    const auto st = qv::codeTextFileStatus(file);
    EXPECT_TRUE(st.loaded) << file;
    EXPECT_EQ(st.entries, entries) << file;
    EXPECT_EQ(st.skipped, 0u) << file << ": " << st.problem;
  }
}

}  // namespace

// A screen showing codes says which texts are missing, where they were
// looked for and which setting names the folder; nothing when all are there.
TEST(CodeTextFiles, HintNamesTheMissingListsTheFolderAndTheSetting) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "carc.csv", "code,text\r\n45,Charge exceeds fee schedule\r\n");
  qvtest::writeFile(dir / "rarc.csv", "code,text\r\n");  // a header and no text
  qv::setCodeListFolder(dir.path());
  // The hint names only rarc.csv: a file with a header and no records counts as missing, while
  // carc.csv with one text counts as present. A hint asked only for present lists is empty.
  const std::string hint = qv::missingCodeTextsHint({qv::kReasonCodeFile, qv::kRemarkCodeFile});
  EXPECT_EQ(hint, "Codes are shown without their texts: rarc.csv not found in " + dir.path().string() +
                      ". Put the code-list files there, or name their folder with CODELISTS= in the [SYSTEM] "
                      "section of v7.ini.");
  EXPECT_EQ(qv::missingCodeTextsHint({qv::kReasonCodeFile}), "");
  // The folder is reset so later tests do not keep this temporary folder as the global setting.
  qvtest::useNoCodeLists();
}
