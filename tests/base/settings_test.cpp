/*
 * Tests V7INI, which fills one of several flag or value strings from a loaded SettingsFile
 * according to a SettingsMode number. It also tests V7INIA, which picks the data folder, and the
 * line access that SettingsFile gives other readers. Each read starts from the strings built by
 * startUpFlags, so an expected result is usually that default with a few 1-based positions
 * changed, built with withLetters. Files come from fixtures on disk or from raw bytes and cover CR
 * LF, LF and CR-only line ends, mixed case, TABs, long lines and identity-suffixed section
 * headers. A missing file must leave every default in place.
 */
#include <gtest/gtest.h>

#include <utility>

#include "base/entry_points.h"
#include "base/settings.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// The string with the given 1-based positions set to letters.
std::string withLetters(std::string s, std::initializer_list<std::pair<int, char>> letters) {
  // Positions are 1-based: {1, 'B'} turns sixteen A's into B followed by fifteen A's.
  for (auto [pos, letter] : letters) s[static_cast<std::size_t>(pos - 1)] = letter;
  return s;
}

// Sets the strings as they stand before any file is read: runs of A's for enrollment, claim
// screen, processing and X12, the two defaults from the settings header, and a marker for each of
// passes 5, 7, 8 and 9, so a mode that leaves its string alone returns the marker.
qv::SettingsFlagStrings startUpFlags() {
  qv::SettingsFlagStrings f;
  f.system = qv::kSystemFlagsDefault;
  f.enrollment = std::string(16, 'A');
  f.claimScreen = std::string(16, 'A');
  f.processing = std::string(64, 'A');
  f.pass5 = "PASS5";
  f.form = qv::kFormFlagsDefault;
  f.pass7 = "PASS7";
  f.pass8 = "PASS8";
  f.pass9 = "PASS9";
  f.x12 = std::string(16, 'A');
  return f;
}

// The tables below give modes by their numbers; 0 is outside SettingsMode.
std::string read(int mode, const std::string& identity, const qv::SettingsFile& file) {
  // Each call takes a fresh copy of the start-up flags, because V7INI changes the flags it is
  // handed and one case must not see the changes made by another.
  auto flags = startUpFlags();
  return qv::V7INI(static_cast<qv::SettingsMode>(mode), identity, flags, file);
}

}  // namespace

// Every mode against a hand-written file in mixed case with CR LF line ends,
// a TAB, a line longer than 80 bytes and a final end-of-file byte.
TEST(V7Ini, EveryModeOfTheMixedCaseFile) {
  // The fixture folder is loaded as one settings file, and present() reports that a file was found
  // there.
  const auto file = qv::SettingsFile::load(qvtest::fixture("base/v7-mixed"));
  ASSERT_TRUE(file.present());
  const std::string a16(16, 'A'), a64(64, 'A'), blanks48(48, ' ');
  // Each case gives a mode number, the identity passed in and the expected string. Mode 0 lies
  // outside SettingsMode and gives an empty string. Modes 4, 6 and 20 appear more than once
  // because the fixture's identity-suffixed sections make their result depend on the identity: an
  // empty identity, ? and an unmatched name each give a different set of changed positions.
  struct Case {
    int mode;
    std::string identity;
    std::string expected;
  } cases[] = {
      {1, "?", "BCABA$AAAAAAABBA"},
      {2, "?", withLetters(a16, {{1, 'B'}})},
      {3, "?", withLetters(a16, {{1, 'B'}, {2, 'C'}})},
      {4, "?", withLetters(a64, {{3, 'B'}, {9, 'B'}, {10, 'B'}})},
      {4, "", withLetters(a64, {{2, 'B'}, {3, 'B'}, {9, 'B'}, {10, 'B'}})},
      {4, "other", withLetters(a64, {{2, 'B'}, {3, 'B'}, {10, 'B'}})},
      {5, "?", "PASS5"},
      {6, "?", withLetters(qv::kFormFlagsDefault, {{24, 'D'}, {27, 'C'}, {29, 'E'}, {30, 'K'}, {41, 'B'}})},
      {6, "", withLetters(qv::kFormFlagsDefault, {{1, 'C'}, {24, 'D'}, {27, 'C'}, {29, 'E'}, {30, 'K'}, {41, 'B'}})},
      {7, "?", "PASS7"},
      {8, "?", "PASS8"},
      {9, "?", "PASS9"},
      {10, "?", "Run X" + std::string(43, ' ')},
      {11, "?", "Run X" + std::string(43, ' ')},
      {12, "?", "/Data/Comm/" + std::string(45, 'x')},  // the line is cut at 80 bytes
      {13, "?", "07"},
      {14, "?", "2"},
      {15, "?", "2"},
      {16, "?", "9"},
      {17, "?", "2"},
      {19, "?", "2"},
      {20, "?", withLetters(a16, {{1, 'B'}, {6, 'G'}, {9, 'B'}})},
      {20, "", withLetters(a16, {{1, 'B'}, {6, 'G'}, {9, 'B'}, {10, 'B'}})},
      {21, "?", "12"},
      {0, "?", ""},
  };
  // Modes 10 and 11 come back padded with blanks to 48 characters, and mode 12 gives 56 characters
  // because its line is cut at 80 bytes before the value is taken.
  for (const auto& c : cases) EXPECT_EQ(read(c.mode, c.identity, file), c.expected) << "mode " << c.mode << " " << c.identity;

  // The fixture names its own data folder, so the default that is passed in is not used.
  EXPECT_EQ(qv::V7INIA(qv::DataFolderFallback::GivenDefault, "/default", file), "/Home/Data");
  // The fixture's TAB is reported in the load errors with the control-character message, yet the
  // file still loads.
  EXPECT_NE(file.loadErrors().find("Control Character #         9"), std::string::npos);
}

