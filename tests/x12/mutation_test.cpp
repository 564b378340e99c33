// Damaged copies of small well-formed files through every reader of outside
// input: the X12 loaders and the accessors of the list views, the viewer hub
// in its text report mode, the parse engine to CSV and XML, and the readers
// of maps, schemas, settings and code-text files. Every run must end (no
// crash, no hang) and a file without an ISA must be reported as an error.
// Mutants come from fixed seeds, so every run sees the same inputs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../parse/engine/engine_helpers.h"
#include "parse/entry_points.h"
#include "codelists/code_text_files.h"
#include "fixture_tables.h"
#include "maps/parser_field_table.h"
#include "maps/parser_map.h"
#include "parse/schema/schema.h"
#include "platform/kit/scripted_ui.h"
#include "x12/delimiters.h"
#include "base/entry_points.h"
#include "x12/entry_points.h"
#include "base/settings.h"
#include "base/state.h"
#include "test_support.h"
#include "x12/ack_notes.h"
#include "x12/segment_access.h"
#include "x12/segment_table.h"
#include "x12/table_cuts.h"
#include "viewer/entry_points.h"
#include "viewer/viewer_hub.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A small fixed-seed generator (xorshift64*), the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed ? seed : 1) {}
  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ULL;
  }
  std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }

 private:
  std::uint64_t state_;
};

// Start offsets of the segments of a well-formed file with its delimiters.
std::vector<std::size_t> segmentEnds(const std::string& bytes, char terminator) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == terminator) ends.push_back(i);
  return ends;
}

// The damaged copies of one well-formed X12 file.
std::vector<std::string> x12Mutants(const std::string& bytes, std::uint64_t seed) {
  const InterchangeStart start = locateInterchange(bytes);
  const Delimiters d = start.delimiters;
  const std::size_t isa = start.isaOffset.value_or(0);
  std::vector<std::string> out;
  Random rng(seed);

  // Cut short: every offset inside and just after the ISA, then spread over the rest.
  for (std::size_t n = 0; n < bytes.size(); n += n < isa + kIsaLength + 4 ? 1 : 7) out.push_back(bytes.substr(0, n));

  // One byte replaced by a delimiter or a byte that readers treat specially.
  const char replacements[] = {d.terminator, d.element, d.subElement, '^', '\0', '\x1a', '\r', '\n', ','};
  for (int i = 0; i < 24; ++i) {
    // Every third position lies inside the ISA.
    std::size_t at = i % 3 == 0 ? isa + rng.below(kIsaLength) : rng.below(bytes.size());
    if (at >= bytes.size()) continue;
    for (char c : replacements) {
      std::string m = bytes;
      m[at] = c;
      out.push_back(std::move(m));
    }
  }
  // The fixed delimiter positions of the ISA replaced one by one.
  for (std::size_t rel : {kIsaElementSeparatorOffset, kIsaSubElementOffset, kIsaTerminatorOffset,
                          kIsaRepetitionOffset, std::size_t{3}})
    for (char c : replacements) {
      std::string m = bytes;
      m[isa + rel] = c;
      out.push_back(std::move(m));
    }

  // The terminator after one segment deleted; one segment doubled.
  const std::vector<std::size_t> ends = segmentEnds(bytes, d.terminator);
  std::size_t segStart = 0;
  for (std::size_t end : ends) {
    std::string dropped = bytes;
    dropped.erase(end, 1);
    out.push_back(std::move(dropped));
    std::string doubled = bytes;
    doubled.insert(end + 1, bytes.substr(segStart, end + 1 - segStart));
    out.push_back(std::move(doubled));
    segStart = end + 1;
  }

  // Each number after the ISA made huge or negative.
  for (std::size_t digit = bytes.find_first_of("0123456789", isa + kIsaLength); digit != std::string::npos;) {
    std::size_t end = bytes.find_first_not_of("0123456789", digit);
    if (end == std::string::npos) end = bytes.size();
    for (const char* number : {"99999999999999999999", "-7"}) {
      std::string m = bytes;
      m.replace(digit, end - digit, number);
      out.push_back(std::move(m));
    }
    digit = bytes.find_first_of("0123456789", end);
  }

  // An ISA whose separators moved: a byte inserted or removed inside it,
  // sub-element and terminator swapped, the terminator one place early.
  {
    std::string m = bytes;
    m.insert(isa + 40, "X");
    out.push_back(std::move(m));
    m = bytes;
    m.erase(isa + 40, 1);
    out.push_back(std::move(m));
    m = bytes;
    std::swap(m[isa + kIsaSubElementOffset], m[isa + kIsaTerminatorOffset]);
    out.push_back(std::move(m));
    m = bytes;
    m.erase(isa + kIsaSubElementOffset, 1);
    out.push_back(std::move(m));
    m = bytes;
    std::swap(m[isa + kIsaElementSeparatorOffset], m[isa + kIsaSubElementOffset]);
    out.push_back(std::move(m));
  }
  return out;
}

