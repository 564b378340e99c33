#include "export/export_engine.h"

#include <sys/utsname.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "base/progress_meter.h"
#include "base/state.h"
#include "export/export_map.h"
#include "export/export_run.h"
#include "export/export_tables.h"
#include "export/export_values.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "platform/odbc/connection_string.h"

namespace qv::exporting {
namespace {

constexpr const char* kCrLf = "\r\n";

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

// Which writer a type and format go to; Nothing for those without one.
enum class Writer { Csv, Xml, CompactXml, FlatCsv, FlatXml, Dbf, FlatDbf, Odbc, Nothing };

Writer writerOf(ExportSetType type, ExportFormat format, const ExportOptions& options) {
  const bool remitOrStatus = type != ExportSetType::Claims837;
  const bool flat = options.flat;
  switch (format) {
    case ExportFormat::Csv:
      // An 835 with SL keeps its service-line rows.
      if (flat && type == ExportSetType::Remittances835 && options.serviceLines) return Writer::Csv;
      if (flat) return remitOrStatus ? Writer::FlatCsv : Writer::Nothing;  // the 837 has no flat layout
      return Writer::Csv;
    case ExportFormat::Xml:
      if (flat) return remitOrStatus ? Writer::FlatXml : Writer::Nothing;
      return Writer::Xml;
    case ExportFormat::CompactXml: return type == ExportSetType::Claims837 ? Writer::CompactXml : Writer::Nothing;
    case ExportFormat::Dbf: return flat && remitOrStatus ? Writer::FlatDbf : Writer::Dbf;
    case ExportFormat::Odbc: return Writer::Odbc;
    default: return Writer::Nothing;
  }
}

ExportWorkRunner& workRunner() {
  static ExportWorkRunner runner;
  return runner;
}

bool dispatch(ExportRun& run, Writer writer) {
  switch (writer) {
    case Writer::Csv: {
      ExportValues values(run.request);
      return writeCsv(run, values);
    }
    case Writer::Xml: {
      ExportValues values(run.request);
      return writeXml(run, values);
    }
    case Writer::CompactXml: {
      ExportValues values(run.request);
      return writeCompactXml(run, values);
    }
    case Writer::FlatCsv: return writeFlatCsv(run);
    case Writer::FlatXml: return writeFlatXml(run);
    case Writer::Dbf: {
      ExportValues values(run.request);
      return writeDbf(run, values);
    }
    case Writer::FlatDbf: return writeFlatDbf(run);
    case Writer::Odbc: {
      ExportValues values(run.request);
      return writeOdbc(run, values);
    }
    case Writer::Nothing: break;
  }
  ui().alert("This export format writes no file for a " + run.request.setType + " set.");
  return false;
}

}  // namespace

std::string traceClock() { return logClock(); }

SegmentTable firstRows(const SegmentTable& table, std::size_t n) {
  SegmentTable part = table.emptyCopy();
  for (std::size_t k = 1; k <= std::min(n, table.rowCount()); ++k) part.appendPackedRow(table.packedRow(k));
  return part;
}

std::string csvCleaned(std::string value) {
  for (char& c : value)
    if (c == ',') c = ' ';
  return value;
}

bool needsCsvQuotes(std::string_view value, const std::string& separator) {
  return value.find_first_of("\"\r\n") != std::string_view::npos ||
         (!separator.empty() && value.find(separator) != std::string_view::npos);
}

void quoteCsvValue(std::string& text, std::size_t from, const std::string& separator) {
  if (!needsCsvQuotes(std::string_view(text).substr(from), separator)) return;
  std::string quoted = "\"";
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '"') quoted += '"';
    quoted += text[i];
  }
  quoted += '"';
  text.replace(from, std::string::npos, quoted);
}

std::string csvQuoted(std::string value, const std::string& separator) {
  quoteCsvValue(value, 0, separator);
  return value;
}

std::string xmlCleaned(std::string value) {
  for (char& c : value) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '&' || c == '<' || c == '>' || c == '"' || c == '*' || u < 0x20 || u == 0x7f) c = ' ';
  }
  return value;
}

