// A table with its NTX or CDX index after the writer was killed, the disk
// filled up or a file-size limit was hit at any write: on reopen the header
// counts exactly the records present, the index agrees with the table or is
// rebuilt (with one notice), and a LOOKUP run over the same keys adds no
// duplicate. Faults are injected through the write hook of the file layer,
// in a forked child where the process must die.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <set>

#include "dbf_checks.h"
#include "platform/dbf/dbf_table.h"
#include "test_support.h"

using namespace qv;

namespace {

constexpr int kInitialRecords = 20;
constexpr int kFlushEvery = 30;

const char* extensionOf(IndexKind kind) { return kind == IndexKind::Ntx ? ".ntx" : ".cdx"; }

std::string keyOf(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "K%03d", n);
  return text;
}
std::string dataOf(const std::string& key) { return "data of " + key; }

// The keys one run looks up and adds: 90 distinct keys, some twice, the
// first 20 of them already in the table.
std::vector<std::string> runKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < 120; ++i) keys.push_back(keyOf(i * 37 % 90));
  return keys;
}

// The table's keys in record order once every run has finished.
std::vector<std::string> finalOrder() {
  std::vector<std::string> order;
  std::set<std::string> seen;
  for (int i = 0; i < kInitialRecords; ++i) {
    order.push_back(keyOf(i));
    seen.insert(keyOf(i));
  }
  for (const auto& key : runKeys())
    if (seen.insert(key).second) order.push_back(key);
  return order;
}

struct Files {
  std::filesystem::path table, index;
};

Files makeTable(const qvtest::TempDir& dir, IndexKind kind, int dataWidth = 30) {
  Files files{dir / "claims.dbf", dir / (std::string("claims") + extensionOf(kind))};
  DbfStatus status;
  auto table = DbfTable::create(files.table, {{"NAME", 'C', 10, 0}, {"DATA", 'C', dataWidth, 0}}, status);
  EXPECT_TRUE(table) << status.message;
  EXPECT_TRUE(table->createIndex(kind, files.index, "NAME")) << table->lastError();
  for (int i = 0; i < kInitialRecords; ++i) {
    table->appendBlank();
    table->put(1, keyOf(i));
    table->put(2, dataOf(keyOf(i)));
  }
  table->close();
  return files;
}

// One writer run as the record writer does it with LOOKUP: seek each key,
// append it when absent, flush now and then. Returns "" or the first error,
// after checking that the table refuses the next write.
std::string lookupRun(const Files& files, IndexKind kind) {
  DbfStatus status;
  auto table = DbfTable::open(files.table, status);
  if (!table) return "open: " + status.message;
  if (!table->openIndex(kind, files.index)) return "index: " + table->lastError();
  int added = 0;
  for (const auto& key : runKeys()) {
    bool ok = table->seek(key);
    if (!ok && !table->writeFailed()) {
      ok = table->appendBlank() && table->put(1, key) && table->put(2, dataOf(key));
      if (ok && ++added % kFlushEvery == 0) ok = table->flush();
    }
    if (!ok && table->writeFailed()) {
      std::string error = table->lastError();
      if (table->appendBlank()) return "a write was taken after the error: " + error;
      table->close();
      return error.empty() ? "failed without a reason" : error;
    }
  }
  table->close();
  return table->writeFailed() ? table->lastError() : "";
}