bool holdsIsa(const std::string& bytes) { return findIsaOffset(bytes).has_value(); }

// Everything the list views read of a loaded table.
void walkTable(const SegmentTable& t) {
  for (std::size_t k = 1; k <= t.rowCount(); ++k) {
    for (int col = 1; col <= 13; ++col) (void)t.column(k, col);
    for (int view = 1; view <= 5; ++view) (void)CTL70200A(t, k, static_cast<SegmentListView>(view));
  }
  for (RowKind kind : {RowKind::SubscriberHl, RowKind::Interchange, RowKind::TransactionSet, RowKind::BillingProvider}) {
    std::size_t n = CTL70200AA(kind, t);
    for (std::size_t i = 0; i <= n + 1; ++i) (void)CTL70200AZ(kind, t, i);
  }
  for (int what : {1, 2, 3, 4, 10, 11}) (void)CTL70200AB(t, 1, static_cast<GroupValue>(what), "ST");
  for (int kind = 1; kind <= 3; ++kind) (void)CTL70200AD(t, 1, static_cast<PositionOf>(kind));
  (void)CTL70200R(t, 1, "CLM");
  for (int mode = 1; mode <= 3; ++mode) (void)CTL70200C(t, static_cast<ClaimNumbering>(mode));
  (void)CTL70200AM(t, "INTERCHANGESENDERID");
  (void)interchangeSelectorItems(t);
  (void)setSelectorItems(t);
  for (std::size_t n = 0; n <= 2; ++n) {
    (void)CTL70205A(n, t);
    (void)CTL70224A(n, t);
  }
  (void)CTL70200AH(t, CTL70200AA(RowKind::TransactionSet, t));
}

struct X12Fixture {
  const char* file;  // under tests/fixtures
  const char* map;   // parser map under tests/fixtures/parse, or "" for no engine run
  std::uint64_t seed;
};

const X12Fixture kFixtures[] = {
    {"x12/837p_two_claims.x12", "", 837},
    {"x12/835_two_claims.x12", "", 835},
    {"x12/999_rejects_claim.x12", "", 999},
    {"parse/claims.837", "837p.cfg", 8371},
    {"parse/remit.835", "835.cfg", 8351},
};

TEST(Mutation, DamagedX12GivesErrorsNotCrashes) {
  qvtest::TempDir dir;
  const fs::path ackFile = qvtest::fixture("x12/999_rejects_claim.x12");
  // The claims that the acknowledgement fixture answers.
  const SegmentTable acknowledged = qvtest::loadX12Fixture("837p_two_claims.x12");
  for (const X12Fixture& fx : kFixtures) {
    const std::string bytes = qvtest::readFile(qvtest::fixture(fx.file));
    ASSERT_TRUE(locateInterchange(bytes).ok()) << fx.file;
    const std::vector<std::string> mutants = x12Mutants(bytes, fx.seed);
    for (std::size_t i = 0; i < mutants.size(); ++i) {
      const std::string& m = mutants[i];
      SCOPED_TRACE(std::string(fx.file) + " mutant " + std::to_string(i));
      const fs::path file = dir / "m.x12";
      qvtest::writeFile(file, m);

      InterchangeStart start = locateInterchange(m);
      if (!holdsIsa(m)) {
        EXPECT_EQ(start.error, "<ERROR> No ISA segment found");
      }
      if (start.ok()) {
        EXPECT_NE(start.delimiters.terminator, start.delimiters.element);
        EXPECT_EQ(readInterchangeStart(file).delimiters, start.delimiters);
      }
      std::vector<std::string> alerts;
      SegmentTable t = loadX12File(file, start.delimiters, start.isaOffset.value_or(0), &alerts);
      walkTable(t);
      SegmentTable sized;
      CTL70200B(file, sized, countTerminators(m, start.delimiters.terminator), start.delimiters, CTL70200AC(),
                start.isaOffset.value_or(0), 0, &alerts);
      EXPECT_EQ(sized.rowCount(), t.rowCount());
      CTL70200O(ackFile, t, &alerts);
      CTL70200O(file, sized, &alerts);
      // The mutant as the acknowledgement of the claims.
      SegmentTable claims = acknowledged;
      CTL70200O(file, claims, &alerts);
      (void)CTL70200P(file, claims, SetResponseElement::Acknowledgment, &alerts);

      // The hub's text report; every question answered, the first with yes.
      ScriptedUi ui;
      UiScope scope(ui);
      for (int a = 0; a < 4; ++a) ui.answerYes();
      std::string report = CTLD70200("P", 0, "", file.string(), "", ViewerOutputMode::Text, "", true);
      if (!holdsIsa(m)) {
        EXPECT_FALSE(report.empty() && ui.promptsOf("alert").empty());
      }
      state().RunMode = qv::RunMode::Interactive;
    }
  }
}

