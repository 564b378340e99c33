#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "x12/delimiters.h"
#include "x12/entry_points.h"
#include "test_support.h"

namespace fs = std::filesystem;
using qv::Delimiters;

namespace {

// An ISA segment in its fixed 106-byte layout.
std::string isaSegment(char ele = '*', char sub = ':', char term = '~', char isa11 = '^',
                       const std::string& version = "00501") {
  const std::string fields[] = {"00",    "          ", "00",        "          ", "ZZ",
                                "SUBMITTER      ", "ZZ", "RECEIVER       ", "230101", "1200",
                                std::string(1, isa11), version, "000000001", "0", "P"};
  std::string s = "ISA";
  for (const auto& f : fields) s += ele + f;
  s += ele;
  s += sub;
  s += term;
  return s;
}

std::string interchange(char ele = '*', char sub = ':', char term = '~') {
  return isaSegment(ele, sub, term) + "GS" + ele + "HC" + term + "ST" + ele + "837" + term;
}

}  // namespace

TEST(IsaLayout, BuilderMakesTheFixedLength) { EXPECT_EQ(isaSegment().size(), qv::kIsaLength); }

TEST(Delimiters, FileFormsFindIsaAfterLeadingBytes) {
  struct Case {
    std::string prefix;
    long expectedAj;  // CTL70200AJ: ISA offset minus 1 (0 also for offset 1)
    bool startsWithIsa;
  } cases[] = {
      {"", -1, true},
      {"xy", 1, false},
      {"\xEF\xBB\xBF", 2, false},  // byte order mark
      {"\r\n\r\n  ", 5, false},
  };
  qvtest::TempDir dir;
  for (const auto& c : cases) {
    const fs::path file = dir / "f.x12";
    qvtest::writeFile(file, c.prefix + interchange('|', '>', '\n'));
    std::vector<std::string> alerts;
    EXPECT_EQ(qv::CTL70200AK(file, &alerts), c.startsWithIsa) << c.prefix;
    const long aj = qv::CTL70200AJ(file, &alerts);
    EXPECT_EQ(aj, c.expectedAj) << c.prefix;
    const long offset = aj + 1;
    EXPECT_EQ(qv::CTL70200J(file, qv::IsaByte::Terminator, offset, &alerts), '\n');
    EXPECT_EQ(qv::CTL70200J(file, qv::IsaByte::ElementSeparator, offset, &alerts), '|');
    EXPECT_EQ(qv::CTL70200J(file, qv::IsaByte::SubElementSeparator, offset, &alerts), '>');
    const std::string all = c.prefix + interchange('|', '>', '\n');
    EXPECT_EQ(qv::CTL70200J(file, qv::IsaByte::FirstByte, 0, &alerts), all[0]);
    EXPECT_EQ(qv::CTL70200J(file, qv::IsaByte::ThirdByte, 0, &alerts), all[2]);
    EXPECT_TRUE(alerts.empty());

    auto found = qv::findIsaOffsetInFile(file);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, c.prefix.size());
    auto start = qv::readInterchangeStart(file);
    EXPECT_TRUE(start.ok()) << start.error;
    EXPECT_EQ(start.delimiters, (Delimiters{'\n', '|', '>', '^'}));
  }
}

TEST(Delimiters, IsaAtOffsetOneIsToldApartFromNoIsa) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "one.x12", "x" + interchange());
  qvtest::writeFile(dir / "none.x12", "GS*HC~ST*837~");
  EXPECT_EQ(qv::CTL70200AJ(dir / "one.x12"), 0);
  EXPECT_EQ(qv::CTL70200AJ(dir / "none.x12"), 0);
  EXPECT_EQ(qv::findIsaOffsetInFile(dir / "one.x12"), std::optional<std::size_t>(1));
  EXPECT_EQ(qv::findIsaOffsetInFile(dir / "none.x12"), std::nullopt);
  EXPECT_EQ(qv::readInterchangeStart(dir / "none.x12").error, "<ERROR> No ISA segment found");
}

TEST(Delimiters, IsaFoundInAnyCaseAndAcrossReadBlocks) {
  qvtest::TempDir dir;
  std::string lower = interchange();
  lower[0] = 'i';
  lower[2] = 'a';
  qvtest::writeFile(dir / "lower.x12", lower);
  EXPECT_TRUE(qv::CTL70200AK(dir / "lower.x12"));
  EXPECT_EQ(qv::CTL70200AJ(dir / "lower.x12"), -1);
  // The reader takes the file in blocks of 65536 bytes: put "ISA" across a border.
  const std::string filler(65535, 'x');
  qvtest::writeFile(dir / "far.x12", filler + interchange());
  EXPECT_EQ(qv::CTL70200AJ(dir / "far.x12"), 65534);
  auto start = qv::readInterchangeStart(dir / "far.x12");
  EXPECT_TRUE(start.ok()) << start.error;
  EXPECT_EQ(start.delimiters.subElement, ':');
}

