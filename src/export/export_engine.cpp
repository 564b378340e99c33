#include "export/export_engine.h"

#include <sys/utsname.h>

#include <algorithm>
#include <memory>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "base/progress_meter.h"
#include "base/state.h"
#include "claims/user_fields.h"
#include "export/fields/export_map.h"
#include "export/plan/export_run.h"
#include "export/writers/export_trace.h"
#include "export/writers/export_writer.h"
#include "export/writers/odbc_destination.h"
#include "export/writers/value_text.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "platform/odbc/connection_string.h"

namespace qv::exporting {
namespace {

// The log's date and time, in their fixed formats.
std::string clockText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  return std::string(buffer, std::strftime(buffer, sizeof buffer, format, &local));
}
std::string logDate() { return clockText("%m/%d/%y"); }
std::string logClock() { return clockText("%H:%M:%S"); }

std::string readIfExists(const std::filesystem::path& path) {
  std::string text;
  std::error_code ec;
  if (isRegularFile(path)) readWholeFile(path, text, ec, true);
  return text;
}

void writeWhole(const std::filesystem::path& path, std::string_view text) {
  std::error_code ec;
  if (!replaceFile(path, text, ec)) ui().alert(path.string() + " cannot be written: " + ec.message() + ".");
}

void eraseFile(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

std::string extensionOf(ExportFormat format) {
  switch (format) {
    case ExportFormat::Csv: return "csv";
    case ExportFormat::Xml: return "xml";
    case ExportFormat::Dbf: return "dbf";
    default: return {};
  }
}

std::size_t countBillingProviderNames(const SegmentTable& table) {
  std::size_t n = 0;
  const char separator = table.delimiters().element;
  const std::string prefix = std::string("NM1") + separator + "85";
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    if (table.id(k) != "NM1") continue;
    const std::string_view text = trimBlanks(table.text(k));
    const std::size_t at = text.find("NM1");
    if (at != std::string_view::npos && text.substr(at, prefix.size()) == prefix &&
        (text.size() == at + prefix.size() || text[at + prefix.size()] == separator ||
         text[at + prefix.size()] == table.delimiters().terminator))
      ++n;
  }
  return n;
}

// A run's texts: the trace header when switch 12 asks for it.
std::string traceHeader(const ExportRequest& request) {
  char code[16];
  std::snprintf(code, sizeof code, "%10d", static_cast<int>(request.functionCode));
  return std::string("Vexa Software Model Export Debug Log") + kCrLf + "Started   " + logDate() + "  " + logClock() +
         kCrLf + kCrLf + " - XFunction=" + code + kCrLf + " - XType=" + request.setType + kCrLf;
}

// The request's slots, one trace line each; a password a slot may hold
// never reaches the trace.
std::string requestTrace(const ParseRequest& request) {
  const std::string* slots[] = {&request.type,    &request.source,      &request.slot3,
                                &request.options, &request.destination, &request.slot6};
  std::string text;
  for (std::size_t i = 0; i < std::size(slots); ++i)
    text += " - xpa[" + std::to_string(i + 1) + "]=" + scrubPasswords(*slots[i]) + kCrLf;
  return text;
}

// The output name of a batch run: slot 5 with the extension, in the folder
// slot 3 names when it exists.
std::filesystem::path batchOutput(const ParseRequest& request, const std::string& extension) {
  std::string name = request.destination;
  if (!extension.empty()) name += "." + extension;
  const std::string folder(trimBlanks(request.slot3));
  std::error_code ec;
  if (!folder.empty() && std::filesystem::is_directory(resolveUserPath(folder), ec))
    return resolveUserPath(folder + "/" + name);
  return resolveUserPath(name);
}

// MO silences the meters of this run only; the setting before the run
// comes back when it ends.
class MetersScope {
 public:
  explicit MetersScope(bool off) : saved_(state().MetersOff) {
    if (off) state().MetersOff = 1;
  }
  ~MetersScope() { state().MetersOff = saved_; }
  MetersScope(const MetersScope&) = delete;
  MetersScope& operator=(const MetersScope&) = delete;

