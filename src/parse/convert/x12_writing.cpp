/*
 * Stages the X12 output in a file beside the destination, named with ".part", the process id and a
 * serial, then renames it over the destination or, with merge and an existing destination, appends
 * its bytes and removes it; destruction discards anything still staged. InterchangeBody puts each
 * source record's values into the field table and writes the expander's segments, or the payment
 * sets for a remittance map, into that output. It reads one record ahead so the last record is
 * known.
 */
#include "parse/convert/x12_writing.h"

#include <unistd.h>

#include <utility>

namespace qv {

namespace fs = std::filesystem;

StagedOutput::StagedOutput(fs::path destination) : destination_(std::move(destination)) {
  static unsigned serial = 0;
  staged_ = destination_;
  // The process id and serial keep two stagings of one destination from sharing a file name.
  staged_ += ".part" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
  out_.open(staged_, std::ios::binary | std::ios::trunc);
}

void StagedOutput::discard() {
  if (out_.is_open()) out_.close();
  std::error_code ec;
  if (!staged_.empty()) fs::remove(staged_, ec);
  staged_.clear();
}

bool StagedOutput::commit(bool merge, std::error_code& ec) {
  out_.close();
  // Closing sets the fail state if any write or the flush failed, so a partly written file is
  // never moved into place.
  if (out_.fail()) {
    ec = std::make_error_code(std::errc::io_error);
    return false;
  }
  // Without an existing destination, merge falls through to the rename below.
  if (merge && fs::exists(destination_, ec)) {
    std::ifstream in(staged_, std::ios::binary);
    std::ofstream to(destination_, std::ios::binary | std::ios::app);
    to << in.rdbuf();
    to.close();
    if (!to) ec = std::make_error_code(std::errc::io_error);
    if (ec) return false;
    discard();
    return true;
  }
  fs::rename(staged_, destination_, ec);
  if (ec) return false;
  // Cleared so the destructor's discard has nothing to remove.
  staged_.clear();
  return true;
}

InterchangeBody::InterchangeBody(const ParserMap& map, ParserFieldTable& table, const EnvelopeValues& envelope,
                                 const X12OutputSeparators& separators, bool lineBreaks,
                                 std::vector<CleanedValue>& cleaned)
    : table_(table),
      envelope_(envelope),
      separators_(separators),
      lineBreaks_(lineBreaks),
      expander_(map.segments, table, separators, lineBreaks, counters_, &cleaned) {
  if (writesRemittanceSets(map)) payments_.emplace(table, envelope, separators, lineBreaks);
  for (std::size_t r = 0; r < table.rows.size(); ++r)
    if (table.rows[r].levelNumber() == 0) levelZero_.push_back(r);
}

void InterchangeBody::fill(const SourceRecord& record) {
  for (const auto& [row, value] : record.values) table_.rows[row].value.assign(value);
}

std::size_t InterchangeBody::write(ConversionSource& source, SourceRecord current, StagedOutput& out,
                                   MeterMode meter) {
  engine_ui::meterOpen(meter, "Creating X12 files ", "Please Stand By..");
  int lastPercent = -1;
  // The record after the current one is read first, so that the last
  // record (level 4) is known.
  const auto expand = [&](std::size_t index, std::size_t total) -> std::string {
    return expander_.record(index, total);
  };
  std::size_t count = 0;
  SourceRecord following;
  for (;;) {
    const bool more = source.next(following);
    // On a source error the current record is not written.
    if (!source.error().empty()) break;
    ++count;
    // fill sets only the rows a record names; the level-zero rows cleared below would otherwise
    // keep the previous record's values.
    fill(current);
    if (payments_)
      out.write(payments_->record(more ? &following : nullptr, expand, counters_.segments));
    else
      out.write(expander_.record(count, more ? count + 1 : count));
    for (std::size_t r : levelZero_) table_.rows[r].value.clear();
    if (const int percent = source.percent(); percent != lastPercent) {
      lastPercent = percent;
      engine_ui::meterSet(meter, percent);
    }
    if (!more) break;
    // Swapping reuses both records' buffers.
    std::swap(current, following);
  }
  engine_ui::meterClose(meter);
  return count;
}

std::string InterchangeBody::trailer() {
  if (payments_) return payments_->finish(counters_.segments);
  return envelopeTrailerText(envelope_, counters_.segments, lineBreaks_, separators_);
}

std::vector<std::string> InterchangeBody::warnings() const {
  return payments_ ? payments_->warnings() : std::vector<std::string>();
}

}  // namespace qv
