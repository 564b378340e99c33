// The Database Parser request runner: completes the request, reads its
// options, expands a source folder and calls the parse engine once per
// file, writing the run's log as it goes.
#include "parse/runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "parse/engine.h"
#include "parse/engine_log.h"
#include "parse/record_writer.h"
#include "parse/table_options.h"
#include "platform/kit/ui.h"
#include "platform/files/files.h"
#include "base/identity.h"
#include "base/not_available.h"
#include "base/state.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

ParserDialogFunction& dialogSlot() {
  static ParserDialogFunction dialog = nullptr;
  return dialog;
}

DialogRunWorkFunction& runWorkSlot() {
  static DialogRunWorkFunction runWork = nullptr;
  return runWork;
}

bool blank(std::string_view text) { return trimBlanks(text).empty(); }

// A failure line of the closing alert is cut: an error can carry a
// writer's whole log text; parse.log has it whole.
constexpr std::size_t kAlertLineBytes = 400;

// RunMode is 1 while the run lasts and gets its old value back afterwards.
class RunModeScope {
 public:
  RunModeScope() : previous_(state().RunMode) { state().RunMode = 1; }
  ~RunModeScope() { state().RunMode = previous_; }
  RunModeScope(const RunModeScope&) = delete;
  RunModeScope& operator=(const RunModeScope&) = delete;

 private:
  int previous_;
};

ParseRequest completeWithDialog(const std::string& startFolder, const std::string& workingFolder,
                                ParseRequest request, const std::string& schema, const std::string& productCode,
                                RunnerMode mode) {
  if (mode == RunnerMode::WithoutDialog) {
    const std::string optionsText = request.options;
    return completeParseRequest(std::move(request), optionsText, schema);
  }
  if (ParserDialogFunction dialog = dialogSlot())
    return dialog(startFolder, workingFolder, std::move(request), schema, productCode, mode);
  reportNotAvailable();
  request.type.clear();
  return request;
}

// Empty when the file opens for reading; else the system's reason
// ("Permission denied").
std::string unreadableReason(const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return std::strerror(errno);
  std::fclose(f);
  return {};
}

