// The CSV sink ("X12,CSV"): one line per record (or per service line), the
// named fields' values between commas, an optional caption line first (HO).
#pragma once

#include <string>
#include <vector>

#include "parse/sinks/file_sink.h"

namespace qv {

class CsvSink final : public FileRecordSink {
 public:
  using FileRecordSink::FileRecordSink;
  void open(const ParserFieldTable& table, std::string& log, std::string* debugText) override;

 private:
  void writeRecord(const ParserFieldTable& table) override;
  void writeLineRecords(ParserFieldTable& table, int count) override;

  // The values of the line being written, each with whether it needs quotes.
  struct LineValue {
    const std::string* value;
    bool quoted;
  };
  std::vector<LineValue> line_;
};

}  // namespace qv