// Runs lookupRun in a child killed at its n-th write (KillProcess) or
// counts its writes when n is 0. Returns the writes counted (n == 0) or
// whether the child died of SIGKILL.
int64_t runChild(const Files& files, IndexKind kind, int64_t n) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    armWriteFault(n == 0 ? INT64_MAX : n, n == 0 ? WriteFault::Count : WriteFault::KillProcess);
    std::string error = lookupRun(files, kind);
    int64_t counted = error.empty() ? writesCounted() : -1;
    (void)!write(pipeFds[1], &counted, sizeof counted);
    _exit(0);
  }
  ::close(pipeFds[1]);
  int64_t counted = -1;
  bool reported = read(pipeFds[0], &counted, sizeof counted) == sizeof counted;
  ::close(pipeFds[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (n == 0) return reported ? counted : -1;
  return WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL ? 1 : 0;
}

uint32_t le32(const std::string& b, size_t at) { return readLe32(&b[at]); }

// Checks the files on disk against the run's keys: the table is a prefix
// of the final table, its header counts every record in the file, and the
// index lists each record once under its key. notices receives what the
// reopen repaired.
void expectConsistent(const Files& files, IndexKind kind, std::vector<std::string>* notices = nullptr) {
  const std::string raw = qvtest::readFile(files.table);
  ASSERT_GE(raw.size(), 32u);
  const uint32_t headerLength = readLe16(&raw[8]), recordLength = readLe16(&raw[10]);
  ASSERT_LE(uint64_t(headerLength) + uint64_t(le32(raw, 4)) * recordLength, raw.size())
      << "the header counts more records than the file holds";

  DbfStatus status;
  auto table = DbfTable::open(files.table, status);
  ASSERT_TRUE(table) << status.message;
  ASSERT_TRUE(table->openIndex(kind, files.index)) << table->lastError();
  std::vector<std::string> said = table->takeNotices();
  if (notices) *notices = said;
  const int64_t count = table->recordCount();
  const std::string reopened = qvtest::readFile(files.table);
  EXPECT_EQ(le32(reopened, 4), uint32_t(count));
  EXPECT_EQ(reopened.size(), headerLength + uint64_t(count) * recordLength + 1) << "uncounted bytes after the records";
  EXPECT_EQ(reopened.back(), '\x1A');

  const std::vector<std::string> order = finalOrder();
  ASSERT_GE(count, kInitialRecords);
  ASSERT_LE(count, int64_t(order.size()));
  for (int64_t r = 1; r <= count; ++r) {
    table->goTo(r);
    EXPECT_EQ(table->get(1), dbftest::padded(order[size_t(r - 1)], 10)) << "record " << r;
    EXPECT_EQ(table->get(2), dbftest::padded(dataOf(order[size_t(r - 1)]), table->field(2).width)) << "record " << r;
  }
  std::map<uint32_t, std::string> entries;
  std::string previous;
  bool walked = table->index()->forEachEntry([&](std::string_view key, uint32_t record) {
    EXPECT_TRUE(entries.emplace(record, std::string(key)).second) << "record " << record << " listed twice";
    EXPECT_LE(previous, std::string(key)) << "keys out of order";
    previous = key;
    return true;
  });
  EXPECT_TRUE(walked) << table->index()->lastError();
  EXPECT_EQ(entries.size(), size_t(count)) << "index entries";
  for (const auto& [record, key] : entries) {
    ASSERT_TRUE(record >= 1 && record <= count) << "index lists record " << record;
    EXPECT_EQ(key, dbftest::padded(order[record - 1], 10));
  }
  for (int64_t r = 1; r <= count; ++r) {
    EXPECT_TRUE(table->seek(order[size_t(r - 1)])) << order[size_t(r - 1)];
    EXPECT_EQ(table->recNo(), r);
  }
  table->close();

  // Told once: a second open finds nothing to repair.
  auto again = DbfTable::open(files.table, status);
  ASSERT_TRUE(again) << status.message;
  ASSERT_TRUE(again->openIndex(kind, files.index)) << again->lastError();
  EXPECT_TRUE(again->takeNotices().empty());
}

// After a fault: a LOOKUP run over the same keys completes the table with
// no duplicate, and the index agrees.
void expectRunCompletes(const Files& files, IndexKind kind) {
  EXPECT_EQ(lookupRun(files, kind), "");
  std::vector<std::string> notices;
  expectConsistent(files, kind, &notices);
  EXPECT_TRUE(notices.empty());
  DbfStatus status;
  auto table = DbfTable::open(files.table, status);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->recordCount(), int64_t(finalOrder().size()));
}

struct Snapshot {
  std::string table, index;
  static Snapshot of(const Files& f) { return {qvtest::readFile(f.table), qvtest::readFile(f.index)}; }
  void restore(const Files& f) const {
    qvtest::writeFile(f.table, table);
    qvtest::writeFile(f.index, index);
  }
};

class CrashSafety : public ::testing::TestWithParam<IndexKind> {};

INSTANTIATE_TEST_SUITE_P(Dbf, CrashSafety, ::testing::Values(IndexKind::Ntx, IndexKind::Cdx),
                         [](const auto& param) { return std::string(param.param == IndexKind::Ntx ? "Ntx" : "Cdx"); });

