// One record per claim with the program's own 837 maps: two claims under
// one subscriber, claims under two patients of one subscriber, and one
// claim for a subscriber, through every kind of output. Each record
// carries the subscriber, patient and submitter of the loops above its
// claim and only its own service lines.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "../tables/tables_helpers.h"
#include "engine_helpers.h"
#include "map_records.h"
#include "maps/default_map.h"
#include "maps/map_templates.h"
#include "parse/entry_points.h"

namespace {

namespace fs = std::filesystem;

struct ClaimType {
  const char* name;  // the schema's transaction type
  qv::TransactionIndex transaction;
  const char* fixture;
  const char* claimPrefix;        // the claim ids of the fixture
  const char* firstLineProcedure; // the field of line 1's procedure in the map
  const char* secondLineProcedure;
  const char* procedurePrefix;    // what the fixture's procedure codes begin with
};

const ClaimType kTypes[] = {
    {"837P", qv::TransactionIndex::Professional837, "837p.x12", "CP", "PROC01", "PROC02", "992"},
    {"837I", qv::TransactionIndex::Institutional837, "837i.x12", "CI", "IPROC01", "IPROC02", "992"},
    {"837D", qv::TransactionIndex::Dental837, "837d.x12", "CD", "DPROC01", "DPROC02", "D01"},
};

// What every record must hold, in the columns CLAIMID, SUBID, PATLNAME,
// line 1, line 2, SUBMITTERNAME; "#" stands for the claim prefix and "%"
// for the procedure prefix.
const std::vector<std::string> kExpected = {
    "#1|SA1||%11|%12|SUBMITTING OFFICE",  // two claims under one subscriber
    "#2|SA1||%13||SUBMITTING OFFICE",
    "#3|SB1|PATX|%14||SUBMITTING OFFICE",  // two claims of a patient
    "#4|SB1|PATX|%15||SUBMITTING OFFICE",
    "#5|SB1|PATY|%16||SUBMITTING OFFICE",  // the next patient of that subscriber
    "#6|SC1||%17||SUBMITTING OFFICE",      // one claim for a subscriber
};

std::vector<std::string> expectedRows(const ClaimType& type) {
  std::vector<std::string> rows;
  for (std::string row : kExpected) {
    row = std::regex_replace(row, std::regex("#"), type.claimPrefix);
    rows.push_back(std::regex_replace(row, std::regex("%"), type.procedurePrefix));
  }
  return rows;
}

std::vector<std::string> columnsOf(const ClaimType& type) {
  return {"CLAIMID", "SUBID", "PATLNAME", type.firstLineProcedure, type.secondLineProcedure, "SUBMITTERNAME"};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  for (std::string line : qvtest::splitAt(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line != "\x1A") out.push_back(line);
  }
  return out;
}

// The wanted fields of each <CLAIM> element of an XML output.
std::vector<std::string> xmlRows(const std::string& xml, const std::vector<std::string>& columns) {
  std::vector<std::string> rows;
  for (std::size_t at = xml.find("<CLAIM>"); at != std::string::npos; at = xml.find("<CLAIM>", at + 1)) {
    const std::string claim = xml.substr(at, xml.find("</CLAIM>", at) - at);
    std::string row;
    for (const std::string& column : columns) {
      if (&column != &columns.front()) row += "|";
      const std::string open = "<" + column + ">";
      const std::size_t start = claim.find(open);
      if (start != std::string::npos)
        row += claim.substr(start + open.size(), claim.find("</" + column + ">", start) - start - open.size());
    }
    rows.push_back(row);
  }
  return rows;
}

// The wanted columns of each line of a CSV output with a header line.
std::vector<std::string> csvRows(const std::string& csv, const std::vector<std::string>& columns) {
  std::vector<std::string> all = lines(csv);
  std::vector<std::string> rows;
  if (all.empty()) return rows;
  const std::vector<std::string> header = qvtest::splitAt(all.front(), ',');
  for (std::size_t r = 1; r < all.size(); ++r) {
    const std::vector<std::string> values = qvtest::splitAt(all[r], ',');
    std::string row;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) row += "|";
      for (std::size_t i = 0; i < header.size() && i < values.size(); ++i)
        if (header[i] == columns[c]) {
          row += values[i];
          break;
        }
    }
    rows.push_back(row);
  }
  return rows;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ",") + part;
  return out;
}

std::string schemaText(const ClaimType& type) {
  std::string fields;
  for (const std::string& column : columnsOf(type)) fields += "FIELD=" + column + "\r\n";
  return std::string("[transactions]\r\n") + type.name + "=claims.cfg\r\n" +
         "[database]\r\nTABLE=CLAIMS\r\nTRANSACTIONTYPE=" + type.name +
         "\r\nDRIVER=DBFNTX\r\nKEYFIELD=CLAIMID\r\nOPTIONS=ADD,INDEX0\r\n" + fields +
         "[database]\r\nTABLE=CLAIMSQL\r\nTRANSACTIONTYPE=" + type.name +
         "\r\nDRIVER=SQLite3\r\nDSN=claims.db\r\nKEYFIELD=CLAIMID\r\nOPTIONS=ADD,INDEX0\r\n" + fields;
}

