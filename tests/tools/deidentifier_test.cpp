#include "tools/deidentifier.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace fs = std::filesystem;
using qvtest::readFile;
using qvtest::TempDir;
using qvtest::writeFile;

namespace {

const std::string kIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*T*:~";

// Names of the files in a folder.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DeIdentifierMasking, SegmentsMaskedByTheRules) {
  struct Case {
    const char* segment;
    const char* masked;
  };
  const Case cases[] = {
      // The subscriber name example: last, first and the id; the empty elements stay empty.
      {"NM1*IL*1*DOE*JOHN****MI*123456789~", "NM1*IL*1*XXX*XXXX****MI*000000000"},
      // ISA and ids the rules do not name are copied unchanged.
      {"ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*T*:~",
       "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*T*:"},
      {"HI*ABK:I10~", "HI*ABK:I10"},
      {"SV1*HC:99213:25*100*UN*1~", "SV1*HC:99213:25*100*UN*1"},
      // Every element of N3 and N4; lower case becomes "x"; separators and blanks stay.
      {"N3*12 main st*Apt 4B~", "N3*00 xxxx xx*Xxx 0X"},
      {"N4*SPRINGFIELD*IL*62701~", "N4*XXXXXXXXXXX*XX*00000"},
      // The sub-element separator inside a masked element is kept.
      {"REF*EA*AB:12~", "REF*EA*XX:00"},
      // Line breaks before the id are copied and do not hide the id.
      {"\r\nNM1*QC*1*SMITH*ANN~", "\r\nNM1*QC*1*XXXXX*XXX"},
      {"\n \tN3*9 ELM~", "\n \tN3*0 XXX"},
      // PER02/04/06/08, CLM01, CLP01/06, DMG02, SBR04.
      {"PER*IC*JOHN*TE*5551234*EX*12*FX*5559999~", "PER*IC*XXXX*TE*0000000*EX*00*FX*0000000"},
      {"CLM*PAT123*100***11:B:1*Y~", "CLM*XXX000*100***11:B:1*Y"},
      {"CLP*PCN123*1*100*80**12*CLAIMREF~", "CLP*XXX000*1*100*80**00*XXXXXXXX"},
      {"SBR*P*18*GRP123*GROUP NAME~", "SBR*P*18*XXX000*XXXXX XXXX"},
      {"NM1*IL*1*DOE*JOHN*Q**JR*MI*123~", "NM1*IL*1*XXX*XXXX*X**XX*MI*000"},
      {"REF*1K*PAYER123*NOTE~", "REF*1K*XXXXX000*XXXX"},
      {"N1*PE*DR JONES*XX*1234567893~", "N1*PE*XX XXXXX*XX*0000000000"},
      // The trace number, not the payer's id; the bank account numbers.
      {"TRN*1*CHK001*1999999999~", "TRN*1*XXX000*1999999999"},
      {"BPR*I*350*C*ACH*CCP*01*123*DA*456789*1999999999**01*321*DA*987654*20240201~",
       "BPR*I*350*C*ACH*CCP*01*123*DA*000000*1999999999**01*321*DA*000000*20240201"},
      // Dates keep their year and become the first of January of it.
      {"DMG*D8*19800315*F~", "DMG*D8*19800101*F"},
      {"DTP*472*D8*20240314~", "DTP*472*D8*20240101"},
      {"DTP*434*RD8*20050314-20050325~", "DTP*434*RD8*20050101-20050101"},
      {"DTP*096*TM*1230~", "DTP*096*TM*1230"},
      {"DTM*050*20240315~", "DTM*050*20240101"},
      {"PAT*01***D8*20230704~", "PAT*01***D8*20230101"},
      {"STC*A1:20*20240315*WQ*100*****CHK99~", "STC*A1:20*20240101*WQ*100*****XXX00"},
      {"HI*BH:11:D8:20050314*BI:70:RD8:20050301-20050310~", "HI*BH:11:D8:20050101*BI:70:RD8:20050101-20050101"},
      // A provider adjustment: its provider, its period and the claim it names.
      {"PLB*1234567890*20241231*WO:PCN123*-10*CS*5~", "PLB*0000000000*20240101*WO:XXX000*-10*CS*5"},
      {"NTE*ADD*CALL MRS SMITH~", "NTE*ADD*XXXX XXX XXXXX"},
      // A segment of its id only.
      {"N3~", "N3"},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::maskSegment(c.segment, '*', '~'), c.masked) << c.segment;
}

