// DBF tables in the dBase III layout (version 0x03), opened exclusively,
// with an optional NTX or CDX index on one character field.
//
//   DbfStatus status;
//   auto table = DbfTable::create("claims.dbf", {{"CLAIMID", 'C', 20}, ...}, status);
//   table->appendBlank(); table->put("CLAIMID", "A100"); table->close();
//   auto again = DbfTable::open("claims.dbf", status);   // status.error Locked,
//                                                         // Missing, Truncated, ...
//
// Writing: appended records are buffered and written in blocks; at every
// write of a block (and at flush and close) the records, the closing 0x1A
// and then the header's record count and date reach the file, so the file
// on disk is always a consistent table of the records written so far.
// A changed record is written when the position moves, at flush or close.
// Index entries follow the same rule: the current record's key goes into
// the index when the position moves, and index pages are written at flush
// and close.
//
// Crash safety (kill -9, a full disk, a file-size limit at any moment):
// - The header's record count is the commit point. Records reach the file
//   before the count that covers them, so the count never exceeds the
//   records present. Bytes after the counted records (records whose count
//   never reached the header, a record cut short) are cut off when the table
//   is next opened for writing, and the caller is told (takeNotices()).
// - The index file is marked as being changed before its first change and
//   unmarked by a clean flush, after the table's records are synced (see
//   key_index.h). An index found marked, or one whose table was cut as
//   above, or an empty index of a table with records (or the reverse), is
//   rebuilt from the table when opened, with a notice. So is one whose
//   entries do not fit the table (a count other than the table's, a record
//   beyond its end, the first or last record under another key: an index
//   kept beside a table restored from a backup, or an older index beside a
//   table grown since), and one whose record found by seek() does not hold
//   the key sought.
// - The first failed write (the system's reason in lastError()) stops the
//   table: the records whose count did not reach the header are cut again,
//   the index is left marked for a rebuild, and every later write is
//   refused with the same error.
//
// Character fields wider than 255 bytes use the extended width (the
// decimal-count byte holds the high byte of the width). Field names are
// stored upper-cased and cut to 10 bytes; equal names are allowed.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/binary_file.h"
#include "platform/dbf/key_index.h"
#include "platform/dbf/work_area.h"

namespace qv {

constexpr int kDbfMaxFields = 1024;

class DbfTable final : public WorkArea {
 public:
  // Why these fields make no table ("" when they do): what create() checks
  // before it touches a file, for a caller that must know before it erases
  // the table it replaces. name only goes into the message.
  static std::string fieldsProblem(const std::vector<FieldInfo>& fields, const std::string& name);
  // Creates (replacing an existing file) an empty table from an in-memory
  // field list and opens it exclusively.
  static std::unique_ptr<DbfTable> create(const std::filesystem::path& file, const std::vector<FieldInfo>& fields,
                                          DbfStatus& status);
  // Opens an existing table exclusively. A read-only file opens for
  // reading only. A structural CDX index (header flag, <table>.cdx beside
  // the table) is opened with it; when that index cannot be used (several
  // tags, a collation, damage) the table opens for reading only and
  // lastError() tells why.
  static std::unique_ptr<DbfTable> open(const std::filesystem::path& file, DbfStatus& status);
  // Opens an existing table for reading only, under a shared lock, so
  // several viewers may read it while no run writes it. Nothing is changed
  // on disk: bytes after the counted records are left (and not shown), no
  // index is opened or rebuilt. A table that a run or another program holds
  // for writing gives the status Locked.
  static std::unique_ptr<DbfTable> openReadOnly(const std::filesystem::path& file, DbfStatus& status);
  // Like open(), but while another program (or work area) holds the table
  // it tries again every few milliseconds until timeout has passed; then
  // the status is Locked as with open(). Other failures return at once.
  // A table that was waited for says so first in takeNotices().
  static std::unique_ptr<DbfTable> openWaiting(const std::filesystem::path& file, std::chrono::milliseconds timeout,
                                               DbfStatus& status);

  ~DbfTable() override;

  // WorkArea
  const std::string& alias() const override { return alias_; }
  int fieldCount() const override { return int(fields_.size()); }
  const FieldInfo& field(int number) const override {
    return number >= 1 && number <= fieldCount() ? fields_[static_cast<size_t>(number - 1)] : noField();
  }
  int fieldNumber(std::string_view name) const override;
  int64_t recordCount() const override { return count_; }
  int64_t recNo() const override { return recNo_; }
  bool eof() const override { return eof_; }
  bool bof() const override { return bof_; }
  bool goTo(int64_t record) override;
  void goTop() override;
  void goBottom() override;
  void skip(int64_t count = 1) override;
  std::string get(int number) const override;
  using WorkArea::get;
  bool deleted() const override;
  bool appendBlank() override;
  bool put(int number, std::string_view value) override;
  using WorkArea::put;
  bool hasIndex() const override { return index_ != nullptr; }
  bool seek(std::string_view key, bool exact = true) override;
  std::string lastError() const override { return lastError_.message; }
  void close() override;

