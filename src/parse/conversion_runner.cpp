// The conversion runner. Where the run departs from the older behaviour it
// does so to keep the user's files safe: a missing destination folder is
// created (never read as a file name), a destination that is a file is
// refused, an output never replaces its own source, and one OUTFILE= for a
// whole folder collects every file's records.
#include "parse/conversion_runner.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/identity.h"
#include "base/not_available.h"
#include "base/state.h"
#include "parse/engine.h"
#include "parse/engine_log.h"
#include "parse/record_output.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The long title goes into the first line of the log header and the short one into the second.
constexpr std::string_view kToolTitle = "X12 Conversion";
constexpr std::string_view kToolShortTitle = "Conversion";
// A rule of 32 dashes that frames the system block of the header and opens the footer.
const std::string kDashes(32, '-');

// True for empty text and for text of blanks only, so a parameter of spaces counts as missing.
bool blank(std::string_view text) { return trimBlanks(text).empty(); }

// Lowers ASCII letters only; every other byte passes unchanged, so the result keeps the input's
// length.
std::string lowerCased(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The one registered dialog, held in a function-local static so it exists before first use; it
// stays nullptr until setConversionDialog stores one.
ConversionDialogFunction& dialogSlot() {
  static ConversionDialogFunction dialog = nullptr;
  return dialog;
}

// One entry per conversion type, searched in this order by conversionTypeOf. As read below, each
// holds the type, its key, its log line, the extension CE gives, the line logged when an overwrite
// is declined, and whether this build converts it. X12 and HL7 targets have no CE extension, and
// the HL7 types are known but unsupported, so they end with a clear error instead of an
// unknown-type one.
constexpr std::array<ConversionTypeFacts, 8> kTypes{{
    {ConversionType::XmlToX12, "XML,X12", "Parse XML to X12.", "", "X12 file Not Created ", true},
    {ConversionType::CsvToX12, "CSV,X12", "Parse CSV to X12.", "", "X12 file Not Created ", true},
    {ConversionType::X12ToCsv, "X12,CSV", "Parse X12 to CSV.", "csv", "CSV Not Created ", true},
    {ConversionType::X12ToXml, "X12,XML", "Parse X12 to XML.", "xml", "XML Not Created ", true},
    {ConversionType::XmlToHl7, "XML,HL7", "Parse XML to HL7.", "", "HL7 file Not Created ", false},
    {ConversionType::CsvToHl7, "CSV,HL7", "Parse CSV to HL7.", "", "HL7 file Not Created ", false},
    {ConversionType::Hl7ToCsv, "HL7,CSV", "Parse HL7 to CSV.", "csv", "CSV Not Created ", false},
    {ConversionType::Hl7ToXml, "HL7,XML", "Parse HL7 to XML.", "xml", "XML Not Created ", false},
}};

// The option keywords in the order they are tested.
enum class ConversionKeyword {
  // Order matters: readConversionOptions applies only the first keyword that matches a token.
  Retain, Merge, Overwrite, RenameWithMap, MapLog, Header, DeleteSource, ChangeExtension, LineBreaks, ErrorFiles,
  Debug, DefaultMapPath, MapPath, Map, OutFile, ParseLog,
};
// A keyword's enum value, its token as written in the options text, and the line logged when it is
// seen.
struct KeywordFacts {
  ConversionKeyword keyword;
  std::string_view token;
  std::string_view logLine;
};
// Tokens ending in '=' carry a value, taken from the rest of the token; the others are plain
// flags.
constexpr std::array<KeywordFacts, 16> kKeywords{{
    {ConversionKeyword::Retain, "RE", "Retain File Extension."},
    {ConversionKeyword::Merge, "MF", "Merge Files Set to Yes."},
    {ConversionKeyword::Overwrite, "OW", "Overwrite Files Set to Yes."},
    {ConversionKeyword::RenameWithMap, "RPMN", "Rename with Prefix Map Name."},
    {ConversionKeyword::MapLog, "MAPLOG", "Map Log ON."},
    {ConversionKeyword::Header, "HO", "Header On File Set to Yes."},
    {ConversionKeyword::DeleteSource, "DS", "Delete Source File Set to Yes."},
    {ConversionKeyword::ChangeExtension, "CE", "Convert destination File Extesion."},
    {ConversionKeyword::LineBreaks, "CR", "Add CR/LF to end of X12 Segment."},
    {ConversionKeyword::ErrorFiles, "ERR", "Error Files Set to Yes."},
    {ConversionKeyword::Debug, "DEBUG", "Debug is on."},
    {ConversionKeyword::DefaultMapPath, "DEFAULTMAPPATH=", "DefaultMapPath = "},
    {ConversionKeyword::MapPath, "MAPPATH=", "MapPath = "},
    {ConversionKeyword::Map, "MAP=", "Map = "},
    {ConversionKeyword::OutFile, "OUTFILE=", "OutFile = "},
    {ConversionKeyword::ParseLog, "PARSELOG=", "Parselog = "},
}};

// True when the file begins with "ISA" (any case), after a UTF-8 byte-order
// mark when there is one.
bool beginsWithIsa(const fs::path& file) {
  // Binary mode, so a byte-order mark is read as it is.
  std::ifstream in(file, std::ios::binary);
  char bytes[6] = {};
  // At most six bytes: three for a mark and three for the letters; on a shorter file gcount keeps
  // the unread bytes out of head.
  in.read(bytes, sizeof bytes);
  const std::string head(bytes, static_cast<std::size_t>(in.gcount()));
  // With a mark only three bytes remain, exactly the three the test needs.
  const std::string_view text = head.rfind("\xEF\xBB\xBF", 0) == 0 ? std::string_view(head).substr(3) : head;
  return text.size() >= 3 && toUpper(text.substr(0, 3)) == "ISA";
}

// An empty folder gives the bare name, taken relative to the current folder.
std::string joinFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Returns the rest of the first line that starts with key, trimmed; empty when the file cannot be
// opened or no line matches.
std::string firstLineOf(const fs::path& file, std::string_view key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::string(trimBlanks(line.substr(key.size())));
  return {};
}

// Builds the labelled block of the log header; each value falls back instead of failing: an empty
// folder on error, the machine name and then "unknown" for the CPU, zero for memory.
std::string systemInformation() {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  utsname info{};
  const bool named = uname(&info) == 0;
  std::string cpu = firstLineOf("/proc/cpuinfo", "model name");
  // In /proc/cpuinfo the name follows a colon after the key, so the colon and the blanks after it
  // are dropped.
  if (!cpu.empty() && cpu.front() == ':') cpu = std::string(trimBlanks(cpu.substr(1)));
  if (cpu.empty()) cpu = named ? info.machine : "unknown";
  struct sysinfo memory {};
  long long megs = 0, freePercent = 0;
  if (sysinfo(&memory) == 0 && memory.totalram > 0) {
    // Total memory in MiB, rounded down, plus one: 8 GiB gives 8192 + 1 = 8193 megs.
    megs = static_cast<long long>(static_cast<unsigned long long>(memory.totalram) * memory.mem_unit / (1024 * 1024)) + 1;
    // Free memory as a truncated whole percent: 3 GiB free of 8 GiB gives 37.
    freePercent = static_cast<long long>(static_cast<unsigned long long>(memory.freeram) * 100 / memory.totalram);
  }
  // The same free-memory percent fills all three resource lines below.
  const std::string percent = std::to_string(freePercent) + " %";
  std::string text;
  // Appends label, value and CR LF, the line end used throughout the log.
  auto line = [&](std::string_view label, const std::string& value) {
    text += label;
    text += value;
    text += "\r\n";
  };
  line("   Parser Version Number : ", kVersion);
  line("      Sub Version Number : ", kVersion);
  line("       Current Directory : ", cwd.string());
  line("           Current Drive : ", cwd.root_path().string());
  line("                CPU type : ", cpu);
  line("         Hardware memory : ", std::to_string(megs) + " megs");
  line("   Free System resources : ", percent);
  line("        GDI    resources : ", percent);
  line("        User   resources : ", percent);
#ifdef __VERSION__
  // The compiler's own version string, when it defines __VERSION__.
  line("        Compiler version : ", std::string("C++ ") + __VERSION__);
#else
  line("        Compiler version : ", "C++");
#endif
  // Falls back to "Linux" when uname failed.
  line("        Operating System : ", named ? std::string(info.sysname) + " " + info.release : std::string("Linux"));
  return text;
}

// Hands the request to the registered dialog and returns what it completes. Without one it reports
// that the dialog is not available and clears the type, so the run stops at the "Parameter 1
// empty." check and still saves its log.
ParseRequest completeInDialog(const std::string& startFolder, const std::string& workingFolder,
                              ParseRequest request) {
  if (ConversionDialogFunction dialog = dialogSlot()) return dialog(startFolder, workingFolder, std::move(request));
  reportNotAvailable();
  request.type.clear();
  return request;
}

}  // namespace