TEST_P(CrashSafety, KilledAtEveryWriteLeavesATableAndIndexThatAgree) {
  const IndexKind kind = GetParam();
  qvtest::TempDir dir;
  const Files files = makeTable(dir, kind);
  const Snapshot start = Snapshot::of(files);
  const int64_t writes = runChild(files, kind, 0);
  ASSERT_GT(writes, 10);
  int rebuilt = 0;
  for (int64_t n = 1; n <= writes; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
    start.restore(files);
    ASSERT_EQ(runChild(files, kind, n), 1) << "the child was not killed";
    std::vector<std::string> notices;
    expectConsistent(files, kind, &notices);
    for (const auto& line : notices) rebuilt += line.find("rebuilt") != std::string::npos;
    expectRunCompletes(files, kind);
    if (HasFatalFailure()) return;
  }
  // Most write points fall while the index is marked as being changed.
  EXPECT_GT(rebuilt, 0);
}

TEST_P(CrashSafety, KilledAgainWhileTheIndexIsRebuilt) {
  const IndexKind kind = GetParam();
  qvtest::TempDir dir;
  const Files files = makeTable(dir, kind);
  const int64_t writes = runChild(files, kind, 0);
  // A kill in the middle leaves the index marked; the next run rebuilds it
  // first, and is killed at every write of that run too.
  makeTable(dir, kind);
  ASSERT_EQ(runChild(files, kind, writes / 2), 1);
  const Snapshot marked = Snapshot::of(files);
  const int64_t recoveryWrites = runChild(files, kind, 0);
  ASSERT_GT(recoveryWrites, 0);
  for (int64_t n = 1; n <= recoveryWrites; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of the recovering run");
    marked.restore(files);
    ASSERT_EQ(runChild(files, kind, n), 1);
    expectConsistent(files, kind);
    if (HasFatalFailure()) return;
  }
  expectRunCompletes(files, kind);
}

TEST_P(CrashSafety, AFullDiskStopsTheTableAtTheFirstFailedWrite) {
  const IndexKind kind = GetParam();
  qvtest::TempDir dir;
  const Files files = makeTable(dir, kind);
  const Snapshot start = Snapshot::of(files);
  armWriteFault(INT64_MAX, WriteFault::Count);
  ASSERT_EQ(lookupRun(files, kind), "");
  const int64_t writes = writesCounted();
  disarmWriteFault();
  for (int64_t n = 1; n <= writes; ++n) {
    SCOPED_TRACE("disk full at write " + std::to_string(n) + " of " + std::to_string(writes));
    start.restore(files);
    armWriteFault(n, WriteFault::FailWrite, ENOSPC);
    const std::string error = lookupRun(files, kind);
    disarmWriteFault();
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    expectConsistent(files, kind);
    expectRunCompletes(files, kind);
    if (HasFatalFailure()) return;
  }
}

TEST_P(CrashSafety, AFileSizeLimitIsAnErrorWithItsReason) {
  const IndexKind kind = GetParam();
  qvtest::TempDir dir;
  const Files files = makeTable(dir, kind, 100);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::signal(SIGXFSZ, SIG_IGN);  // as the program does at start
    rlimit limit{8192, 8192};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error = lookupRun(files, kind);
    (void)!write(pipeFds[1], error.data(), error.size());
    _exit(0);
  }
  ::close(pipeFds[1]);
  std::string error;
  char buffer[512];
  for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, size_t(got));
  ::close(pipeFds[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFEXITED(wstatus)) << "the limit killed the writer";
  EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
  EXPECT_LE(std::filesystem::file_size(files.table), 8192u);
  expectConsistent(files, kind);
  expectRunCompletes(files, kind);
}

