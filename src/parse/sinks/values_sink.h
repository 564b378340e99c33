// The sink of a request type that names no output: nothing is written; the
// values of the named fields come back in the result.
#pragma once

#include <string>

#include "parse/records/record_sink.h"

namespace qv {

class ValuesSink final : public RecordSink {
 public:
  explicit ValuesSink(const SinkChoice& choice);
  void open(const ParserFieldTable&, std::string&, std::string*) override {}
  RecordOutputResult write(ParserFieldTable& table) override;
  WrittenClears writtenClears(const ParserFieldTable& table) const override;
  void finish(std::string&) override {}
  bool failed() const override { return false; }
  const std::string& error() const override { return error_; }

 private:
  bool perLine_;
  std::string error_;
};

}  // namespace qv
