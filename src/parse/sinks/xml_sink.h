// The XML sink ("X12,XML"): an EXPORTDATA document with one CLAIM element
// per record (or per service line), an element per named field.
#pragma once

#include <string>
#include <vector>

#include "parse/sinks/file_sink.h"

namespace qv {

class XmlSink final : public FileRecordSink {
 public:
  using FileRecordSink::FileRecordSink;
  void open(const ParserFieldTable& table, std::string& log, std::string* debugText) override;
  void finish(std::string& log) override;

 private:
  void writeRecord(const ParserFieldTable& table) override;
  void writeLineRecords(ParserFieldTable& table, int count) override;
  void rowsChanged(const ParserFieldTable& table) override;

  std::vector<std::string> open_, close_;  // "<NAME>" and "</NAME>" CR LF per named row
  std::vector<char> entities_;             // per named row: the value needs entities
};

}  // namespace qv