TEST(Delimiters, IsaReadWholeWhereverItLiesAroundTheFirstBlock) {
  // The search reads the first 65536 bytes; an ISA that begins there but
  // ends past them is read again whole from the file.
  qvtest::TempDir dir;
  for (std::size_t at : {std::size_t(0), std::size_t(65430), std::size_t(65431), std::size_t(65533), std::size_t(65600)}) {
    const std::string bytes = std::string(at, 'x') + interchange('|', '>', '\n');
    qvtest::writeFile(dir / "at.x12", bytes);
    const auto start = qv::readInterchangeStart(dir / "at.x12");
    EXPECT_TRUE(start.ok()) << at << ": " << start.error;
    EXPECT_EQ(start.isaOffset, std::optional<std::size_t>(at));
    EXPECT_EQ(start.delimiters, (Delimiters{'\n', '|', '>', '^'})) << at;
    EXPECT_EQ(start.fileSize, std::optional<std::uint64_t>(bytes.size())) << at;
  }
  EXPECT_EQ(qv::readInterchangeStart(dir / "missing.x12").error, "<ERROR> File not found: " + (dir / "missing.x12").string());
}

TEST(Delimiters, MissingShortAndUnreadableFiles) {
  qvtest::TempDir dir;
  std::vector<std::string> alerts;
  const fs::path missing = dir / "missing.x12";
  EXPECT_FALSE(qv::CTL70200AK(missing, &alerts));
  EXPECT_EQ(qv::CTL70200AJ(missing, &alerts), 0);
  EXPECT_EQ(qv::CTL70200J(missing, qv::IsaByte::Terminator, 0, &alerts), ' ');
  EXPECT_TRUE(alerts.empty());  // a missing file is no error

  const fs::path shortFile = dir / "short.x12";
  qvtest::writeFile(shortFile, interchange().substr(0, 50));
  EXPECT_EQ(qv::CTL70200J(shortFile, qv::IsaByte::Terminator, 0, &alerts), ' ');
  EXPECT_EQ(qv::CTL70200J(shortFile, qv::IsaByte::ElementSeparator, 0, &alerts), ' ');
  EXPECT_EQ(qv::CTL70200J(shortFile, static_cast<qv::IsaByte>(7), 0, &alerts), ' ');  // unknown mode
  qvtest::writeFile(dir / "two.x12", "IS");
  EXPECT_FALSE(qv::CTL70200AK(dir / "two.x12", &alerts));
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(qv::readInterchangeStart(shortFile).error, "<ERROR> ISA segment too short: 50 bytes, 106 expected");

  // A folder opens but cannot be read: each operation names the failing call.
  const fs::path folder = dir / "folder";
  fs::create_directory(folder);
  EXPECT_FALSE(qv::CTL70200AK(folder, &alerts));
  EXPECT_EQ(qv::CTL70200AJ(folder, &alerts), 0);
  EXPECT_EQ(qv::CTL70200J(folder, qv::IsaByte::FirstByte, 0, &alerts), ' ');
  EXPECT_EQ(alerts, (std::vector<std::string>{" <ERROR> ISA Check FC-Read #21", "Cfile <ERROR> FC-Fread #21",
                                              "Cfile <ERROR> FC-Fread #21"}));
  EXPECT_FALSE(qv::readInterchangeStart(folder).ok());
}

TEST(Delimiters, BufferFormsAndValidation) {
  struct Case {
    const char* name;
    std::string buffer;
    std::string error;  // "" when usable
    Delimiters delimiters;
  } cases[] = {
      {"5010", "\xEF\xBB\xBF" + interchange(), "", {'~', '*', ':', '^'}},
      {"4010 has no repetition separator", isaSegment('*', ':', '~', 'U', "00401") + "GS~", "",
       {'~', '*', ':', '\0'}},
      {"odd separators", isaSegment('~', '^', '_', 'U'), "", {'_', '~', '^', 'U'}},
      {"newline terminator", isaSegment('*', ':', '\n') + "GS*HC\n", "", {'\n', '*', ':', '^'}},
      {"short", interchange().substr(0, 105), "<ERROR> ISA segment too short: 105 bytes, 106 expected", {}},
      {"no ISA", "GS*HC~", "<ERROR> No ISA segment found", {}},
      {"separator moved", isaSegment().replace(103, 1, "#"),
       "<ERROR> ISA element separator not at its fixed position (offset 103)", {}},
      {"element widths shifted", "ISA*00*         **00" + isaSegment().substr(20),
       "<ERROR> ISA does not hold 16 elements in its fixed layout of 106 bytes", {}},
      {"terminator equals separator", isaSegment('*', ':', '*'),
       "<ERROR> ISA delimiters are not distinct (element, sub-element, terminator)", {}},
  };
  for (const auto& c : cases) {
    auto start = qv::locateInterchange(c.buffer);
    EXPECT_EQ(start.error, c.error) << c.name;
    if (c.error.empty()) {
      EXPECT_EQ(start.delimiters, c.delimiters) << c.name;
    }
  }
}

