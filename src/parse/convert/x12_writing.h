// Writing the interchange: the body record by record (the templates of
// each record, or for an 835 one set per payment) into a staged file that
// takes the place of the destination only once the whole interchange was
// written.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "maps/parser_field_table.h"
#include "maps/parser_map.h"
#include "parse/convert/conversion_envelope.h"
#include "parse/convert/conversion_source.h"
#include "parse/convert/remittance_sets.h"
#include "parse/convert/template_expansion.h"
#include "parse/logs/engine_ui.h"
#include "x12/envelope.h"

namespace qv {

// The X12 output, written to a temporary file beside the destination and
// moved into place (or added to it, with the merge flag) only when the
// whole interchange was written: a failed conversion leaves nothing.
class StagedOutput {
 public:
  explicit StagedOutput(std::filesystem::path destination);
  ~StagedOutput() { discard(); }
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  bool ok() const { return static_cast<bool>(out_); }
  void write(std::string_view text) { out_.write(text.data(), static_cast<std::streamsize>(text.size())); }
  void discard();
  bool commit(bool merge, std::error_code& ec);

 private:
  std::filesystem::path destination_, staged_;
  std::ofstream out_;
};

// The body of the interchange, between its header and its trailer.
class InterchangeBody {
 public:
  // The table receives each record's values; the envelope is resolved and
  // cleaned; cleaned gathers the values cleaned of a separator.
  InterchangeBody(const ParserMap& map, ParserFieldTable& table, const EnvelopeValues& envelope,
                  const X12OutputSeparators& separators, bool lineBreaks, std::vector<CleanedValue>& cleaned);

  // Writes the first record and every one after it that the source gives,
  // moving the meter as the source is read; the count of records written.
  // A source error ends the writing (the caller asks the source).
  std::size_t write(ConversionSource& source, SourceRecord first, StagedOutput& out, MeterMode meter);
  // SE, GE and IEA (for an 835, the last payment's SE).
  std::string trailer();
  // One line for each payment that does not balance (835).
  std::vector<std::string> warnings() const;
  long long sets() const { return payments_ ? payments_->setCount() : 1; }
  long long segments() const { return counters_.segments; }

 private:
  void fill(const SourceRecord& record);

  ParserFieldTable& table_;
  const EnvelopeValues& envelope_;
  X12OutputSeparators separators_;
  bool lineBreaks_;
  TemplateCounters counters_;
  TemplateExpander expander_;
  std::optional<RemittanceSets> payments_;  // an 835 writes one set per payment
  std::vector<std::size_t> levelZero_;      // rows cleared after each record
};

}  // namespace qv
