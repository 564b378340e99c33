// The CSV, XML and compact XML writers: one line (or <CLAIM> element) per
// record, the values cleaned by where they come from, every record written
// as soon as it is finished.
#include <algorithm>
#include <future>
#include <memory>
#include <thread>

#include "base/progress_meter.h"
#include "export/export_engine.h"
#include "export/export_run.h"
#include "export/export_trace.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "remits/claim_filter.h"

namespace qv::exporting {
namespace {

constexpr const char* kCrLf = "\r\n";

std::string trimmed(const std::string& s) { return std::string(trimBlanks(s)); }

// A value as the CSV line holds it (commas to blanks, plus the type's own
// cleaning by origin).
std::string csvText(ExportSetType type, FieldValue v) {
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
  return csvCleaned(std::move(v.text));
}

std::string csvItem(ExportSetType type, FieldValue v, const std::string& separator) {
  return csvQuoted(csvText(type, std::move(v)), separator);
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

std::string element(const std::string& name, const std::string& content) {
  return "<" + name + ">" + content + "</" + name + ">";
}

// MF: the XML output exists and ends with its envelope: the envelope's end
// is cut so that new records go inside it. False when there is no
// envelope to continue (the file is then written afresh).
bool reopenEnvelope(const std::filesystem::path& path) {
  std::string text;
  std::error_code ec;
  if (!isRegularFile(path) || !readWholeFile(path, text, ec, false)) return false;
  const std::string closing = "</EXPORTDATA>";
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ' || text[end - 1] == '\x1a'))
    --end;
  if (end < closing.size() || text.compare(end - closing.size(), closing.size(), closing) != 0) return false;
  std::filesystem::resize_file(path, end - closing.size(), ec);
  return !ec;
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
        // An 837 value is cleaned of its commas only (csvText), here in place.
        const std::size_t at = text.size();
        text += values.value(unit, record, i).text;
        std::replace(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), ',', ' ');
        quoteCsvValue(text, at, run.separator);
      }
      text += kCrLf;
      ++records;
    }
  }
  return records;
}

// PERF: an 837 claim's values are independent of every other claim's, and
// its getters only read the shared table, so blocks of claims are rendered
// by several threads, each with its own values (and caches), and written
// in file order by this one. The meter moves between rounds.
void writeClaimLinesInParallel(ExportRun& run, const ExportValues& values, ExportFile& out, std::size_t units,
                               std::size_t limit) {
  // One thread per core, at most eight: each holds its own caches and one
  // block's text (a few hundred kilobytes), so memory does not grow with
  // the file; past eight the rounds' serial writing and joining dominate.
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  // Blocks of 128 claims, larger on a big file (fewer rounds, each starting
  // its threads) while the meter still moves some 50 times; a round of
  // eight small blocks still leaves a file of a few thousand claims some
  // meter steps.
  const std::size_t block = std::clamp<std::size_t>(units / (threads * 50), 128, 1024);
  std::vector<std::unique_ptr<ExportValues>> workers;
  for (std::size_t t = 0; t < threads; ++t) workers.push_back(values.worker());
  std::vector<std::string> texts(threads);
  for (std::size_t first = 1; first <= units; first += block * threads) {
    std::vector<std::future<std::size_t>> done;
    for (std::size_t t = 0; t < threads; ++t) {
      const std::size_t from = first + t * block;
      if (from > units) break;
      const std::size_t to = std::min(units, from + block - 1);
      texts[t].clear();
      done.push_back(std::async(std::launch::async, [&, t, from, to] {
        return renderClaimLines(run, *workers[t], from, to, limit, texts[t]);
      }));
    }
    for (std::size_t t = 0; t < done.size(); ++t) {
      run.recordsWritten += done[t].get();
      out.write(texts[t]);
    }
    // A round ends at no percent step of its own (moveMeter would rarely
    // move): the meter is set after every round, a few hundred at most.
    setProgressMeter(100.0 * static_cast<double>(std::min(units, first + block * threads - 1)) /
                     static_cast<double>(units));
  }
}

}  // namespace

bool ExportFile::open(const std::filesystem::path& path, Mode mode) {
  path_ = path;
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    ui().alert(path.string() + " cannot be written: it is a symbolic link.");
    return false;
  }
  stream_.open(path, std::ios::binary | (mode == Mode::Append ? std::ios::app : std::ios::trunc));
  if (!stream_) {
    ui().alert(path.string() + " cannot be written.");
    return false;
  }
  return true;
}