TEST(V7Ini, OneCallChangesEveryFlagCopyAndMissingFileKeepsDefaults) {
  auto flags = startUpFlags();
  // Reading mode 1 also rewrites the claim-screen copy, because one call updates every flag string
  // that the file touches, not only the string it returns.
  qv::V7INI(qv::SettingsMode::SystemFlags, "?", flags, qv::SettingsFile::load(qvtest::fixture("base/v7-mixed")));
  EXPECT_EQ(flags.claimScreen, withLetters(std::string(16, 'A'), {{1, 'B'}, {2, 'C'}}));

  qvtest::TempDir empty;
  // A folder with no settings file loads as absent, and every mode then returns its default; for
  // example, mode 13 gives two blanks and mode 21 gives "0".
  const auto none = qv::SettingsFile::load(empty.path());
  EXPECT_FALSE(none.present());
  const std::string blanks48(48, ' ');
  struct Case {
    int mode;
    std::string expected;
  } cases[] = {
      {1, qv::kSystemFlagsDefault}, {6, qv::kFormFlagsDefault}, {10, blanks48}, {12, blanks48},
      {13, "  "},                   {14, " "},                  {18, " "},      {21, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.mode, "?", none), c.expected) << c.mode;
  EXPECT_EQ(qv::V7INIA(qv::DataFolderFallback::GivenDefault, "/default", none), "/default");
  // With no file, V7INIA falls back as its first argument says: to the given default or to an
  // empty string.
  EXPECT_EQ(qv::V7INIA(qv::DataFolderFallback::Empty, "/default", none), "");

  // Called without a file, V7INI reads from the current folder, here the empty one, so the form
  // flags keep their default.
  qvtest::CurrentDir cd(empty.path());
  auto f = startUpFlags();
  EXPECT_EQ(qv::V7INI(qv::SettingsMode::FormFlags, "", f), qv::kFormFlagsDefault);
}

TEST(V7Ini, UpperCaseFileNameLfOnlyAndUnselectedIdentitySection) {
  // V7.INI, LF line ends, last line without a line end; an [X12-] header
  // that is not selected leaves [SYSTEM] being read.
  const auto file = qv::SettingsFile::load(qvtest::fixture("base/v7-upper"));
  ASSERT_TRUE(file.present());
  EXPECT_EQ(read(1, "?", file), withLetters(qv::kSystemFlagsDefault, {{15, 'B'}}));
  EXPECT_EQ(read(20, "?", file), std::string(16, 'A'));
  EXPECT_EQ(read(20, "ABC", file), std::string(16, 'A'));  // selected, but [SYSTEM] comes first
}