// A source small enough to be held whole is written record by record as
// the walk goes; a bigger one through the writer thread. Line breaks after
// the last segment make the same segments a source of the other kind, and
// the process-wide setting sends a held one through the thread: outputs and
// logs are the same all three ways.
TEST(ClaimRecords, EveryClaimIsARecordWithTheLoopsAboveItInEveryOutput) {
  if (!qvtest::haveDbfread() || !qvtest::haveSqlite3()) GTEST_SKIP() << "python3-dbfread or sqlite3 missing";
  for (const ClaimType& type : kTypes) {
    std::vector<std::string> heldLogs;
    struct Way {
      const char* name;
      bool throughWriterThread;  // the process-wide setting
      bool beyondHeldSize;
    };
    for (const Way way : {Way{"held whole", false, false}, Way{"held, through the writer thread", true, false},
                          Way{"beyond the held size", false, true}}) {
      SCOPED_TRACE(std::string(type.name) + " " + way.name);
      const bool heldWhole = !way.throughWriterThread && !way.beyondHeldSize;
      qv::setWriterThreadForHeldSources(way.throughWriterThread);
      struct SettingBack {
        ~SettingBack() { qv::setWriterThreadForHeldSources(false); }
      } settingBack;
      qvtest::TempDir dir;
      qvtest::CurrentDir cwd(dir.path());
      const qv::MapTemplateExpansion map =
          qv::MapTemplateCatalogue::expand(qv::defaultMapAnswers(type.transaction, qv::VersionOption::Version5010));
      ASSERT_TRUE(map.ok()) << map.error;
      qvtest::writeFile(dir / "claims.cfg", qv::mapTemplateText(map.lines));
      std::string source = qvtest::readFile(qvtest::fixture("maps/claim_records/" + std::string(type.fixture)));
      if (way.beyondHeldSize) source.append(std::size_t{300} * 1024, '\n');
      qvtest::writeFile(dir / "in.x12", source);
      const std::vector<std::string> expected = expectedRows(type);
      const std::vector<std::string> columns = columnsOf(type);
      std::vector<std::string> logs;
      // The folder and the connection's number differ from run to run.
      const auto logOf = [&](const qv::ParseEngineResult& run) {
        std::string log = qvtest::maskLog(run.log);
        log = std::regex_replace(log, std::regex("Connection : +[0-9]+"), "Connection : N");
        // The folder as plain text: a temporary folder's name may hold
        // characters a pattern would read as its own.
        const std::string folder = dir.path().string();
        for (std::size_t at = log.find(folder); at != std::string::npos; at = log.find(folder, at))
          log.replace(at, folder.size(), "FOLDER");
        return log;
      };

      auto csv = qv::runParseEngine(qvtest::engineArgs("in.x12", "claims.cfg", "X12,CSV", "HO", "out.csv"));
      EXPECT_TRUE(csv.ok) << csv.log;
      EXPECT_EQ(csvRows(qvtest::readFile(dir / "out.csv"), columns), expected) << "CSV";
      logs.push_back(logOf(csv));

      auto xml = qv::runParseEngine(qvtest::engineArgs("in.x12", "claims.cfg", "X12,XML", "", "out.xml"));
      EXPECT_TRUE(xml.ok) << xml.log;
      EXPECT_EQ(xmlRows(qvtest::readFile(dir / "out.xml"), columns), expected) << "XML";
      logs.push_back(logOf(xml));

      qvtest::writeFile(dir / "claims.dbs", schemaText(type));
      ASSERT_TRUE(qvtest::contains(qv::CTL61201("claims.dbs"), "2  Tables Created."));
      auto args = qvtest::engineArgs("in.x12", "", "X12,ODBC", "", "");
      args.schemaFile = "claims.dbs";
      auto tables = qv::runParseEngine(args);
      EXPECT_TRUE(tables.ok) << tables.log;
      EXPECT_EQ(lines(qvtest::dbfRows(dir / "CLAIMS.dbf")), expected) << "DBF";
      EXPECT_EQ(lines(qvtest::sqliteRows(dir / "claims.db",
                                         "SELECT " + joined(columns) + " FROM CLAIMSQL ORDER BY rowid")),
                expected)
          << "SQLite";
      logs.push_back(logOf(tables));

      if (heldWhole)
        heldLogs = logs;
      else
        EXPECT_EQ(logs, heldLogs);
    }
  }
}

}  // namespace

