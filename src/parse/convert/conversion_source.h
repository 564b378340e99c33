// The source of a conversion run, record by record: a CSV file read block
// by block, so that its size does not matter, or an XML file checked whole
// first (so that a malformed document writes nothing) and then read claim
// by claim. Opening it also gives the envelope values the source carries
// and its first record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "maps/parser_field_table.h"
#include "parse/convert/conversion_call.h"
#include "parse/convert/csv_source.h"
#include "parse/convert/source_records.h"
#include "parse/convert/xml_source.h"

namespace qv {

// The records of the source, one at a time.
class ConversionSource {
 public:
  virtual ~ConversionSource() = default;
  virtual bool next(SourceRecord& record) = 0;
  virtual const std::string& error() const = 0;
  // Per cent of the source read.
  virtual int percent() const = 0;
};

class CsvConversionSource final : public ConversionSource {
 public:
  // size: the file's size as it was found.
  CsvConversionSource(const std::filesystem::path& path, std::uint64_t size, const ParserFieldTable& table)
      : in_(path, std::ios::binary), size_(size), source_(in_, table, size_) {}
  bool next(SourceRecord& record) override { return source_.next(record); }
  const std::string& error() const override { return source_.error(); }
  int percent() const override {
    return size_ ? static_cast<int>(std::min<std::uint64_t>(100, source_.bytesRead() * 100 / size_)) : 100;
  }
  bool headerSkipped() const { return source_.headerSkipped(); }
  bool opened() const { return in_.is_open(); }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
  CsvRecordSource source_;
};

class XmlConversionSource final : public ConversionSource {
 public:
  XmlConversionSource(std::string text, const ParserFieldTable& table)
      : text_(std::move(text)),
        rows_(std::make_shared<const FieldRowIndex>(fieldRowIndexOf(table))),
        reader_(text_, table, rows_) {
    // The first pass checks the document and counts its claims.
    XmlRecordReader check(text_, table, rows_);
    SourceRecord record;
    while (check.next(record)) ++count_;
    error_ = check.error();
    envelope_ = check.envelope();
  }
  bool next(SourceRecord& record) override {
    if (!error_.empty() || !reader_.next(record)) return false;
    ++read_;
    return true;
  }
  const std::string& error() const override { return error_; }
  int percent() const override { return count_ ? static_cast<int>(read_ * 100 / count_) : 100; }
  std::size_t count() const { return count_; }
  const EnvelopeValues& envelope() const { return envelope_; }

 private:
  std::string text_;
  std::shared_ptr<const FieldRowIndex> rows_;  // the table's rows by name, for both passes
  XmlRecordReader reader_;
  std::size_t count_ = 0, read_ = 0;
  std::string error_;
  EnvelopeValues envelope_;
};

// An opened source: records is null after an error (logged).
struct OpenedSource {
  std::unique_ptr<ConversionSource> records;
  EnvelopeValues given;  // the XML BATCH block, or the first CSV record's envelope columns
  SourceRecord first;
};

// Opens the source of the conversion and reads its first record. With ML
// an XML source first gives the table as many line blocks as its largest
// LINELEVEL holds; the readers keep the table, which must outlive the
// source. A source that cannot be read, or holds no record, is an error.
// path: the source's file, args.source as found in its folder; size: its
// size then.
OpenedSource openConversionSource(const ConversionArgs& args, const std::filesystem::path& path, std::uint64_t size,
                                  ParserFieldTable& table, ConversionLog& log);

}  // namespace qv
