// The conversion runner. Where the run departs from the older behaviour it
// does so to keep the user's files safe: a missing destination folder is
// created (never read as a file name), a destination that is a file is
// refused, an output never replaces its own source, and one OUTFILE= for a
// whole folder collects every file's records.
#include "parse/run/conversion_runner.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>

#include "base/identity.h"
#include "base/not_available.h"
#include "base/state.h"
#include "parse/engine/engine.h"
#include "parse/logs/engine_log.h"
#include "parse/records/record_output.h"
#include "parse/run/run_plan.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kToolTitle = "X12 Conversion";
constexpr std::string_view kToolShortTitle = "Conversion";
const std::string kDashes(32, '-');

bool blank(std::string_view text) { return trimBlanks(text).empty(); }

std::string lowerCased(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

ConversionDialogFunction& dialogSlot() {
  static ConversionDialogFunction dialog;
  return dialog;
}

constexpr std::array<ConversionTypeFacts, 8> kTypes{{
    {RequestType::XmlToX12, "XML,X12", "Parse XML to X12.", "", "X12 file Not Created ", true},
    {RequestType::CsvToX12, "CSV,X12", "Parse CSV to X12.", "", "X12 file Not Created ", true},
    {RequestType::X12ToCsv, "X12,CSV", "Parse X12 to CSV.", "csv", "CSV Not Created ", true},
    {RequestType::X12ToXml, "X12,XML", "Parse X12 to XML.", "xml", "XML Not Created ", true},
    {RequestType::XmlToHl7, "XML,HL7", "Parse XML to HL7.", "", "HL7 file Not Created ", false},
    {RequestType::CsvToHl7, "CSV,HL7", "Parse CSV to HL7.", "", "HL7 file Not Created ", false},
    {RequestType::Hl7ToCsv, "HL7,CSV", "Parse HL7 to CSV.", "csv", "CSV Not Created ", false},
    {RequestType::Hl7ToXml, "HL7,XML", "Parse HL7 to XML.", "xml", "XML Not Created ", false},
}};

// True when the file begins with "ISA" (any case), after a UTF-8 byte-order
// mark when there is one.
bool beginsWithIsa(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char bytes[6] = {};
  in.read(bytes, sizeof bytes);
  const std::string head(bytes, static_cast<std::size_t>(in.gcount()));
  const std::string_view text = head.rfind("\xEF\xBB\xBF", 0) == 0 ? std::string_view(head).substr(3) : head;
  return text.size() >= 3 && toUpper(text.substr(0, 3)) == "ISA";
}

std::string joinFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

std::string firstLineOf(const fs::path& file, std::string_view key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::string(trimBlanks(line.substr(key.size())));
  return {};
}

// The system's lines of the log's head, added to text.
void addSystemInformation(std::string& text) {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  // The system's name and release stay for the process's life: asked once.
  static const std::optional<utsname> system = []() -> std::optional<utsname> {
    utsname asked{};
    if (uname(&asked) != 0) return std::nullopt;
    return asked;
  }();
  // The processor's name is read once a process: the kernel makes the
  // whole cpuinfo text, asking every core for its clock, on each read.
  static const std::string cpu = [] {
    std::string name = firstLineOf("/proc/cpuinfo", "model name");
    if (!name.empty() && name.front() == ':') name = std::string(trimBlanks(name.substr(1)));
    if (name.empty()) name = system ? system->machine : "unknown";
    return name;
  }();
  // Neither changes while the process lives.
  static const std::string compiler =
#ifdef __VERSION__
      std::string("C++ ") + __VERSION__;
#else
      "C++";
#endif
  static const std::string operatingSystem =
      system ? std::string(system->sysname) + " " + system->release : std::string("Linux");
  struct sysinfo memory {};
  long long megs = 0, freePercent = 0;
  if (sysinfo(&memory) == 0 && memory.totalram > 0) {
    megs = static_cast<long long>(static_cast<unsigned long long>(memory.totalram) * memory.mem_unit / (1024 * 1024)) + 1;
    freePercent = static_cast<long long>(static_cast<unsigned long long>(memory.freeram) * 100 / memory.totalram);
  }
  auto line = [&](std::string_view label, std::string_view value, std::string_view after = {}) {
    text += label;
    text += value;
    text += after;
    text += "\r\n";
  };
  const std::string percent = std::to_string(freePercent);
  line("   Parser Version Number : ", kVersion);
  line("      Sub Version Number : ", kVersion);
  line("       Current Directory : ", cwd.native());
  line("           Current Drive : ", cwd.root_path().native());
  line("                CPU type : ", cpu);
  line("         Hardware memory : ", std::to_string(megs), " megs");
  line("   Free System resources : ", percent, " %");
  line("        GDI    resources : ", percent, " %");
  line("        User   resources : ", percent, " %");
  line("        Compiler version : ", compiler);
  line("        Operating System : ", operatingSystem);
}

ParseRequest completeInDialog(const RunRequest& door, ParseRequest request) {
  if (const ConversionDialogFunction& dialog = dialogSlot()) return dialog(door, std::move(request));
  reportNotAvailable();
  request.type.clear();
  return request;
}

}  // namespace

