// The Database Parser request runner: completes the request, reads its
// options, expands a source folder and calls the parse engine once per
// file, then writes the run's log whole.
#include "parse/runner.h"

#include <algorithm>
#include <filesystem>

#include "parse/engine.h"
#include "parse/engine_log.h"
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

bool blank(std::string_view text) { return trimBlanks(text).empty(); }

std::string rightTrim(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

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
                                const std::string& separator, ParseRequest request, const std::string& schema,
                                const std::string& productCode, int mode) {
  if (mode == 0) {
    const std::string optionsText = request.options;
    return completeParseRequest(std::move(request), optionsText, schema);
  }
  if (ParserDialogFunction dialog = dialogSlot())
    return dialog(startFolder, workingFolder, separator, std::move(request), schema, productCode, mode);
  reportNotAvailable();
  request.type.clear();
  return request;
}

}  // namespace

void setParserDialog(ParserDialogFunction dialog) { dialogSlot() = dialog; }
ParserDialogFunction parserDialog() { return dialogSlot(); }

ParseRequest completeParseRequest(ParseRequest request, const std::string& optionsText, const std::string& schema) {
  request.type = "X12,ODBC";
  std::string options = "SCHEMA=" + schema;
  if (!blank(optionsText)) options += "," + optionsText;
  request.options = options;
  return request;
}

std::vector<std::string> CTLD61103A(const std::string& folder, const std::string&) {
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

ParseOptions readParseOptions(const std::string& options, std::vector<std::string>* events) {
  ParseOptions out;
  auto event = [&](std::string text) {
    if (events) events->push_back(std::move(text));
  };
  std::string_view rest = options;
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t comma = rest.find(',', start);
    const std::string_view token = rest.substr(start, comma == std::string_view::npos ? comma : comma - start);
    start = comma == std::string_view::npos ? rest.size() + 1 : comma + 1;
    const std::string upper = toUpper(token);
    auto valueAfter = [&](std::string_view keyword) { return std::string(trimBlanks(token.substr(keyword.size()))); };
    if (matchesKey(upper, "MAPLOG")) {
      out.mapLog = true;
      event("Map Log ON.");
    } else if (rightTrim(upper) == "DS") {
      out.deleteSource = true;
      event("Delete Source File Set to Yes.");
    } else if (matchesKey(upper, "ERR")) {
      out.errorFiles = true;
      event("Error Files Set to Yes.");
    } else if (matchesKey(upper, "DEBUG")) {
      out.debug = true;
      event("Debug is on.");
    } else if (matchesKey(upper, "DEFAULTMAPPATH=")) {
      out.defaultMapPath = valueAfter("DEFAULTMAPPATH=");
      event("DefaultMapPath = ");
    } else if (matchesKey(upper, "MAPPATH=")) {
      out.mapPath = valueAfter("MAPPATH=");
      event("MapPath = ");
    } else if (matchesKey(upper, "MAP=")) {
      out.map = valueAfter("MAP=");
      event("Map = ");
    } else if (matchesKey(upper, "PARSELOG=")) {
      out.parseLog = valueAfter("PARSELOG=");
      event("Parselog = ");
      event("Parse Log Set to : " + out.parseLog);
    } else if (matchesKey(upper, "SCHEMA=")) {
      out.schemaGiven = true;
      out.schema = valueAfter("SCHEMA=");
    }
  }
  return out;
}

std::string parseLogHeader(const std::string& productCode) {
  std::string header = "Vexa Software Model " + productCode + " " + productTitle(productCode) + " Log\r\n";
  header += "Started " + logDate() + "  " + logClock() + "\r\n";
  header += "Parser Version Number : " + std::string(kVersion) + "\r\n";
  header += "   Sub Version Number : " + std::string(kVersion) + "\r\n";
  header += "\r\n";
  return header;
}

std::string CTLD61203(const std::string& productCode, const std::string& type, const std::string& source,
                      const std::string& destination, const std::string& options, const std::string& workingFolder,
                      const std::string& startFolder, const std::string& pathSeparator, int mode,
                      const std::string& schema) {
  RunModeScope runMode;
  std::string log = parseLogHeader(productCode);
  auto event = [&log](const std::string& text) { log += engineLogLine(text); };
  std::vector<std::string> failures;
  auto failure = [&](const std::string& text) {
    event(text);
    failures.push_back(text);
  };

  ParseRequest request{type, source, destination, options, std::string(), std::string()};
  std::string runSchema(trimBlanks(schema));
  if (mode == 3) {
    request = completeWithDialog(startFolder, workingFolder, pathSeparator, std::move(request), runSchema,
                                 productCode, mode);
    mode = 0;
  } else if (blank(request.type) || blank(request.source)) {
    event("Parameter 1 and 2 are empty. Start User Interface ");
    request = completeWithDialog(startFolder, workingFolder, pathSeparator, std::move(request), runSchema,
                                 productCode, mode);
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
        for (const std::string& name : CTLD61103A(sourceText, pathSeparator))
          files.push_back(sourceText + pathSeparator + name);
        parse = true;
      }
    }
    if (!isFile && !isFolder) failure("<ERROR> Source file or folder not found : " + sourceText);

    std::vector<std::string> optionEvents;
    const ParseOptions parsed = readParseOptions(request.options, &optionEvents);
    for (const std::string& text : optionEvents) event(text);
    if (parsed.schemaGiven) runSchema = parsed.schema;
    if (!parsed.parseLog.empty()) logFile = parsed.parseLog;

    if (parse && !runSchema.empty() && !fs::is_regular_file(resolveUserPath(runSchema), ec)) {
      failure("<ERROR> Database schema not found : " + runSchema);
    }

    state().parseFileIndex = 0;
    if (parse) {
      for (const std::string& file : files) {
        ++state().parseFileIndex;
        ParseEngineArgs args;
        args.productCode = productCode;
        args.request = request;
        args.request.source = file;
        args.debugText = parsed.debug ? "DEBUG" : "";
        args.map = parsed.map;
        args.parseLogName = logFile;
        args.errorFileFlag = parsed.errorFiles;
        args.mapLogFlag = parsed.mapLog;
        args.meterMode = meterModeOfNumber(mode);
        args.mapFolder = parsed.mapPath;
        args.defaultMapFolder = parsed.defaultMapPath;
        args.deleteFlag = parsed.deleteSource;
        args.schemaFile = runSchema;
        const GuideIdentifiers ids = readGuideIdentifiers(resolveUserPath(file));
        RecordTransactionScope scope({ids.st01, claimTypeOfGuide(ids)});
        const ParseEngineResult result = runParseEngine(args);
        log += result.log;
        if (!result.ok) {
          for (const std::string& e : result.errors) failures.push_back(file + " : " + e);
          if (result.errors.empty()) failures.push_back(file + " : the parse failed");
        }
      }
    }
  }

  std::error_code ec;
  if (!replaceFile(resolveUserPath(logFile), log + '\x1a', ec)) {
    failures.push_back("<ERROR> The parse log could not be written : " + logFile + " (" + ec.message() + ")");
  }
  if (!failures.empty()) {
    markRunFailed(1);
    if (mode == 0) {
      std::string text;
      for (const std::string& f : failures) text += f + "\n";
      ui().alert(text);
    }
  }
  return log;
}

}  // namespace qv