 private:
  int saved_;
};

ExportWorkRunner& workRunner() {
  static ExportWorkRunner runner;
  return runner;
}

}  // namespace

SegmentTable firstRows(const SegmentTable& table, std::size_t n) {
  SegmentTable part = table.emptyCopy();
  for (std::size_t k = 1; k <= std::min(n, table.rowCount()); ++k) part.appendPackedRow(table.packedRow(k));
  return part;
}

std::string exportSeparator(const std::filesystem::path& folder) {
  const std::filesystem::path file = findIgnoringCase(folder, kSeparatorFile);
  if (!isRegularFile(file)) return ",";
  std::string text = readIfExists(file);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

namespace {

std::atomic<std::size_t>& outputsWritten() {
  static std::atomic<std::size_t> count{0};
  return count;
}
std::atomic<std::size_t>& runsStarted() {
  static std::atomic<std::size_t> count{0};
  return count;
}

// A run that ends before writing, the user told why; a batch run then
// fails.
ExportOutcome refusedRun(const ExportRequest& request, const std::string& why) {
  ui().alert(why);
  if (request.batch()) markRunFailed(1);
  return {};
}

}  // namespace

std::size_t exportOutputsWritten() { return outputsWritten().load(); }
std::size_t exportRunsStarted() { return runsStarted().load(); }

namespace {

// The run's start: its run text so far, the switches, the settings and the
// trace's beginning.
void startRun(ExportRun& run) {
  const ExportRequest& request = run.request;
  const std::filesystem::path& folder = request.folder;
  run.runText = readIfExists(folder / kTempLog);
  // Switches by the billing-provider names, the separator.
  ExportSwitches switches;
  // A file read in pieces was counted as it was indexed.
  if (request.pieces) switches = billingProviderSwitches(request.pieces->billingProviderNames());
  else if (request.table) switches = billingProviderSwitches(countBillingProviderNames(*request.table));
  if (request.format == ExportFormat::Csv) run.separator = exportSeparator(folder);
  run.settings = readExportSettings(readIfExists(findIgnoringCase(folder, kSettingsFile)), switches);
  if (run.settings.switches.on(ExportSwitch::DebugOn)) run.trace = traceHeader(request);
  // An 837 ODBC run carries on the trace of the runs before it.
  if (request.format == ExportFormat::Odbc && run.type() == ExportSetType::Claims837)
    run.trace = isRegularFile(folder / kDebugLog) ? readIfExists(folder / kDebugLog) : traceHeader(request);
}

// The output: slots 3 and 5 of a batch request (with its options read),
// the data source and table of an interactive ODBC run, else the file the
// user picks; options MN and MF then name it anew.
void nameOutput(ExportRun& run) {
  const ExportRequest& request = run.request;
  const std::string extension = extensionOf(request.format);
  if (request.batch()) {
    run.output = batchOutput(request.request, extension);
    run.options = scanExportOptions(request.request.options);
    if (run.options.header) run.headerFlag = "HO";
    run.trace += requestTrace(request.request);
  } else if (request.format == ExportFormat::Odbc) {
    run.output = selectOdbcDestination();  // "DSN:TABLE"
  } else {
    const std::string picked =
        ui().pickSaveFile("Export to File", request.startFolder.string(), "export." + extension, "");
    run.output = picked.empty() ? std::filesystem::path() : resolveUserPath(picked);
  }
  const std::string slot3(trimBlanks(request.request.slot3));
  const std::string slot5(trimBlanks(request.request.destination));
  if (run.options.mergeName && !slot5.empty()) run.output = resolveUserPath(slot3 + "/" + slot5);
  if (run.options.mergeFile && !slot3.empty()) run.output = resolveUserPath(slot3);
}

// MAP= of a batch run naming a map file that exists: the field list is
// read from it. False when it holds a name that cannot head a column.
bool reloadFieldList(ExportRun& run, ExportRequest& planned) {
  const std::filesystem::path mapFile = resolveUserPath(run.options.mapFile);
  if (!planned.batch() || run.options.mapFile.empty() || !isRegularFile(mapFile)) return true;
  FieldCatalogue current;
  for (const std::string& name : planned.fields) current.push_back({name, name});
  planned.fields = loadExportMap({planned.setType, "", false, &current, mapFile.string(), planned.folder, {}});
  return unusableFieldName(planned.fields).empty();
}

// Whether the run may write its output: it has one, and an interactive
// run replaces one that exists only when the user says so (an ODBC
// table's rows are then replaced).
bool mayWrite(ExportRun& run) {
  const ExportRequest& request = run.request;
  if (run.output.empty()) return false;
  // An ODBC output exists when its data source holds the table.
  const bool exists = request.format == ExportFormat::Odbc
                          ? odbcTableExists(run.output.filename().string(), request.setType == "837")
                          : isRegularFile(run.output);
  if (request.batch() || run.options.mergeFile || !exists) return true;
  const bool yes = ui().askYesNo("Overwite File?", run.output.string() + " already exists. Overwrite it?", false);
  run.replaceRows = yes && request.format == ExportFormat::Odbc;
  return yes;
}

// The writing, through the work runner when one is set: the meter open,
// the writer of the type, format and options.
bool writeOutput(ExportRun& run) {
  bool written = false;
  auto write = [&] {
    MetersScope meters(run.options.metersOff);
    const ProgressMeter meter = openProgressMeter(0, "Exporting " + run.request.setType, "Please Stand By..");
    if (run.type() == ExportSetType::Other) {
      ui().alert("Transaction type " + run.request.setType + " cannot be exported.");
    } else if (const std::unique_ptr<ExportWriter> writer = exportWriterFor(run)) {
      written = writer->write(run);
      // A piece of the file that could not be read leaves the output short:
      // the run fails and says why.
      if (const ClaimPieces* pieces = run.request.pieces.get(); written && pieces && !pieces->error().empty()) {
        ui().alert(pieces->error());
        written = false;
      }
    } else {
      ui().alert("This export format writes no file for a " + run.request.setType + " set.");
    }
    setProgressStatus("");
    closeProgressMeter(meter);
  };
  doWork(workRunner(), write);
  return written;
}

// The run's end: "temp.log" and v7debug.log. A writer that wrote nothing
// names no file as created; a run the user stopped (no name, or No to
// replacing) still logs the name it had.
void endRun(ExportRun& run, bool written, bool went) {
  run.runText += " File Loaded " + run.request.x12File.string() + kCrLf;
  if (written || !went) run.runText += " File Created " + run.output.string() + kCrLf;
  if (!trimBlanks(run.runText).empty()) writeWhole(run.request.folder / kTempLog, run.runText);
  if (run.trace.size() > 10) {
    run.trace += "Ended   " + logDate() + "  " + logClock() + kCrLf + kCrLf;
    writeWhole(run.request.folder / kDebugLog, run.trace);
  }
}

// A file read in pieces is read whole for a run the pieces cannot serve:
// - an 837 with the user's own fields, which read rows outside a claim's
//   own (a header field the first fitting row of the whole file, a claim
//   field the claim's rows up to the next claim);
// - an 835 in a flat layout (FL), which walks the table segment by segment.
// False when the file cannot be read.
bool readWholeWhenPiecesCannotServe(ExportRequest& planned, const ExportRun& run) {
  if (!planned.pieces) return true;
  const ExportSetType type = exportSetTypeOf(planned.setType);
  if (type == ExportSetType::Claims837) {
    const claims::UserExportFields userFields = claims::readUserExportFields(planned.folder);
    if (std::none_of(userFields.rows.begin(), userFields.rows.end(),
                     [](const claims::UserField& f) { return !f.name.empty(); }))
      return true;
  } else if (type != ExportSetType::Remittances835 || !run.options.flat) {
    return true;
  }
  SharedSegmentTable whole = planned.pieces->wholeFile();
  if (!whole) return false;
  planned.table = std::move(whole);
  planned.pieces.reset();
  return true;
}

}  // namespace

ExportOutcome runExport(const ExportRequest& request) {
  ++runsStarted();
  // A name that cannot head a column is refused before anything is asked
  // or written: it would give a CSV header wider than its rows and XML
  // that no reader takes.
  if (const std::string bad = unusableFieldName(request.fields); !bad.empty())
    return refusedRun(request, unusableFieldNameMessage(bad));
  ExportRequest planned = request;  // its field list reloaded when MAP= names a map
  ExportRun run{planned, {}, {}, ",", request.headerFlag, {}, {}, {}, 0};
  startRun(run);
  nameOutput(run);
  if (!reloadFieldList(run, planned))
    return refusedRun(request, unusableFieldNameMessage(unusableFieldName(planned.fields)));
  if (!readWholeWhenPiecesCannotServe(planned, run)) return refusedRun(request, request.pieces->error());
  const bool go = mayWrite(run);
  const bool written = go && planned.table && writeOutput(run);
  ExportOutcome outcome;
  // The run ends here, the logs as they were before it.
  if (run.endsWithoutLogs) {
    if (request.batch()) markRunFailed(1);
    return outcome;
  }
  outcome.recordsWritten = run.recordsWritten;
  // Values cut to a column are in the run text; the user of an
  // interactive run is told too, at its end.
  if (written && !request.batch() && run.cuts.count > 0) ui().alert(run.cuts.message(run.output));
  endRun(run, written, go);
  outcome.written = written;
  if (written) {
    outcome.output = run.output;
    ++outputsWritten();
  } else if (request.batch()) {
    // A batch run that wrote nothing fails; the writer or the naming said why.
    markRunFailed(1);
  }
  return outcome;
}

void setExportWorkRunner(ExportWorkRunner runner) { workRunner() = std::move(runner); }

void beginExportLog(const std::string& productCode, const std::filesystem::path& folder) {
  eraseFile(folder / kTempLog);
  eraseFile(folder / kDebugLog);
  struct utsname names {};
  const std::string system = uname(&names) == 0 ? std::string(names.sysname) + " " + names.release : "Linux";
  std::string text = "Vexa Software Model " + productCode + " X12 Export Log" + kCrLf;
  text += "Started " + logDate() + "  " + logClock() + kCrLf;
  text += std::string("Parser Version Number : ") + " 1.25C-31" + kCrLf;
  text += std::string("   Sub Version Number : ") + " 1.25C-31" + kCrLf;
  text += "     Operating System : " + system + kCrLf;
  text += std::string("     Compiler Version : ") + __VERSION__ + kCrLf + kCrLf;
  writeWhole(folder / kTempLog, text);
}

void endExportLog(const std::string& productCode, const std::filesystem::path& folder) {
  std::string text = "Vexa Software Model " + productCode + " X12 Export Log" + kCrLf;
  text += readIfExists(folder / kTempLog);
  text += "Ended   " + logDate() + "  " + logClock() + kCrLf;
  text += std::string("Current Operating Directory:") + kCrLf + "   " + folder.string() + kCrLf + kCrLf;
  const std::filesystem::path mapLog = findIgnoringCase(folder, kMapLog);
  if (isRegularFile(mapLog)) {
    text += std::string(kCrLf) + "Map Log Data." + kCrLf + readIfExists(mapLog) + kCrLf;
    eraseFile(mapLog);
  } else {
    text += std::string(kCrLf) + "No Map Log Available." + kCrLf;
  }
  const std::filesystem::path debugLog = folder / kDebugLog;
  if (isRegularFile(debugLog)) text += std::string(kCrLf) + kCrLf + readIfExists(debugLog);
  eraseFile(folder / kTempLog);
  writeWhole(folder / kExportLog, text);
}

}  // namespace qv::exporting
