// Records written on a second thread: each sink's writtenClears leaves the
// table as its write() does (the engine goes on with that table while the
// writer writes a copy), the writer keeps records, log lines and changes in
// the order they were handed over, and a run stopped early still writes
// every record handed over.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "parse/engine/engine.h"
#include "parse/engine/engine_helpers.h"
#include "parse/records/field_rows.h"
#include "parse/records/record_output.h"
#include "parse/schema/schema.h"
#include "parse/sinks/pipelined_sink.h"
#include "parse/sinks/record_sinks.h"
#include "parse/tables/tables_helpers.h"

namespace {

using qvtest::contains;

qv::ParserFieldTableRow fieldRow(const std::string& name, const std::string& level, const std::string& line,
                                 const std::string& value, int counter = 0) {
  qv::ParserFieldTableRow row;
  row.setFieldName(name);
  row.setLevel(level);
  row.setServiceLineNumber(line);
  row.value = value;
  row.occurrenceCounter = counter;
  return row;
}

// A claim with three service line groups (the second empty), a fourth
// group past the last value, claim- and line-level level-4 values, kept
// levels and an unnamed row.
qv::ParserFieldTable claimTable() {
  qv::ParserFieldTable table;
  table.rows = {
      fieldRow("CLAIMID", "", "", "C1", 1),      fieldRow("SUBID", "1", "", "S1", 2),
      fieldRow("SUBLNAME", "2", "", "DOE"),      fieldRow("CLAIMAMT", "4", "", "150", 1),
      fieldRow("REVCODE1", "", "1", "0450", 1),  fieldRow("CHARGE1", "4", "1", "100"),
      fieldRow("REVCODE2", "", "2", ""),         fieldRow("CHARGE2", "", "2", ""),
      fieldRow("REVCODE3", "0", "3", "0300", 3), fieldRow("CHARGE3", "4", "3", "50"),
      fieldRow("NOTE4", "4", "4", ""),           fieldRow("", "0", "", "unnamed", 1),
      fieldRow("TOGGLE", "3", "", "T"),
  };
  qv::rebuildFieldTableLists(table);
  return table;
}

struct RowState {
  std::string value;
  int counter;
  bool operator==(const RowState&) const = default;
};
std::vector<RowState> stateOf(const qv::ParserFieldTable& table) {
  std::vector<RowState> state;
  for (const auto& row : table.rows) state.push_back({row.value, row.occurrenceCounter});
  return state;
}

TEST(SinkClearing, WrittenClearsLeaveTheTableAsWriteDoes) {
  qvtest::TablesFolder folder;
  const auto tables = qv::readSchemaTables(folder / "claims.dbs");
  ASSERT_TRUE(tables);
  struct Case {
    const char *type, *destination;
  };
  const Case sinks[] = {
      {"X12,CSV", "out.csv"}, {"X12,XML", "out.xml"}, {"X12,ODBC", ""}, {"X12,VALUES", ""}};
  const char* optionSets[] = {"", "HO", "SL", "ML", "HO,SL"};
  qv::ParserFieldTable blank = claimTable();
  for (auto& row : blank.rows) row.value = row.value.empty() ? "" : "  ";
  // The claim's rows twelve times over: a table of several row blocks.
  qv::ParserFieldTable manyBlocks;
  for (int copy = 0; copy < 12; ++copy)
    for (const auto& row : claimTable().rows) manyBlocks.rows.push_back(row);
  qv::rebuildFieldTableLists(manyBlocks);
  const qv::ParserFieldTable fixtures[] = {claimTable(), blank, manyBlocks};
  for (const Case& sink : sinks) {
    for (const char* options : optionSets) {
      for (std::size_t f = 0; f < std::size(fixtures); ++f) {
        SCOPED_TRACE(std::string(sink.type) + " options '" + options + "' fixture " + std::to_string(f));
        qv::SinkChoice choice;
        choice.request = qv::requestTexts(sink.type, "claims.837i", sink.destination, options);
        choice.type = qv::requestTypeOf(sink.type);
        choice.options = qv::readRequestOptions(options);
        choice.tables = &*tables;
        auto written = qv::makeRecordSink(choice);
        std::string log;
        qv::ParserFieldTable byWrite = fixtures[f];
        written->open(byWrite, log, nullptr);
        const qv::RecordOutputResult result = written->write(byWrite);
        EXPECT_EQ(result.written || !result.values.empty(), f != 1);
        written->finish(log);
        qv::ParserFieldTable byClear = fixtures[f];
        written->writtenClears(byClear).apply(byClear);
        EXPECT_EQ(stateOf(byClear), stateOf(byWrite));
        // A walk's table keeps the list of its filled rows: writing visits
        // only those, and leaves the table (and the list) as a full pass.
        auto listed = qv::makeRecordSink(choice);
        qv::ParserFieldTable byListedWrite = fixtures[f];
        qv::keepHeldRows(byListedWrite);
        listed->open(byListedWrite, log, nullptr);
        listed->write(byListedWrite);
        listed->finish(log);
        EXPECT_EQ(stateOf(byListedWrite), stateOf(byWrite));
        EXPECT_TRUE(qv::heldRowsCoverTable(byListedWrite));
      }
    }
  }
}

// An inner sink that notes what it sees, on the writer thread.
class NotingSink final : public qv::RecordSink {
 public:
  explicit NotingSink(std::vector<std::string>& events) : events_(events) {}
  void open(const qv::ParserFieldTable&, std::string& log, std::string*) override { log += "opened\r\n"; }
  qv::RecordOutputResult write(qv::ParserFieldTable& table) override {
    qv::RecordOutputResult result;
    if (!qv::anyFieldHasValue(table)) return result;
    std::string seen;
    for (const auto& row : table.rows) seen += row.value + "/" + std::to_string(row.occurrenceCounter) + " ";
    if (throwAt_ && ++writes_ == throwAt_) throw std::runtime_error("disk gone");
    events_.push_back("write " + seen);
    writers_.push_back(std::this_thread::get_id());
    result.written = true;
    result.writerLog = "record " + table.rows[0].value;
    writtenClears(table).apply(table);
    return result;
  }
  qv::WrittenClears writtenClears(const qv::ParserFieldTable& table) const override {
    return qv::recordWrittenClears(table, false);
  }
  void finish(std::string& log) override {
    events_.push_back("finish");
    log += "finished";
  }
  bool failed() const override { return false; }
  const std::string& error() const override { return error_; }
  bool holdLog(std::string_view text) override {
    if (!text.starts_with("held")) return false;
    events_.push_back("held " + std::string(text));
    return true;
  }
  void throwAt(int n) { throwAt_ = n; }
  // The thread of each write.
  const std::vector<std::thread::id>& writers() const { return writers_; }

