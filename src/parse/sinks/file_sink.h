// What the CSV and XML sinks share: the destination file, written in blocks
// from one growing buffer, the first error kept, and the facts of each
// field row read once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parse/records/record_sink.h"

namespace qv {

class FileRecordSink : public RecordSink {
 public:
  explicit FileRecordSink(const SinkChoice& choice);
  ~FileRecordSink() override;
  FileRecordSink(const FileRecordSink&) = delete;
  FileRecordSink& operator=(const FileRecordSink&) = delete;

  // Writes one record (or its service lines, SL and ML) and clears the
  // values it used.
  RecordOutputResult write(ParserFieldTable& table) final;
  WrittenClears writtenClears(const ParserFieldTable& table) const final;
  void finish(std::string& log) override;
  bool flush() override;
  bool failed() const override { return failed_; }
  const std::string& error() const override { return error_; }

 protected:
  // The record's text, straight into the buffer.
  virtual void writeRecord(const ParserFieldTable& table) = 0;
  // The text of the service lines of a per-line record; the values each
  // line used are cleared as it goes.
  virtual void writeLineRecords(ParserFieldTable& table, int count) = 0;

  // Name, line and level of each row, read once from its columns.
  struct RowFacts {
    bool named = false, hasLine = false;
    int line = 0, level = 0;
  };
  const std::vector<RowFacts>& factsOf(const ParserFieldTable& table);
  // Called when the facts are read again (the table changed shape).
  virtual void rowsChanged(const ParserFieldTable&) {}
  const std::vector<std::size_t>& namedRows() const { return named_; }

  void append(std::string_view text);
  void fail(const std::string& message);
  // The destination created (emptied) with its first text.
  bool createDestination(std::string_view text);
  // The records go after what an existing destination holds now. Should a
  // write fail, the file is cut back to this length and given restoreTail
  // again (the closing element an XML document had), so what it held stays
  // whole; a destination this sink created is removed instead. Either way no
  // partial output is left to be taken for a whole one.
  void keepExistingOutput(std::string restoreTail = {});
  // The destination as found (its name's case as the folder has it),
  // looked up once: the sink creates, appends to and may remove one file.
  const std::filesystem::path& destinationPath() const;
  bool destinationExists() const;

  // Bytes gathered for the destination: a buffer that grows without
  // zero-filling what is about to be written over.
  class PendingBytes {
   public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    std::string_view view() const { return {data_.get(), size_}; }
    // Room for n more bytes; commit(end) sets the end of what was written.
    char* reserveMore(std::size_t n);
    void commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void append(std::string_view text);

   private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
  };
  // Reserves room, lets fill write the bytes and commits them.
  template <typename Fill>
  void appendInPlace(std::size_t length, Fill fill) {
    char* out = pending_.reserveMore(length);
    out = fill(out);
    pending_.commit(out);
    append({});
  }

  const SinkChoice choice_;
  const bool perLine_;  // SL or ML

 private:
  void clearLevel(ParserFieldTable& table, int level);
  // After a failed write: the text that says what became of the output.
  std::string discardIncompleteOutput();

  std::vector<RowFacts> facts_;
  std::vector<std::size_t> named_;      // rows with a name, in order
  std::vector<std::size_t> levelZero_;  // rows of level 0
  PendingBytes pending_;
  bool failed_ = false;
  std::string error_;
  bool created_ = false;                      // createDestination made the file
  std::optional<std::uintmax_t> keptLength_;  // keepExistingOutput: what the file held
  std::string keptTail_;
  mutable std::optional<std::filesystem::path> destination_;  // destinationPath, once looked up
};

// After the per-line record of line n: the line's level-0 values and the
// level-4 values it used are cleared.
void clearLineValues(ParserFieldTable& table, int n);

}  // namespace qv
