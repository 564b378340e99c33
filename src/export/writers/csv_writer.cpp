// The CSV writer: one line per record (an 835 with option SL: one per
// service line), the values cleaned by where they come from and quoted
// where a reader needs it, every line written as soon as it is finished.
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "export/plan/export_values.h"
#include "export/writers/export_trace.h"
#include "export/writers/export_writer.h"
#include "export/writers/parallel_units.h"
#include "export/writers/remit_row.h"
#include "export/writers/value_text.h"
#include "platform/files/files.h"
#include "remits/claim_filter.h"

namespace qv::exporting {
namespace {

std::string trimmed(const std::string& s) { return std::string(trimBlanks(s)); }

// A value as the CSV line holds it (commas to blanks, plus the type's own
// cleaning by origin), quoted where it needs it.
std::string csvItem(ExportSetType type, FieldValue v, const std::string& separator) {
  switch (type) {
    case ExportSetType::Remittances835:
      if (v.origin == ValueOrigin::Header) v.text = xmlCleaned(std::move(v.text));
      break;
    case ExportSetType::Eligibility271:
      if (v.origin == ValueOrigin::Claim) v.text = xmlCleaned(std::move(v.text));
      else v.text = trimmed(v.text);
      break;
    case ExportSetType::Statuses277:
      if (trimBlanks(v.text).empty()) v.text.clear();
      break;
    default: break;
  }
  return csvQuoted(csvCleaned(std::move(v.text)), separator);
}

// At most `limit` items of n for the 835, 277 and 271 outputs; the 837
// writes all.
std::size_t fieldLimit(const ExportRun& run, ExportSetType type, std::size_t n) {
  if (type == ExportSetType::Claims837) return n;
  const long limit = std::max(0L, run.settings.maxFieldCount);
  return std::min(n, static_cast<std::size_t>(limit));
}

// Items joined by the separator; when items were cut off a separator
// follows the last one written.
void joinLimited(std::string& line, const std::vector<std::string>& items, std::size_t limit,
                 const std::string& separator) {
  for (std::size_t i = 0; i < limit; ++i) {
    if (i) line += separator;
    line += items[i];
  }
  if (limit < items.size() && limit > 0) line += separator;
}

// The CSV lines of units [first, last] of an 837 (one per CLM), each value
// written straight onto the text: an 837 line holds every field, so no
// separator follows the last.
std::size_t renderClaimLines(const ExportRun& run, ExportValues& values, std::size_t first, std::size_t last,
                             std::size_t limit, std::string& text) {
  std::size_t records = 0;
  for (std::size_t unit = first; unit <= last; ++unit) {
    const std::size_t count = values.recordCount(unit);
    for (std::size_t record = 1; record <= count; ++record) {
      for (std::size_t i = 0; i < limit; ++i) {
        if (i) text += run.separator;
        // An 837 value is cleaned of its commas only, here in place.
        const std::size_t at = text.size();
        values.appendValue(unit, record, i, ValueUse::WithRunValue, text);
        std::replace(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), ',', ' ');
        quoteCsvValue(text, at, run.separator);
      }
      text += kCrLf;
      ++records;
    }
  }
  return records;
}

class CsvWriter : public ExportWriter {
 public:
  bool write(ExportRun& run) override {
    ExportValues values(run.request);
    type_ = values.type();
    if (!open(run)) return false;
    std::size_t units = values.unitCount();
    if (type_ == ExportSetType::Claims837) {
      units = renderUnitsInParallel(
          run, values, units,
          [&](ExportValues& worker, std::size_t from, std::size_t to, std::string& text) {
            return renderClaimLines(run, worker, from, to, limit_, text);
          },
          [&](const std::string& text) { out_.write(text); });
    } else {
      RemitCsvTrace trace(run, type_ == ExportSetType::Remittances835);
      // An 835 read in pieces counted its claims as it was indexed.
      const ClaimPieces* pieces = run.request.pieces.get();
      trace.runStarted(pieces && remits() ? pieces->claimCount() : units);
      if (remits()) units = writeRemitsInParallel(run, values, trace, units);
      for (std::size_t unit = 1; unit <= units && !remits(); ++unit) {
        line_.clear();
        count(run, renderUnit(run, values, trace, unit, line_));
        out_.write(line_);
        moveMeter(unit, units);
      }
    }
    if (!out_.close()) return false;
    if (type_ == ExportSetType::Claims837 || type_ == ExportSetType::Remittances835)
      run.runText += fileTypeLines(run, units);
    const remits::ClaimFilter& filter = run.options.filter;
    if (type_ == ExportSetType::Remittances835 && filter.active() && lastPassed_ && !run.options.serviceLines)
      run.runText += " Filter Field = " + filter.field + kCrLf + " Filter Equal = " + filter.value + kCrLf +
                     " Filter Recorcd Count = " + std::to_string(written_) + kCrLf;
    return true;
  }

 private:
  // Created, or appended to (MF) for the 837, 271 and 835; the header line.
  bool open(ExportRun& run) {
    const bool mayAppend = type_ == ExportSetType::Claims837 || type_ == ExportSetType::Eligibility271 ||
                           type_ == ExportSetType::Remittances835;
    const bool append = mayAppend && run.options.mergeFile && isRegularFile(run.output);
    if (!out_.open(run.output, append ? ExportFile::Mode::Append : ExportFile::Mode::Create)) return false;
    const ExportMap& fields = run.request.fields;
    limit_ = fieldLimit(run, type_, fields.size());
    if (run.header()) {
      std::string line;
      joinLimited(line, fields, limit_, run.separator);
      out_.write(line + kCrLf);
    }
    return true;
  }