TEST(Mutation, DamagedX12ThroughTheParseEngine) {
  qvtest::EngineFolder folder;
  for (const X12Fixture& fx : kFixtures) {
    if (!*fx.map) continue;
    const std::string bytes = qvtest::readFile(qvtest::fixture(fx.file));
    const std::vector<std::string> mutants = x12Mutants(bytes, fx.seed + 1);
    for (std::size_t i = 0; i < mutants.size(); ++i) {
      const std::string& m = mutants[i];
      SCOPED_TRACE(std::string(fx.file) + " mutant " + std::to_string(i));
      qvtest::writeFile(folder.path() / "m.x12", m);
      for (const char* type : {"X12,CSV", "X12,XML"}) {
        std::error_code ec;
        fs::remove(folder.path() / "out.txt", ec);
        ParseEngineResult r = runParseEngine(qvtest::engineArgs("m.x12", fx.map, type, "", "out.txt"));
        EXPECT_EQ(r.ok, r.errors.empty()) << r.log;
        if (!holdsIsa(m)) {
          EXPECT_FALSE(r.ok) << r.log;
        }
      }
    }
  }
}

// A well-formed ISA segment with its terminator.
const std::string kIsa =
    "ISA*00*          *00*          *ZZ*SUBMITTER01    *ZZ*RECEIVER01     *240115*1230*^*00501*000000101*1*T*:~";

// Odd files as the source: each is an error for the loaders, the hub and the engine.
TEST(Mutation, OddSourceFiles) {
  qvtest::EngineFolder folder;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"zero.x12", ""},
      {"isaonly.x12", "ISA"},
      {"isa105.x12", kIsa.substr(0, 105)},
      {"isanul.x12", std::string("ISA") + std::string(103, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::writeFile(folder.path() / c.name, c.bytes);
    EXPECT_FALSE(locateInterchange(c.bytes).ok());
    EXPECT_FALSE(readInterchangeStart(folder.path() / c.name).ok());
    ParseEngineResult r = runParseEngine(qvtest::engineArgs(c.name, "835.cfg", "X12,CSV", "", "out.csv"));
    EXPECT_FALSE(r.ok) << r.log;
    ScriptedUi ui;
    UiScope scope(ui);
    std::string report =
        CTLD70200("P", 0, "", (folder.path() / c.name).string(), "", ViewerOutputMode::Text, "", true);
    EXPECT_FALSE(report.empty() && ui.promptsOf("alert").empty());
    state().RunMode = qv::RunMode::Interactive;
  }

  // A folder given as the source.
  fs::create_directory(folder.path() / "folder.x12");
  {
    EXPECT_FALSE(readInterchangeStart(folder.path() / "folder.x12").ok());
    std::vector<std::string> alerts;
    SegmentTable t = loadX12File(folder.path() / "folder.x12", Delimiters{}, 0, &alerts);
    EXPECT_EQ(t.rowCount(), 0u);
    ParseEngineResult r = runParseEngine(qvtest::engineArgs("folder.x12", "835.cfg", "X12,CSV", "", "out.csv"));
    EXPECT_FALSE(r.ok) << r.log;
    ScriptedUi ui;
    UiScope scope(ui);
    // The hub asks for a file in its place; cancelled, it shows nothing.
    EXPECT_EQ(CTLD70200("P", 0, "", (folder.path() / "folder.x12").string(), "", ViewerOutputMode::Text, "", true),
              "");
    EXPECT_EQ(ui.promptsOf("open").size(), 1u);
    state().RunMode = qv::RunMode::Interactive;
  }

  // A file that cannot be read (root reads every file, so not as root).
  if (::geteuid() != 0) {
    const fs::path locked = folder.path() / "locked.835";
    fs::copy_file(folder.path() / "remit.835", locked);
    fs::permissions(locked, fs::perms::none);
    EXPECT_FALSE(readInterchangeStart(locked).ok());
    ParseEngineResult r = runParseEngine(qvtest::engineArgs("locked.835", "835.cfg", "X12,CSV", "", "out.csv"));
    EXPECT_FALSE(r.ok) << r.log;
    fs::permissions(locked, fs::perms::owner_all);
  }
}