// What other readers see after a kill and a rebuild: the documented
// layouts, the being-changed byte cleared.
TEST_P(CrashSafety, RebuiltFilesReadWithTheIndependentReaders) {
  const IndexKind kind = GetParam();
  qvtest::TempDir dir;
  const Files files = makeTable(dir, kind);
  const int64_t writes = runChild(files, kind, 0);
  makeTable(dir, kind);
  ASSERT_EQ(runChild(files, kind, writes - 3), 1);
  const std::string marked = qvtest::readFile(files.index);
  EXPECT_NE(marked[kind == IndexKind::Ntx ? 1023 : 480], 0) << "the killed run left the index unmarked";
  std::vector<std::string> notices;
  expectConsistent(files, kind, &notices);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("rebuilt from the"), std::string::npos) << notices[0];
  const std::string rebuilt = qvtest::readFile(files.index);
  EXPECT_EQ(rebuilt[kind == IndexKind::Ntx ? 1023 : 480], 0);

  DbfStatus status;
  auto table = DbfTable::open(files.table, status);
  ASSERT_TRUE(table);
  const int64_t count = table->recordCount();
  table->close();
  if (dbftest::haveDbfread()) {
    std::string dump = dbftest::dbfreadDump(files.table);
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 2 + count) << dump;
  }
  if (dbftest::haveIndexDump()) {
    const std::vector<std::string> order = finalOrder();
    std::map<std::string, int64_t> sorted;
    for (int64_t r = 1; r <= count; ++r) sorted[order[size_t(r - 1)]] = r;
    std::string expected;
    for (const auto& [key, record] : sorted) expected += key + " " + std::to_string(record) + "\n";
    EXPECT_EQ(dbftest::indexDumpKeys(files.index, kind), expected);
  }
}

TEST_P(CrashSafety, AnIndexFlushWritesNeighbouringPagesTogether) {
  // Thousands of changed index pages go out in a few writes (pages that
  // follow one another in one write), and the index still lists every key.
  const IndexKind kind = GetParam();
  qvtest::TempDir dir;
  const Files files{dir / "many.dbf", dir / (std::string("many") + extensionOf(kind))};
  DbfStatus status;
  auto table = DbfTable::create(files.table, {{"NAME", 'C', 10, 0}, {"DATA", 'C', 30, 0}}, status);
  ASSERT_TRUE(table) << status.message;
  ASSERT_TRUE(table->createIndex(kind, files.index, "NAME")) << table->lastError();
  constexpr int kKeys = 30000;
  for (int i = 0; i < kKeys; ++i) {
    char key[11];
    std::snprintf(key, sizeof key, "K%09d", (i * 7919) % kKeys);  // not in key order
    ASSERT_TRUE(table->appendBlank() && table->put(1, key) && table->put(2, "x"));
  }
  armWriteFault(INT64_MAX, WriteFault::Count);
  table->close();
  const int64_t writes = writesCounted();
  disarmWriteFault();
  const auto pages = static_cast<int64_t>(std::filesystem::file_size(files.index) / (kind == IndexKind::Ntx ? 1024 : 512));
  EXPECT_GT(pages, 300);
  EXPECT_LT(writes, 40) << pages << " pages";
  auto reopened = DbfTable::open(files.table, status);
  ASSERT_TRUE(reopened) << status.message;
  ASSERT_TRUE(reopened->openIndex(kind, files.index)) << reopened->lastError();
  for (int k : {0, 1, kKeys / 2, kKeys - 1}) {
    char key[11];
    std::snprintf(key, sizeof key, "K%09d", k);
    EXPECT_TRUE(reopened->seek(key)) << key;
  }
  EXPECT_EQ(reopened->recordCount(), kKeys);
  reopened->close();
  if (dbftest::haveIndexDump()) {
    const std::string dump = dbftest::indexDumpKeys(files.index, kind);
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), kKeys);
  }
}