  bool remits() const { return type_ == ExportSetType::Remittances835; }

  // What a unit wrote: its lines, and whether an 835 filter let it pass.
  struct UnitLines {
    std::size_t lines = 0;
    bool filtered = false;  // the filter was asked
    bool passed = true;
  };
  void count(ExportRun& run, const UnitLines& lines) {
    run.recordsWritten += lines.lines;
    if (lines.filtered) lastPassed_ = lines.passed;
    if (lines.passed) ++written_;
  }

  // The lines of one 835, 277 or 271 unit onto text: its records, or with
  // SL its service lines; an 835 claim the filter refuses writes none.
  UnitLines renderUnit(const ExportRun& run, ExportValues& values, RemitCsvTrace& trace, std::size_t unit,
                       std::string& text) const {
    const remits::ClaimFilter& filter = run.options.filter;
    UnitLines done;
    // The claim's number in the whole file (a piece numbers its own from 1).
    trace.claimStarted(values.request().unitsBefore + unit);
    if (remits() && filter.active()) {
      trace.filterTestStarted();
      done.filtered = true;
      done.passed = remits::claimPassesFilter(filter, values.remitClaim(unit), values.remitSet(unit));
      trace.filterTestEnded();
      if (!done.passed) return done;
    }
    trace.claimLevelStarted();
    const ExportMap& fields = run.request.fields;
    auto line = [&](auto valueOf) {
      // Each item goes straight onto the line: most of a full map's are
      // blank, and a blank item is blank whatever its cleaning.
      for (std::size_t i = 0; i < limit_; ++i) {
        FieldValue v = valueOf(i);
        trace.field(fields[i], v);
        if (i) text += run.separator;
        if (!v.text.empty()) text += csvItem(type_, std::move(v), run.separator);
      }
      if (limit_ < fields.size() && limit_ > 0) text += run.separator;
      text += kCrLf;
      ++done.lines;
    };
    if (remits() && run.options.serviceLines) {
      const std::size_t lines = std::max<std::size_t>(1, values.serviceLineCount(unit));
      trace.serviceLineCount(lines);
      for (std::size_t s = 1; s <= lines; ++s) {
        trace.serviceLineStarted();
        line([&](std::size_t i) { return values.serviceLineValue(unit, static_cast<int>(s), i); });
        trace.serviceLineCompleted();
      }
    } else if (remits() && !trace.collecting() && unanswered_.laidOut()) {
      appendRemitLine(values, unit, run.separator, text);
      ++done.lines;
    } else {
      const std::size_t records = values.recordCount(unit);
      for (std::size_t record = 1; record <= records; ++record)
        line([&](std::size_t i) { return values.value(unit, record, i); });
    }
    trace.claimCompleted();
    return done;
  }

  // The line of an 835 claim none of whose fields a getter answers.
  void layOutUnansweredLine(const ExportRun& run, ExportValues& values) {
    for (std::size_t i = 0; i < limit_; ++i) {
      if (i) unanswered_.text += run.separator;
      unanswered_.add([&](std::string& text) {
        FieldValue v = values.unansweredValue(i, ValueUse::WithRunValue);
        if (!v.text.empty()) text += csvItem(type_, std::move(v), run.separator);
      });
    }
    if (limit_ < run.request.fields.size() && limit_ > 0) unanswered_.text += run.separator;
    unanswered_.text += kCrLf;
  }
  void appendRemitLine(ExportValues& values, std::size_t unit, const std::string& separator, std::string& text) const {
    appendRemitRow(unanswered_, values, unit, text, [&](std::size_t i, std::string& line) {
      FieldValue v = values.value(unit, 1, i);
      if (!v.text.empty()) line += csvItem(type_, std::move(v), separator);
    });
  }

  // The 835's units rendered in blocks on several threads, written in file
  // order; each block's trace lines join the run's trace in that order
  // until it stops collecting (then the blocks trace nothing more).
  // Returns the units written, over every piece.
  std::size_t writeRemitsInParallel(ExportRun& run, ExportValues& values, RemitCsvTrace& trace, std::size_t units) {
    // A cache line a slot: render threads append to neighbouring slots at once.
    struct alignas(64) Block {
      std::string text;
      std::vector<UnitLines> units;
      TraceLines traced;
    };
    std::vector<Block> blocks(renderSlots());
    layOutUnansweredLine(run, values);
    std::atomic<bool> traceStopped = !trace.collecting();
    return renderBlocksInOrder(
        values, units,
        [&](std::size_t slot, ExportValues& worker, std::size_t from, std::size_t to) {
          Block& block = blocks[slot];
          block.text.clear();
          block.units.clear();
          block.traced.clear();
          RemitCsvTrace traceOfBlock(run, block.traced, traceStopped);
          for (std::size_t unit = from; unit <= to; ++unit)
            block.units.push_back(renderUnit(run, worker, traceOfBlock, unit, block.text));
        },
        [&](std::size_t slot) {
          const Block& block = blocks[slot];
          out_.write(block.text);
          for (const UnitLines& lines : block.units) count(run, lines);
          trace.addLines(block.traced);
          if (!trace.collecting()) traceStopped = true;
        },
        unanswered_.text.size());
  }

  ExportSetType type_ = ExportSetType::Other;
  ExportFile out_;
  std::size_t limit_ = 0;
  std::string line_;  // the lines of the unit being written (277, 271)
  RemitRowLayout unanswered_;  // 835
  bool lastPassed_ = true;
  std::size_t written_ = 0;
};

}  // namespace

std::unique_ptr<ExportWriter> csvWriter() { return std::make_unique<CsvWriter>(); }

}  // namespace qv::exporting