// Each case is a small file built from bytes and read in one mode with one identity. Between them
// they show the parser's rules. Headers and keys ignore case and surrounding blanks. COMMAND=0
// ends [SYSTEM], but under [TRANSLATOR] it is an ordinary value. A known header such as [X12] ends
// [SYSTEM] while an unknown one does not. The later of two lines wins. Longer values are tried
// first, so CLEARINGGROUP is not taken as CLEARING. A dashed section is read when the identity is
// empty, and otherwise only when its suffix begins with the identity and is not too short.
TEST(V7Ini, SectionAndKeyRules) {
  const std::string sys = qv::kSystemFlagsDefault;
  const std::string form = qv::kFormFlagsDefault;
  struct Case {
    const char* name;
    std::string text;
    int mode;
    std::string identity;
    std::string expected;
  } cases[] = {
      {"blanks and case", "  [sYsTeM] \r\n   Option=Dme   \r\n COMMAND=0 \r\n", 1, "?", withLetters(sys, {{15, 'B'}})},
      {"TAB inside a line", "[SYSTEM]\r\nOPTION=\tDME\r\n", 1, "?", withLetters(sys, {{15, 'B'}})},
      {"CR only", "[SYSTEM]\rOPTION=DME\r", 1, "?", withLetters(sys, {{15, 'B'}})},
      {"COMMAND=0 ends [SYSTEM]", "[SYSTEM]\nCOMMAND=0\nOPTION=DME\n", 1, "?", sys},
      {"key outside any section", "OPTION=DME\n", 1, "?", sys},
      {"[X12] ends [SYSTEM] outside mode 20", "[SYSTEM]\n[X12]\nOPTION=DME\n", 1, "?", sys},
      {"unknown header does not end [SYSTEM]", "[SYSTEM]\n[OTHER]\nOPTION=DME\n", 1, "?",
       withLetters(sys, {{15, 'B'}})},
      {"longer key listed first", "[SYSTEM]\nPURGESYSTEM=CLEARINGGROUP\n", 1, "?", withLetters(sys, {{2, 'D'}})},
      {"shorter key", "[SYSTEM]\nPURGESYSTEM=CLEARING\n", 1, "?", withLetters(sys, {{2, 'H'}})},
      {"key followed by more text", "[SYSTEM]\nOPTION=DMEXYZ\n", 1, "?", withLetters(sys, {{15, 'B'}})},
      {"later line wins", "[SYSTEM]\nOPTION=DME\nOPTION=OFF\n", 1, "?", withLetters(sys, {{15, 'A'}})},
      {"TOPOFFSET=5", "[CMS1500]\nTOPOFFSET=5\n", 6, "", withLetters(form, {{30, 'B'}})},
      {"TOPOFFSET=55", "[HCFA1500]\nTOPOFFSET=55\n", 6, "", withLetters(form, {{30, 'L'}})},
      {"TOPOFFSET=0", "[HCFA1500]\nTOPOFFSET=0\n", 6, "", withLetters(form, {{30, 'Z'}})},
      {"FORM=PREPRINTEDNOCHOICE", "[CMS1500]\nFORM=PREPRINTEDNOCHOICE\n", 6, "", withLetters(form, {{15, 'A'}})},
      {"[CMS1500-] with empty identity", "[CMS1500-ANY]\nBOX1=OFF\n", 6, "", withLetters(form, {{41, 'B'}})},
      {"[CMS1500-] not selected by ?", "[CMS1500-ANY]\nBOX1=OFF\n", 6, "?", form},
      {"[CMS1500-] selected by ?", "[CMS1500-?ANY]\nBOX1=OFF\n", 6, "?", withLetters(form, {{41, 'B'}})},
      {"identity header too short", "[CMS1500-?A]\nBOX1=OFF\n", 6, "?", form},
      {"[PROCESSING-] not selected stops [PROCESSING]", "[PROCESSING]\n[PROCESSING-XYZW]\nCHECKDOB=ON\n", 4,
       "?", std::string(64, 'A')},
      {"SETPOS without value sets the letter only", "[CMS1500]\nSETPOS=\n", 13, "", "  "},
      {"SETTOS later replaces SETTOSUDF1", "[CMS1500]\nSETTOSUDF1=4\nSETTOS=8\n", 15, "", "8"},
      {"SETTOSUDF1 after SETTOS", "[CMS1500]\nSETTOS=8\nSETTOSUDF1=4\n", 15, "", "4"},
      {"SETTOSUDF1 only in its own mode", "[CMS1500]\nSETTOS=8\nSETTOSUDF1=4\n", 16, "", "8"},
      {"one-letter DATACOMMUNICATIONS ignored", "[SYSTEM]\nDATACOMMUNICATIONS=A\n", 10, "?", std::string(48, ' ')},
      {"DATACOMMUNICATIONS after [TRANSLATOR]", "[TRANSLATOR]\nCOMMAND=T\n[SYSTEM]\nDATACOMMUNICATIONS=Go.sh\n", 11,
       "?", "Go.sh"},
      {"[TRANSLATOR] COMMAND=0 is a value", "[TRANSLATOR]\nCOMMAND=0\n", 10, "?", "0" + std::string(47, ' ')},
      {"X12 keys in mode 20", "[X12]\nOTHERINSURANCE=PAID\nFUNCTIONALGROUP=\n", 20, "?",
       withLetters(std::string(16, 'A'), {{11, 'B'}, {3, 'A'}})},
      {"TRANSACTIONSEGOFFSET without digits", "[X12]\nTRANSACTIONSEGOFFSET=X\n", 21, "?", "0"},
  };
  // Each case gets its own file from fromBytes and, through read, a fresh set of flags.
  for (const auto& c : cases) EXPECT_EQ(read(c.mode, c.identity, qv::SettingsFile::fromBytes(c.text)), c.expected) << c.name;
}