TEST(DeIdentifierMasking, PiecesAndText) {
  EXPECT_FALSE(qv::DeIdentificationRules::isMasked("NM1", 1));  // the id itself
  EXPECT_TRUE(qv::DeIdentificationRules::isMasked("NM1", 4));
  EXPECT_FALSE(qv::DeIdentificationRules::isMasked("NM1", 3));
  EXPECT_TRUE(qv::DeIdentificationRules::isMasked("N3", 7));
  EXPECT_EQ(qv::maskText("Ab9-z:Z é"), "Xx0-x:X é");
  EXPECT_EQ(qv::maskDate("200503141230"), "200501010000");
  EXPECT_EQ(qv::maskDate("20050314-20050325"), "20050101-20050101");
  EXPECT_EQ(qv::maskDate("4545454-050314"), "0000000-000000");  // no year to keep
  EXPECT_EQ(qv::countPieces("NM1*IL*1~", '*'), 3);
  EXPECT_EQ(qv::countPieces("NM1*IL*~", '*'), 3);
}

class DeIdentifierFile : public ::testing::Test {
 protected:
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  TempDir dir;
};

TEST_F(DeIdentifierFile, CopiesMatchHandWrittenGoldens) {
  for (const char* name : {"bom_crlf", "crlf_tail", "unterminated", "two_interchanges"}) {
    const fs::path source = dir / (std::string(name) + ".x12");
    fs::copy_file(qvtest::fixture(std::string("tools/deid/") + name + ".x12"), source);
    const qv::DeidentifyResult result = qv::deidentifyFile(source);
    ASSERT_TRUE(result.written) << name << ": " << result.error;
    EXPECT_EQ(result.copy, dir / ("DI_" + std::string(name) + ".x12"));
    EXPECT_EQ(readFile(result.copy), readFile(qvtest::fixture(std::string("tools/deid/") + name + ".golden"))) << name;
  }
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  // Only the sources and their copies: no temporary file left.
  EXPECT_EQ(namesIn(dir.path()).size(), 8u);
}

TEST_F(DeIdentifierFile, UnusableFilesWriteNothingAndSayWhy) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  std::string utf16 = "\xFF\xFE";
  for (char c : kIsa) utf16 += std::string(1, c) + '\0';
  const Case cases[] = {
      {"none.x12", "GS*HC*A*B~ST*837*1~", "<ERROR> No ISA segment found"},
      {"short.x12", kIsa.substr(0, 60), "<ERROR> ISA segment too short"},
      {"utf16.x12", utf16, "<ERROR> No ISA segment found"},
      // An interchange that begins past the first MB is not looked for.
      {"late.x12", std::string(qv::kIsaSearchBytes, 'x') + kIsa + "N3*1 A ST~",
       "<ERROR> No ISA segment found in the first 1048576 bytes of "},
  };
  for (const Case& c : cases) {
    writeFile(dir / c.name, c.bytes);
    ui.clear();
    const qv::DeidentifyResult result = qv::deidentifyFile(dir / c.name);
    EXPECT_FALSE(result.written);
    ASSERT_EQ(ui.promptsOf("alert").size(), 1u) << c.name;
    EXPECT_NE(ui.promptsOf("alert")[0].text.find(c.message), std::string::npos) << ui.promptsOf("alert")[0].text;
    EXPECT_FALSE(fs::exists(dir / (std::string("DI_") + c.name)));
  }
  const qv::DeidentifyResult missing = qv::deidentifyFile(dir / "missing.x12");
  EXPECT_FALSE(missing.written);
  EXPECT_EQ(namesIn(dir.path()).size(), 4u);
}

TEST_F(DeIdentifierFile, ExistingCopyReplacedOnlyOnYes) {
  writeFile(dir / "a.x12", kIsa + "N3*1 A ST~");
  writeFile(dir / "DI_a.x12", "old copy");
  ui.answerNo();
  EXPECT_FALSE(qv::deidentifyFile(dir / "a.x12").written);
  ASSERT_EQ(ui.promptsOf("yesno").size(), 1u);
  EXPECT_EQ(ui.promptsOf("yesno")[0].title, "WARNING File Exists");
  EXPECT_EQ(ui.promptsOf("yesno")[0].text, "Replace " + (dir / "DI_a.x12").string() + "?");
  EXPECT_EQ(readFile(dir / "DI_a.x12"), "old copy");
  ui.answerYes();
  EXPECT_TRUE(qv::deidentifyFile(dir / "a.x12").written);
  EXPECT_EQ(readFile(dir / "DI_a.x12"), kIsa + "N3*0 X XX~");
}