// The header count is the commit point: whatever follows the counted
// records (a whole record whose count never reached the header, a record
// cut short, no end byte) is cut when the table is opened for writing.
TEST(DbfTableTail, UncountedBytesAreCutWithANotice) {
  qvtest::TempDir dir;
  const std::string gold = qvtest::readFile(qvtest::fixture("platform/dbf/gold.dbf"));  // 3 records of 11 bytes
  const std::string counted = gold.substr(0, gold.size() - 1);
  struct Case {
    const char* what;
    std::string bytes;
    bool cut;
  };
  const std::vector<Case> cases = {
      {"clean end", gold, false},
      {"no end byte", counted, false},
      {"a whole uncounted record", counted + " DAVE      \x1A", true},
      {"a record cut short", counted + " DA", true},
      {"a whole record and a torn one", counted + " DAVE       ED", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::writeFile(dir / "t.dbf", c.bytes);
    DbfStatus status;
    auto table = DbfTable::open(dir / "t.dbf", status);
    ASSERT_TRUE(table) << status.message;
    EXPECT_EQ(table->recordCount(), 3);
    const std::vector<std::string> notices = table->takeNotices();
    ASSERT_EQ(notices.size(), c.cut ? 1u : 0u);
    if (c.cut) {
      EXPECT_NE(notices[0].find("after its 3 counted records were cut"), std::string::npos) << notices[0];
      EXPECT_EQ(qvtest::readFile(dir / "t.dbf"), gold);
    }
    table->appendBlank();
    table->put(1, "FRANK");
    table->close();
    const std::string after = qvtest::readFile(dir / "t.dbf");
    EXPECT_EQ(after.size(), gold.size() + 11);
    EXPECT_EQ(after.substr(gold.size() - 1), " FRANK     \x1A");
  }
}

// An index created but never filled (a kill between the two) or one copied
// from an empty table is not trusted for a table that holds records.
TEST_P(CrashSafety, AnEmptyIndexOfAFullTableIsRebuilt) {
  const IndexKind kind = GetParam();
  qvtest::TempDir dir;
  const Files files = makeTable(dir, kind);
  {
    DbfStatus status;
    auto empty = DbfTable::create(dir / "empty.dbf", {{"NAME", 'C', 10, 0}}, status);
    ASSERT_TRUE(empty);
    ASSERT_TRUE(empty->createIndex(kind, dir / (std::string("empty") + extensionOf(kind)), "NAME"));
  }
  std::filesystem::copy_file(dir / (std::string("empty") + extensionOf(kind)), files.index,
                             std::filesystem::copy_options::overwrite_existing);
  std::vector<std::string> notices;
  expectConsistent(files, kind, &notices);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("is empty while the table holds records: rebuilt from the 20 records"), std::string::npos)
      << notices[0];
}

TEST(DbfTableLock, OpenWaitingWaitsForTheOtherHolder) {
  qvtest::TempDir dir;
  const Files files = makeTable(dir, IndexKind::Ntx);
  // A second program holds the table until told (hold > 0: for that many
  // milliseconds).
  auto holdInChild = [&](int holdMs, int& release) {
    int ready[2], go[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(go), 0);
    pid_t pid = fork();
    if (pid == 0) {
      DbfStatus status;
      auto table = DbfTable::open(files.table, status);
      char byte = table ? 'y' : 'n';
      (void)!write(ready[1], &byte, 1);
      if (holdMs > 0) usleep(useconds_t(holdMs) * 1000);
      else (void)!read(go[0], &byte, 1);
      _exit(0);
    }
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    release = go[1];
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(go[0]);
    return pid;
  };

  int release = -1;
  pid_t pid = holdInChild(1000, release);
  DbfStatus status;
  auto table = DbfTable::openWaiting(files.table, std::chrono::seconds(30), status);
  EXPECT_TRUE(table) << status.message;
  EXPECT_EQ(table->recordCount(), kInitialRecords);
  const std::vector<std::string> notices = table->takeNotices();
  ASSERT_FALSE(notices.empty());
  EXPECT_NE(notices[0].find("was in use elsewhere; waited "), std::string::npos) << notices[0];
  table.reset();
  ::close(release);
  waitpid(pid, nullptr, 0);

  pid = holdInChild(0, release);
  EXPECT_FALSE(DbfTable::openWaiting(files.table, std::chrono::milliseconds(100), status));
  EXPECT_EQ(status.error, DbfError::Locked);
  EXPECT_NE(status.message.find("locked"), std::string::npos) << status.message;
  EXPECT_NE(status.message.find("waited"), std::string::npos) << status.message;
  (void)!write(release, "x", 1);
  ::close(release);
  waitpid(pid, nullptr, 0);
  auto free = DbfTable::openWaiting(files.table, std::chrono::milliseconds(0), status);
  ASSERT_TRUE(free) << status.message;
  EXPECT_TRUE(free->takeNotices().empty()) << "a table that was free was not waited for";
  free.reset();

  // A missing table is not waited for.
  EXPECT_FALSE(DbfTable::openWaiting(dir / "absent.dbf", std::chrono::seconds(30), status));
  EXPECT_EQ(status.error, DbfError::Missing);
}

}  // namespace
