/*
 * Keeps one destination file and an in-memory buffer for a record sink. Subclasses append a
 * record's text, and the buffer goes to the file once it holds the flush size, or when flush,
 * finish or the destructor runs. Only the first failure's message is kept; after it, buffered
 * bytes are dropped and the output is removed (if this sink created it) or cut back to its kept
 * length and tail. write() reads each row's facts through factsOf, then calls writeLineRecords for
 * a per-line sink or writeRecord otherwise.
 */
#include "parse/sinks/file_sink.h"

#include <cstring>
#include <fstream>
#include <system_error>

#include "parse/records/record_output.h"
#include "platform/files/files.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// Gathered bytes reach the destination in blocks of this size.
constexpr std::size_t kFlushBytes = 1 << 20;
// The buffer starts small and doubles: a folder of small files does not
// take (and give back) a block of the flush size for every file.
constexpr std::size_t kFirstCapacity = 16 << 10;

}  // namespace

FileRecordSink::FileRecordSink(const SinkChoice& choice)
    : choice_(choice), perLine_(choice.options.perLine || choice.options.multiLine) {}

FileRecordSink::~FileRecordSink() { flush(); }

const fs::path& FileRecordSink::destinationPath() const {
  // The path is cached in a mutable optional, so the look-up runs once even from const callers.
  if (!destination_) destination_ = resolveUserPath(choice_.request.destination);
  return *destination_;
}

// One look-up finds the destination and tells whether it is there.
bool FileRecordSink::destinationExists() const {
  const ResolvedUserPath found = resolveUserPathWithInfo(choice_.request.destination);
  // A path found earlier is kept; exists comes from this fresh look-up either way.
  if (!destination_) destination_ = found.path;
  return found.exists;
}

// Written through a temporary file renamed into place: a symbolic link in
// the output's place is replaced, never followed to overwrite its target.
bool FileRecordSink::createDestination(std::string_view text) {
  std::error_code ec;
  // created_ tells discardIncompleteOutput to remove the file rather than cut it back.
  created_ = replaceFile(destinationPath(), text, ec);
  return created_;
}

void FileRecordSink::keepExistingOutput(std::string restoreTail) {
  std::error_code ec;
  const std::uintmax_t length = fs::file_size(destinationPath(), ec);
  // If the size cannot be read, keptLength_ stays empty, and a later failed write leaves the file
  // as it is.
  if (ec) return;
  keptLength_ = length;
  keptTail_ = std::move(restoreTail);
}

std::string FileRecordSink::discardIncompleteOutput() {
  std::error_code ec;
  const fs::path& path = destinationPath();
  if (created_) {
    fs::remove(path, ec);
    return ec ? "; the incomplete output could not be removed (" + ec.message() + ")"
              : std::string("; the incomplete output was removed");
  }
  // Neither created nor kept: nothing to undo, so the note is empty.
  if (!keptLength_) return {};
  fs::resize_file(path, *keptLength_, ec);
  if (!ec && !keptTail_.empty()) appendToFile(path, keptTail_, ec);
  return ec ? "; the output could not be cut back to what it held before (" + ec.message() + ")"
            : std::string("; the output was cut back to what it held before");
}

void FileRecordSink::fail(const std::string& message) {
  // Later failures keep failed_ set but do not replace the first message.
  if (!failed_) error_ = message;
  failed_ = true;
}

char* FileRecordSink::PendingBytes::reserveMore(std::size_t n) {
  if (capacity_ - size_ < n) {
    // Doubles from the current capacity (or 16 KiB) until n more bytes fit: capacity 16384, size
    // 16000 and n 1000 give 32768. Only the first size_ bytes are copied.
    std::size_t capacity = capacity_ ? capacity_ * 2 : kFirstCapacity;
    while (capacity - size_ < n) capacity *= 2;
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  return data_.get() + size_;
}

void FileRecordSink::PendingBytes::append(std::string_view text) {
  char* out = reserveMore(text.size());
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  size_ += text.size();
}

void FileRecordSink::append(std::string_view text) {
  pending_.append(text);
  // A record larger than the flush size is still buffered whole before it is written.
  if (pending_.size() >= kFlushBytes) flush();
}

bool FileRecordSink::flush() {
  if (pending_.empty()) return !failed_;
  if (failed_) {
    // After a failure, pending bytes are dropped instead of being written after output that was
    // already discarded.
    pending_.clear();
    return false;
  }
  std::error_code ec;
  if (!appendToFile(destinationPath(), pending_.view(), ec)) {
    const std::string reason = ec.message();
    fail("<ERROR> Destination file could not be written : " + choice_.request.destination + " (" + reason + ")" +
         discardIncompleteOutput());
  }
  pending_.clear();
  return !failed_;
}

void FileRecordSink::finish(std::string&) { flush(); }

const std::vector<FileRecordSink::RowFacts>& FileRecordSink::factsOf(const ParserFieldTable& table) {
  // Facts are rebuilt only when the row count differs from the last table seen.
  if (facts_.size() != table.rows.size()) {
    facts_.assign(table.rows.size(), {});
    named_.clear();
    levelZero_.clear();
    named_.reserve(table.rows.size());
    levelZero_.reserve(table.rows.size());
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      const auto& row = table.rows[i];
      facts_[i] = {fieldHasName(row), !trimBlanks(row.serviceLineNumber()).empty(), row.serviceLineNumberValue(),
                   row.levelNumber()};
      if (facts_[i].named) named_.push_back(i);
      if (facts_[i].level == 0) levelZero_.push_back(i);
    }
    // Lets a subclass rebuild what it keeps per named row once named_ is redone.
    rowsChanged(table);
  }
  return facts_;
}

void FileRecordSink::clearLevel(ParserFieldTable& table, int level) {
  const auto& facts = factsOf(table);
  if (level == 0) {
    // Level 0 uses the prebuilt list; any other level scans every row.
    for (std::size_t i : levelZero_) table.rows[i].value.clear();
    return;
  }
  for (std::size_t i = 0; i < table.rows.size(); ++i)
    if (facts[i].level == level) table.rows[i].value.clear();
}

RecordOutputResult FileRecordSink::write(ParserFieldTable& table) {
  RecordOutputResult result;
  // A table with no value writes nothing and clears nothing; written stays false.
  if (!anyFieldHasValue(table)) return result;
  result.written = true;
  // Called for its effect: namedRows() must match this table before writeRecord reads it.
  factsOf(table);  // the named rows (and what a sink keeps per named row)
  if (perLine_) {
    writeLineRecords(table, perLineRecordCount(table));
    endRecordWrite(table, true);
    return result;
  }
  writeRecord(table);
  clearLevel(table, 0);
  resetOccurrenceCounters(table);
  return result;
}

WrittenClears FileRecordSink::writtenClears(const ParserFieldTable& table) const {
  return recordWrittenClears(table, perLine_);
}

void clearLineValues(ParserFieldTable& table, int n) {
  for (auto& row : table.rows)
    if (rowBelongsToLine(row, n) && row.levelNumber() == 0) row.value.clear();
  clearLevelFourAfterLine(table, n);
}

}  // namespace qv