std::string xmlDeclaration(const std::string& encoding) {
  return "<?xml version=\"1.0\"  encoding=\"" + encoding + "\"?>" + kCrLf + "<EXPORTDATA>" + kCrLf;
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

ExportOutcome runExport(const ExportRequest& request) {
  ++runsStarted();
  // A name that cannot head a column is refused before anything is asked
  // or written: it would give a CSV header wider than its rows and XML
  // that no reader takes.
  if (const std::string bad = unusableFieldName(request.fields); !bad.empty())
    return refusedRun(request, unusableFieldNameMessage(bad));
  ExportOutcome outcome;
  const std::filesystem::path& folder = request.folder;
  const std::filesystem::path tempLog = folder / kTempLog;
  ExportRun run{request, {}, {}, ",", request.headerFlag, {}, readIfExists(tempLog), {}, 0};

  // Switches by the billing-provider names, the extension and separator.
  ExportSwitches switches;
  if (request.table) switches = billingProviderSwitches(countBillingProviderNames(*request.table));
  const std::string extension = extensionOf(request.format);
  if (request.format == ExportFormat::Csv) run.separator = exportSeparator(folder);

  const std::filesystem::path settingsFile = findIgnoringCase(folder, kSettingsFile);
  run.settings = readExportSettings(readIfExists(settingsFile), switches);
  if (run.settings.switches.on(ExportSwitch::DebugOn)) run.trace = traceHeader(request);
  // An 837 ODBC run carries on the trace of the runs before it.
  if (request.format == ExportFormat::Odbc && exportSetTypeOf(request.setType) == ExportSetType::Claims837)
    run.trace = isRegularFile(folder / kDebugLog) ? readIfExists(folder / kDebugLog) : traceHeader(request);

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
  ExportRequest reloaded = request;
  if (request.batch() && !run.options.mapFile.empty() && isRegularFile(resolveUserPath(run.options.mapFile))) {
    FieldCatalogue current;
    for (const std::string& name : request.fields) current.push_back({name, name});
    reloaded.fields = loadExportMap({request.setType, "", false, &current,
                                     resolveUserPath(run.options.mapFile).string(), folder, {}});
    if (const std::string bad = unusableFieldName(reloaded.fields); !bad.empty())
      return refusedRun(request, unusableFieldNameMessage(bad));
  }
  if (run.options.mergeName && !trimBlanks(request.request.destination).empty())
    run.output = resolveUserPath(std::string(trimBlanks(request.request.slot3)) + "/" +
                               std::string(trimBlanks(request.request.destination)));
  if (run.options.mergeFile && !trimBlanks(request.request.slot3).empty())
    run.output = resolveUserPath(std::string(trimBlanks(request.request.slot3)));

  bool go = !run.output.empty();
  // An ODBC output exists when its data source holds the table; the rows
  // are then added to it (keys continuing from the highest held).
  const bool outputExists =
      request.format == ExportFormat::Odbc
          ? go && odbcTableExists(run.output.filename().string(), request.setType == "837")
          : isRegularFile(run.output);
  if (go && !request.batch() && !run.options.mergeFile && outputExists) {
    go = ui().askYesNo("Overwite File?", run.output.string() + " already exists. Overwrite it?", false);
    run.replaceRows = go && request.format == ExportFormat::Odbc;
  }

  bool written = false;
  if (go && request.table) {
    ExportRun writerRun{reloaded, run.options, run.settings, run.separator, run.headerFlag, run.output,
                        std::move(run.runText), std::move(run.trace), 0};
    writerRun.replaceRows = run.replaceRows;
    auto write = [&] {
      MetersScope meters(run.options.metersOff);
      const ProgressMeter meter = openProgressMeter(0, "Exporting " + request.setType, "Please Stand By..");
      const Writer writer = writerOf(exportSetTypeOf(request.setType), request.format, run.options);
      if (exportSetTypeOf(request.setType) == ExportSetType::Other) {
        ui().alert("Transaction type " + request.setType + " cannot be exported.");
      } else {
        written = dispatch(writerRun, writer);
      }
      setProgressStatus("");
      closeProgressMeter(meter);
    };
    if (workRunner())
      workRunner()(write);
    else
      write();
    // The run ends here, the logs as they were before it.
    if (writerRun.endsWithoutLogs) {
      if (request.batch()) markRunFailed(1);
      return outcome;
    }
    // Values cut to a column are in the run text; the user of an
    // interactive run is told too, at its end.
    if (written && !request.batch() && writerRun.cuts.count > 0) ui().alert(writerRun.cuts.message(run.output));
    run.runText = std::move(writerRun.runText);
    run.output = writerRun.output;  // the DBF writer may have prefixed the name
    run.trace = std::move(writerRun.trace);
    outcome.recordsWritten = writerRun.recordsWritten;
  }

  run.runText += " File Loaded " + request.x12File.string() + kCrLf;
  // A writer that wrote nothing names no file as created; a run the user
  // stopped (no name, or No to replacing) still logs the name it had.
  if (written || !go) run.runText += " File Created " + run.output.string() + kCrLf;
  if (!trimBlanks(run.runText).empty()) writeWhole(tempLog, run.runText);
  if (run.trace.size() > 10) {
    run.trace += "Ended   " + logDate() + "  " + logClock() + kCrLf + kCrLf;
    writeWhole(folder / kDebugLog, run.trace);
  }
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