TEST(Elements, CountsTheSegmentIdAsElementZero) {
  struct Case {
    std::string segment;
    int n;
    char separator;
    std::string expected;
  } cases[] = {
      {"NM1*85*2*CLINIC", 0, '*', "NM1"},
      {"NM1*85*2*CLINIC", 1, '*', "85"},
      {"NM1*85*2*CLINIC", 3, '*', "CLINIC"},
      {"NM1*85*2*CLINIC", 4, '*', ""},
      {"NM1*85*2*CLINIC", -1, '*', ""},
      {"NM1**2", 1, '*', ""},
      {"NM1*85*", 2, '*', ""},
      // A last element of blanks only answers for every number past it.
      {"REF*XX*   ", 2, '*', "   "},
      {"REF*XX*   ", 5, '*', "   "},
      {"REF*XX*123", 5, '*', ""},
      {"REF* X *123", 1, '*', " X "},  // untrimmed
      {"HI*BK>4019", 1, '*', "BK>4019"},
      {"BK>4019", 1, '>', "4019"},
      {"BK>4019", 0, '>', "BK"},
      {"", 0, '*', ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::CTL70200G(c.segment, c.n, c.separator), c.expected) << c.segment << " #" << c.n;
    EXPECT_EQ(qv::CTL70200AU(c.segment, c.n, c.separator), c.expected) << c.segment << " #" << c.n;
  }
}

// ---- The shared sample files --------------------------------------------------

namespace {

struct IndexRow {
  std::string path;
  std::string delimiters;
  std::string notes;
};

std::vector<IndexRow> readIndex() {
  std::vector<IndexRow> rows;
  for (std::vector<std::string> cols : qvtest::sampleIndexRows()) {
    cols.resize(13);
    rows.push_back({cols[0], cols[11], cols[12]});
  }
  return rows;
}

char unescape(const std::string& v) {
  if (v == "\\r") return '\r';
  if (v == "\\n") return '\n';
  if (v.size() == 4 && v.rfind("0x", 0) == 0) return static_cast<char>(std::stoi(v.substr(2), nullptr, 16));
  return v.empty() ? '\0' : v[0];
}

// "ele=* comp=: rep=^ term=~ ISA12=00501"; rep=- means none.
Delimiters expectedDelimiters(const std::string& text) {
  std::map<std::string, std::string> kv;
  std::stringstream ss(text);
  std::string word;
  while (ss >> word) {
    auto eq = word.find('=');
    if (eq != std::string::npos) kv[word.substr(0, eq)] = word.substr(eq + 1);
  }
  Delimiters d;
  d.element = unescape(kv["ele"]);
  d.subElement = unescape(kv["comp"]);
  d.terminator = unescape(kv["term"]);
  d.repetition = kv["rep"] == "-" ? '\0' : unescape(kv["rep"]);
  return d;
}

}  // namespace

TEST(DelimiterSamples, EveryWellFormedSampleGivesItsListedDelimiters) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "shared samples absent";
  const fs::path root = qvtest::sharedDir() / "samples" / "x12";
  const auto rows = readIndex();
  ASSERT_FALSE(rows.empty());
  int checked = 0;
  for (const auto& row : rows) {
    const fs::path file = root / row.path;
    // Every helper runs on every file without failing.
    std::vector<std::string> alerts;
    qv::CTL70200AK(file, &alerts);
    const long offset = qv::CTL70200AJ(file, &alerts) + 1;
    for (qv::IsaByte which : {qv::IsaByte::Terminator, qv::IsaByte::ElementSeparator, qv::IsaByte::SubElementSeparator,
                              qv::IsaByte::FirstByte, qv::IsaByte::SecondByte, qv::IsaByte::ThirdByte})
      qv::CTL70200J(file, which, offset, &alerts);
    EXPECT_TRUE(alerts.empty()) << row.path;
    const auto fromFile = qv::readInterchangeStart(file);
    const auto fromBuffer = qv::locateInterchange(qvtest::readFile(file));
    EXPECT_EQ(fromFile.error, fromBuffer.error) << row.path;

    const bool wellFormed = !row.delimiters.empty() && row.notes.find("UTF-16") == std::string::npos &&
                            row.notes.find("MALFORMED: ISA") == std::string::npos;
    if (row.delimiters.empty()) {
      EXPECT_FALSE(fromFile.ok()) << row.path;
      continue;
    }
    if (!wellFormed) {
      // Either refused with a message or read with the delimiters listed.
      if (fromFile.ok()) {
        EXPECT_EQ(fromFile.delimiters, expectedDelimiters(row.delimiters)) << row.path;
      }
      continue;
    }
    EXPECT_TRUE(fromFile.ok()) << row.path << ": " << fromFile.error;
    EXPECT_EQ(fromFile.delimiters, expectedDelimiters(row.delimiters)) << row.path;
    EXPECT_EQ(fromBuffer.delimiters, fromFile.delimiters) << row.path;
    ++checked;
  }
  EXPECT_GT(checked, 70);
}