bool ExportFile::close() {
  stream_.flush();
  const bool ok = static_cast<bool>(stream_);
  stream_.close();
  if (!ok) ui().alert(path_.string() + " could not be written completely.");
  return ok;
}

std::string CutValues::fit(std::string value, std::size_t width, std::string_view field, std::size_t record) {
  if (value.size() > width) {
    value.resize(width);
    note(field, record);
  }
  return value;
}

void CutValues::note(std::string_view field, std::size_t record) {
  // The first few places say where to look; the count says how many.
  constexpr std::size_t kPlacesKept = 5;
  if (places.size() < kPlacesKept) places.push_back(std::string(field) + " in record " + std::to_string(record));
  ++count;
}

std::string CutValues::runTextLine() const {
  return count ? " Values Cut To Their Column = " + std::to_string(count) + kCrLf : std::string();
}

std::string CutValues::message(const std::filesystem::path& output) const {
  if (count == 0) return {};
  std::string text = std::to_string(count) +
                     (count == 1 ? " value was longer than its column" : " values were longer than their columns") +
                     " and cut to fit in " + output.string() + ": ";
  for (std::size_t i = 0; i < places.size(); ++i) text += (i ? ", " : "") + places[i];
  if (count > places.size()) text += ", ...";
  return text + ".";
}

std::string fileTypeLines(const ExportRun& run, std::size_t units) {
  return " File Type = " + run.request.setType + " " + kCrLf + " Claim Count = " + std::to_string(units) + kCrLf;
}

void moveMeter(std::size_t done, std::size_t count) {
  // The meter moves per percent, not per record: a big file has a
  // hundred thousand claims.
  if (count == 0) return;
  const std::size_t step = std::max<std::size_t>(1, count / 100);
  if (done % step == 0 || done == count) setProgressMeter(100.0 * static_cast<double>(done) / static_cast<double>(count));
}

bool writeCsv(ExportRun& run, ExportValues& values) {
  const ExportSetType type = values.type();
  const ExportMap& fields = run.request.fields;
  const bool mayAppend = type == ExportSetType::Claims837 || type == ExportSetType::Eligibility271 ||
                         type == ExportSetType::Remittances835;
  ExportFile out;
  const bool append = mayAppend && run.options.mergeFile && isRegularFile(run.output);
  if (!out.open(run.output, append ? ExportFile::Mode::Append : ExportFile::Mode::Create)) return false;
  const std::size_t limit = fieldLimit(run, type, fields.size());
  std::string line;
  std::vector<std::string> items(fields.size());
  if (run.header()) {
    joinLimited(line, fields, limit, run.separator);
    line += kCrLf;
    out.write(line);
  }
  const std::size_t units = values.unitCount();
  const bool remits = type == ExportSetType::Remittances835;
  const remits::ClaimFilter& filter = run.options.filter;
  bool lastPassed = true;
  std::size_t written = 0;
  if (type == ExportSetType::Claims837) {
    writeClaimLinesInParallel(run, values, out, units, limit);
    if (!out.close()) return false;
    run.runText += fileTypeLines(run, units);
    return true;
  }
  RemitCsvTrace trace(run, remits);
  trace.runStarted(units);
  // A field's value, traced by the getter that gave it.
  auto itemOf = [&](std::size_t i, FieldValue v) {
    trace.field(fields[i], v);
    return csvItem(type, std::move(v), run.separator);
  };
  for (std::size_t unit = 1; unit <= units; ++unit) {
    trace.claimStarted(unit);
    if (remits && filter.active()) {
      trace.filterTestStarted();
      lastPassed = remits::claimPassesFilter(filter, values.remitClaim(unit), values.remitSet(unit));
      trace.filterTestEnded();
      if (!lastPassed) continue;
    }
    trace.claimLevelStarted();
    if (remits && run.options.serviceLines) {
      const std::size_t lines = std::max<std::size_t>(1, values.serviceLineCount(unit));
      trace.serviceLineCount(lines);
      for (std::size_t s = 1; s <= lines; ++s) {
        trace.serviceLineStarted();
        for (std::size_t i = 0; i < limit; ++i) items[i] = itemOf(i, values.serviceLineValue(unit, static_cast<int>(s), i));
        line.clear();
        joinLimited(line, items, limit, run.separator);
        line += kCrLf;
        out.write(line);
        ++run.recordsWritten;
        trace.serviceLineCompleted();
      }
      ++written;
    } else {
      const std::size_t records = values.recordCount(unit);
      for (std::size_t record = 1; record <= records; ++record) {
        for (std::size_t i = 0; i < limit; ++i) items[i] = itemOf(i, values.value(unit, record, i));
        line.clear();
        joinLimited(line, items, limit, run.separator);
        line += kCrLf;
        out.write(line);
        ++run.recordsWritten;
      }
      ++written;
    }
    trace.claimCompleted();
    moveMeter(unit, units);
  }
  if (!out.close()) return false;
  if (type == ExportSetType::Claims837 || remits) run.runText += fileTypeLines(run, units);
  if (remits && filter.active() && lastPassed && !run.options.serviceLines)
    run.runText += " Filter Field = " + filter.field + kCrLf + " Filter Equal = " + filter.value + kCrLf +
                   " Filter Recorcd Count = " + std::to_string(written) + kCrLf;
  return true;
}