namespace {

// A public sample: a subscriber with one claim, then a patient of another
// subscriber with two, in each of two sets.
TEST(ClaimRecords, SampleWithSixClaimsGivesSixRecords) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "shared samples absent";
  const fs::path sample = qvtest::sharedDir() / "samples/x12/imsweb_x12-parser/src/test/resources/837_5010/x12_complex.txt";
  if (!fs::exists(sample)) GTEST_SKIP() << "x12_complex.txt absent";
  const std::vector<qvtest::MapRecord> records = qvtest::parseWithCatalogueMap(
      qv::defaultMapAnswers(qv::TransactionIndex::Professional837, qv::VersionOption::Version5010), sample);
  std::vector<std::string> rows;
  for (const auto& r : records)
    rows.push_back(r.at("CLAIMID") + "|" + r.at("SUBFNAME") + "|" + r.at("PATLNAME") + "|" + r.at("AMT01") + "|" +
                   r.at("AMT02") + "|" + r.at("AMT03"));
  const std::vector<std::string> once = {"A37YH556|JOHN||12.25|13.26|", "A37YH667|DAVID|JONES|12.26||",
                                         "A37YH668|DAVID|JONES|12.30|12.31|"};
  std::vector<std::string> expected = once;
  expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(rows, expected);
}

}  // namespace

namespace {

// Per-line output: each claim's lines are written with that claim's values,
// and the lines of one claim never reach the next.
TEST(ClaimRecords, PerLineOutputKeepsEachClaimsLinesApart) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  qvtest::writeFile(dir / "lines.cfg",
                    "KEYHEADERFIELD=HL,,,20\r\nKEYFIELD=HL,,,22\r\nKEYDOCFIELD=CLM\r\nKEYLINEFIELD=SV1\r\n"
                    "FIELD=SUBID,16,NM1,IL,2,9\r\nFIELD=PATLNAME,32,NM1,QC,2,3\r\n"
                    "FIELD=CLAIMID,20,CLM,,,1,,SUBID\r\n"
                    "FIELD=PROC1,10,SV1,,,1,2,SUBID,,,1\r\nFIELD=PROC2,10,SV1,,,1,2,SUBID,,,2\r\n");
  qvtest::writeFile(dir / "in.x12", qvtest::readFile(qvtest::fixture("maps/claim_records/837p.x12")));
  auto result = qv::runParseEngine(qvtest::engineArgs("in.x12", "lines.cfg", "X12,CSV", "SL", "out.csv"));
  EXPECT_TRUE(result.ok) << result.log;
  EXPECT_EQ(qvtest::readFile(dir / "out.csv"),
            "SA1,,CP1,99211\r\n"
            "SA1,,CP1,99212\r\n"
            "SA1,,CP2,99213\r\n"
            "SB1,PATX,CP3,99214\r\n"
            "SB1,PATX,CP4,99215\r\n"
            "SB1,PATY,CP5,99216\r\n"
            "SC1,,CP6,99217\r\n");
}

}  // namespace

namespace {

// ML repeats the line block for the most lines of one claim (two in the
// fixture), not of one subscriber (three).
TEST(ClaimRecords, MultiLineCountsTheLinesOfOneClaim) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  qvtest::writeFile(dir / "lines.cfg",
                    "KEYHEADERFIELD=HL,,,20\r\nKEYFIELD=HL,,,22\r\nKEYDOCFIELD=CLM\r\nKEYLINEFIELD=SV1\r\n"
                    "FIELD=SUBID,16,NM1,IL,2,9\r\nFIELD=CLAIMID,20,CLM,,,1,,SUBID\r\n"
                    "FIELD=PROC1,10,SV1,,,1,2,SUBID,,,1\r\n");
  qvtest::writeFile(dir / "in.x12", qvtest::readFile(qvtest::fixture("maps/claim_records/837p.x12")));
  auto result = qv::runParseEngine(qvtest::engineArgs("in.x12", "lines.cfg", "X12,XML", "ML", "out.xml"));
  EXPECT_TRUE(result.ok) << result.log;
  const std::string xml = qvtest::readFile(dir / "out.xml");
  EXPECT_NE(xml.find("<PROC2>99212</PROC2>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<PROC3>"), std::string::npos) << xml;
}

}  // namespace

namespace {

// The map bundled with the program's sample keeps a record per claim too:
// two claims of one subscriber are two records, each with its own lines.
TEST(ClaimRecords, BundledSampleMapGivesARecordPerClaim) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "samples/837p.cfg", dir / "837p.cfg");
  qvtest::writeFile(dir / "in.x12", qvtest::readFile(qvtest::fixture("maps/claim_records/837p.x12")));
  auto csv = qv::runParseEngine(qvtest::engineArgs("in.x12", "837p.cfg", "X12,CSV", "HO", "out.csv"));
  EXPECT_TRUE(csv.ok) << csv.log;
  EXPECT_EQ(csvRows(qvtest::readFile(dir / "out.csv"), {"Claim Id", "Subscriber Id", "Procedure Line 1", "Procedure Line 2"}),
            (std::vector<std::string>{"CP1|SA1|99211|99212", "CP2|SA1|99213|", "CP3|SB1|99214|", "CP4|SB1|99215|",
                                      "CP5|SB1|99216|", "CP6|SC1|99217|"}))
      << qvtest::readFile(dir / "out.csv");
}

}  // namespace
