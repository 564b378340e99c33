// The plan of a tables run: the request completed at the door, its source
// expanded into files, its options read once.
#include "parse/run/run_plan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/not_available.h"
#include "base/state.h"
#include "parse/logs/engine_log.h"
#include "parse/run/runner.h"
#include "platform/files/files.h"

namespace qv {

std::vector<std::string> RunFailures::otherThanDroppedLines() const {
  std::vector<std::string> out;
  for (const std::string& t : texts)
    if (std::find(droppedLines.begin(), droppedLines.end(), t) == droppedLines.end()) out.push_back(t);
  return out;
}


namespace fs = std::filesystem;

namespace {

bool blank(std::string_view text) { return trimBlanks(text).empty(); }

// What each run says when it meets a keyword; an empty line: the run does
// not announce it (the engine or the hub reads it, or the run ignores it).
struct OptionAnnouncement {
  OptionKeyword keyword;
  std::string_view tablesLine;
  std::string_view conversionLine;
};
constexpr OptionAnnouncement kAnnouncements[] = {
    {OptionKeyword::RetainExtension, "", "Retain File Extension."},
    {OptionKeyword::Merge, "", "Merge Files Set to Yes."},
    {OptionKeyword::Overwrite, "", "Overwrite Files Set to Yes."},
    {OptionKeyword::RenameWithMap, "", "Rename with Prefix Map Name."},
    {OptionKeyword::MapLog, "Map Log ON.", "Map Log ON."},
    {OptionKeyword::HeaderLine, "", "Header On File Set to Yes."},
    {OptionKeyword::DeleteSource, "Delete Source File Set to Yes.", "Delete Source File Set to Yes."},
    {OptionKeyword::ChangeExtension, "", "Convert destination File Extesion."},
    {OptionKeyword::SegmentBreaks, "", "Add CR/LF to end of X12 Segment."},
    {OptionKeyword::ErrorFiles, "Error Files Set to Yes.", "Error Files Set to Yes."},
    {OptionKeyword::Debug, "Debug is on.", "Debug is on."},
    {OptionKeyword::DefaultMapPath, "DefaultMapPath = ", "DefaultMapPath = "},
    {OptionKeyword::MapPath, "MapPath = ", "MapPath = "},
    {OptionKeyword::Map, "Map = ", "Map = "},
    {OptionKeyword::OutFile, "", "OutFile = "},
    {OptionKeyword::ParseLog, "Parselog = ", "Parselog = "},
};

void logFailure(RunLog& log, RunFailures& failures, const std::string& text) {
  log.event(text);
  failures.add(text);
}

ParseRequest completeWithDialog(const RunRequest& door, ParseRequest request, const std::string& schema,
                                RunnerMode mode) {
  if (mode == RunnerMode::WithoutDialog) {
    const std::string optionsText = request.options;
    return completeParseRequest(std::move(request), optionsText, schema);
  }
  if (const ParserDialogFunction dialog = parserDialog()) return dialog(door, std::move(request), schema);
  reportNotAvailable();
  request.type.clear();
  return request;
}

// The door: the dialog completes the request when the run was asked with it
// or when its type or source is blank.
void completeTablesRequest(const RunRequest& door, const std::string& schema, RunPlan& plan, RunLog& log) {
  plan.request = ParseRequest{door.texts.type, door.texts.source, door.texts.destination, door.texts.options,
                              std::string(), std::string()};
  plan.mode = door.mode;
  if (plan.mode == RunnerMode::WithDialog) {
    plan.fromDialog = static_cast<bool>(parserDialog());
    plan.request = completeWithDialog(door, std::move(plan.request), schema, plan.mode);
    plan.mode = RunnerMode::WithoutDialog;
  } else if (blank(plan.request.type) || blank(plan.request.source)) {
    log.event("Parameter 1 and 2 are empty. Start User Interface ");
    plan.fromDialog = plan.mode != RunnerMode::WithoutDialog && static_cast<bool>(parserDialog());
    plan.request = completeWithDialog(door, std::move(plan.request), schema, plan.mode);
  }
  plan.type = requestTypeOf(plan.request.type);
}

// A file, or a folder's files in name order; the reasons nothing is parsed
// are logged. dialogToldBlankSource: the dialog has told the user already.
void listTablesSources(RunPlan& plan, bool dialogToldBlankSource, RunLog& log, RunFailures& failures) {
  const ParseRequest& request = plan.request;
  const std::string sourceText(trimBlanks(request.source));
  // One look-up finds the source and tells what it is.
  const ResolvedUserPath source = resolveUserPathWithInfo(sourceText);
  const bool isFile = !sourceText.empty() && source.isRegularFile();
  const bool isFolder = !sourceText.empty() && source.isDirectory();
  if (isFile) {
    log.event("The source is a file.");
    log.event("Source File : " + request.source);
    plan.files.push_back({sourceText, {}});
    plan.runnable = true;
  }
  if (isFolder) {
    if (isFile) {
      log.event("Folder and File have same Name.");
      log.event("Source : " + request.source);
      plan.runnable = false;
    } else {
      log.event("The source is a Folder.");
      log.event("Source Folder : " + request.source);
      for (const std::string& name : folderFileNames(sourceText)) plan.files.push_back({sourceText + "/" + name, {}});
      plan.runnable = true;
    }
  }
  if (sourceText.empty() && dialogToldBlankSource) {
    // Already told by the dialog: the run fails without a second alert.
    log.event("<ERROR> No source file or folder given.");
    markRunFailed(1);
  } else if (sourceText.empty()) {
    logFailure(log, failures, "<ERROR> No source file or folder given.");
  } else if (!isFile && !isFolder) {
    if (source.exists)
      logFailure(log, failures, "<ERROR> Source is neither a regular file nor a folder : " + sourceText);
    else
      logFailure(log, failures, "<ERROR> Source file or folder not found : " + sourceText);
  }
}

}  // namespace

// The line as engineLogLine makes it, built in the kept buffer.
void RunLog::event(std::string_view text) {
  eventLine_.clear();
  eventLine_ += logClock();
  eventLine_ += " - ";
  eventLine_ += text;
  eventLine_ += "\r\n";
  append(eventLine_);
}

RequestOptions readRunOptions(RunKind kind, std::string_view options, std::vector<std::string>* events) {
  return readRequestOptions(options, [&](OptionKeyword keyword, std::string_view value) {
    if (!events) return;
    for (const OptionAnnouncement& a : kAnnouncements) {
      if (a.keyword != keyword) continue;
      const std::string_view line = kind == RunKind::Tables ? a.tablesLine : a.conversionLine;
      if (!line.empty()) events->emplace_back(line);
      if (!line.empty() && keyword == OptionKeyword::ParseLog)
        events->push_back("Parse Log Set to : " + std::string(value));
      return;
    }
  });
}

std::vector<std::string> folderFileNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(resolveUserPath(folder.string()), ec);
  if (ec) return names;
  for (const fs::directory_entry& entry : it) {
    std::error_code typeError;
    if (entry.is_regular_file(typeError)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

RunPlan planTablesRun(const RunRequest& door, RunLog& log, RunFailures& failures) {
  RunPlan plan;
  plan.kind = RunKind::Tables;
  plan.productCode = door.productCode;
  std::string schema(trimBlanks(door.schema));
  completeTablesRequest(door, schema, plan, log);
  if (!writesTables(plan.type)) return plan;

  listTablesSources(plan, door.mode != RunnerMode::WithoutDialog, log, failures);
  std::vector<std::string> optionEvents;
  const RequestOptions options = readRunOptions(RunKind::Tables, plan.request.options, &optionEvents);
  for (const std::string& text : optionEvents) log.event(text);
  if (options.schemaGiven) schema = options.schema;
  if (!options.parseLog.empty()) plan.logFile = options.parseLog;

  if (plan.runnable && !schema.empty() && !resolveUserPathWithInfo(schema).isRegularFile())
    logFailure(log, failures, "<ERROR> Database schema not found : " + schema);

  ParseEngineArgs& engine = plan.engine;
  engine.productCode = plan.productCode;
  engine.request = plan.request;
  engine.type = plan.type;
  engine.options = options;
  engine.request.options.clear();  // read once, above: the engine keeps them parsed only
  // A tables run writes no output file: nothing to merge into, rename or
  // break into lines.
  engine.options.merge = engine.options.renameWithMap = engine.options.segmentLineBreaks = false;
  engine.meterMode = meterModeOfNumber(static_cast<int>(plan.mode));
  engine.schemaFile = schema;
  engine.downloadFolder = door.downloadFolder.string();
  return plan;
}

}  // namespace qv