bool writeXml(ExportRun& run, ExportValues& values) {
  const ExportSetType type = values.type();
  const ExportMap& fields = run.request.fields;
  ExportFile out;
  const bool append = type == ExportSetType::Eligibility271 && run.options.mergeFile && reopenEnvelope(run.output);
  if (!out.open(run.output, append ? ExportFile::Mode::Append : ExportFile::Mode::Create)) return false;
  if (!append) out.write(xmlDeclaration(run.settings.xmlEncoding));
  const bool dropEmpty = run.settings.switches.on(ExportSwitch::XmlDropEmptyFields);
  const std::size_t units = values.unitCount();
  std::string record;
  for (std::size_t unit = 1; unit <= units; ++unit) {
    const std::size_t records = values.recordCount(unit);
    for (std::size_t r = 1; r <= records; ++r) {
      record = std::string("<CLAIM>") + kCrLf;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& name = fields[i];
        if (name.empty()) {
          if (type == ExportSetType::Claims837) continue;  // an absent entry writes no element
          break;                                            // 277, 271, 835: it ends the list
        }
        FieldValue v = values.value(unit, r, i);
        switch (type) {
          case ExportSetType::Claims837: {
            std::string text = csvCleaned(xmlCleaned(std::move(v.text)));
            if (dropEmpty && trimBlanks(text).empty()) break;
            record += element(name, text) + kCrLf;
            break;
          }
          case ExportSetType::Statuses277:
          case ExportSetType::Eligibility271: {
            std::string content;
            if (!trimBlanks(v.text).empty()) {
              if (v.origin == ValueOrigin::Claim) content = xmlCleaned(std::move(v.text)) + kCrLf;
              else if (v.origin == ValueOrigin::Header) content = xmlCleaned(trimmed(v.text)) + kCrLf;
              else content = xmlCleaned(trimmed(v.text));  // a 271 benefit: no line end
            }
            record += element(name, content) + kCrLf;
            break;
          }
          case ExportSetType::Remittances835:
            record += element(name, xmlCleaned(std::move(v.text)) + kCrLf) + kCrLf;
            break;
          case ExportSetType::Other: break;
        }
      }
      record += std::string("</CLAIM>") + kCrLf;
      out.write(record);
      ++run.recordsWritten;
    }
    moveMeter(unit, units);
  }
  out.write("</EXPORTDATA>");
  if (!out.close()) return false;
  run.runText += fileTypeLines(run, units);
  return true;
}

bool writeCompactXml(ExportRun& run, ExportValues& values) {
  const ExportMap& fields = run.request.fields;
  ExportFile out;
  if (!out.open(run.output, ExportFile::Mode::Create)) return false;
  std::string declaration = xmlDeclaration(run.settings.xmlEncoding);
  declaration.erase(std::remove_if(declaration.begin(), declaration.end(), [](char c) { return c == '\r' || c == '\n'; }),
                    declaration.end());
  out.write(declaration);
  const std::size_t units = values.unitCount();
  std::string unitText;
  for (std::size_t unit = 1; unit <= units; ++unit) {
    unitText.clear();
    const std::size_t records = values.recordCount(unit);
    for (std::size_t r = 1; r <= records; ++r) {
      unitText += "<CLAIM>";
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].empty()) continue;
        unitText += element(fields[i], xmlCleaned(values.value(unit, r, i, ValueUse::WithoutRunValue).text));
      }
      unitText += "</CLAIM>";
      ++run.recordsWritten;
    }
    out.write(unitText);
    moveMeter(unit, units);
  }
  out.write("</EXPORTDATA>");
  if (!out.close()) return false;
  run.runText += fileTypeLines(run, units);
  return true;
}

}  // namespace qv::exporting
