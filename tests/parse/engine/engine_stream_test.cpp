// The streaming engine: the segment reader over block borders and
// interchanges, sets without a map, per-line output, maps that cannot run,
// and files far larger than the memory a run may take.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/state.h"
#include "engine_helpers.h"
#include "parse/engine/segment_reader.h"
#include "parse/run/runner.h"
#include "platform/kit/scripted_ui.h"
#include "x12/segment_view.h"

namespace {

namespace fs = std::filesystem;
using qvtest::EngineFolder;
using qvtest::engineArgs;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct ReadSegment {
  std::string text;
  bool terminated;
  bool operator==(const ReadSegment&) const = default;
};

std::vector<ReadSegment> readAll(const fs::path& file, std::size_t blockSize, qv::Delimiters d = {},
                                 std::size_t longest = 4000000) {
  qv::SegmentReader reader({blockSize, longest});
  std::string error;
  EXPECT_TRUE(reader.open(file, 0, d, error)) << error;
  std::vector<ReadSegment> out;
  qv::RawSegment segment;
  while (reader.next(segment)) out.push_back({std::string(segment.text), segment.terminated});
  return out;
}

// ---- Segment reader --------------------------------------------------------

TEST(SegmentReader, SegmentsCutAcrossBlocksReadAsInOneBlock) {
  qvtest::TempDir dir;
  // Indentation and line breaks between segments, a CR LF inside one, a
  // comma (a blank), empty segments and a tail without terminator.
  const fs::path file = dir.path() / "x.x12";
  qvtest::writeFile(file, "AB*1*2~\r\n  CD*3,4~~\r\n~EF*5\r\n6*LONGER-ELEMENT-TEXT~GH*7");
  const std::vector<ReadSegment> expected = {
      {"AB*1*2", true}, {"CD*3 4", true}, {"EF*56*LONGER-ELEMENT-TEXT", true}, {"GH*7", false}};
  for (std::size_t block : {1ul, 2ul, 3ul, 5ul, 7ul, 11ul, 64ul, 1000000ul}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(readAll(file, block), expected);
  }
}

TEST(SegmentReader, SeparatorPlacesAreThoseOfTheTextItHandsOut) {
  // The places the reader notes while it reads are where the element
  // separator stands in the text it hands out, also after dropping line
  // breaks and reading commas as blanks (with a blank separator a comma
  // becomes one), across block borders, and none for an overlong segment.
  struct Case {
    std::string name, bytes;
    qv::Delimiters delimiters;
  };
  const std::vector<Case> cases = {
      {"star", "NM1*IL*1**A~\r\n  N3*1 MAIN\r\n*X~~REF*F8*~XX*" + std::string(300, 'Z') + "*Q~DTP*472", {}},
      {"breaks and commas", "CLM*1,2*3\r\n4*~SV1*HC:99213*,*~", {}},
      {"blank separator", "NM1 IL 1,,A~N3  1~", {'~', ' ', ':', '\0'}},
      // More places than one step of the scan notes, so that their list grows.
      {"many elements", "HI" + std::string(70, '*') + "~HI*" + std::string(40, 'A') + std::string(40, '*') + "B~", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::TempDir dir;
    const fs::path file = dir.path() / "x.x12";
    qvtest::writeFile(file, c.bytes);
    for (std::size_t block : {1ul, 3ul, 7ul, 64ul, 1000000ul}) {
      SCOPED_TRACE(block);
      qv::SegmentReader reader({block, 200});
      std::string error;
      ASSERT_TRUE(reader.open(file, 0, c.delimiters, error)) << error;
      qv::RawSegment segment;
      std::vector<std::uint32_t> places;
      int segments = 0;
      while (reader.next(segment, &places)) {
        ++segments;
        std::vector<std::uint32_t> expected;
        for (std::size_t i = 0; !segment.tooLong && i < segment.text.size(); ++i)
          if (segment.text[i] == c.delimiters.element) expected.push_back(static_cast<std::uint32_t>(i));
        EXPECT_EQ(places, expected) << segment.text;
        if (segment.tooLong) continue;
        qv::SegmentView view;
        view.reset(segment.text, {c.delimiters.element, ':', '\0'}, places);
        const qv::SegmentView cut(segment.text, c.delimiters.element);
        // Handed over without a copy, as the engine's loop does.
        std::vector<std::uint32_t> handed = places;
        qv::SegmentView adopted;
        adopted.adopt(segment.text, {c.delimiters.element, ':', '\0'}, handed);
        ASSERT_EQ(view.elementCount(), cut.elementCount());
        ASSERT_EQ(adopted.elementCount(), cut.elementCount());
        for (int e = 0; e <= static_cast<int>(cut.elementCount()) + 1; ++e) {
          EXPECT_EQ(view.element(e), cut.element(e));
          EXPECT_EQ(adopted.elementOrBlankTail(e), cut.elementOrBlankTail(e));
        }
      }
      EXPECT_GE(segments, 2);
    }
  }
}

TEST(SegmentReader, EachInterchangeIsCutWithItsOwnDelimiters) {
  EngineFolder folder;
  for (std::size_t block : {3ul, 50ul, 1000000ul}) {
    SCOPED_TRACE(block);
    const auto segments = readAll(folder.path() / "two_delimiters.835", block);
    ASSERT_EQ(segments.size(), 17u);
    EXPECT_EQ(segments[4].text, "CLP*A1*1*10.00*10.00**12*P1*11*1");
    EXPECT_TRUE(segments[8].text.starts_with("ISA|00|"));
    EXPECT_EQ(segments[12].text, "CLP|B1|1|30.00|25.00||12|P2|11|1");
    EXPECT_EQ(segments[16].text, "IEA|1|000000302");
  }
}

TEST(SegmentReader, OverlongSegmentIsReportedNotKept) {
  qvtest::TempDir dir;
  const fs::path file = dir.path() / "long.x12";
  qvtest::writeFile(file, "AB*1~XX*" + std::string(5000, 'Z') + "~CD*2~");
  qv::SegmentReader reader({64, 1000});
  std::string error;
  ASSERT_TRUE(reader.open(file, 0, {}, error));
  qv::RawSegment segment;
  ASSERT_TRUE(reader.next(segment));
  EXPECT_EQ(segment.text, "AB*1");
  ASSERT_TRUE(reader.next(segment));
  EXPECT_TRUE(segment.tooLong);
  EXPECT_EQ(segment.length, 5003u);
  EXPECT_TRUE(segment.text.starts_with("XX*ZZZ"));
  EXPECT_LE(segment.text.size(), 1000u);
  ASSERT_TRUE(reader.next(segment));
  EXPECT_EQ(segment.text, "CD*2");
  EXPECT_FALSE(reader.next(segment));
}

// ---- Interchanges and sets -------------------------------------------------

TEST(EngineStream, SecondInterchangeWithOtherDelimitersKeepsItsClaims) {
  EngineFolder folder;
  qvtest::writeFile(folder.path() / "clp.cfg", "KEYFIELD=CLP\r\nFIELD=CLAIMID,20,CLP,,,1\r\nFIELD=PAID,10,CLP,,,4\r\n");
  for (std::size_t block : {7ul, 1000000ul}) {
    SCOPED_TRACE(block);
    auto args = engineArgs("two_delimiters.835", "clp.cfg", "X12,CSV", "", "out.csv");
    args.readerOptions.blockSize = block;
    const qv::ParseEngineResult result = qv::runParseEngine(args);
    EXPECT_TRUE(result.ok) << result.log;
    EXPECT_EQ(folder.read("out.csv"), "A1,10.00\r\nB1,25.00\r\nB2,5.00\r\n");
  }
}

TEST(EngineStream, SetsWithoutAMapAreReportedNotLost) {
  struct Case {
    const char* name;
    const char* map;  // empty: chosen from GS08
  };
  for (const Case& c : {Case{"MapArgument", "837p.cfg"}, Case{"MapFromGuide", ""}}) {
    SCOPED_TRACE(c.name);
    EngineFolder folder;
    const qv::ParseEngineResult result =
        qv::runParseEngine(engineArgs("claims_and_remits.x12", c.map, "X12,CSV", "", "out.csv"));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(contains(result.log, " - <ERROR> 2 transaction set(s) of type 835 were not read: no map was found for "
                                     "them (the map 837p.cfg is the one of the file's first set) : "
                                     "claims_and_remits.x12\r\n"))
        << result.log;
    const std::string csv = folder.read("out.csv");
    EXPECT_TRUE(contains(csv, "PCLM1") && contains(csv, "PCLM2")) << csv;
    EXPECT_FALSE(contains(csv, "R1")) << csv;
    EXPECT_EQ(result.records, 2u);
  }
}

// ---- Schema routing ------------------------------------------------------

TEST(EngineStream, RecordsOfATypeNoTableTakesFailTheRun) {
  EngineFolder folder;
  fs::copy_file(qvtest::fixture("tables/claims.837i"), folder.path() / "claims.837i");
  const std::string table = "TABLE=PCLAIMS\r\nDRIVER=DBFNTX\r\nDIRECTORY=\r\nFIELD=CLAIMID\r\nOPTIONS=ADD,INDEX0\r\n";
  struct Case {
    const char *name, *source, *map, *schema, *message;
  };
  const Case cases[] = {
      // The schema's only 837 table is professional: its row chose the
      // map, so its table receives the institutional claims, and the run
      // says that it did.
      {"InstitutionalFileProfessionalSchema", "claims.837i", "",
       "837P=837p.cfg\r\n", "1 transaction set(s) of type 837I were read with the 837P map"},
      // A map given by the run and a schema whose tables take only 835s.
      {"NoTableTakesTheType", "claims.837", "837p.cfg", "835=835.cfg\r\n",
       "record(s) of transaction type 837P were taken by no table of the schema"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string schema = c.schema;
    schema += table;
    schema.insert(schema.find("DRIVER="), std::string("TRANSACTIONTYPE=") +
                                              (std::string(c.name) == "NoTableTakesTheType" ? "835" : "837P") + "\r\n");
    qvtest::writeFile(folder.path() / "run.dbs", schema);
    auto args = engineArgs(c.source, c.map, "X12,ODBC", "", "");
    args.schemaFile = "run.dbs";
    const qv::ParseEngineResult result = qv::runParseEngine(args);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(contains(result.log, c.message)) << result.log;
  }
}

TEST(EngineStream, BatchRunWithALossExitsNonZero) {
  EngineFolder folder;
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  const int savedStatus = qv::state().exitStatus;
  qv::state().exitStatus = 0;
  qvtest::writeFile(folder.path() / "run.dbs",
                    "835=835.cfg\r\nTABLE=REMITS\r\nTRANSACTIONTYPE=835\r\nDRIVER=DBFNTX\r\nFIELD=CLAIMID\r\n");
  qv::runRequest({qv::RunKind::Tables, qv::requestTexts("X12,ODBC", "claims.837", "", "MAP=837p.cfg"), folder.path(),
                  folder.path(), qv::RunnerMode::WithoutDialog, "run.dbs", "V7K2P612"});
  EXPECT_NE(qv::state().exitStatus, 0);
  EXPECT_TRUE(contains(folder.read("parse.log"), "were taken by no table of the schema")) << folder.read("parse.log");
  qv::state().exitStatus = savedStatus;
}

// ---- Per-line output -------------------------------------------------------

TEST(EngineStream, PerLineLevelFourIsWrittenOncePerRecord) {
  EngineFolder folder;
  // REF*F8 (level 4) belongs to the first claim only; the map has room for
  // three lines, the claims have two.
  qvtest::writeFile(folder.path() / "lines.cfg",
                    "KEYFIELD=HL,,,22\r\nKEYLINEFIELD=LX\r\n"
                    "FIELD=CLAIMID,20,CLM,,,1\r\n"
                    "FIELD=ORIGREF,20,REF,F8,2,2,,CLAIMID,,4\r\n"
                    "FIELD=PROC1,10,SV1,,,1,2,CLAIMID,,,1\r\n"
                    "FIELD=PROC2,10,SV1,,,1,2,CLAIMID,,,2\r\n"
                    "FIELD=PROC3,10,SV1,,,1,2,CLAIMID,,,3\r\n");
  const qv::ParseEngineResult result =
      qv::runParseEngine(engineArgs("claims_and_remits.x12", "lines.cfg", "X12,CSV", "SL", "out.csv"));
  EXPECT_EQ(folder.read("out.csv"),
            "PCLM1,ORIGINAL1,99211\r\n"
            "PCLM1,,99212\r\n"
            "PCLM2,,99213\r\n"
            "PCLM2,,99214\r\n")
      << result.log;
}

TEST(EngineStream, ServiceLineNumberAbove999IsAMapError) {
  for (const char* number : {"1000", "200000", "99999999999"}) {
    SCOPED_TRACE(number);
    EngineFolder folder;
    qvtest::writeFile(folder.path() / "big.cfg", std::string("KEYFIELD=CLM\r\nFIELD=CLAIMID,20,CLM,,,1\r\n"
                                                             "FIELD=PROC,10,SV1,,,1,2,,,,") +
                                                     number + "\r\n");
    const qv::ParseEngineResult result =
        qv::runParseEngine(engineArgs("claims.837", "big.cfg", "X12,CSV", "SL", "out.csv"));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(contains(result.log, std::string("<ERROR> Mapping Error : Field PROC has service line number ") +
                                         number + "; the largest is 999 : big.cfg\r\n"))
        << result.log;
    EXPECT_FALSE(fs::exists(folder.path() / "out.csv"));
  }
  EngineFolder folder;
  qvtest::writeFile(folder.path() / "ok.cfg", "KEYFIELD=CLM\r\nFIELD=PROC,10,SV1,,,1,2,,,,999\r\n");
  EXPECT_TRUE(qv::runParseEngine(engineArgs("claims.837", "ok.cfg", "X12,CSV", "SL", "out.csv")).ok);
}

// ---- Large files under a memory limit ----------------------------------------

// Runs body in a child process whose address space may grow by at most
// headroom bytes; the child's exit code is body's answer (0 good), 99 when
// it died of an exception such as bad_alloc.
int runWithMemoryLimit(std::size_t headroom, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    long pages = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_AS, &rl);
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// A sparse file: text at the start, size bytes in all, tail at the end.
void writeSparse(const fs::path& file, const std::string& head, std::uint64_t size, const std::string& tail) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())),
            static_cast<ssize_t>(tail.size()));
  ::close(fd);
}