// sectionLines gathers the lines of every section whose header matches in any case, so the two
// spellings of [X12UDF] are read as one. The default stops each part at the next header but not at
// COMMAND=0; the SectionEnd argument can add COMMAND=0 as a stop, or make it the only stop; Never
// gives 7 lines here.
TEST(SettingsFile, SectionsAndValuesForOtherReaders) {
  const auto file = qv::SettingsFile::fromBytes(
      "[X12UDF]\r\nUDF=PayerName\r\nSegment=NM1\r\nCOMMAND=0\r\nLoop=2010BB\r\n[X12CHECK]\r\nLOOP2300=X\r\n"
      "[x12udf]\r\nReturn=3\r\n");
  auto texts = [](const std::vector<const qv::SettingsLine*>& lines) {
    std::vector<std::string> out;
    for (auto* l : lines) out.push_back(l->text);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(texts(file.sectionLines("[X12UDF]")), (V{"UDF=PayerName", "Segment=NM1", "COMMAND=0", "Loop=2010BB", "Return=3"}));
  EXPECT_EQ(texts(file.sectionLines("[X12UDF]", qv::SectionEnd::NextHeaderOrCommand0)),
            (V{"UDF=PayerName", "Segment=NM1", "Return=3"}));
  EXPECT_EQ(texts(file.sectionLines("[X12UDF]", qv::SectionEnd::Command0Only)),
            (V{"UDF=PayerName", "Segment=NM1", "Return=3"}));
  EXPECT_EQ(texts(file.sectionLines("[X12UDF]", qv::SectionEnd::Never)).size(), 7u);
  // value matches the key in any case and with or without its trailing "=", keeps the case of the
  // value, and gives nullopt when the section has no such key.
  EXPECT_EQ(file.value("[x12udf]", "udf"), std::optional<std::string>("PayerName"));  // case of the value kept
  EXPECT_EQ(file.value("[X12UDF]", "LOOP="), std::optional<std::string>("2010BB"));
  EXPECT_EQ(file.value("[X12CHECK]", "UDF"), std::nullopt);
  // Each line holds its text along with an upper-cased copy of it.
  EXPECT_EQ(file.lines()[1].upper, "UDF=PAYERNAME");
}