 private:
  std::vector<std::string>& events_;
  std::vector<std::thread::id> writers_;
  std::string error_;
  int throwAt_ = 0, writes_ = 0;
};

// CLAIMID (level 0, cleared by each write) and HEADER (level 1, kept).
qv::ParserFieldTable twoFieldTable() {
  qv::ParserFieldTable table;
  table.rows = {fieldRow("CLAIMID", "", "", ""), fieldRow("HEADER", "1", "", "")};
  qv::rebuildFieldTableLists(table);
  return table;
}

std::unique_ptr<qv::PipelinedSink> pipelineInto(std::vector<std::string>& events, NotingSink** inner = nullptr) {
  auto noting = std::make_unique<NotingSink>(events);
  if (inner) *inner = noting.get();
  qv::PipelinedSink::Hooks hooks{
      [&events](qv::RecordOutputResult& r) { events.push_back("noted " + r.writerLog); },
      [&events](std::string_view text) { events.push_back("log " + std::string(text)); }};
  return std::make_unique<qv::PipelinedSink>(std::move(noting), std::move(hooks), 2);
}

TEST(PipelinedSink, TheWriterSeesEachRecordAsHandedOverAndKeepsEverythingInOrder) {
  std::vector<std::string> events;
  auto sink = pipelineInto(events);
  qv::ParserFieldTable table = twoFieldTable();
  std::string log;
  sink->open(table, log, nullptr);
  EXPECT_EQ(log, "opened\r\n");
  auto record = [&](const std::string& claim, const std::string& header, int counter) {
    table.rows[0].value = claim;
    table.rows[0].occurrenceCounter = counter;
    if (!header.empty()) table.rows[1].value = header;
    const qv::RecordOutputResult handed = sink->write(table);
    EXPECT_FALSE(handed.written);  // its result comes through the hook
    // The engine's table is left as the inner sink's write leaves it.
    EXPECT_EQ(table.rows[0].value, "");
    EXPECT_EQ(table.rows[0].occurrenceCounter, 0);
    EXPECT_EQ(table.rows[1].value, header.empty() ? "H1" : header);
  };
  record("A", "H1", 2);
  EXPECT_TRUE(sink->holdLog("line one"));
  sink->inOrder([&events] { events.push_back("change"); });
  EXPECT_TRUE(sink->holdLog("held two"));
  record("A", "", 0);  // the same claim text again, after write cleared it: it must reach the writer
  record("B", "", 1);  // the header is not sent again; the writer keeps it
  table.rows[1].value.clear();
  EXPECT_EQ(sink->write(table).written, false);  // no value: nothing handed over
  record("C", "H2", 0);
  sink->finish(log);
  EXPECT_EQ(log, "opened\r\nfinished");
  const std::vector<std::string> expected = {
      "write A/2 H1/0 ", "noted record A", "log line one", "change", "held held two", "write A/0 H1/0 ",
      "noted record A",  "write B/1 H1/0 ", "noted record B", "write C/0 H2/0 ", "noted record C", "finish"};
  EXPECT_EQ(events, expected);
  // Stopped: the sink now writes at once and answers itself.
  table.rows[0].value = "D";
  EXPECT_EQ(sink->write(table).writerLog, "record D");
  EXPECT_FALSE(sink->holdLog("line three"));
  bool ranNow = false;
  sink->inOrder([&] { ranNow = true; });
  EXPECT_TRUE(ranNow);
}

// A table of more rows than one block of rows holds: the writer sees every
// row of each record, those at the blocks' edges included, and keeps the
// values not sent again.
TEST(PipelinedSink, TheWriterSeesEveryRowOfATableOfSeveralBlocks) {
  for (const std::size_t rowCount : {63u, 64u, 65u, 150u}) {
    SCOPED_TRACE(rowCount);
    qv::ParserFieldTable table;
    // Every even row is level 0 (cleared by each write), every odd row
    // level 1 (kept).
    for (std::size_t i = 0; i < rowCount; ++i)
      table.rows.push_back(fieldRow("F" + std::to_string(i), i % 2 ? "1" : "", "", ""));
    qv::rebuildFieldTableLists(table);
    std::vector<std::string> events;
    auto sink = pipelineInto(events);
    std::string log;
    sink->open(table, log, nullptr);
    const std::size_t edges[] = {0, 1, 62, 63, 64, 65, 127, 128, 129, rowCount - 2, rowCount - 1};
    std::vector<std::string> expected;
    for (const std::string record : {"a", "b"}) {
      std::vector<std::string> seen(rowCount, "/0 ");
      // What the writer keeps of the record before (odd rows).
      if (record == "b")
        for (std::size_t i : edges)
          if (i < rowCount && i % 2) seen[i] = "a" + std::to_string(i) + "/0 ";
      for (std::size_t i : edges) {
        if (i >= rowCount || (record == "b" && i % 2)) continue;
        table.rows[i].value = record + std::to_string(i);
        table.rows[i].occurrenceCounter = static_cast<int>(i % 3);
        seen[i] = table.rows[i].value + "/" + std::to_string(i % 3) + " ";
      }
      sink->write(table);
      std::string line = "write ";
      for (const std::string& s : seen) line += s;
      expected.insert(expected.end(), {line, "noted record " + record + "0"});
      for (std::size_t i = 0; i < rowCount; ++i) {
        EXPECT_EQ(table.rows[i].occurrenceCounter, 0) << i;
        if (i % 2 == 0) {
          EXPECT_EQ(table.rows[i].value, "") << i;
        }
      }
    }
    sink->finish(log);
    expected.push_back("finish");
    EXPECT_EQ(events, expected);
  }
}

// Records that never fill a block are written at the end on the caller's
// thread (a small file wakes no thread); once a block is full the writer
// thread writes them all. Either way in the same order, with the same
// results.
TEST(PipelinedSink, OnlyRecordsBeyondOneBlockGoToTheWriterThread) {
  struct Case {
    std::vector<std::string> claims;
    bool onCallersThread;
  };
  const Case cases[] = {{{"A"}, true}, {{"A", "B", "C"}, false}};
  for (const Case& c : cases) {
    std::vector<std::string> events;
    NotingSink* inner = nullptr;
    auto sink = pipelineInto(events, &inner);
    qv::ParserFieldTable table = twoFieldTable();
    std::string log;
    sink->open(table, log, nullptr);
    std::vector<std::string> expected;
    for (const std::string& claim : c.claims) {
      table.rows[0].value = claim;
      sink->write(table);
      sink->holdLog("after " + claim);
      expected.insert(expected.end(), {"write " + claim + "/0 /0 ", "noted record " + claim, "log after " + claim});
    }
    sink->finish(log);
    expected.push_back("finish");
    EXPECT_EQ(events, expected) << c.claims.size();
    ASSERT_EQ(inner->writers().size(), c.claims.size());
    for (const std::thread::id writer : inner->writers())
      EXPECT_EQ(writer == std::this_thread::get_id(), c.onCallersThread) << c.claims.size();
  }
}

// A copy of the table offered for the writer holds another call's values:
// the writer starts from the values of the table opened all the same, and
// a copy of another map is not taken at all.
TEST(PipelinedSink, AnOfferedCopyStartsFromTheOpenedTablesValuesAndOnlyForTheSameMap) {
  qv::ParserFieldTable otherMap;
  otherMap.rows = {fieldRow("CLAIMID", "", "", ""), fieldRow("PAYER", "1", "", "")};
  qv::rebuildFieldTableLists(otherMap);
  for (const bool sameMap : {true, false}) {
    std::vector<std::string> events;
    auto sink = pipelineInto(events);
    qv::ParserFieldTable offered = sameMap ? twoFieldTable() : otherMap;
    offered.rows[0].value = "OLD";
    offered.rows[1].value = "OLDHEADER";
    offered.rows[1].debugText = "old trace";
    offered.rows[1].occurrenceCounter = 7;
    sink->offerMirror(offered);
    qv::ParserFieldTable table = twoFieldTable();
    table.rows[1].value = "H0";
    std::string log;
    sink->open(table, log, nullptr);
    table.rows[0].value = "A";
    sink->write(table);
    sink->finish(log);
    const std::vector<std::string> expected = {"write A/0 H0/0 ", "noted record A", "finish"};
    EXPECT_EQ(events, expected) << sameMap;
    const qv::ParserFieldTable mirror = sink->takeMirror();
    EXPECT_TRUE(qv::sameMapColumns(mirror, table)) << sameMap;
    EXPECT_EQ(mirror.rows[1].debugText, "") << sameMap;
  }
}

// A failed write stops the writing and is thrown at finish, whether the
// writer thread made it or the end of a one-block file on the caller's.
TEST(PipelinedSink, AWriterFailureStopsWritingAndIsThrownAtTheEnd) {
  struct Case {
    int records, throwAt;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      // More records than the blocks hold: the engine must not wait on a
      // writer that has stopped.
      {40, 3, {"write R0/0 /0 ", "noted record R0", "write R1/0 /0 ", "noted record R1"}},
      {1, 1, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> events;
    NotingSink* inner = nullptr;
    auto sink = pipelineInto(events, &inner);
    inner->throwAt(c.throwAt);
    qv::ParserFieldTable table = twoFieldTable();
    std::string log;
    sink->open(table, log, nullptr);
    for (int n = 0; n < c.records; ++n) {
      table.rows[0].value = "R" + std::to_string(n);
      sink->write(table);
    }
    EXPECT_THROW(sink->finish(log), std::runtime_error) << c.records;
    EXPECT_EQ(events, c.written) << c.records;
  }
}

TEST(PipelinedSink, ASinkLeftWithoutFinishStillWritesWhatWasHandedOver) {
  std::vector<std::string> events;
  {
    auto sink = pipelineInto(events);
    qv::ParserFieldTable table = twoFieldTable();
    std::string log;
    sink->open(table, log, nullptr);
    for (const char* claim : {"A", "B", "C"}) {
      table.rows[0].value = claim;
      sink->write(table);
    }
    sink->holdLog("last line");
  }  // as when the walk throws
  const std::vector<std::string> expected = {"write A/0 /0 ", "noted record A", "write B/0 /0 ", "noted record B",
                                             "write C/0 /0 ", "noted record C", "log last line"};
  EXPECT_EQ(events, expected);
}

// Writer threads are kept from sink to sink: more sinks open at once than
// threads are kept, then again one after another, each writes its own
// records in order to its own sink.
TEST(PipelinedSink, SinksOpenAtOnceAndOneAfterAnotherEachWriteTheirOwnRecords) {
  constexpr int kSinks = 7;
  for (const bool atOnce : {true, false}) {
    std::vector<std::vector<std::string>> events(kSinks);
    std::vector<std::unique_ptr<qv::PipelinedSink>> sinks;
    std::vector<qv::ParserFieldTable> tables(kSinks, twoFieldTable());
    std::string log;
    auto writeAll = [&](int k) {
      for (int n = 0; n < 5; ++n) {
        tables[static_cast<std::size_t>(k)].rows[0].value = std::to_string(k) + "-" + std::to_string(n);
        sinks[static_cast<std::size_t>(k)]->write(tables[static_cast<std::size_t>(k)]);
      }
    };
    for (int k = 0; k < kSinks; ++k) {
      sinks.push_back(pipelineInto(events[static_cast<std::size_t>(k)]));
      sinks.back()->open(tables[static_cast<std::size_t>(k)], log, nullptr);
      if (!atOnce) {
        writeAll(k);
        sinks.back()->finish(log);
      }
    }
    if (atOnce) {
      for (int k = 0; k < kSinks; ++k) writeAll(k);
      for (auto& sink : sinks) sink->finish(log);
    }
    for (int k = 0; k < kSinks; ++k) {
      std::vector<std::string> expected;
      for (int n = 0; n < 5; ++n) {
        const std::string claim = std::to_string(k) + "-" + std::to_string(n);
        expected.push_back("write " + claim + "/0 /0 ");
        expected.push_back("noted record " + claim);
      }
      expected.push_back("finish");
      EXPECT_EQ(events[static_cast<std::size_t>(k)], expected) << k << (atOnce ? " at once" : " in turn");
    }
  }
}

// A process forked after a sink finished (its writer thread kept idle in
// the parent) writes through sinks of its own: the child has none of the
// parent's threads and must not wait on one.
TEST(PipelinedSink, AForkedChildWritesThroughItsOwnThreads) {
  auto runOneSink = [] {
    std::vector<std::string> events;
    auto sink = pipelineInto(events);
    qv::ParserFieldTable table = twoFieldTable();
    std::string log;
    sink->open(table, log, nullptr);
    for (const char* claim : {"A", "B", "C"}) {  // more than a block: the writer thread starts
      table.rows[0].value = claim;
      sink->write(table);
    }
    sink->finish(log);
    return events.size() == 7 && events.back() == "finish";
  };
  ASSERT_TRUE(runOneSink());  // leaves an idle writer thread behind
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);  // a child that waits for a thread it does not have ends here
    _exit(runOneSink() && runOneSink() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child hung or died (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(runOneSink());  // the parent's kept threads still serve it
}

// A walk stopped early (a later interchange with a comma delimiter) after
// more records than several blocks hold: every record read before the stop
// is written, the error is logged and counted once, and the run ends.
TEST(PipelinedSink, AWalkStoppedEarlyWritesEveryRecordBeforeTheStop) {
  qvtest::EngineFolder folder;
  const std::string claims = folder.read("claims.837");
  const std::size_t setStart = claims.find("ST*"), setEnd = claims.find("GE*");
  const std::string isa = claims.substr(0, claims.find("GS*"));
  const std::string gs = claims.substr(isa.size(), setStart - isa.size());
  std::string file = isa + gs;
  constexpr int kSets = 700;
  for (int k = 1; k <= kSets; ++k) {
    std::string set = claims.substr(setStart, setEnd - setStart);
    set.replace(set.find("CLM001"), 6, "A" + std::to_string(k));
    set.replace(set.find("CLM002"), 6, "B" + std::to_string(k));
    file += set;
  }
  std::string commaIsa = isa;
  commaIsa[commaIsa.find('~') - 1] = ',';  // the sub-element separator
  file += "GE*" + std::to_string(kSets) + "*1~IEA*1*000000001~" + commaIsa + gs + claims.substr(setStart);
  qvtest::writeFile(folder.path() / "stopped.837", file);

  const qv::ParseEngineResult result =
      qv::runParseEngine(qvtest::engineArgs("stopped.837", "837p.cfg", "X12,CSV", "", "out.csv"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.records, 2u * kSets);
  const std::string csv = folder.read("out.csv");
  EXPECT_EQ(qvtest::countOf(csv, "\r\n"), 2 * kSets);
  EXPECT_TRUE(contains(csv, "A1,") && contains(csv, "B" + std::to_string(kSets) + ",")) << csv.substr(0, 200);
  EXPECT_EQ(qvtest::countOf(result.log, "is a comma; the file cannot be read"), 1) << result.log;
  ASSERT_FALSE(result.errors.empty());
  EXPECT_TRUE(contains(result.errors.front(), "is a comma; the file cannot be read"));
}

}  // namespace
