// Reading a CSV source back into records: the layout of our CSV output,
// with or without its caption line.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "maps/parser_field_table.h"
#include "parse/convert/source_records.h"

namespace qv {

// CSV records pulled one at a time from a stream (or a text), so that a
// file of any size is read in blocks. Values are separated by commas; a
// value in double quotes may hold commas, line ends and doubled quotes
// (RFC 4180). Lines end at CR LF, CR or LF; a last line without a line end
// counts; blank lines are skipped; a leading UTF-8 byte order mark and a
// final 0x1A byte are dropped.
//
// The first line is a header when at least half of its values name fields
// of the table (by name or caption, case ignored): then column k goes to
// the field it names, and a header naming a column the table lacks is an
// error. Otherwise column k goes to the k-th named row.
//
// A quote that is never closed, or text right after a closing quote, is an
// error naming the line where the quoted value began.
class CsvRecordSource {
 public:
  // sizeHint: the stream's size when known (0: not known), so that a
  // short file is read into a block of its size.
  CsvRecordSource(std::istream& in, const ParserFieldTable& table, std::uint64_t sizeHint = 0);
  CsvRecordSource(std::string_view text, const ParserFieldTable& table);
  ~CsvRecordSource();
  CsvRecordSource(const CsvRecordSource&) = delete;
  CsvRecordSource& operator=(const CsvRecordSource&) = delete;

  // The next record; false at the end or after an error.
  bool next(SourceRecord& record);
  const std::string& error() const;
  bool headerSkipped() const;
  // Bytes of the source read so far.
  std::uint64_t bytesRead() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Every record of a CSV text (CsvRecordSource).
SourceRecords readCsvRecords(std::string_view text, const ParserFieldTable& table);

}  // namespace qv