// Trims and upper-cases the text, then returns the first entry of kTypes whose key matchesKey
// accepts; empty or unmatched text gives nullopt, which the runner logs as an unknown type.
std::optional<ConversionTypeFacts> conversionTypeOf(std::string_view typeText) {
  const std::string upper = toUpper(trimBlanks(typeText));
  if (upper.empty()) return std::nullopt;
  for (const ConversionTypeFacts& facts : kTypes)
    if (matchesKey(upper, facts.key)) return facts;
  return std::nullopt;
}

// Splits the options at commas and sets the option of each recognised token; unmatched and empty
// tokens are ignored, and a later token of the same keyword replaces an earlier value. When events
// is given, each recognised token's log line is added in order, for the runner to copy into the
// parse log.
ConversionOptions readConversionOptions(std::string_view options, std::vector<std::string>* events) {
  ConversionOptions out;
  auto event = [&](std::string text) {
    if (events) events->push_back(std::move(text));
  };
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = options.find(',', start);
    // For the last token the length is npos, which takes the rest of the text.
    const std::string_view raw = options.substr(start, comma == std::string_view::npos ? comma : comma - start);
    const std::string_view token = trimBlanks(raw);
    const std::string upper = toUpper(token);
    for (const KeywordFacts& k : kKeywords) {
      // Empty tokens, from ",," or a trailing comma, never match.
      if (upper.empty() || !matchesKey(upper, k.token)) continue;
      // DS deletes files: only the whole token asks for it ("DSN=..." does not).
      if (k.keyword == ConversionKeyword::DeleteSource && upper != "DS") continue;
      // Flags ignore the value; for the '=' keywords it is the rest of the token, so "MAP= x.map"
      // gives "x.map".
      const std::string value(trimBlanks(token.substr(k.token.size())));
      event(std::string(k.logLine));
      switch (k.keyword) {
        case ConversionKeyword::Retain: out.retainExtension = true; break;
        case ConversionKeyword::Merge: out.merge = true; break;
        case ConversionKeyword::Overwrite: out.overwrite = true; break;
        case ConversionKeyword::RenameWithMap: out.renameWithMap = true; break;
        case ConversionKeyword::MapLog: out.mapLog = true; break;
        case ConversionKeyword::Header: out.header = true; break;
        case ConversionKeyword::DeleteSource: out.deleteSource = true; break;
        case ConversionKeyword::ChangeExtension: out.changeExtension = true; break;
        case ConversionKeyword::LineBreaks: out.segmentLineBreaks = true; break;
        case ConversionKeyword::ErrorFiles: out.errorFiles = true; break;
        case ConversionKeyword::Debug: out.debug = true; break;
        case ConversionKeyword::DefaultMapPath: out.defaultMapPath = value; break;
        case ConversionKeyword::MapPath: out.mapPath = value; break;
        case ConversionKeyword::Map: out.map = value; break;
        case ConversionKeyword::OutFile: out.outFile = value; break;
        case ConversionKeyword::ParseLog:
          out.parseLog = value;
          // PARSELOG= adds a second event naming the log file.
          event("Parse Log Set to : " + value);
          break;
      }
      // Only the first matching keyword applies to a token.
      break;
    }
    // The last token has been read when no comma follows.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

// Replaces everything from the first dot with the lower-cased target of the type key: "claims.txt"
// with "X12,CSV" gives "claims.csv", and "a.b.txt" gives "a.csv". A name without a dot, or
// changeName false, comes back unchanged; a key of four characters or fewer gives an empty
// extension.
std::string convertedFileName(const std::string& fileName, std::string_view type, bool changeName) {
  if (!changeName) return fileName;
  const std::size_t dot = fileName.find('.');
  if (dot == std::string::npos) return fileName;
  const std::string extension = type.size() > 4 ? lowerCased(type.substr(4, 3)) : std::string();
  return fileName.substr(0, dot) + "." + extension;
}

// Stores the dialog used by later runs; nullptr removes it.
void setConversionDialog(ConversionDialogFunction dialog) { dialogSlot() = dialog; }
ConversionDialogFunction conversionDialog() { return dialogSlot(); }

// Drops trailing spaces, then refuses a path that still holds one: "out  " gives "out", "my out"
// gives nullopt, and spaces only give empty text.
std::optional<std::string> pathWithoutBlanks(std::string_view path) {
  const std::string_view trimmed = path.substr(0, path.find_last_not_of(' ') == std::string_view::npos
                                                      ? 0
                                                      : path.find_last_not_of(' ') + 1);
  if (trimmed.find(' ') != std::string_view::npos) return std::nullopt;
  return std::string(trimmed);
}

// The log's opening: a title line with the product code, the short title, the start date and time,
// then the system block between dashed rules, every line ending in CR LF.
std::string conversionLogHeader(const std::string& productCode) {
  std::string header = "Vexa Software Model " + productCode + " " + std::string(kToolTitle) + " Log\r\n";
  header += std::string(kToolShortTitle) + " \r\n";
  header += "Started " + logDate() + "  " + logClock() + "\r\n";
  header += kDashes + "\r\n";
  header += systemInformation();
  header += kDashes + "\r\n";
  return header;
}

std::string runConversionRequest(const std::string& productCode, const std::string& type, const std::string& source,
                                 const std::string& destination, const std::string& options,
                                 const std::string& workingFolder, const std::string& startFolder, RunnerMode mode) {
  std::error_code ec;
  const fs::path debugLog = fs::current_path(ec) / "debug.log";
  // A debug.log left by an earlier run is removed first, so the one appended to the footer can
  // only come from this run.
  if (fs::exists(debugLog, ec)) fs::remove(debugLog, ec);
  std::string log = conversionLogHeader(productCode);
  state().RunMode = 1;
  auto event = [&log](const std::string& text) { log += engineLogLine(text); };
  std::vector<std::string> failures;
  // A failure is logged like any event and also kept for the alert and the failed mark at the end.
  auto failure = [&](const std::string& text) {
    event(text);
    failures.push_back(text);
  };

  // Slot 3 is the destination folder; slot 5 (destination) the output of
  // the file being converted.
  ParseRequest request{type, source, destination, options, destination, std::string()};
  // The mode then becomes WithoutDialog, so the failures of a dialog run are alerted too.
  if (mode == RunnerMode::WithDialog) {
    request = completeInDialog(startFolder, workingFolder, std::move(request));
    mode = RunnerMode::WithoutDialog;
  } else if (blank(request.type) || blank(request.source)) {
    // Without a type or a source the dialog opens; the user may first keep the old parse.log,
    // whose text is copied into this log because saving replaces the file.
    event("Parameter 1 and 2 are empty. Start User Interface ");
    const fs::path oldLog = resolveUserPath("parse.log");
    std::string oldText;
    if (fs::is_regular_file(oldLog, ec) &&
        ui().askYesNo("Merge Parse Log?", "There is already a Parse.log. Add to it?", false) &&
        readWholeFile(oldLog, oldText, ec)) {
      // The old log ends with the byte this run appends when saving; it is dropped so it does not
      // land inside the new text.
      if (!oldText.empty() && oldText.back() == '\x1a') oldText.pop_back();
      log += "\r\n" + oldText + "\r\n";
    }
    request = completeInDialog(startFolder, workingFolder, std::move(request));
  }

  // The footer saves the log under this name; PARSELOG= replaces it below.
  std::string logFile = "parse.log";
  // The steps of one run; any early end goes straight to the footer.
  [&] {
    if (blank(request.type)) {
      event("Parameter 1 empty. ");
      return;
    }
    if (blank(request.source)) {
      event("Parameter 2 empty.");
      return;
    }
    // Blanks around the source or folder would fail the file checks, so both are trimmed before
    // use.
    request.source = std::string(trimBlanks(request.source));
    request.slot3 = std::string(trimBlanks(request.slot3));
    const std::optional<ConversionTypeFacts> kind = conversionTypeOf(request.type);
    // An unknown type is logged later, as an error, after the parameters.
    if (kind) event(std::string(kind->logLine));

    std::vector<std::string> optionEvents;
    const ConversionOptions opts = readConversionOptions(request.options, &optionEvents);
    for (const std::string& text : optionEvents) event(text);
    // Taken at once, so even a run that stops below saves its log under the chosen name.
    if (!opts.parseLog.empty()) logFile = opts.parseLog;

    const std::string& sourceText = request.source;
    const fs::path sourcePath = resolveUserPath(sourceText);
    const bool isFile = fs::is_regular_file(sourcePath, ec);
    const bool isFolder = fs::is_directory(sourcePath, ec);
    // 0 when neither is found, 1 for a file, 2 for a folder; logged as "Destination Control" and
    // it picks single-file or folder mode.
    int sourceClass = 0;
    if (isFile) {
      event("The source is a file.");
      event("Source File : " + sourceText);
      sourceClass = 1;
    } else if (isFolder) {
      event("The source is a Folder.");
      event("Source Folder : " + sourceText);
      sourceClass = 2;
    }

    // The engine finds a map from the GS08 of an X12 file; a CSV or XML file
    // has none, so its map must be named.
    const bool mapMissing = kind &&
                            (kind->type == ConversionType::CsvToX12 || kind->type == ConversionType::XmlToX12) &&
                            blank(opts.map);
    // An empty folder means outputs go to the current folder, and no check is made.
    const std::string& folder = request.slot3;
    const fs::path folderPath = resolveUserPath(folder);
    // Cleared when the destination cannot take outputs. A missing folder is made only when the run
    // will go ahead (source found, type known and supported, map given), so a run that fails
    // leaves no new folder behind.
    bool destinationUsable = true;
    if (!folder.empty()) {
      if (fs::is_regular_file(folderPath, ec)) {
        event("The destination file exists.");
        event("File : " + folder);
        // With OUTFILE= every output is written to that file, so a file here is only logged.
        if (opts.outFile.empty()) {
          failure("<ERROR> The destination is a file; a destination folder is needed : " + folder);
          destinationUsable = false;
        }
      } else if (fs::is_directory(folderPath, ec)) {
        event("Destination Folder exists.");
        event("Destination : " + folder);
      } else if (sourceClass != 0 && kind && kind->supported && !mapMissing) {
        // A destination that does not exist is always a folder: it is made
        // now, so that no output lands in a file of that name.
        fs::create_directories(folderPath, ec);
        // An error, or no folder afterwards, stops the run with an error.
        if (ec || !fs::is_directory(folderPath)) {
          event("The Destination Folder does Not exist.");
          event("Destination : " + folder);
          failure("<ERROR> The destination folder could not be created : " + folder +
                  (ec ? " (" + ec.message() + ")" : std::string()));
          destinationUsable = false;
        } else {
          event("Destination Folder Created.");
          event("Destination : " + folder);
        }
      } else {
        // Here one of the checks below will stop the run and report why, so no folder is made.
        event("The Destination Folder does Not exist.");
        event("Destination : " + folder);
        destinationUsable = false;
      }
    }

    event("Type Paramter : " + request.type);
    event("Source Parameter : " + request.source);
    event("Destination Parameter : " + request.slot3);
    event("Options Paramter : " + request.options);
    event("Destination Control : " + std::to_string(sourceClass));

    // These checks run in this order, and each ends the run at its first failure.
    if (!kind) {
      failure("<ERROR> Conversion type not known : " + request.type);
      return;
    }
    if (!kind->supported) {
      failure("<ERROR> " + std::string(kind->key) + " conversion is not supported in this build; nothing converted.");
      return;
    }
    if (sourceClass == 0) {
      failure("<ERROR> Source file or folder not found : " + sourceText);
      return;
    }
    if (mapMissing) {
      failure("<ERROR> A CSV or XML source needs the MAP= option naming its parser map; nothing converted.");
      return;
    }
    // The reason was already logged above.
    if (!destinationUsable) return;

    // Only X12 sources are screened by their first bytes in folder mode.
    const bool x12Source = kind->type == ConversionType::X12ToCsv || kind->type == ConversionType::X12ToXml;
    // A source name's output: its converted name inside the destination folder; the extension
    // changes unless RE was given.
    auto outputOf = [&](const std::string& fileName) {
      return joinFolder(folder, convertedFileName(fileName, kind->key, !opts.retainExtension));
    };
    // Removes only an existing regular file and logs only a removal that succeeded; errors are
    // ignored.
    auto erase = [&](const std::string& file) {
      std::error_code removeError;
      if (fs::is_regular_file(resolveUserPath(file), removeError) && fs::remove(resolveUserPath(file), removeError))
        event(" -  Erased : " + file);
    };
    // Compares resolved, normalised paths, so "a/./x" and "a/x" name the same file even before it
    // exists.
    auto sameFile = [](const std::string& a, const std::string& b) {
      std::error_code e;
      return fs::weakly_canonical(resolveUserPath(a), e) == fs::weakly_canonical(resolveUserPath(b), e);
    };

    struct Job {
      std::string source, output;
    };
    // Every job is queued before any conversion, so outputs written during the run are never read
    // back as sources.
    std::vector<Job> jobs;
    if (sourceClass == 1) {
      // A single file is always queued; an existing output is settled by the overwrite question
      // below.
      const std::string output = outputOf(sourcePath.filename().string());
      event("Reading File : " + sourceText);
      event("Writing File : " + output);
      jobs.push_back({sourceText, output});
    } else {
      // With OW and OUTFILE= the gathered file is erased once, before the folder is read, so the
      // run starts it anew.
      if (opts.overwrite && !opts.outFile.empty()) erase(opts.outFile);
      for (const std::string& name : folderFileNames(sourceText)) {
        const std::string file = joinFolder(sourceText, name);
        // Files not beginning with ISA are skipped without a log line.
        if (x12Source && !beginsWithIsa(resolveUserPath(file))) continue;
        event(" -  Dir/ File: " + file);
        const std::string output = outputOf(name);
        // With OUTFILE= every file goes to that one file, so per-file outputs are not checked.
        if (opts.outFile.empty()) {
          // OW removes an old output first; an output that is the source itself is left for the
          // refusal below.
          if (opts.overwrite && !sameFile(output, file)) erase(output);
          // Without OW an existing output is kept and its source is skipped.
          if (fs::exists(resolveUserPath(output), ec) && !sameFile(output, file)) {
            event("File Exists : " + output);
            continue;
          }
        }
        event("Reading File : " + file);
        event("Writing File : " + output);
        jobs.push_back({file, output});
      }
    }

    bool outFileStarted = false;
    for (const Job& job : jobs) {
      std::string output = job.output;
      // CE swaps in the type's extension (csv or xml); X12 and HL7 targets have none, so their
      // names stay.
      if (opts.changeExtension && !kind->ceExtension.empty())
        output = withExtension(output, std::string(kind->ceExtension), false);
      // OUTFILE= overrides the computed name for every job.
      if (!opts.outFile.empty()) output = opts.outFile;
      // Tested per job, since OUTFILE= or CE can point an output back at its source.
      if (sameFile(output, job.source)) {
        failure("<ERROR> The output would replace its source; nothing converted : " + job.source);
        // Each job closes its part of the log with a time line, also when skipped.
        log += logClock() + " \r\n";
        continue;
      }
      // After the first file of a run, OUTFILE= gathers: later files add to it.
      const bool gather = outFileStarted;
      // Example: three files into OUTFILE= without OW: the first asks before replacing an existing
      // file; the second and third are gathered without a question.
      bool convert = opts.overwrite || gather || !fs::exists(resolveUserPath(output), ec);
      if (!convert) convert = ui().askYesNo("Overwite File?", output + " already exists. Overwrite it?", false);
      if (!convert) {
        event(std::string(kind->notCreatedLine));
        log += logClock() + " \r\n";
        continue;
      }
      // The engine writes to destination; the folder stays in slot3.
      request.destination = output;
      ParseEngineArgs args;
      args.productCode = productCode;
      args.request = request;
      args.request.source = job.source;
      // The engine gets debug as the text "DEBUG", not as a flag.
      args.debugText = opts.debug ? "DEBUG" : "";
      args.map = opts.map;
      args.parseLogName = logFile;
      args.errorFileFlag = opts.errorFiles;
      args.mapLogFlag = opts.mapLog;
      // A dialog run reaches here as WithoutDialog.
      args.meterMode = meterModeOfNumber(static_cast<int>(mode));
      args.mapFolder = opts.mapPath;
      args.renameFlag = opts.renameWithMap;
      // The engine renames (RPMN) inside this folder; "." when outputs go to
      // the current folder.
      args.destinationFolder = folder.empty() ? std::string(".") : folder;
      args.defaultMapFolder = opts.defaultMapPath;
      args.deleteFlag = opts.deleteSource;
      args.segmentLineBreakFlag = opts.segmentLineBreaks;
      // Reads as (merge or gather) ? "MF" : "", so a gathered file is always merged into.
      args.mergeFlag = opts.merge || gather ? "MF" : "";
      const ParseEngineResult result = runParseEngine(args);
      log += result.log;
      // Set even when the engine failed, so later files still add to the output instead of
      // replacing it.
      if (!opts.outFile.empty()) outFileStarted = true;
      if (!result.ok) {
        // Each engine error is kept with its source path; a failure that gave no errors still gets
        // one line.
        for (const std::string& e : result.errors) failures.push_back(job.source + " : " + e);
        if (result.errors.empty()) failures.push_back(job.source + " : the conversion failed");
      }
      log += logClock() + " \r\n";
    }
  }();

  // The footer is written for every run, after any early end.
  log += kDashes + "\r\n\r\n";
  log += "Parse Ended   " + logDate() + "  " + logClock() + "\r\n";
  std::string debugText;
  // A debug.log the engine wrote during this run is appended without its end byte.
  if (fs::is_regular_file(debugLog, ec) && readWholeFile(debugLog, debugText, ec)) {
    if (!debugText.empty() && debugText.back() == '\x1a') debugText.pop_back();
    log += debugText + "\r\n\r\n";
  }
  // The log is saved with an end byte added; the returned text has none. A failed save still
  // reaches the alert but not the saved log.
  if (!replaceFile(resolveUserPath(logFile), log + '\x1a', ec))
    failures.push_back("<ERROR> The parse log could not be written : " + logFile + " (" + ec.message() + ")");
  if (!failures.empty()) {
    markRunFailed(1);
    // Other modes only mark the run failed, with no alert.
    if (mode == RunnerMode::WithoutDialog) {
      std::string text;
      for (const std::string& f : failures) text += f + "\n";
      ui().alert(text);
    }
  }
  // The log is returned whether or not the run succeeded.
  return log;
}

}  // namespace qv