std::optional<ConversionTypeFacts> conversionTypeOf(std::string_view typeText) {
  const RequestType type = requestTypeOf(typeText);
  for (const ConversionTypeFacts& facts : kTypes)
    if (facts.type == type) return facts;
  return std::nullopt;
}

std::string convertedFileName(const std::string& fileName, std::string_view type, bool changeName) {
  if (!changeName) return fileName;
  const std::size_t dot = fileName.find('.');
  if (dot == std::string::npos) return fileName;
  const std::string extension = type.size() > 4 ? lowerCased(type.substr(4, 3)) : std::string();
  return fileName.substr(0, dot) + "." + extension;
}

void setConversionDialog(ConversionDialogFunction dialog) { dialogSlot() = std::move(dialog); }
ConversionDialogFunction conversionDialog() { return dialogSlot(); }

std::optional<std::string> pathWithoutBlanks(std::string_view path) {
  const std::string_view trimmed = path.substr(0, path.find_last_not_of(' ') == std::string_view::npos
                                                      ? 0
                                                      : path.find_last_not_of(' ') + 1);
  if (trimmed.find(' ') != std::string_view::npos) return std::nullopt;
  return std::string(trimmed);
}

std::string conversionLogHeader(const std::string& productCode) {
  std::string header;
  header.reserve(1024);
  for (std::string_view piece : {std::string_view("Vexa Software Model "), std::string_view(productCode),
                                 std::string_view(" "), kToolTitle, std::string_view(" Log\r\n"), kToolShortTitle,
                                 std::string_view(" \r\nStarted ")})
    header += piece;
  header += logDate();
  header += "  ";
  header += logClock();
  header += "\r\n";
  header += kDashes;
  header += "\r\n";
  addSystemInformation(header);
  header += kDashes;
  header += "\r\n";
  return header;
}

std::string conversionLogFooter() {
  std::string footer = kDashes;
  footer += "\r\n\r\nParse Ended   ";
  footer += logDate();
  footer += "  ";
  footer += logClock();
  footer += "\r\n";
  // In the current folder: the run's own folder is never asked for.
  std::error_code ec;
  const fs::path debugLog = "debug.log";
  std::string debugText;
  if (fs::is_regular_file(debugLog, ec) && readWholeFile(debugLog, debugText, ec)) {
    if (!debugText.empty() && debugText.back() == '\x1a') debugText.pop_back();
    footer += debugText + "\r\n\r\n";
  }
  return footer;
}

