// The request runner: has the plan built at the door, calls the parse
// engine once per file of the plan, and writes the run's log (parse.log as
// the run goes for a tables run, whole at the end for a conversion).
#include "parse/run/runner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/identity.h"
#include "base/not_available.h"
#include "base/progress_meter.h"
#include "base/run_stop.h"
#include "base/state.h"
#include "parse/engine/engine.h"
#include "parse/logs/engine_log.h"
#include "parse/run/conversion_runner.h"
#include "parse/run/run_plan.h"
#include "parse/run/run_summary.h"
#include "parse/schema/table_options.h"
#include "parse/sinks/table_sink.h"
#include "parse/tables/table_session.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

ParserDialogFunction& dialogSlot() {
  static ParserDialogFunction dialog;
  return dialog;
}

DialogRunWorkFunction& runWorkSlot() {
  static DialogRunWorkFunction runner;
  return runner;
}

bool blank(std::string_view text) { return trimBlanks(text).empty(); }

// A failure line of the closing alert is cut: an error can carry a
// writer's whole log text; parse.log has it whole.
constexpr std::size_t kAlertLineBytes = 400;

// Empty when the file opens for reading; else the system's reason
// ("Permission denied").
std::string unreadableReason(const fs::path& file) {
  int fd;
  do {
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return {};
}

// parse.log written as the run goes: text is gathered into blocks of a few
// kilobytes, and a block reaches the file when it is full and whenever the
// engine's meter moves on (each percent of the file), so a run that is
// killed keeps its log up to its last percent while a large run does not
// pay a system call per log line. Text produced before the log's name is
// known (options can rename it) is held until then.
class ParseLogFile final : public RunLog {
 public:
  ParseLogFile() = default;
  ParseLogFile(const ParseLogFile&) = delete;
  ParseLogFile& operator=(const ParseLogFile&) = delete;
  ~ParseLogFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  void append(std::string_view text) override {
    if (kept_.size() < kKeptBytes) kept_.append(text.substr(0, kKeptBytes - kept_.size()));
    if (opened_ && text.size() >= kBlockBytes) {
      // A large piece (lines held back until their rows were stored) is
      // written as it stands, not gathered again.
      flush();
      write(text);
      return;
    }
    pending_ += text;
    if (opened_ && pending_.size() >= kBlockBytes) flush();
  }
  void checkpoint() override { flush(); }
  // Writes what is gathered.
  void flush() {
    if (!opened_ || pending_.empty()) return;
    write(pending_);
    pending_.clear();
  }
  // Creates (empties) the file and writes what was held; returns the file
  // used. The file is held (an exclusive lock) until the run ends: a second
  // run in the same folder that finds it held writes its own log beside it,
  // "parse-2.log" and on, so that neither run cuts or overwrites the other's
  // log. A symbolic link in the log's place is replaced, never written
  // through.
  fs::path open(const fs::path& file) {
    if (opened_) return path_;
    opened_ = true;
    path_ = file;
    for (int n = 1; n <= kLogNamesMost; ++n) {
      const fs::path name =
          n == 1 ? file : file.parent_path() / (file.stem().string() + "-" + std::to_string(n) + file.extension().string());
      int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
      if (fd < 0 && errno == ELOOP && ::unlink(name.c_str()) == 0)
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
      if (fd < 0) {
        error_ = std::error_code(errno, std::generic_category());
        break;
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);  // another run writes this one
        continue;
      }
      error_.clear();
      if (::ftruncate(fd, 0) != 0) error_ = std::error_code(errno, std::generic_category());
      fd_ = fd;
      path_ = name;
      break;
    }
    if (fd_ < 0 && !error_) error_ = std::make_error_code(std::errc::device_or_resource_busy);
    flush();
    return path_;
  }
  // Ends the file with its 0x1A byte; false (error set) when some text
  // could not be written.
  bool close(std::error_code& ec) {
    pending_ += '\x1a';
    flush();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ec = error_;
    return !error_;
  }
  // The log as the run returns it: whole up to a megabyte (a run over
  // a large file has it whole in the file only).
  std::string takeKept() { return std::move(kept_); }

 private:
  static constexpr std::size_t kKeptBytes = 1u << 20;
  static constexpr std::size_t kBlockBytes = 64u << 10;
  static constexpr int kLogNamesMost = 99;  // parse.log, parse-2.log ... parse-99.log
  void write(std::string_view text) {
    while (fd_ >= 0 && !text.empty()) {
      const ssize_t n = ::write(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = std::error_code(n < 0 ? errno : EIO, std::generic_category());
        ::close(fd_);
        fd_ = -1;
        return;
      }
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  bool opened_ = false;
  int fd_ = -1;
  fs::path path_;
  std::string pending_, kept_;
  std::error_code error_;
};

}  // namespace

namespace {
ExportRunFunction& exportRunSlot() {
  static ExportRunFunction run;
  return run;
}
}  // namespace

void setExportRun(ExportRunFunction run) { exportRunSlot() = std::move(run); }

bool isExportRequestType(std::string_view type) {
  const std::string upper = toUpper(trimBlanks(type));
  return upper == "CSV" || upper == "XML" || upper == "DBF" || upper == "ODBC" || upper == "835";
}

void setParserDialog(ParserDialogFunction dialog) { dialogSlot() = std::move(dialog); }
void setDialogRunWork(DialogRunWorkFunction runner) { runWorkSlot() = std::move(runner); }
ParserDialogFunction parserDialog() { return dialogSlot(); }

ParseRequest completeParseRequest(ParseRequest request, const std::string& optionsText, const std::string& schema) {
  request.type = requestTypeKey(RequestType::X12ToTables);
  std::string options = "SCHEMA=" + schema;
  if (!blank(optionsText)) options += "," + optionsText;
  request.options = options;
  return request;
}

RequestOptions readParseOptions(const std::string& options, std::vector<std::string>* events) {
  return readRunOptions(RunKind::Tables, options, events);
}

std::string parseLogHeader(const std::string& productCode) {
  std::string header = "Vexa Software Model " + productCode + " " + productTitle(productCode) + " Log\r\n";
  header += "Started " + logDate() + "  " + logClock() + "\r\n";
  header += "Parser Version Number : " + std::string(kVersion) + "\r\n";
  header += "   Sub Version Number : " + std::string(kVersion) + "\r\n";
  header += "\r\n";
  return header;
}

namespace {

// The conversion log, written whole when the run ends.
class WholeLog final : public RunLog {
 public:
  // A conversion's log is a few kilobytes: room for it is made once.
  WholeLog() { text_.reserve(8192); }
  void append(std::string_view text) override { text_ += text; }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// The engine calls of a run the dialog started go to the dialog's run-work
// function, so the windows keep painting.
void runEngineWork(const RunPlan& plan, const std::function<void()>& work) {
  if (plan.fromDialog)
    doWork(runWorkSlot(), work);
  else
    work();
}

// A tables run passes over a file it cannot read.
bool admitTablesFile(const PlannedFile& file, RunLog& log, RunFailures& failures) {
  ++state().parseFileIndex;
  const std::string unreadable = unreadableReason(resolveUserPath(file.source));
  if (unreadable.empty()) return true;
  const std::string text = "<ERROR> Source file cannot be read : " + file.source + " (" + unreadable + ")";
  log.event(text);
  failures.add(text);
  return false;
}

fs::path weaklyCanonical(const fs::path& path) {
  std::error_code ec;
  return fs::weakly_canonical(path, ec);
}

// Whether an output may be its source, from one stat of each (null: not
// there): the full resolution of both paths is needed only when it may.
// Two files that are there are the same only when their device and inode
// are; an output that is not there, beside a source that is, resolves to
// the source only through a ".." (a missing folder climbed out of).
bool mayBeSameFile(const fs::path& output, const struct stat* outputInfo, const struct stat* sourceInfo) {
  if (outputInfo && sourceInfo)
    return outputInfo->st_dev == sourceInfo->st_dev && outputInfo->st_ino == sourceInfo->st_ino;
  if (!outputInfo && sourceInfo) {
    for (const fs::path& part : output)
      if (part == "..") return true;
    return false;
  }
  return true;
}

// A conversion never writes over its own source, and asks before replacing
// an output unless OW was given or OUTFILE= already gathers.
bool admitConversionFile(const RunPlan& plan, const PlannedFile& file, bool gathering, RunLog& log,
                         RunFailures& failures) {
  const ResolvedUserPath output = resolveUserPathWithInfo(file.output);
  const ResolvedUserPath source = resolveUserPathWithInfo(file.source);
  const bool outputThere = output.exists;
  if (mayBeSameFile(output.path, outputThere ? &output.info : nullptr, source.exists ? &source.info : nullptr) &&
      weaklyCanonical(output.path) == weaklyCanonical(source.path)) {
    const std::string text = "<ERROR> The output would replace its source; nothing converted : " + file.source;
    log.event(text);
    failures.add(text);
    return false;
  }
  bool convert = plan.overwrite || gathering || !outputThere;
  if (!convert) convert = ui().askYesNo("Overwite File?", file.output + " already exists. Overwrite it?", false);
  if (!convert) log.event(plan.notCreatedLine);
  return convert;
}

void addEngineFailures(const PlannedFile& file, const ParseEngineResult& result, RunKind kind, RunFailures& failures) {
  if (result.ok) return;
  for (const std::string& e : result.errors) failures.add(file.source + " : " + e);
  if (result.linesBeyondMap > 0)
    failures.droppedLines.push_back(file.source + " : " +
                                    linesBeyondMapError(result.linesBeyondMap, result.mapLineCount));
  if (result.errors.empty())
    failures.add(file.source + (kind == RunKind::Tables ? " : the parse failed" : " : the conversion failed"));
}

// What the files of a tables run did, for the summary.
void tallyTablesFile(const ParseEngineResult& result, RunSummary& summary) {
  ++summary.filesParsed;
  summary.recordsAdded += result.tableCounts.added;
  summary.recordsFound += result.tableCounts.existing;
  summary.serviceLinesDropped += result.linesBeyondMap;
  summary.mapServiceLines = std::max(summary.mapServiceLines, result.mapLineCount);
  summary.recordsNotWritten += result.tableCounts.refused + result.tableCounts.unopened;
  summary.keysCut += result.tableCounts.cutKeys;
}

// Every file of the plan through the engine. A run over several files
// names the one it is at on the meter's status line ("file 3 of 8").
void runPlannedFiles(const RunPlan& plan, RunTableSessions& sessions, RunLog& log, RunFailures& failures,
                     RunSummary& summary) {
  bool gathering = false;  // OUTFILE= has been written by an earlier file: later files add to it
  const bool countFiles = plan.files.size() > 1;
  // The status line is given back on every way out: a run ended by an
  // error must not leave "file 2 of 3" on the next run's meter.
  struct StatusLineBack {
    bool counting;
    std::string before = progressMeterState().statusText;
    ~StatusLineBack() {
      if (counting) presetProgressStatus(before);
    }
  } statusBack{countFiles};
  std::size_t index = 0;
  for (const PlannedFile& file : plan.files) {
    if (runStopRequested()) break;  // asked between two files: the next is not begun
    if (countFiles) presetProgressStatus(runMeterFileStatus(++index, plan.files.size()));
    const bool admitted = plan.kind == RunKind::Tables ? admitTablesFile(file, log, failures)
                                                       : admitConversionFile(plan, file, gathering, log, failures);
    if (admitted) {
      ParseEngineArgs args = plan.engine;
      args.request.source = file.source;
      if (plan.kind == RunKind::Conversion) args.request.destination = file.output;
      args.options.merge = plan.engine.options.merge || gathering;
      args.logSink = [&log](std::string_view text) { log.append(text); };
      args.logCheckpoint = [&log] { log.checkpoint(); };
      args.tableSessions = &sessions;
      ParseEngineResult result;
      runEngineWork(plan, [&] { result = runParseEngine(args); });
      if (!plan.outFile.empty()) gathering = true;
      addEngineFailures(file, result, plan.kind, failures);
      ++summary.filesRead;
      summary.recordsWritten += result.records;
      if (plan.kind == RunKind::Tables) tallyTablesFile(result, summary);
    }
    if (plan.kind == RunKind::Conversion) log.append(logClock() + " \r\n");
  }
}

// Closing the tables (a last commit, a last write) can still fail: its
// lines go to the log before the log closes, and the alert names them as
// the log does.
void finishTableSessions(const RunPlan& plan, RunTableSessions& sessions, RunLog& log, RunFailures& failures) {
  std::string closingLog;
  bool closed = true;
  runEngineWork(plan, [&] { closed = sessions.finish(closingLog); });
  log.append(closingLog);
  if (closed) return;
  const std::size_t before = failures.texts.size();
  for (std::size_t at = 0; at < closingLog.size();) {
    const std::size_t end = std::min(closingLog.find("\r\n", at), closingLog.size());
    if (closingLog.compare(at, 7, "<ERROR>") == 0) failures.add(closingLog.substr(at, end - at));
    at = end + 2;
  }
  if (failures.texts.size() == before) failures.add("<ERROR> Record could not be written to the tables");
}

// The last line of a run that ended before its end: a stop asked from
// outside (SIGTERM, SIGINT) or an exception (out of memory) thrown while a
// file was read. What was written is finished all the same; the line says
// why the run ended and what it stored.
void tellRunEndedEarly(const RunPlan& plan, const TableWriteCounts& tables, const RunSummary& summary,
                       const std::exception_ptr& thrown, RunLog& log, RunFailures& failures) {
  std::string line = "<ERROR> Run ";
  if (thrown) {
    std::string what = "an unknown error";
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    line += "ended by an error (" + what + ")";
  } else {
    line += "stopped by " + signalName(runStopSignal());
  }
  line += " : " + std::to_string(summary.filesRead) + " of " + std::to_string(plan.files.size()) + " file(s) read, ";
  if (plan.kind == RunKind::Tables)
    line += std::to_string(tables.added) + " record(s) added, " + std::to_string(tables.refused + tables.unopened) +
            " not written";
  else
    line += std::to_string(summary.recordsWritten) + " record(s) written";
  log.event(line);
  failures.add(line);
}

// The plan executed: its files, then its table sessions finished. An
// exception thrown while a file was read is handed back (after the tables
// have kept what they were given and the log has said so) for the caller
// to throw once its log is closed.
std::exception_ptr executePlan(const RunPlan& plan, RunLog& log, RunFailures& failures, RunSummary& summary) {
  summary.filesListed = plan.files.size();
  if (!writesTables(plan.type) && !plan.runnable) return nullptr;
  if (plan.kind == RunKind::Tables) state().parseFileIndex = 0;
  // The run's tables are opened once for all its files, not per file.
  RunTableSessions sessions;
  std::exception_ptr thrown;
  try {
    if (plan.runnable) runPlannedFiles(plan, sessions, log, failures, summary);
  } catch (...) {
    thrown = std::current_exception();
  }
  finishTableSessions(plan, sessions, log, failures);
  summary.tablesFailed = sessions.tablesLosingRecords();
  if (thrown || runStopRequested()) tellRunEndedEarly(plan, sessions.counts(), summary, thrown, log, failures);
  return thrown;
}

// The failures of a run that no dialog shows come in one alert; the run
// fails either way.
void reportFailures(const RunPlan& plan, const RunFailures& failures) {
  if (failures.empty()) return;
  markRunFailed(1);
  if (plan.mode != RunnerMode::WithoutDialog) return;
  // A dialog run tells its failures in its summary.
  if (plan.kind == RunKind::Tables && plan.fromDialog && runSummaryScreenInstalled()) return;
  std::string text;
  for (const std::string& f : failures.texts) text += shortenedForLog(f, kAlertLineBytes) + "\n";
  ui().alert(text);
}

std::string runTablesRequest(const RunRequest& request) {
  ParseLogFile log;
  log.append(parseLogHeader(request.productCode));
  RunFailures failures;
  const RunPlan plan = planTablesRun(request, log, failures);
  // Leaving the dialog with "Exit" runs nothing, and the last run's log
  // stays for the user to read.
  if (plan.fromDialog && !writesTables(plan.type)) return log.takeKept();
  const auto started = std::chrono::steady_clock::now();
  const fs::path wanted = resolveUserPath(plan.logFile);
  const fs::path used = log.open(wanted);
  if (used != wanted) {
    const std::string note = plan.logFile + " is in use by another run; this run's log is " + used.string();
    log.append(engineLogLine(note));
    ui().noticeInPassing("Parse Log", note, 3000);
  }
  RunSummary summary;
  const std::exception_ptr thrown = executePlan(plan, log, failures, summary);
  std::error_code ec;
  if (!log.close(ec))
    failures.add("<ERROR> The parse log could not be written : " + used.string() + " (" + ec.message() + ")");
  if (thrown) std::rethrow_exception(thrown);
  reportFailures(plan, failures);
  if (plan.fromDialog) {
    summary.productCode = plan.productCode;
    summary.source = std::string(trimBlanks(plan.request.source));
    summary.logFile = used == wanted ? plan.logFile : used.string();
    summary.failures = failures.otherThanDroppedLines();
    summary.elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    finishDialogRun(summary);
  }
  return log.takeKept();
}

std::string runConversionRun(const RunRequest& request) {
  WholeLog log;
  log.append(conversionLogHeader(request.productCode));
  RunFailures failures;
  const RunPlan plan = planConversionRun(request, log, failures);
  RunSummary unused;
  const std::exception_ptr thrown = executePlan(plan, log, failures, unused);
  log.append(conversionLogFooter());
  std::error_code ec;
  // The file ends with its 0x1A byte; the text handed back does not.
  std::string& text = log.text();
  text += '\x1a';
  const bool written = replaceFile(resolveUserPath(plan.logFile), text, ec);
  text.pop_back();
  if (!written)
    failures.add("<ERROR> The parse log could not be written : " + plan.logFile + " (" + ec.message() + ")");
  if (thrown) std::rethrow_exception(thrown);
  reportFailures(plan, failures);
  return std::move(log.text());
}

}  // namespace

std::string runRequest(const RunRequest& request) {
  // No raw segment browser opens while a run lasts; the viewer gets its
  // mode back afterwards.
  RunModeScope runMode(RunMode::Parsing);
  // SIGTERM and SIGINT stop the run between two records, not in one.
  clearRunStop();
  RunStopSignals stopSignals;
  if (isExportRequestType(request.texts.type)) {
    exportRunSlot()(request, request.texts);
    return {};
  }
  switch (request.kind) {
    case RunKind::Tables: return runTablesRequest(request);
    case RunKind::Conversion: return runConversionRun(request);
  }
  return {};
}

}  // namespace qv
