#include "platform/dbf/dbf_table.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/files/files.h"

namespace qv {
namespace {

constexpr size_t kPendingLimit = 1 << 20;  // appended bytes buffered before a write
constexpr size_t kReadBlock = 64 * 1024;
constexpr char kEndOfFile = 0x1A;
constexpr uint8_t kStructuralCdx = 0x01;
constexpr uint8_t kCodePage1252 = 0x03;

// A field's width in bytes: create() and readHeader() admit no width below 1.
size_t widthOf(const FieldInfo& f) { return static_cast<size_t>(f.width); }

// The 0-based slot of a field number that was checked to be 1 or more.
size_t slotOf(int number) { return static_cast<size_t>(number - 1); }

bool knownVersion(uint8_t v) {
  switch (v) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32: case 0x43:
    case 0x63: case 0x83: case 0x8B: case 0x8E: case 0xCB: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}

void todayBytes(char* out) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  out[0] = char(local.tm_year);  // years since 1900
  out[1] = char(local.tm_mon + 1);
  out[2] = char(local.tm_mday);
}

bool validDate(std::string_view v) {
  if (v.size() != 8 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  int year = std::stoi(std::string(v.substr(0, 4))), month = std::stoi(std::string(v.substr(4, 2)));
  int day = std::stoi(std::string(v.substr(6, 2)));
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Formats a value for a field of a non-character type; false when the value
// cannot be stored there (a bad date, for one, is refused, never stored).
bool formatTypedValue(const FieldInfo& f, std::string_view value, std::string& out) {
  std::string_view trimmed = trimBlanks(value);
  switch (f.type) {
    case 'N':
    case 'F':
      if (trimmed.size() > widthOf(f) ||
          !std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+'; }))
        return false;
      out.assign(widthOf(f) - trimmed.size(), ' ');
      out.append(trimmed);
      return true;
    case 'D':
      if (!trimmed.empty() && !validDate(trimmed)) return false;
      out = trimmed.empty() ? std::string(8, ' ') : std::string(trimmed);
      return true;
    case 'L':
      if (trimmed.size() > 1 || (trimmed.size() == 1 && std::string_view("TtYyFfNn?").find(trimmed[0]) == std::string_view::npos))
        return false;
      out = trimmed.empty() ? std::string(" ") : std::string(trimmed);
      return true;
    case 'M':
      if (trimmed.size() > widthOf(f) || !std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
      out.assign(widthOf(f) - trimmed.size(), ' ');
      out.append(trimmed);
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

// The field as the table stores it (name upper-cased and cut to 10 bytes,
// fixed widths of D and L); false when its type and width make no field.
bool normalizedField(FieldInfo& f) {
  f.name = toUpper(std::string_view(f.name).substr(0, std::min(f.name.find('\0'), size_t(10))));
  f.type = char(std::toupper(static_cast<unsigned char>(f.type)));
  switch (f.type) {
    case 'C': f.decimals = 0; return f.width >= 1 && f.width <= 65535;
    case 'N': return f.width >= 1 && f.width <= 19 && f.decimals >= 0 && f.decimals < std::max(1, f.width - 1);
    case 'D': f.width = 8; f.decimals = 0; return true;
    case 'L': f.width = 1; f.decimals = 0; return true;
    default: return false;
  }
}

}  // namespace

std::string DbfTable::fieldsProblem(const std::vector<FieldInfo>& fields, const std::string& name) {
  if (fields.empty() || fields.size() > size_t(kDbfMaxFields))
    return "A table needs 1 to " + std::to_string(kDbfMaxFields) + " fields: " + name;
  uint64_t recordLength = 1;
  for (const FieldInfo& given : fields) {
    FieldInfo f = given;
    if (!normalizedField(f))
      return "Bad field " + f.name + " (type " + std::string(1, f.type) + ", width " + std::to_string(f.width) +
             ") for table " + name;
    recordLength += uint64_t(f.width);
  }
  if (recordLength > 65535)
    return "Record of " + std::to_string(recordLength) + " bytes is too long for a DBF table: " + name;
  return {};
}

std::unique_ptr<DbfTable> DbfTable::create(const std::filesystem::path& file, const std::vector<FieldInfo>& fields,
                                           DbfStatus& status) {
  const std::string name = file.string();
  if (std::string problem = fieldsProblem(fields, name); !problem.empty()) {
    status.set(DbfError::Invalid, std::move(problem));
    return nullptr;
  }
  std::unique_ptr<DbfTable> table(new DbfTable());
  uint64_t recordLength = 1;
  for (const FieldInfo& given : fields) {
    FieldInfo f = given;
    normalizedField(f);
    table->offsets_.push_back(uint32_t(recordLength));
    recordLength += uint64_t(f.width);
    table->fields_.push_back(std::move(f));
  }
  if (!table->file_.open(file, BinaryFile::Mode::CreateTruncate, false, status, "Table")) return nullptr;
  table->recordLength_ = uint32_t(recordLength);
  table->headerLength_ = uint32_t(32 + 32 * fields.size() + 2);
  std::string header(table->headerLength_, '\0');
  header[0] = 0x03;
  todayBytes(&header[1]);
  writeLe16(&header[8], uint16_t(table->headerLength_));
  writeLe16(&header[10], uint16_t(table->recordLength_));
  header[29] = char(kCodePage1252);
  for (size_t i = 0; i < table->fields_.size(); ++i) {
    const FieldInfo& f = table->fields_[i];
    char* d = &header[32 + 32 * i];
    std::memcpy(d, f.name.data(), f.name.size());
    d[11] = f.type;
    d[16] = char(f.width & 0xFF);
    d[17] = char(f.type == 'C' ? (f.width >> 8) : f.decimals);
  }
  header[32 + 32 * fields.size()] = 0x0D;
  header += kEndOfFile;
  if (!table->file_.writeAt(0, header)) {
    status.set(DbfError::Io, "Cannot write table " + name + ": " + table->file_.systemError());
    return nullptr;
  }
  table->alias_ = file.stem().string();
  table->positionAtEnd();
  return table;
}

std::unique_ptr<DbfTable> DbfTable::open(const std::filesystem::path& file, DbfStatus& status) {
  std::unique_ptr<DbfTable> table(new DbfTable());
  if (!table->file_.open(file, BinaryFile::Mode::OpenExisting, true, status, "Table")) return nullptr;
  if (!table->readHeader(status)) return nullptr;
  table->alias_ = file.stem().string();
  table->record_.assign(table->recordLength_, ' ');
  if (table->headerFlags_ & kStructuralCdx) {
    std::filesystem::path cdx = findIgnoringCase(file.parent_path().empty() ? "." : file.parent_path(),
                                                 file.stem().string() + ".cdx");
    // A structural index we cannot keep up to date leaves the table
    // readable but refuses writes, so the index never goes stale.
    if (std::filesystem::exists(cdx) && !table->openIndex(IndexKind::Cdx, cdx))
      table->writeBlocked_ = table->lastError_;
    else if (!table->hasIndex())
      table->notices_.push_back("Index " + cdx.string() + " of table " + file.string() + " is missing");
  }
  table->goTop();
  return table;
}

std::unique_ptr<DbfTable> DbfTable::openReadOnly(const std::filesystem::path& file, DbfStatus& status) {
  std::unique_ptr<DbfTable> table(new DbfTable());
  if (!table->file_.open(file, BinaryFile::Mode::ReadShared, false, status, "Table")) return nullptr;
  if (!table->readHeader(status)) return nullptr;  // read-only: no tail is cut
  table->alias_ = file.stem().string();
  table->record_.assign(table->recordLength_, ' ');
  table->goTop();
  return table;
}

std::unique_ptr<DbfTable> DbfTable::openWaiting(const std::filesystem::path& file, std::chrono::milliseconds timeout,
                                                DbfStatus& status) {
  // Short polls: a run that holds the table releases it when it closes, and
  // nothing tells us when; a lock wait in the kernel (flock without
  // LOCK_NB) could not be given up after the time limit.
  constexpr auto kPoll = std::chrono::milliseconds(20);
  const auto start = std::chrono::steady_clock::now();
  int polls = 0;
  for (;;) {
    DbfStatus attempt;
    std::unique_ptr<DbfTable> table = open(file, attempt);
    const auto waited = std::chrono::steady_clock::now() - start;
    if (table) {
      if (polls > 0)
        table->notices_.insert(
            table->notices_.begin(),
            "Table " + file.string() + " was in use elsewhere; waited " +
                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()) + " ms");
      return table;
    }
    if (attempt.error != DbfError::Locked || waited >= timeout) {
      if (attempt.error == DbfError::Locked)
        attempt.message += " (waited " +
                           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()) + " ms)";
      status = std::move(attempt);
      return nullptr;
    }
    std::this_thread::sleep_for(kPoll);
    ++polls;
  }
}

bool DbfTable::readHeader(DbfStatus& status) {
  const std::string name = file_.path().string();
  uint64_t size = file_.size();
  char fixed[32] = {};
  if (size == 0 || !file_.readAt(0, fixed, std::min<uint64_t>(size, 32))) {
    status.set(DbfError::NotDbf, "Not a DBF table (empty file): " + name);
    return false;
  }
  // The version byte and a plausible date of last update tell a table from
  // any other file.
  bool plausibleDate = size < 4 || (static_cast<uint8_t>(fixed[2]) <= 12 && static_cast<uint8_t>(fixed[3]) <= 31);
  if (!knownVersion(static_cast<uint8_t>(fixed[0])) || !plausibleDate) {
    status.set(DbfError::NotDbf, "Not a DBF table (unknown version byte): " + name);
    return false;
  }
  if (size < 32) {
    status.set(DbfError::Truncated, "DBF table is truncated (incomplete header): " + name);
    return false;
  }
  uint32_t count = readLe32(&fixed[4]);
  headerLength_ = readLe16(&fixed[8]);
  recordLength_ = readLe16(&fixed[10]);
  headerFlags_ = static_cast<uint8_t>(fixed[28]);
  if (headerLength_ < 32 + 32 + 1 || recordLength_ < 2) {
    status.set(DbfError::Corrupt, "DBF header is damaged (header or record length): " + name);
    return false;
  }
  if (headerLength_ > size) {
    status.set(DbfError::Truncated, "DBF table is truncated (header cut short): " + name);
    return false;
  }
  std::string header(headerLength_, '\0');
  if (!file_.readAt(0, header.data(), headerLength_)) {
    status.set(DbfError::Io, "Cannot read table header: " + name);
    return false;
  }
  uint64_t fieldEnd = 1;
  size_t at = 32;
  for (; at < headerLength_ && header[at] != 0x0D; at += 32) {
    if (at + 32 > headerLength_ || fields_.size() >= 4096) {
      status.set(DbfError::Corrupt, "DBF header is damaged (field list not terminated): " + name);
      return false;
    }
    const char* d = &header[at];
    FieldInfo f;
    f.name.assign(d, strnlen(d, 10));
    f.type = d[11];
    uint8_t low = static_cast<uint8_t>(d[16]), high = static_cast<uint8_t>(d[17]);
    if (f.type == 'C') {
      f.width = low + 256 * high;
    } else {
      f.width = low;
      f.decimals = high;
    }
    if (f.width < 1) {
      status.set(DbfError::Corrupt, "DBF header is damaged (field " + f.name + " has no width): " + name);
      return false;
    }
    offsets_.push_back(uint32_t(fieldEnd));
    fieldEnd += uint64_t(f.width);
    fields_.push_back(std::move(f));
  }
  if (fields_.empty() || at >= headerLength_) {
    status.set(DbfError::Corrupt, "DBF header is damaged (no field list): " + name);
    return false;
  }
  if (fieldEnd > recordLength_) {
    status.set(DbfError::Corrupt, "DBF header is damaged (fields longer than the record): " + name);
    return false;
  }
  uint64_t needed = uint64_t(headerLength_) + uint64_t(count) * recordLength_;
  if (needed > size) {
    uint64_t whole = (size - headerLength_) / recordLength_;
    status.set(DbfError::Truncated, "DBF table is truncated: header says " + std::to_string(count) +
                                        " records, the file holds " + std::to_string(whole) + ": " + name);
    return false;
  }
  count_ = diskCount_ = headerCount_ = count;
  if (!file_.readOnly()) cutUncountedTail(size);
  return true;
}

// Bytes after the counted records come from a write that was interrupted
// (the process killed, the disk full) before the header counted them: the
// header count is the commit point, so they go, whether whole records or a
// record cut short. A single 0x1A there is the normal end of the table.
void DbfTable::cutUncountedTail(uint64_t fileSize) {
  const uint64_t end = recordOffset(headerCount_ + 1);
  if (fileSize <= end) return;
  char last = 0;
  if (fileSize == end + 1 && file_.readAt(end, &last, 1) && last == kEndOfFile) return;
  if (!file_.writeAt(end, std::string(1, kEndOfFile)) || !file_.truncate(end + 1)) {
    failWrite("Cannot cut the unfinished end of " + file_.path().string() + ": " + file_.systemError());
    return;
  }
  cutOnOpen_ = true;
  notices_.push_back("Table " + file_.path().string() + ": " + std::to_string(fileSize - end) + " bytes after its " +
                     std::to_string(headerCount_) + " counted records were cut (a write was interrupted)");
}

std::vector<std::string> DbfTable::takeNotices() {
  std::vector<std::string> out;
  out.swap(notices_);
  return out;
}

// The first failed write stops the table. What the header does not count
// is cut again so the file is the table of its counted records; the index
// is not flushed any more, so it stays marked for a rebuild.
bool DbfTable::failWrite(const std::string& message) {
  if (!writeFailed_.ok()) return fail(writeFailed_.error, writeFailed_.message);
  writeFailed_.set(DbfError::Io, message);
  lastError_ = writeFailed_;
  const uint64_t end = recordOffset(headerCount_ + 1);
  if (file_.size() > end && file_.writeAt(end, std::string(1, kEndOfFile))) file_.truncate(end + 1);
  count_ = diskCount_ = headerCount_;
  pending_.clear();
  readRecords_ = 0;
  appendedPastOldEnd_ = modified_ = false;
  positionAtEnd();
  return false;
}

DbfTable::~DbfTable() { close(); }

bool DbfTable::fail(DbfError error, std::string message) {
  lastError_.set(error, std::move(message));
  return false;
}

const FieldInfo& DbfTable::noField() {
  static const FieldInfo none;
  return none;
}

int DbfTable::fieldNumber(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (equalsIgnoreCase(fields_[i].name, name)) return int(i) + 1;
  return 0;
}

std::string DbfTable::keyOf(const std::string& record) const {
  return record.substr(offsets_[keySlot_], widthOf(fields_[keySlot_]));
}

bool DbfTable::loadRecord(int64_t record) {
  if (record > diskCount_) {
    record_.assign(pending_, size_t(record - diskCount_ - 1) * recordLength_, recordLength_);
  } else {
    if (record < readFirst_ || record >= readFirst_ + readRecords_) {
      int64_t perBlock = std::max<int64_t>(1, int64_t(kReadBlock / recordLength_));
      int64_t n = std::min(perBlock, diskCount_ - record + 1);
      readBlock_.resize(size_t(n) * recordLength_);
      if (!file_.readAt(recordOffset(record), readBlock_.data(), readBlock_.size())) {
        readRecords_ = 0;
        positionAtEnd();
        return fail(DbfError::Io, "Cannot read record " + std::to_string(record) + " of " + file_.path().string());
      }
      readFirst_ = record;
      readRecords_ = n;
    }
    record_.assign(readBlock_, size_t(record - readFirst_) * recordLength_, recordLength_);
  }
  recNo_ = record;
  eof_ = bof_ = false;
  recordDirty_ = false;
  recordIndexed_ = index_ != nullptr;
  if (index_) indexedKey_.assign(record_, offsets_[keySlot_], widthOf(fields_[keySlot_]));
  return true;
}

void DbfTable::positionAtEnd() {
  recNo_ = count_ + 1;
  eof_ = true;
  record_.assign(recordLength_, ' ');
  recordDirty_ = false;
  recordIndexed_ = false;
}

// Writes the current record if it changed and brings its index entry up to
// date.
bool DbfTable::commit() {
  if (!recordDirty_ || eof_) return true;
  recordDirty_ = false;
  modified_ = true;
  headerCurrent_ = false;
  // The index changes first: it is marked as being changed before the
  // record it describes reaches the file.
  if (index_) {
    const std::string_view key(record_.data() + offsets_[keySlot_], widthOf(fields_[keySlot_]));
    if (!recordIndexed_ || key != indexedKey_) {
      if (recordIndexed_) index_->remove(indexedKey_, uint32_t(recNo_));
      if (!index_->insert(key, uint32_t(recNo_)))
        return failWrite("Cannot update index " + index_->path().string() + ": " + index_->lastError());
      indexedKey_.assign(key);
      recordIndexed_ = true;
    }
  }
  if (recNo_ > diskCount_) {
    // An appended record joins the buffered ones at its first commit.
    const size_t at = size_t(recNo_ - diskCount_ - 1) * recordLength_;
    if (at == pending_.size())
      pending_ += record_;
    else
      pending_.replace(at, recordLength_, record_);
  } else {
    if (!file_.writeAt(recordOffset(recNo_), record_))
      return failWrite("Cannot write record " + std::to_string(recNo_) + " of " + file_.path().string() + ": " +
                       file_.systemError());
    if (recNo_ >= readFirst_ && recNo_ < readFirst_ + readRecords_)
      readBlock_.replace(size_t(recNo_ - readFirst_) * recordLength_, recordLength_, record_);
  }
  if (pending_.size() >= kPendingLimit) return writePending();
  return true;
}

// Writes the buffered appended records and the closing 0x1A, then the
// header's count and date.
bool DbfTable::writePending() {
  if (pending_.empty()) return true;
  pending_ += kEndOfFile;
  bool written = file_.writeAt(recordOffset(diskCount_ + 1), pending_);
  pending_.pop_back();
  if (!written) return failWrite("Cannot write records to " + file_.path().string() + ": " + file_.systemError());
  diskCount_ = count_;
  pending_.clear();
  return writeCountAndDate();
}

bool DbfTable::writeCountAndDate() {
  char bytes[7];
  todayBytes(bytes);
  writeLe32(&bytes[3], uint32_t(count_));
  if (!file_.writeAt(1, std::string_view(bytes, 7)))
    return failWrite("Cannot write the header of " + file_.path().string() + ": " + file_.systemError());
  headerCount_ = count_;
  headerCurrent_ = true;
  return true;
}

bool DbfTable::goTo(int64_t record) {
  if (!isOpen()) return false;
  commit();
  bof_ = false;
  if (record < 1 || record > count_) {
    positionAtEnd();
    return false;
  }
  return loadRecord(record);
}

void DbfTable::goTop() {
  goTo(1);
  if (count_ == 0) bof_ = true;
}

void DbfTable::goBottom() {
  goTo(count_);
  if (count_ == 0) bof_ = true;
}

void DbfTable::skip(int64_t count) {
  if (!isOpen()) return;
  int64_t from = eof_ && count < 0 ? count_ + 1 : recNo_;
  int64_t target = from + count;
  if (target < 1) {
    goTo(1);
    bof_ = true;
    return;
  }
  goTo(target);
}

std::string DbfTable::get(int number) const {
  if (eof_ || number < 1 || number > fieldCount()) return std::string();
  return record_.substr(offsets_[slotOf(number)], widthOf(fields_[slotOf(number)]));
}

bool DbfTable::deleted() const { return !eof_ && record_[0] == '*'; }

bool DbfTable::refuseWrite() {
  if (file_.readOnly()) return fail(DbfError::ReadOnly, "Table is read-only: " + path().string());
  if (!writeBlocked_.ok()) return fail(writeBlocked_.error, writeBlocked_.message);
  if (!writeFailed_.ok()) return fail(writeFailed_.error, writeFailed_.message);
  return true;
}

bool DbfTable::markDeleted(bool deleted) {
  if (eof_ || !isOpen()) return fail(DbfError::Invalid, "No current record");
  if (!writable()) return false;
  record_[0] = deleted ? '*' : ' ';
  recordDirty_ = true;
  return true;
}

bool DbfTable::appendBlank() {
  if (!isOpen()) return fail(DbfError::Invalid, "Table is closed");
  if (!writable()) return false;
  if (!commit()) return false;
  if (count_ >= 0xFFFFFFFFll) return fail(DbfError::Invalid, "Table is full: " + path().string());
  ++count_;
  record_.assign(recordLength_, ' ');
  appendedPastOldEnd_ = true;
  modified_ = true;
  headerCurrent_ = false;
  recNo_ = count_;
  eof_ = bof_ = false;
  recordIndexed_ = false;
  recordDirty_ = true;  // a new record goes into the buffer (and the index) at its first commit
  return true;
}

bool DbfTable::appendRecords(std::string_view records) {
  if (!isOpen()) return fail(DbfError::Invalid, "Table is closed");
  if (!writable()) return false;
  if (recordLength_ == 0 || records.size() % recordLength_ != 0)
    return fail(DbfError::Invalid, "Records of " + std::to_string(recordLength_) + " bytes expected for " +
                                       path().string());
  const int64_t n = int64_t(records.size() / recordLength_);
  if (n == 0) return true;
  if (count_ + n > 0xFFFFFFFFll) return fail(DbfError::Invalid, "Table is full: " + path().string());
  if (index_) {
    // Each record's key goes into the index as appendBlank() files it.
    for (int64_t r = 0; r < n; ++r) {
      if (!appendBlank()) return false;
      record_.assign(records.substr(size_t(r) * recordLength_, recordLength_));
    }
    return true;
  }
  // PERF: without an index the records go to the file as they are, after
  // the records buffered before them and before the count that covers them
  // (as writePending() orders it), instead of record by record through the
  // current record and the buffer.
  if (!commit() || !writePending()) return false;
  const uint64_t at = recordOffset(count_ + 1);
  if (!file_.writeAt(at, records) || !file_.writeAt(at + records.size(), std::string_view(&kEndOfFile, 1)))
    return failWrite("Cannot write records to " + file_.path().string() + ": " + file_.systemError());
  count_ += n;
  diskCount_ = count_;
  appendedPastOldEnd_ = true;
  modified_ = true;
  recNo_ = count_;
  eof_ = bof_ = false;
  record_.assign(records.substr(records.size() - recordLength_));
  recordDirty_ = false;
  recordIndexed_ = false;
  return writeCountAndDate();
}

bool DbfTable::put(int number, std::string_view value) {
  if (eof_ || number < 1 || number > fieldCount()) return false;
  if (!writable()) return false;
  const FieldInfo& f = fields_[slotOf(number)];
  char* target = &record_[offsets_[slotOf(number)]];
  if (f.type == 'C') {
    size_t n = std::min(value.size(), widthOf(f));
    std::memcpy(target, value.data(), n);
    std::memset(target + n, ' ', widthOf(f) - n);
  } else {
    std::string formatted;
    if (!formatTypedValue(f, value, formatted))
      return fail(DbfError::Invalid, "Value \"" + std::string(value) + "\" does not fit field " + f.name);
    std::memcpy(target, formatted.data(), widthOf(f));
  }
  recordDirty_ = true;
  return true;
}

bool DbfTable::seek(std::string_view key, bool exact) {
  if (!index_) return fail(DbfError::Invalid, "No index is open for " + path().string());
  if (!commit()) return false;
  std::string search(key.substr(0, index_->keySize()));
  if (exact) search.resize(index_->keySize(), ' ');
  // The index is not taken at its word: an index that does not describe
  // this table (one kept beside a table restored from a backup, a page
  // damaged since it was opened) would skip or double records without a
  // trace. The record it names must hold the key sought; when it does not,
  // the index is rebuilt from the table and asked once more.
  for (bool rebuilt = false;; rebuilt = true) {
    const std::string errorBefore = index_->lastError();
    KeyIndex::SeekResult result = index_->seek(search);
    std::string problem;
    if (index_->lastError() != errorBefore)
      problem = "could not be read (" + index_->lastError() + ")";
    else if (result.found && (result.record < 1 || result.record > count_))
      problem = "lists record " + std::to_string(result.record) + " of a table of " + std::to_string(count_) +
                " records";
    else if (result.found && !loadRecord(result.record))
      return false;
    else if (result.found && std::string_view(record_)
                                 .substr(offsets_[keySlot_], widthOf(fields_[keySlot_]))
                                 .compare(0, search.size(), search) != 0)
      problem = "names record " + std::to_string(result.record) + " for key \"" + std::string(trimBlanks(search)) +
                "\", which holds \"" + std::string(trimBlanks(keyOf(record_))) + "\"";
    if (problem.empty() && result.found) return true;
    if (problem.empty() || rebuilt) {
      positionAtEnd();
      bof_ = false;
      if (!problem.empty()) return fail(DbfError::Corrupt, "Index " + index_->path().string() + " " + problem);
      return false;
    }
    positionAtEnd();
    if (!rebuildIndex(problem + ", so it does not match its table")) {
      bof_ = false;
      return false;
    }
  }
}

bool DbfTable::flush() {
  if (!isOpen()) return true;
  if (!writeFailed_.ok()) return fail(writeFailed_.error, writeFailed_.message);
  if (!commit() || !writePending()) return false;
  // The header is written once: writePending() has just written it when
  // it wrote appended records.
  if (modified_ && diskCount_ == count_ && !headerCurrent_ && !writeCountAndDate()) return false;
  if (appendedPastOldEnd_) {
    // The file ends right after the last record's 0x1A.
    if (!file_.writeAt(recordOffset(count_ + 1), std::string(1, kEndOfFile)) ||
        !file_.truncate(recordOffset(count_ + 1) + 1))
      return failWrite("Cannot write the end of " + file_.path().string() + ": " + file_.systemError());
    appendedPastOldEnd_ = false;
  }
  modified_ = false;
  if (index_) {
    // The records reach the disk before the index says it agrees with them.
    if (index_->hasChanges() && !file_.sync())
      return failWrite("Cannot sync " + file_.path().string() + ": " + file_.systemError());
    if (!index_->flush()) return failWrite(index_->lastError());
  }
  return true;
}

void DbfTable::close() {
  if (!isOpen()) return;
  if (!file_.readOnly() && writeFailed_.ok()) flush();
  index_.reset();
  file_.close();
  eof_ = bof_ = true;
  recNo_ = 0;
}

std::filesystem::path DbfTable::indexPathFor(IndexKind kind, const std::filesystem::path& file) const {
  std::filesystem::path result = file;
  if (!result.has_extension()) result += kind == IndexKind::Ntx ? ".ntx" : ".cdx";
  return result;
}

bool DbfTable::attachIndex(std::unique_ptr<KeyIndex> index, bool justBuilt) {
  int number = fieldNumber(trimBlanks(index->keyExpression()));
  if (number == 0 || fields_[slotOf(number)].type != 'C' || widthOf(fields_[slotOf(number)]) != index->keySize())
    return fail(DbfError::Unsupported, "Index key \"" + index->keyExpression() +
                                           "\" is not a character field of " + path().string() + " of the key's size");
  if (!commit()) return false;
  // Why an index found on disk cannot be trusted (empty when it can). The
  // last test is cheap and catches an index created but never filled, or
  // one left by older writers that never marked their files.
  std::string stale;
  if (justBuilt)
    stale.clear();
  else if (index->wasLeftOpen())
    stale = "was being changed when its last writer stopped";
  else if (cutOnOpen_)
    stale = "may list records cut from the end of the table";
  else if ((index->seek("").record == 0) != (count_ == 0))
    stale = count_ == 0 ? "lists keys of an empty table" : "is empty while the table holds records";
  index_ = std::move(index);
  keySlot_ = slotOf(number);
  if (stale.empty() && !justBuilt) {
    const int64_t at = eof_ ? 0 : recNo_;
    stale = entriesProblem();
    if (at > 0) loadRecord(at);
    else positionAtEnd();
  }
  if (!stale.empty() && !rebuildIndex(stale)) {
    index_.reset();
    return false;
  }
  recordIndexed_ = !eof_;
  if (!eof_) indexedKey_ = keyOf(record_);
  return true;
}

// Why the open index's entries cannot be those of this table ("" when they
// can): one entry per record, each naming a record the table holds, and
// the first and last records' entries holding their keys. This catches an
// older index beside a table grown since (the newer records would be added
// again), a newer index beside a table restored from a backup, and pages
// that cannot be read; it reads the index once and two records.
std::string DbfTable::entriesProblem() {
  std::vector<bool> listed(size_t(count_) + 1, false);
  int64_t entries = 0;
  uint32_t outside = 0, twice = 0;
  std::string firstKey, lastKey;
  const bool read = index_->forEachEntry([&](std::string_view key, uint32_t record) {
    ++entries;
    if (record < 1 || record > count_) {
      if (outside == 0) outside = record;
      return false;
    }
    if (listed[record]) {
      twice = record;
      return false;
    }
    listed[record] = true;
    if (record == 1) firstKey.assign(key);
    if (record == count_) lastKey.assign(key);
    return true;
  });
  const std::string records = std::to_string(count_) + " records";
  if (outside != 0) return "lists record " + std::to_string(outside) + " of a table of " + records;
  if (twice != 0) return "lists record " + std::to_string(twice) + " twice";
  if (!read) return "could not be read (" + index_->lastError() + ")";
  if (entries != count_ && !(index_->uniqueKeys() && entries < count_))
    return "lists " + std::to_string(entries) + " entries for a table of " + records;
  for (const auto& [record, key] : {std::pair<int64_t, const std::string*>{1, &firstKey}, {count_, &lastKey}}) {
    if (record < 1 || record > count_ || key->empty()) continue;  // no entry to check
    if (!loadRecord(record)) return "cannot be checked: " + lastError_.message;
    if (keyOf(record_) != *key)
      return "holds key \"" + std::string(trimBlanks(*key)) + "\" for record " + std::to_string(record) +
             ", which holds \"" + std::string(trimBlanks(keyOf(record_))) + "\"";
  }
  return std::string();
}

// Every record's key in order, equal keys by record number, as a rebuild
// leaves them. The current position is kept.
bool DbfTable::fillIndex(KeyIndex& index, size_t keySlot) {
  const int64_t at = eof_ ? 0 : recNo_;
  std::vector<std::pair<std::string, uint32_t>> keys;
  keys.reserve(size_t(count_));
  for (int64_t r = 1; r <= count_; ++r) {
    if (!loadRecord(r)) return false;
    keys.emplace_back(record_.substr(offsets_[keySlot], widthOf(fields_[keySlot])), uint32_t(r));
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, record] : keys)
    if (!index.insert(key, record)) return fail(DbfError::Io, index.lastError());
  if (at > 0) return loadRecord(at);
  positionAtEnd();
  return true;
}

bool DbfTable::rebuildIndex(const std::string& why) {
  const std::string name = index_->path().string();
  if (file_.readOnly() || !writeBlocked_.ok() || !writeFailed_.ok())
    return fail(DbfError::Corrupt, "Index " + name + " " + why + " and cannot be rebuilt while " + path().string() +
                                       " is not writable");
  if (!index_->clear() || !fillIndex(*index_, keySlot_) || !file_.sync() || !index_->flush())
    return failWrite("Cannot rebuild index " + name + ": " +
                     (index_->lastError().empty() ? lastError_.message : index_->lastError()));
  notices_.push_back("Index " + name + " " + why + ": rebuilt from the " + std::to_string(count_) + " records of " +
                     path().string());
  return true;
}

bool DbfTable::createIndex(IndexKind kind, const std::filesystem::path& indexFile, std::string_view keyField) {
  if (!isOpen()) return fail(DbfError::Invalid, "Table is closed");
  if (!writable()) return false;
  int number = fieldNumber(trimBlanks(keyField));
  if (number == 0 || fields_[slotOf(number)].type != 'C')
    return fail(DbfError::Invalid, "Key field \"" + std::string(keyField) + "\" is not a character field of " + path().string());
  if (!flush()) return false;
  index_.reset();
  std::filesystem::path file = indexPathFor(kind, indexFile);
  const FieldInfo& f = fields_[slotOf(number)];
  DbfStatus status;
  std::unique_ptr<KeyIndex> index = kind == IndexKind::Ntx ? createNtxIndex(file, f.name, widthOf(f), status)
                                                           : createCdxIndex(file, f.name, widthOf(f), status);
  if (!index) return fail(status.error, status.message);
  positionAtEnd();
  if (!fillIndex(*index, slotOf(number))) return false;
  if (!file_.sync() || !index->flush()) return fail(DbfError::Io, index->lastError());
  std::error_code ec;
  bool structural = kind == IndexKind::Cdx && equalsIgnoreCase(file.stem().string(), path().stem().string()) &&
                    std::filesystem::equivalent(file.parent_path().empty() ? "." : file.parent_path(),
                                                path().parent_path().empty() ? "." : path().parent_path(), ec);
  if (structural && !(headerFlags_ & kStructuralCdx)) {
    headerFlags_ |= kStructuralCdx;
    if (!file_.writeAt(28, std::string(1, char(headerFlags_))))
      return fail(DbfError::Io, "Cannot write the header of " + path().string());
  }
  positionAtEnd();
  if (!attachIndex(std::move(index), true)) return false;
  goTop();
  return true;
}

bool DbfTable::openIndex(IndexKind kind, const std::filesystem::path& indexFile) {
  if (!isOpen()) return fail(DbfError::Invalid, "Table is closed");
  std::filesystem::path file = indexPathFor(kind, indexFile);
  std::error_code ec;
  if (index_ && index_->kind() == kind && std::filesystem::equivalent(index_->path(), file, ec))
    return true;  // the structural index is already open
  DbfStatus status;
  std::unique_ptr<KeyIndex> index = kind == IndexKind::Ntx ? openNtxIndex(file, status) : openCdxIndex(file, status);
  if (!index) return fail(status.error, status.message);
  if (!flush()) return false;
  index_.reset();
  return attachIndex(std::move(index));
}

bool DbfTable::openOrRecreateIndex(IndexKind kind, const std::filesystem::path& indexFile, std::string_view keyField) {
  if (!isOpen()) return fail(DbfError::Invalid, "Table is closed");
  const std::filesystem::path file = indexPathFor(kind, indexFile);
  std::error_code ec;
  if (std::filesystem::exists(file, ec) || ec) return openIndex(kind, file);
  // Looking keys up without the index would work, but slowly, and the file
  // would stay missing for every later run.
  if (!createIndex(kind, file, keyField)) return false;
  notices_.push_back("Index " + file.string() + " was missing: recreated from the " + std::to_string(count_) +
                     " records of " + path().string());
  return true;
}

void DbfTable::closeIndex() {
  // The table's records go first: an index flushed clean must not list
  // records that are still only in memory.
  if (index_ && !file_.readOnly() && writeFailed_.ok())
    flush();
  else
    commit();
  index_.reset();
  recordIndexed_ = false;
}

}  // namespace qv
