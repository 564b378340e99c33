/*
 * Formats the lines of the 835 CSV debug trace. Each step first checks collecting(), then add()
 * sends the line one of two ways: a block rendered on a worker thread keeps its lines in its own
 * TraceLines, and the run's trace appends them directly. When the run's trace grows past
 * kTraceLimit, add() writes it to the debug log and stops collecting for the rest of the run. The
 * writer passes each block's saved lines to addLines() in file order, so the log reads in claim
 * order even though claims are rendered in parallel.
 */
#include "export/writers/export_trace.h"

#include <ctime>

#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv::exporting {

// Uses localtime_r rather than localtime because blocks are traced on several threads at once.
// "%H:%M:%S" is eight characters, so the 16-byte buffer holds it and strftime's returned length is
// the text's length.
std::string traceClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  return std::string(buffer, std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local));
}
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Benefit and None map to an empty point, so field() writes no line for such values.
std::string_view pointOf(ValueOrigin origin) {
  switch (origin) {
    case ValueOrigin::Claim: return " Point A ";
    case ValueOrigin::Header: return " Point B ";
    case ValueOrigin::Service: return " Point C ";
    case ValueOrigin::Run: return " Point D ";
    case ValueOrigin::Benefit:
    case ValueOrigin::None: break;
  }
  return {};
}

}  // namespace

void RemitCsvTrace::add(std::string_view line) {
  if (!collecting()) return;
  // A block's line is stored without CRLF; only its end offset is recorded. The CRLF is added when
  // addLines replays the line onto the run's trace.
  if (lines_) {
    lines_->text += line;
    lines_->ends.push_back(lines_->text.size());
    return;
  }
  std::string& trace = run_.trace;
  trace += line;
  trace += kCrLf;
  // Past the limit, the whole trace so far replaces the log file and traceStopped is set, so
  // collecting() turns false and every later add() returns at once.
  if (trace.size() <= kTraceLimit) return;
  // Written out now, and whole again with its end line when the run ends.
  std::error_code ec;
  const std::filesystem::path file = run_.request.folder / kDebugLog;
  if (!replaceFile(file, trace, ec)) ui().alert(file.string() + " cannot be written: " + ec.message() + ".");
  run_.traceStopped = true;
}

void RemitCsvTrace::addLines(const TraceLines& lines) {
  const std::string_view text = lines.text;
  // Each line runs from the previous end to its own: with ends {5, 12} the lines are [0,5) and
  // [5,12). The loop stops as soon as the run stops collecting, so the rest of that block is
  // dropped.
  for (std::size_t k = 0, begin = 0; k < lines.ends.size() && collecting(); begin = lines.ends[k++])
    add(text.substr(begin, lines.ends[k] - begin));
}

void RemitCsvTrace::stamped(std::string_view opening) {
  if (collecting()) add(std::string(opening) + traceClock());
}

void RemitCsvTrace::runStarted(std::size_t claims) {
  if (!collecting()) return;
  add(" 835 Claim Count = " + std::to_string(claims));
  if (run_.options.filter.active()) add(" Filter Field = " + run_.options.filter.field);
}

void RemitCsvTrace::claimStarted(std::size_t unit) {
  if (collecting()) add("Claim : " + std::to_string(unit));
}

void RemitCsvTrace::filterTestStarted() { stamped("Test Point A  "); }
void RemitCsvTrace::filterTestEnded() { stamped("End Test point A  "); }
void RemitCsvTrace::claimLevelStarted() { stamped("Claim Level Started  "); }
void RemitCsvTrace::claimCompleted() { stamped("Claim Complete  "); }
void RemitCsvTrace::serviceLineStarted() { stamped("Service Line Start  "); }
void RemitCsvTrace::serviceLineCompleted() { stamped("Service Line Complete  "); }

void RemitCsvTrace::serviceLineCount(std::size_t lines) {
  if (collecting()) add("Service Line Count = " + std::to_string(lines));
}

void RemitCsvTrace::field(std::string_view name, const FieldValue& value) {
  if (!collecting()) return;
  const std::string_view point = pointOf(value.origin);
  // A value that is blank after trimming is not traced, whatever its origin.
  if (point.empty() || trimBlanks(value.text).empty()) return;  // no getter had a value
  std::string line = " - " + std::string(name) + "->" + std::string(point);
  // The claim's own number is shown with its value.
  if (value.origin == ValueOrigin::Claim && toUpper(name) == "CLAIMPATCTL") line += " -> Value=" + value.text;
  add(line);
}

}  // namespace qv::exporting