namespace {

void logFailure(RunLog& log, RunFailures& failures, const std::string& text) {
  log.event(text);
  failures.add(text);
}

// The door: the dialog completes the request when the run was asked with it
// or when its type or source is blank (an older parse.log may then be kept
// at the head of this run's log).
void completeConversionRequest(const RunRequest& door, RunPlan& plan, RunLog& log) {
  // Slot 3 is the destination folder; slot 5 (destination) the output of
  // the file being converted.
  plan.request = ParseRequest{door.texts.type, door.texts.source, door.texts.destination, door.texts.options,
                              door.texts.destination, std::string()};
  plan.mode = door.mode;
  if (plan.mode == RunnerMode::WithDialog) {
    plan.request = completeInDialog(door, std::move(plan.request));
    plan.mode = RunnerMode::WithoutDialog;
  } else if (blank(plan.request.type) || blank(plan.request.source)) {
    log.event("Parameter 1 and 2 are empty. Start User Interface ");
    std::error_code ec;
    const fs::path oldLog = resolveUserPath("parse.log");
    std::string oldText;
    if (fs::is_regular_file(oldLog, ec) &&
        ui().askYesNo("Merge Parse Log?", "There is already a Parse.log. Add to it?", false) &&
        readWholeFile(oldLog, oldText, ec)) {
      if (!oldText.empty() && oldText.back() == '\x1a') oldText.pop_back();
      log.append("\r\n" + oldText + "\r\n");
    }
    plan.request = completeInDialog(door, std::move(plan.request));
  }
}

// 1 for a file, 2 for a folder, 0 when the source is neither; resolved is
// the source as found in its folder.
int classifyConversionSource(const std::string& sourceText, fs::path& resolved, RunLog& log) {
  ResolvedUserPath source = resolveUserPathWithInfo(sourceText);
  resolved = std::move(source.path);
  if (source.isRegularFile()) {
    log.event("The source is a file.");
    log.event("Source File : " + sourceText);
    return 1;
  }
  if (source.isDirectory()) {
    log.event("The source is a Folder.");
    log.event("Source Folder : " + sourceText);
    return 2;
  }
  return 0;
}

// The destination folder: used when it exists, made when it does not and
// the run can go ahead; a file is refused unless OUTFILE= names the output.
// False when the outputs have nowhere to go.
bool prepareDestinationFolder(const std::string& folder, bool mayCreate, const RequestOptions& opts, RunLog& log,
                              RunFailures& failures) {
  if (folder.empty()) return true;
  std::error_code ec;
  const ResolvedUserPath found = resolveUserPathWithInfo(folder);
  const fs::path& folderPath = found.path;
  if (found.isRegularFile()) {
    log.event("The destination file exists.");
    log.event("File : " + folder);
    if (!opts.outFile.empty()) return true;
    logFailure(log, failures, "<ERROR> The destination is a file; a destination folder is needed : " + folder);
    return false;
  }
  if (found.isDirectory()) {
    log.event("Destination Folder exists.");
    log.event("Destination : " + folder);
    return true;
  }
  if (mayCreate) {
    // A destination that does not exist is always a folder: it is made
    // now, so that no output lands in a file of that name.
    // Made now, it is a folder; one that was there already is looked at.
    const bool made = fs::create_directories(folderPath, ec);
    if (!ec && (made || fs::is_directory(folderPath))) {
      log.event("Destination Folder Created.");
      log.event("Destination : " + folder);
      return true;
    }
    log.event("The Destination Folder does Not exist.");
    log.event("Destination : " + folder);
    logFailure(log, failures,
               "<ERROR> The destination folder could not be created : " + folder +
                   (ec ? " (" + ec.message() + ")" : std::string()));
    return false;
  }
  log.event("The Destination Folder does Not exist.");
  log.event("Destination : " + folder);
  return false;
}

// The reason the run cannot go ahead, or empty text.
std::string conversionRefusal(const std::optional<ConversionTypeFacts>& kind, const ParseRequest& request,
                              int sourceClass, bool mapMissing) {
  if (!kind) return "<ERROR> Conversion type not known : " + request.type;
  if (!kind->supported)
    return "<ERROR> " + std::string(kind->key) + " conversion is not supported in this build; nothing converted.";
  if (sourceClass == 0) return "<ERROR> Source file or folder not found : " + request.source;
  if (mapMissing) return "<ERROR> A CSV or XML source needs the MAP= option naming its parser map; nothing converted.";
  return {};
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code e;
  return fs::weakly_canonical(resolveUserPath(a), e) == fs::weakly_canonical(resolveUserPath(b), e);
}

// The files of the run and the output named for each: one file, or the
// files of a folder (X12 files only for an X12 source) whose outputs may be
// replaced (OW) or are passed over when they exist.
void listConversionFiles(RunPlan& plan, const ConversionTypeFacts& kind, const RequestOptions& opts,
                         int sourceClass, const fs::path& sourceFound, RunLog& log) {
  const std::string& folder = plan.request.slot3;
  const std::string& sourceText = plan.request.source;
  auto outputOf = [&](const std::string& fileName) {
    return joinFolder(folder, convertedFileName(fileName, kind.key, !opts.retainExtension));
  };
  auto erase = [&](const std::string& file) {
    std::error_code removeError;
    if (fs::is_regular_file(resolveUserPath(file), removeError) && fs::remove(resolveUserPath(file), removeError))
      log.event(" -  Erased : " + file);
  };
  if (sourceClass == 1) {
    const std::string output = outputOf(sourceFound.filename().string());
    log.event("Reading File : " + sourceText);
    log.event("Writing File : " + output);
    plan.files.push_back({sourceText, output});
    return;
  }
  if (opts.overwrite && !opts.outFile.empty()) erase(opts.outFile);
  // Names cut at their first "." can meet ("a.one.837" and "a.two.837" both
  // give "a.csv"): a later file never takes an output an earlier file of
  // this run writes; it gets its name with the last extension changed, and
  // a number when that is taken too.
  std::set<std::string> taken;
  auto keyOf = [](const std::string& path) { return toUpper(resolveUserPath(path).lexically_normal().string()); };
  auto freeOutputOf = [&](const std::string& name) {
    std::string output = outputOf(name);
    if (!opts.outFile.empty() || !taken.count(keyOf(output))) return output;
    const std::string extension = kind.key.size() > 4 ? lowerCased(kind.key.substr(4, 3)) : std::string();
    const std::string whole = opts.retainExtension ? name : withExtension(name, extension, false);
    output = joinFolder(folder, whole);
    const std::size_t dot = whole.rfind('.');
    for (int n = 2; taken.count(keyOf(output)); ++n)
      output = joinFolder(folder, dot == std::string::npos ? whole + "_" + std::to_string(n)
                                                           : whole.substr(0, dot) + "_" + std::to_string(n) +
                                                                 whole.substr(dot));
    log.event("Output name already used in this run : " + outputOf(name) + " ; written as : " + output);
    return output;
  };
  for (const std::string& name : folderFileNames(sourceText)) {
    const std::string file = joinFolder(sourceText, name);
    if (readsX12(kind.type) && !beginsWithIsa(resolveUserPath(file))) continue;
    log.event(" -  Dir/ File: " + file);
    const std::string output = freeOutputOf(name);
    if (opts.outFile.empty()) {
      if (opts.overwrite && !sameFile(output, file)) erase(output);
      std::error_code ec;
      if (fs::exists(resolveUserPath(output), ec) && !sameFile(output, file)) {
        log.event("File Exists : " + output);
        continue;
      }
    }
    log.event("Reading File : " + file);
    log.event("Writing File : " + output);
    taken.insert(keyOf(output));
    plan.files.push_back({file, output});
  }
}

// The outputs as the engine writes them: CE changes the extension, and
// OUTFILE= names one output for every file.
void settleOutputNames(RunPlan& plan) {
  for (PlannedFile& file : plan.files) {
    if (plan.changeExtension && !plan.changedExtension.empty())
      file.output = withExtension(file.output, std::string(plan.changedExtension), false);
    if (!plan.outFile.empty()) file.output = plan.outFile;
  }
}

void fillConversionEngine(RunPlan& plan, const RequestOptions& opts) {
  ParseEngineArgs& engine = plan.engine;
  engine.productCode = plan.productCode;
  engine.request = plan.request;
  engine.type = plan.type;
  engine.options = opts;
  engine.request.options.clear();  // read once, above: the engine keeps them parsed only
  engine.meterMode = meterModeOfNumber(static_cast<int>(plan.mode));
  // The engine renames (RPMN) inside this folder; "." when outputs go to
  // the current folder.
  engine.destinationFolder = plan.request.slot3.empty() ? std::string(".") : plan.request.slot3;
}

}  // namespace