// parse.log written as the run goes: text is gathered into blocks of a few
// kilobytes, and a block reaches the file when it is full and whenever the
// engine's meter moves on (each percent of the file), so a run that is
// killed keeps its log up to its last percent while a large run does not
// pay a system call per log line. Text produced before the log's name is
// known (options can rename it) is held until then.
class ParseLogFile {
 public:
  ParseLogFile() = default;
  ParseLogFile(const ParseLogFile&) = delete;
  ParseLogFile& operator=(const ParseLogFile&) = delete;
  ~ParseLogFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  void append(std::string_view text) {
    if (kept_.size() < kKeptBytes) kept_.append(text.substr(0, kKeptBytes - kept_.size()));
    pending_ += text;
    if (opened_ && pending_.size() >= kBlockBytes) flush();
  }
  // Writes what is gathered.
  void flush() {
    if (!opened_ || pending_.empty()) return;
    write(pending_);
    pending_.clear();
  }
  // Creates (empties) the file and writes what was held.
  void open(const fs::path& file) {
    if (opened_) return;
    opened_ = true;
    path_ = file;
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) error_ = std::error_code(errno, std::generic_category());
    flush();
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

void setParserDialog(ParserDialogFunction dialog) { dialogSlot() = dialog; }
void setDialogRunWork(DialogRunWorkFunction runWork) { runWorkSlot() = runWork; }
ParserDialogFunction parserDialog() { return dialogSlot(); }

ParseRequest completeParseRequest(ParseRequest request, const std::string& optionsText, const std::string& schema) {
  request.type = "X12,ODBC";
  std::string options = "SCHEMA=" + schema;
  if (!blank(optionsText)) options += "," + optionsText;
  request.options = options;
  return request;
}

std::vector<std::string> folderFileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(resolveUserPath(folder), ec);
  if (ec) return names;
  for (const fs::directory_entry& entry : it) {
    std::error_code typeError;
    if (entry.is_regular_file(typeError)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

RequestOptions readParseOptions(const std::string& options, std::vector<std::string>* events) {
  auto event = [&](std::string text) {
    if (events) events->push_back(std::move(text));
  };
  return readRequestOptions(options, [&](OptionKeyword keyword, std::string_view value) {
    switch (keyword) {
      case OptionKeyword::MapLog: event("Map Log ON."); break;
      case OptionKeyword::DeleteSource: event("Delete Source File Set to Yes."); break;
      case OptionKeyword::ErrorFiles: event("Error Files Set to Yes."); break;
      case OptionKeyword::Debug: event("Debug is on."); break;
      case OptionKeyword::DefaultMapPath: event("DefaultMapPath = "); break;
      case OptionKeyword::MapPath: event("MapPath = "); break;
      case OptionKeyword::Map: event("Map = "); break;
      case OptionKeyword::ParseLog:
        event("Parselog = ");
        event("Parse Log Set to : " + std::string(value));
        break;
      default: break;  // read by the engine or the hub, not announced here
    }
  });
}

std::string parseLogHeader(const std::string& productCode) {
  std::string header = "Vexa Software Model " + productCode + " " + productTitle(productCode) + " Log\r\n";
  header += "Started " + logDate() + "  " + logClock() + "\r\n";
  header += "Parser Version Number : " + std::string(kVersion) + "\r\n";
  header += "   Sub Version Number : " + std::string(kVersion) + "\r\n";
  header += "\r\n";
  return header;
}

std::string runParseRequest(const std::string& productCode, const std::string& type, const std::string& source,
                            const std::string& destination, const std::string& options,
                            const std::string& workingFolder, const std::string& startFolder, RunnerMode mode,
                            const std::string& schema) {
  RunModeScope runMode;
  ParseLogFile log;
  log.append(parseLogHeader(productCode));
  auto event = [&log](const std::string& text) { log.append(engineLogLine(text)); };
  std::vector<std::string> failures;
  auto failure = [&](const std::string& text) {
    event(text);
    failures.push_back(text);
  };

  ParseRequest request{type, source, destination, options, std::string(), std::string()};
  std::string runSchema(trimBlanks(schema));
  // The dialog tells a blank source itself ("Source File or Folder Required.").
  const bool dialogTellsBlankSource = mode != RunnerMode::WithoutDialog;
  // A run that the dialog started works with the windows open: its engine
  // calls go to the installed run-work function.
  bool fromDialog = false;
  if (mode == RunnerMode::WithDialog) {
    fromDialog = dialogSlot() != nullptr;
    request = completeWithDialog(startFolder, workingFolder, std::move(request), runSchema, productCode, mode);
    mode = RunnerMode::WithoutDialog;
  } else if (blank(request.type) || blank(request.source)) {
    event("Parameter 1 and 2 are empty. Start User Interface ");
    fromDialog = mode != RunnerMode::WithoutDialog && dialogSlot() != nullptr;
    request = completeWithDialog(startFolder, workingFolder, std::move(request), runSchema, productCode, mode);
  }

  std::string logFile = "parse.log";
  if (matchesKey(request.type, "X12,ODBC")) {
    const std::string sourceText(trimBlanks(request.source));
    std::error_code ec;
    const fs::path sourcePath = resolveUserPath(sourceText);
    const bool isFile = !sourceText.empty() && fs::is_regular_file(sourcePath, ec);
    const bool isFolder = !sourceText.empty() && fs::is_directory(sourcePath, ec);
    std::vector<std::string> files;
    bool parse = false;
    if (isFile) {
      event("The source is a file.");
      event("Source File : " + request.source);
      files.push_back(sourceText);
      parse = true;
    }
    if (isFolder) {
      if (isFile) {
        event("Folder and File have same Name.");
        event("Source : " + request.source);
        parse = false;
      } else {
        event("The source is a Folder.");
        event("Source Folder : " + request.source);
        for (const std::string& name : folderFileNames(sourceText)) files.push_back(sourceText + "/" + name);
        parse = true;
      }
    }
    if (sourceText.empty() && dialogTellsBlankSource) {
      // Already told by the dialog: the run fails without a second alert.
      event("<ERROR> No source file or folder given.");
      markRunFailed(1);
    } else if (sourceText.empty()) {
      failure("<ERROR> No source file or folder given.");
    } else if (!isFile && !isFolder) {
      if (fs::exists(sourcePath, ec))
        failure("<ERROR> Source is neither a regular file nor a folder : " + sourceText);
      else
        failure("<ERROR> Source file or folder not found : " + sourceText);
    }

    std::vector<std::string> optionEvents;
    const RequestOptions parsed = readParseOptions(request.options, &optionEvents);
    for (const std::string& text : optionEvents) event(text);
    if (parsed.schemaGiven) runSchema = parsed.schema;
    if (!parsed.parseLog.empty()) logFile = parsed.parseLog;
    log.open(resolveUserPath(logFile));

    if (parse && !runSchema.empty() && !fs::is_regular_file(resolveUserPath(runSchema), ec)) {
      failure("<ERROR> Database schema not found : " + runSchema);
    }

    state().parseFileIndex = 0;
    // The run's tables are opened once for all its files, not per file.
    RunTableSessions tableSessions;
    auto runWork = [&](const std::function<void()>& work) {
      if (fromDialog && runWorkSlot())
        runWorkSlot()(work);
      else
        work();
    };
    if (parse) {
      for (const std::string& file : files) {
        ++state().parseFileIndex;
        const std::string unreadable = unreadableReason(resolveUserPath(file));
        if (!unreadable.empty()) {
          failure("<ERROR> Source file cannot be read : " + file + " (" + unreadable + ")");
          continue;
        }
        ParseEngineArgs args;
        args.productCode = productCode;
        args.request = request;
        args.request.source = file;
        args.debugText = parsed.debug ? "DEBUG" : "";
        args.map = parsed.map;
        args.parseLogName = logFile;
        args.errorFileFlag = parsed.errorFiles;
        args.mapLogFlag = parsed.mapLog;
        args.meterMode = meterModeOfNumber(static_cast<int>(mode));
        args.mapFolder = parsed.mapPath;
        args.defaultMapFolder = parsed.defaultMapPath;
        args.deleteFlag = parsed.deleteSource;
        args.schemaFile = runSchema;
        args.logSink = [&log](std::string_view text) { log.append(text); };
        args.logCheckpoint = [&log] { log.flush(); };
        args.tableSessions = &tableSessions;
        ParseEngineResult result;
        runWork([&] { result = runParseEngine(args); });
        if (!result.ok) {
          for (const std::string& e : result.errors) failures.push_back(file + " : " + e);
          if (result.errors.empty()) failures.push_back(file + " : the parse failed");
        }
      }
    }
    // Closing the tables (a last commit, a last write) can still fail: its
    // lines go to the log before the log closes.
    std::string closingLog;
    bool closed = true;
    runWork([&] { closed = tableSessions.finish(closingLog); });
    log.append(closingLog);
    if (!closed) {
      // The alert names them as the log does.
      const std::size_t before = failures.size();
      for (std::size_t at = 0; at < closingLog.size();) {
        const std::size_t end = std::min(closingLog.find("\r\n", at), closingLog.size());
        if (closingLog.compare(at, 7, "<ERROR>") == 0) failures.push_back(closingLog.substr(at, end - at));
        at = end + 2;
      }
      if (failures.size() == before) failures.push_back("<ERROR> Record could not be written to the tables");
    }
  }

  std::error_code ec;
  log.open(resolveUserPath(logFile));
  if (!log.close(ec)) {
    failures.push_back("<ERROR> The parse log could not be written : " + logFile + " (" + ec.message() + ")");
  }
  if (!failures.empty()) {
    markRunFailed(1);
    if (mode == RunnerMode::WithoutDialog) {
      std::string text;
      for (const std::string& f : failures) text += shortenedForLog(f, kAlertLineBytes) + "\n";
      ui().alert(text);
    }
  }
  return log.takeKept();
}

}  // namespace qv