TEST(EngineStream, HugeFilesRunInFlatMemory) {
  EngineFolder folder;
  constexpr std::uint64_t kSize = 600ull << 20;   // 600 MB of zero bytes
  constexpr std::size_t kHeadroom = 300u << 20;  // the run may take 300 MB more
  const std::string claims = folder.read("claims.837");
  const std::size_t afterHeader = claims.find("HL*1*");
  ASSERT_NE(afterHeader, std::string::npos);

  struct Case {
    const char* name;
    std::string head, tail, message;
  };
  const Case cases[] = {
      {"NoIsa", "junk", "end", "<ERROR> No ISA segment found : big.x12"},
      // One "segment" of a gigabyte: the envelope, then a segment whose
      // terminator never comes until the end of the file.
      {"OneBadSegment", claims.substr(0, afterHeader) + "XX*", "~SE*3*0001~GE*1*1~IEA*1*1~",
       "segment(s) longer than 4000000 bytes were not read, the first : XX*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSparse(folder.path() / "big.x12", c.head, kSize, c.tail);
    const int code = runWithMemoryLimit(kHeadroom, [&] {
      const qv::ParseEngineResult result =
          qv::runParseEngine(engineArgs("big.x12", "837p.cfg", "X12,CSV", "", "out.csv"));
      if (result.ok) return 1;
      if (!contains(result.log, c.message)) return 2;
      return result.log.size() < 10000 ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    fs::remove(folder.path() / "big.x12");
  }
}

// ---- The run's log -------------------------------------------------------

// A meter that ends the process after the first claim (at 60 %).
class KillingUi : public qv::ScriptedUi {
 public:
  void setMeterValue(qv::MeterId id, double percent) override {
    if (percent >= 60) ::raise(SIGKILL);
    qv::ScriptedUi::setMeterValue(id, percent);
  }
};

TEST(EngineStream, KilledRunKeepsItsParseLog) {
  EngineFolder folder;
  qvtest::writeFile(folder.path() / "run.dbs",
                    "837P=837p.cfg\r\nTABLE=PCLAIMS\r\nTRANSACTIONTYPE=837P\r\nDRIVER=DBFNTX\r\nFIELD=CLAIMID\r\n");
  const pid_t child = fork();
  if (child == 0) {
    KillingUi ui;
    qv::UiScope scope(ui);
    qv::runRequest({qv::RunKind::Tables, qv::requestTexts("X12,ODBC", "claims_and_remits.x12", "", ""), folder.path(),
                    folder.path(), qv::RunnerMode::WithoutDialog, "run.dbs", "V7K2P612"});
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string log = folder.read("parse.log");
  EXPECT_TRUE(contains(log, " - Source File : claims_and_remits.x12\r\n")) << log;
  EXPECT_TRUE(contains(log, " - Mapping Load Complete \r\n")) << log;
  EXPECT_TRUE(contains(log, "- Database Parser : ")) << log;  // the first claim's record
  EXPECT_FALSE(contains(log, "Maximum Service Line Count")) << log;
}

}  // namespace