TEST_F(DeIdentifierFile, CopyKeepsTheSourcesPermissions) {
  writeFile(dir / "private.x12", kIsa + "N3*1 A ST~");
  fs::permissions(dir / "private.x12", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(qv::deidentifyFile(dir / "private.x12").written);
  EXPECT_EQ(fs::status(dir / "DI_private.x12").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  writeFile(dir / "shared.x12", kIsa + "N3*1 A ST~");
  fs::permissions(dir / "shared.x12", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read);
  ASSERT_TRUE(qv::deidentifyFile(dir / "shared.x12").written);
  EXPECT_EQ(fs::status(dir / "DI_shared.x12").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(DeIdentifierFile, ReadOnlyFolderLeavesNoCopy) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  writeFile(dir / "a.x12", kIsa + "N3*1 A ST~");
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const qv::DeidentifyResult result = qv::deidentifyFile(dir / "a.x12");
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_FALSE(result.written);
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_NE(ui.promptsOf("alert")[0].text.find("DI_a.x12 <ERROR> FC-Create Write #13"), std::string::npos)
      << ui.promptsOf("alert")[0].text;
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.x12"});
}

TEST_F(DeIdentifierFile, CopyThatCannotBeCreatedIsToldAndNothingLeft) {
  // A name that leaves no room for the temporary name beside it: the create
  // fails whoever runs the test.
  const std::string name = std::string(248, 'a') + ".x12";
  writeFile(dir / name, kIsa + "N3*1 A ST~");
  const qv::DeidentifyResult result = qv::deidentifyFile(dir / name);
  EXPECT_FALSE(result.written);
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_NE(ui.promptsOf("alert")[0].text.find("DI_" + name + " <ERROR> FC-Create Write #36"), std::string::npos)
      << ui.promptsOf("alert")[0].text;
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
}

TEST_F(DeIdentifierFile, FileSizeLimitStopsAndRemovesTheCopy) {
  std::string big = kIsa;
  while (big.size() < 3'000'000) big += "\r\nNM1*IL*1*DOE*JOHN****MI*123456789~";
  writeFile(dir / "big.x12", big);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);  // as the program does at start
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit limited = old;
  limited.rlim_cur = 1'500'000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const qv::DeidentifyResult result = qv::deidentifyFile(dir / "big.x12");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(result.written);
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_NE(ui.promptsOf("alert")[0].text.find("FC-Write #27 (File too large)"), std::string::npos)
      << ui.promptsOf("alert")[0].text;
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"big.x12"});
}

long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The file streams through: a 48 MB segment with no terminator, and many
// short segments across the block ends, leave the memory used where it was
// (the whole segment was held before), and the copy is masked throughout.
TEST_F(DeIdentifierFile, ALongSegmentStreamsThroughInFlatMemory) {
  const std::size_t length = std::size_t(48) << 20;
  {
    std::string bytes = kIsa + "NM1*IL*1*";
    bytes.append(length, 'A');
    bytes += "*B~SE*1*1~\r\n";
    writeFile(dir / "long.x12", bytes);
  }
  const long before = peakKilobytes();
  const qv::DeidentifyResult result = qv::deidentifyFile(dir / "long.x12");
  ASSERT_TRUE(result.written) << result.error;
  EXPECT_LT(peakKilobytes() - before, 16 * 1024) << "kilobytes more at the peak";
  const std::string copy = readFile(dir / "DI_long.x12");
  ASSERT_EQ(copy.size(), kIsa.size() + 9 + length + 10);
  EXPECT_EQ(copy.substr(0, kIsa.size() + 9), kIsa + "NM1*IL*1*");
  EXPECT_EQ(copy.find('A', kIsa.size()), std::string::npos);
  EXPECT_EQ(copy.substr(copy.size() - 10), "*X~SE*1*1~");
  EXPECT_EQ(result.lastSegment, "SE*1*1~");
}

// Bytes that look like the start of another interchange but end the file
// before an ISA's 106 bytes are copied as ordinary segments, also when one
// such look-alike holds a terminator and a second "ISA" after it.
TEST_F(DeIdentifierFile, ShortIsaLookAlikesAtTheEndAreKept) {
  const std::string tails[] = {
      "ISA*00*BOGUS",
      "ISA*00*   *9999 XX~\r\n     ISA*0 TAIL*X",
      "ISA*00*A~ISA*00*B~\r\nISA*0 C",
  };
  for (const std::string& tail : tails) {
    const std::string source = kIsa + "HL*1**20*1~\r" + tail;
    writeFile(dir / "tail.x12", source);
    fs::remove(dir / "DI_tail.x12");
    const qv::DeidentifyResult result = qv::deidentifyFile(dir / "tail.x12");
    ASSERT_TRUE(result.written) << result.error;
    EXPECT_EQ(readFile(dir / "DI_tail.x12"), source) << tail;
  }
}

TEST_F(DeIdentifierFile, MenuPicksTheFileAndNamesTheCopyInANotice) {
  writeFile(dir / "a.x12", kIsa + "N3*1 A ST~");
  ui.answerText((dir / "a.x12").string());
  qv::openDeidentifier(dir.path());
  ASSERT_EQ(ui.promptsOf("open").size(), 1u);
  EXPECT_EQ(ui.promptsOf("open")[0].title, "Select X12 File to de-identify");
  ASSERT_EQ(ui.promptsOf("notice").size(), 1u);
  EXPECT_NE(ui.promptsOf("notice")[0].text.find((dir / "DI_a.x12").string()), std::string::npos);
  // A cancelled picker does nothing.
  ui.clear();
  qv::openDeidentifier(dir.path());
  EXPECT_TRUE(ui.promptsOf("notice").empty());
}

}  // namespace