  // Further table operations.
  void setAlias(std::string alias) { alias_ = std::move(alias); }
  const std::filesystem::path& path() const { return file_.path(); }
  bool isOpen() const { return file_.isOpen(); }
  bool readOnly() const { return file_.readOnly(); }
  DbfError lastErrorKind() const { return lastError_.error; }
  bool markDeleted(bool deleted = true);  // sets or clears the delete flag
  // Writes buffered records, the header and the open index.
  bool flush();
  // The repairs made while opening the table or its index (an interrupted
  // write cut from the end, a stale index rebuilt), one line each for the
  // caller's log; returns each line once.
  std::vector<std::string> takeNotices();
  // Appends whole records at once: `records` holds one or more records of
  // recordLength() bytes each (the delete flag, then every field as stored),
  // as appendBlank() and put() would lay them out. The last becomes the
  // current record. False (lastError() says why) when the bytes are not
  // whole records or a write failed.
  bool appendRecords(std::string_view records);
  uint32_t recordLength() const { return recordLength_; }
  // A write has failed: the table refuses further writes (lastError() says
  // why).
  bool writeFailed() const { return !writeFailed_.ok(); }

  // Builds an index of the given kind on a character field from every
  // record and makes it the open index. indexFile without an extension
  // gets ".ntx" or ".cdx". A CDX named like the table becomes its
  // structural index (header flag set).
  bool createIndex(IndexKind kind, const std::filesystem::path& indexFile, std::string_view keyField);
  // Opens an existing index file; its key must be a character field of
  // this table of the key's size.
  bool openIndex(IndexKind kind, const std::filesystem::path& indexFile);
  // Opens the index file, or, when it is missing (deleted since the table
  // was built), builds it again on keyField with a notice.
  bool openOrRecreateIndex(IndexKind kind, const std::filesystem::path& indexFile, std::string_view keyField);
  void closeIndex();
  const KeyIndex* index() const { return index_.get(); }
  KeyIndex* index() { return index_.get(); }

 private:
  DbfTable() = default;
  bool readHeader(DbfStatus& status);
  // True when the table takes writes; else lastError() says why.
  bool writable() { return (!file_.readOnly() && writeBlocked_.ok() && writeFailed_.ok()) || refuseWrite(); }
  bool refuseWrite();
  static const FieldInfo& noField();
  bool fail(DbfError error, std::string message);
  bool failWrite(const std::string& what);
  void cutUncountedTail(uint64_t fileSize);
  bool rebuildIndex(const std::string& why);
  std::string entriesProblem();
  bool fillIndex(KeyIndex& index, size_t keySlot);
  bool commit();
  bool writePending();
  bool writeCountAndDate();
  bool loadRecord(int64_t record);
  void positionAtEnd();
  std::string keyOf(const std::string& record) const;
  uint64_t recordOffset(int64_t record) const { return headerLength_ + uint64_t(record - 1) * recordLength_; }
  bool attachIndex(std::unique_ptr<KeyIndex> index, bool justBuilt = false);
  std::filesystem::path indexPathFor(IndexKind kind, const std::filesystem::path& file) const;

  BinaryFile file_;
  std::string alias_;
  std::vector<FieldInfo> fields_;
  std::vector<uint32_t> offsets_;  // of each field inside the record (after the flag)
  uint32_t headerLength_ = 0;
  uint32_t recordLength_ = 0;
  uint8_t headerFlags_ = 0;
  int64_t count_ = 0;        // records in the table
  int64_t diskCount_ = 0;    // records already written to the file
  int64_t headerCount_ = 0;  // the record count the file's header holds
  bool cutOnOpen_ = false;   // an interrupted write was cut when opening
  std::string pending_;      // appended records not yet written: diskCount_+1 .. count_
  int64_t recNo_ = 0;
  bool eof_ = true, bof_ = true;
  std::string record_;       // the current record
  bool recordDirty_ = false;
  bool recordIndexed_ = false;  // the current record's key in the index is indexedKey_
  std::string indexedKey_;
  bool modified_ = false;
  bool headerCurrent_ = false;  // the header's count and date were written after the last change
  bool appendedPastOldEnd_ = false;
  // Read-ahead block of records on disk.
  mutable std::string readBlock_;
  int64_t readFirst_ = 0, readRecords_ = 0;
  std::unique_ptr<KeyIndex> index_;
  size_t keySlot_ = 0;  // the key field's place in fields_
  DbfStatus lastError_;
  DbfStatus writeBlocked_;  // why writing is refused (structural index unusable)
  DbfStatus writeFailed_;   // the first failed write; every later write is refused
  std::vector<std::string> notices_;
};

}  // namespace qv
