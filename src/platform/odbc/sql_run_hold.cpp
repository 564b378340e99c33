// Holding a table against the other runs of this program for a whole
// connection (SqlConnection::holdTableForRun).
//
// A run reads a LOOKUP table's keys once and then decides from memory which
// records are new; a second run writing the same table at the same time
// would decide from keys that are no longer current and store every shared
// claim twice. Row locks and transactions end at each commit, so the hold
// is a lock beside the rows that lasts as long as the connection:
//   - PostgreSQL: a session advisory lock (pg_try_advisory_lock);
//   - MySQL and MariaDB: a named lock (GET_LOCK);
//   - an SQLite file: an open-file-description lock on one byte of the
//     database file far above the bytes SQLite locks itself (those sit at
//     1 GiB), one byte per table name. The descriptor is opened once per
//     file and never closed: closing any descriptor of a file drops the
//     POSIX locks SQLite holds on it in this process.
// Runs inside one process are kept apart by a list of the holds taken.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/files/files.h"
#include "platform/odbc/sql_driver.h"

namespace qv {

namespace {

// The first lock byte: far above SQLite's own lock bytes and any file size.
constexpr off_t kSqliteHoldBase = off_t{1} << 62;
// The first key of the PostgreSQL advisory locks this program takes.
constexpr int kAdvisoryLockClass = 0x51560001;

std::uint32_t nameHash(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

struct SqliteHolds {
  std::mutex mutex;
  std::map<std::pair<dev_t, ino_t>, int> descriptors;  // one per database file, never closed
  std::set<std::string> held;                            // "dev:ino:TABLE" held in this process
};

SqliteHolds& sqliteHolds() {
  static SqliteHolds holds;
  return holds;
}

// The descriptor of the file and the key of a table's hold on it.
bool sqliteHoldPlace(const std::string& file, std::string_view table, int& fd, off_t& byte, std::string& key) {
  SqliteHolds& holds = sqliteHolds();
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  const auto id = std::make_pair(st.st_dev, st.st_ino);
  auto at = holds.descriptors.find(id);
  if (at == holds.descriptors.end()) {
    // A write lock needs a descriptor that may write (nothing is written).
    const int opened = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (opened < 0) return false;
    at = holds.descriptors.emplace(id, opened).first;
  }
  fd = at->second;
  byte = kSqliteHoldBase + static_cast<off_t>(nameHash(table));
  key = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::string(table);
  return true;
}

bool setOfdLock(int fd, off_t byte, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

RunHold SqlConnection::holdTableForRun(std::string_view table) {
  error_.clear();
  const std::string name = toUpper(trimBlanks(table));
  const std::string dbms = toUpper(dbms_);
  if (dbms.find("SQLITE") != std::string::npos) {
    if (trimBlanks(sqliteFile_).empty()) return RunHold::NotSupported;
    SqliteHolds& holds = sqliteHolds();
    std::lock_guard<std::mutex> guard(holds.mutex);
    int fd = -1;
    off_t byte = 0;
    std::string key;
    if (!sqliteHoldPlace(sqliteFile_, name, fd, byte, key)) {
      fail("The database file " + sqliteFile_ + " cannot be opened to hold table " + name);
      return RunHold::Failed;
    }
    if (std::find(heldTables_.begin(), heldTables_.end(), key) != heldTables_.end()) return RunHold::Held;
    if (holds.held.contains(key)) return RunHold::HeldElsewhere;
    if (!setOfdLock(fd, byte, F_WRLCK)) {
      if (errno == EAGAIN || errno == EACCES) return RunHold::HeldElsewhere;
      fail("Table " + name + " cannot be held: lock refused (errno " + std::to_string(errno) + ")");
      return RunHold::Failed;
    }
    holds.held.insert(key);
    heldTables_.push_back(key);
    return RunHold::Held;
  }
  std::string query;
  if (dbms.find("POSTGRES") != std::string::npos) {
    // Both keys are numbers worked out here, never outside text.
    query = "SELECT CASE WHEN pg_try_advisory_lock(" + std::to_string(kAdvisoryLockClass) + ", " +
            std::to_string(static_cast<std::int32_t>(nameHash(name))) + ") THEN 1 ELSE 0 END";
  } else if (dbms.find("MYSQL") != std::string::npos || dbms.find("MARIADB") != std::string::npos) {
    query = "SELECT GET_LOCK('quorvane." + std::to_string(nameHash(name)) + "', 0)";
  } else {
    return RunHold::NotSupported;
  }
  std::unique_ptr<SqlQueryArea> answer = openQuery(query, {}, "hold");
  if (!answer || answer->recordCount() < 1) return RunHold::Failed;
  answer->goTop();
  return trimBlanks(answer->get(1)) == "1" ? RunHold::Held : RunHold::HeldElsewhere;
}

void SqlConnection::releaseRunHolds() {
  if (heldTables_.empty()) return;
  SqliteHolds& holds = sqliteHolds();
  std::lock_guard<std::mutex> guard(holds.mutex);
  for (const std::string& key : heldTables_) {
    holds.held.erase(key);
    // The key is "dev:ino:TABLE"; the table part gives the byte again.
    const std::size_t first = key.find(':'), second = key.find(':', first + 1);
    const auto id = std::make_pair(static_cast<dev_t>(std::stoull(key.substr(0, first))),
                                   static_cast<ino_t>(std::stoull(key.substr(first + 1, second - first - 1))));
    if (auto at = holds.descriptors.find(id); at != holds.descriptors.end())
      setOfdLock(at->second, kSqliteHoldBase + static_cast<off_t>(nameHash(key.substr(second + 1))), F_UNLCK);
  }
  heldTables_.clear();
}

}  // namespace qv