RunPlan planConversionRun(const RunRequest& door, RunLog& log, RunFailures& failures) {
  std::error_code ec;
  const fs::path debugLog = "debug.log";  // in the current folder
  if (fs::exists(debugLog, ec)) fs::remove(debugLog, ec);
  RunPlan plan;
  plan.kind = RunKind::Conversion;
  plan.productCode = door.productCode;
  completeConversionRequest(door, plan, log);
  ParseRequest& request = plan.request;
  if (blank(request.type)) {
    log.event("Parameter 1 empty. ");
    return plan;
  }
  if (blank(request.source)) {
    log.event("Parameter 2 empty.");
    return plan;
  }
  request.source = std::string(trimBlanks(request.source));
  request.slot3 = std::string(trimBlanks(request.slot3));
  const std::optional<ConversionTypeFacts> kind = conversionTypeOf(request.type);
  plan.type = kind ? kind->type : RequestType::Unknown;
  if (kind) log.event(kind->logLine);

  std::vector<std::string> optionEvents;
  const RequestOptions opts = readRunOptions(RunKind::Conversion, request.options, &optionEvents);
  for (const std::string& text : optionEvents) log.event(text);
  if (!opts.parseLog.empty()) plan.logFile = opts.parseLog;

  fs::path sourceFound;
  const int sourceClass = classifyConversionSource(request.source, sourceFound, log);
  // The engine finds a map from the GS08 of an X12 file; a CSV or XML file
  // has none, so its map must be named.
  const bool mapMissing = kind && writesX12(kind->type) && blank(opts.map);
  const bool destinationUsable = prepareDestinationFolder(
      request.slot3, sourceClass != 0 && kind && kind->supported && !mapMissing, opts, log, failures);

  log.event("Type Paramter : " + request.type);
  log.event("Source Parameter : " + request.source);
  log.event("Destination Parameter : " + request.slot3);
  log.event("Options Paramter : " + request.options);
  log.event("Destination Control : " + std::to_string(sourceClass));

  if (const std::string refusal = conversionRefusal(kind, request, sourceClass, mapMissing); !refusal.empty()) {
    logFailure(log, failures, refusal);
    return plan;
  }
  if (!destinationUsable) return plan;

  plan.outFile = opts.outFile;
  plan.overwrite = opts.overwrite;
  plan.changeExtension = opts.changeExtension;
  plan.changedExtension = kind->ceExtension;
  plan.notCreatedLine = kind->notCreatedLine;
  listConversionFiles(plan, *kind, opts, sourceClass, sourceFound, log);
  settleOutputNames(plan);
  fillConversionEngine(plan, opts);
  plan.runnable = true;
  return plan;
}

}  // namespace qv