// A long run of bytes without a terminator after a good ISA: read in one
// pass, shown as one row the file ends inside of.
TEST(Mutation, LongSegmentWithoutTerminator) {
  qvtest::EngineFolder folder;
  std::string longLine = kIsa + "GS*HC*";
  longLine.append(1 << 20, 'A');
  const fs::path file = folder.path() / "long.x12";
  qvtest::writeFile(file, longLine);
  InterchangeStart start = locateInterchange(longLine);
  ASSERT_TRUE(start.ok());
  SegmentTable t = loadX12File(file, start.delimiters, 0);
  ASSERT_EQ(t.rowCount(), 2u);
  EXPECT_TRUE(t.endsInsideSegment());
  EXPECT_EQ(t.id(2), "GS");
  EXPECT_EQ(t.text(2).size(), longLine.size() - kIsa.size());
  runParseEngine(qvtest::engineArgs("long.x12", "835.cfg", "X12,CSV", "", "out.csv"));
  ScriptedUi ui;
  UiScope scope(ui);
  ui.answerYes();
  CTLD70200("P", 0, "", file.string(), "", ViewerOutputMode::Text, "", true);
  state().RunMode = qv::RunMode::Interactive;
}

// ---- Maps, schemas, settings and code texts ------------------------------------

// Damaged copies of a line-based text: lines cut at random places, "="
// removed, numbers replaced by huge and negative ones, line ends dropped.
std::vector<std::string> textMutants(const std::string& bytes, std::uint64_t seed) {
  std::vector<std::string> out;
  Random rng(seed);
  for (std::size_t n = 0; n < bytes.size(); n += 5) out.push_back(bytes.substr(0, n));
  const char* numbers[] = {"99999999999999999999", "-1", "-99999999999999999999", "0", "2147483648", ""};
  for (int i = 0; i < 60; ++i) {
    std::string m = bytes;
    for (int edits = 1 + static_cast<int>(rng.below(3)); edits > 0 && !m.empty(); --edits) {
      std::size_t at = rng.below(m.size());
      switch (rng.below(5)) {
        case 0: {  // cut the line at a random place
          std::size_t eol = m.find_first_of("\r\n", at);
          m.erase(at, (eol == std::string::npos ? m.size() : eol) - at);
          break;
        }
        case 1: {  // drop the next "="
          std::size_t eq = m.find('=', at);
          if (eq != std::string::npos) m.erase(eq, 1);
          break;
        }
        case 2: {  // the next number made huge or negative
          std::size_t digit = m.find_first_of("0123456789", at);
          if (digit == std::string::npos) break;
          std::size_t end = m.find_first_not_of("0123456789", digit);
          m.replace(digit, (end == std::string::npos ? m.size() : end) - digit, numbers[rng.below(6)]);
          break;
        }
        case 3: {  // a comma doubled or a field emptied
          std::size_t comma = m.find(',', at);
          if (comma != std::string::npos) m.insert(comma, ",,,,,,,,,,,,,,,,");
          break;
        }
        default: {  // a line end removed
          std::size_t eol = m.find('\n', at);
          if (eol != std::string::npos) m.erase(eol, 1);
          break;
        }
      }
    }
    out.push_back(std::move(m));
  }
  return out;
}

// The map with one numeric column of every FIELD= line set to the value.
std::string withFieldColumn(const std::string& map, int column, const std::string& value) {
  std::string out;
  std::size_t start = 0;
  while (start < map.size()) {
    std::size_t eol = map.find('\n', start);
    eol = eol == std::string::npos ? map.size() : eol + 1;
    std::string line = map.substr(start, eol - start);
    start = eol;
    if (line.rfind("FIELD=", 0) == 0) {
      std::size_t from = 0;
      for (int c = 1; c < column && from != std::string::npos; ++c) {
        from = line.find(',', from);
        if (from != std::string::npos) ++from;
      }
      if (from != std::string::npos) {
        std::size_t to = line.find_first_of(",\r\n", from);
        line.replace(from, (to == std::string::npos ? line.size() : to) - from, value);
      }
    }
    out += line;
  }
  return out;
}

const char* const kSchemaText =
    "************************** Transaction List\r\n"
    "835=835.cfg\r\n837P=837p.cfg\r\n"
    "TABLE=CLAIMS\r\nTRANSACTIONTYPE=835\r\nDRIVER=CSV\r\nDIRECTORY=.\r\nKEYFIELD=CLAIMID\r\n"
    "OPTIONS=APPEND\r\nFIELD=CLAIMID\r\nFIELD=PAID\r\n\x1a";

const char* const kSettingsText =
    "[SYSTEM]\r\nDATADIRECTORY=data\r\nSETPOS=12\r\nSETTOS=3\r\n[X12]\r\nTRANSACTIONSEGOFFSET=40\r\n"
    "FLAG5=B\r\n[PROCESSING-AB]\r\nFLAG64=C\r\nFLAG0=Z\r\n[X12VIEWER]\r\nFILEREADBLOCK=4096\r\n"
    "[X12837VIEWER]\r\nFIELD=CLM01,10\r\nCOMMAND=0\r\n";

TEST(Mutation, DamagedMapsSchemasSettingsAndCodeTexts) {
  qvtest::EngineFolder folder;
  // Maps: read, placed into the field table, and used by the engine.
  for (const char* mapName : {"835.cfg", "837p.cfg", "837p_ml.cfg"}) {
    const std::string source = std::string(mapName).starts_with("835") ? "remit.835" : "claims.837";
    const std::string bytes = folder.read(mapName);
    const std::vector<std::string> mutants = textMutants(bytes, bytes.size());
    for (std::size_t i = 0; i < mutants.size(); ++i) {
      SCOPED_TRACE(std::string(mapName) + " mutant " + std::to_string(i));
      ParserMapResult parsed = parseMap(mutants[i], "m.cfg");
      if (parsed.ok()) (void)placeMapFields(parsed.map);
      if (i % 4 != 0) continue;  // the engine on a quarter of them is enough
      qvtest::writeFile(folder.path() / "m.cfg", mutants[i]);
      ParseEngineResult r = runParseEngine(qvtest::engineArgs(source, "m.cfg", "X12,CSV", "", "out.csv"));
      EXPECT_EQ(r.ok, r.errors.empty()) << r.log;
      r = runParseEngine(qvtest::engineArgs(source, "m.cfg", "X12,XML", "SL", "out.xml"));
      EXPECT_EQ(r.ok, r.errors.empty()) << r.log;
    }
  }
  // Every numeric column of every field huge or negative, per line and not.
  for (const char* mapName : {"835.cfg", "837p_ml.cfg"}) {
    const std::string source = std::string(mapName).starts_with("835") ? "remit.835" : "claims.837";
    const std::string bytes = folder.read(mapName);
    for (int column : {2, 5, 6, 7, 9, 10, 11, 13, 14, 18})
      for (const char* value : {"99999999999999999999", "-3"}) {
        SCOPED_TRACE(std::string(mapName) + " column " + std::to_string(column) + " = " + value);
        qvtest::writeFile(folder.path() / "m.cfg", withFieldColumn(bytes, column, value));
        for (const char* options : {"", "SL", "ML"}) {
          ParseEngineResult r = runParseEngine(qvtest::engineArgs(source, "m.cfg", "X12,CSV", options, "out.csv"));
          EXPECT_EQ(r.ok, r.errors.empty()) << r.log;
        }
      }
  }
  // Schemas.
  for (const std::string& m : textMutants(kSchemaText, 61100)) {
    DatabaseSchema schema = parseDatabaseSchema(m);
    for (const SchemaTable& table : schema.tables) (void)table.joinedFields();
    qvtest::writeFile(folder.path() / "m.dbs", m);
    (void)CTLD61100AD(folder.path() / "m.dbs");
    for (int code = 101; code <= 112; ++code) (void)CTLD63200H(folder.path() / "m.dbs", code);
    (void)CTLD63200I(folder.path() / "m.dbs");
    (void)CTL61200E(folder.path() / "m.dbs");
  }
  // v7.ini.
  for (const std::string& m : textMutants(kSettingsText, 7)) {
    SettingsFile settings = SettingsFile::fromBytes(m);
    for (int mode = 1; mode <= 22; ++mode) {
      SettingsFlagStrings flags{kSystemFlagsDefault, kSystemFlagsDefault, kSystemFlagsDefault, kFormFlagsDefault,
                                "",                  kFormFlagsDefault,   "",                  "",
                                "",                  kSystemFlagsDefault};
      (void)V7INI(static_cast<SettingsMode>(mode), "", flags, settings);
      (void)V7INI(static_cast<SettingsMode>(mode), "AB", flags, settings);
    }
    (void)V7INIA(DataFolderFallback::GivenDefault, "x", settings);
  }
  // Code-text files.
  const std::string codes = folder.read("codes.csv") + "\"1\",\"quoted, text\"\r\n\"2\",\"open quote\r\n";
  for (const std::string& m : textMutants(codes, 1500)) (void)parseCodeTextCsv(m);
}

}  // namespace
}  // namespace qv
