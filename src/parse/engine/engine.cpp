#include "parse/engine/engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "base/kept_readings.h"
#include "base/run_stop.h"
#include "maps/default_map.h"
#include "maps/parser_map.h"
#include "parse/convert/conversion.h"
#include "parse/convert/file_stamp.h"
#include "parse/engine/record_assembler.h"
#include "parse/engine/segment_matcher.h"
#include "parse/engine/segment_reader.h"
#include "parse/logs/engine_log.h"
#include "parse/logs/engine_ui.h"
#include "parse/records/field_rows.h"
#include "parse/records/record_output.h"
#include "parse/schema/table_options.h"
#include "parse/sinks/pipelined_sink.h"
#include "parse/sinks/record_sinks.h"
#include "platform/files/files.h"
#include "x12/segment_view.h"

namespace qv {

namespace {
std::atomic<bool>& writerThreadForHeldSources() {
  static std::atomic<bool> on{false};
  return on;
}
}  // namespace

void setWriterThreadForHeldSources(bool on) { writerThreadForHeldSources().store(on, std::memory_order_relaxed); }

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVersion = " 1.25C-31";
bool hasCommaDelimiter(const Delimiters& d) { return d.element == ',' || d.terminator == ',' || d.subElement == ','; }
constexpr int kTraceLimit = 5000;
constexpr std::string_view kStartDebug = "Start Debug Log ------------------------";
constexpr std::string_view kEndDebug = "End Debug Log ------------------------";

bool blank(std::string_view text) { return trimBlanks(text).empty(); }

std::string operatingSystemText() {
  utsname info{};
  if (uname(&info) != 0) return "Linux";
  return std::string(info.sysname) + " " + info.release;
}

std::string compilerText() {
#ifdef __VERSION__
  return std::string("C++ ") + __VERSION__;
#else
  return "C++";
#endif
}

// A folder option and a file name joined with "/"; kept as text, since the
// log shows it as it was put together.
std::string joinPath(std::string_view folder, std::string_view name) {
  return std::string(trimBlanks(folder)) + "/" + std::string(name);
}

// A small file read whole and held open while this lives: a run's source
// stays open while the run reads it, as when it is read block by block.
class HeldFile {
 public:
  HeldFile() = default;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Reads a regular file of at most most bytes; false (nothing held) for a
  // larger or another kind of file, or one that cannot be opened or read.
  bool read(const fs::path& file, std::uint64_t most) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= most) {
      std::string text(static_cast<std::size_t>(info.st_size), '\0');
      std::size_t done = 0;
      while (done < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      // A file that changed size while it was read is read as a file.
      if (done == text.size()) {
        fd_ = fd;
        bytes_ = std::move(text);
        return true;
      }
    }
    ::close(fd);
    return false;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  int fd_ = -1;
  std::string bytes_;
};

bool fileExists(const std::string& name) {
  if (blank(name)) return false;
  // A name that is there as typed ("\" read as "/") takes one stat; only
  // another is looked up ignoring case.
  std::string typed(trimBlanks(name));
  std::replace(typed.begin(), typed.end(), '\\', '/');
  struct stat info {};
  if (::stat(typed.c_str(), &info) == 0) return S_ISREG(info.st_mode);
  std::error_code ec;
  return fs::is_regular_file(resolveUserPath(typed), ec);
}

// Field tables of one map that earlier calls filled and gave back, their
// values cleared: a call takes one instead of copying the placed table
// (thousands of texts for a large map). A table comes back only when its
// map columns are still those placed from the map.
class SpareTables {
 public:
  ParserFieldTable take(const ParserFieldTable& placed) {
    {
      std::lock_guard lock(mutex_);
      if (!tables_.empty()) {
        ParserFieldTable table = std::move(tables_.back());
        tables_.pop_back();
        return table;
      }
    }
    return placed;
  }
  // columnsAsPlaced: the caller knows that nothing changed the table's map
  // columns (a walk whose line block was not repeated), so the row by row
  // comparison is left out.
  void giveBack(ParserFieldTable table, const ParserFieldTable& placed, bool columnsAsPlaced) {
    if (table.rows.size() != placed.rows.size() || (!columnsAsPlaced && !sameMapColumns(table, placed))) return;
    clearFieldValues(table);
    std::lock_guard lock(mutex_);
    if (tables_.size() < kKept) tables_.push_back(std::move(table));
  }

 private:
  static constexpr std::size_t kKept = 4;  // calls on other threads at once, and their writers' copies
  std::mutex mutex_;
  std::vector<ParserFieldTable> tables_;
};

// The map's lines as the map log (MAPLOG) shows them, made once per loaded
// map: all of it follows from the map, except whether each file a field
// names in its column 15 is there, which is asked on every run.
struct MapLinesLog {
  struct Piece {
    std::string text;        // whole log lines, each ending in CR LF
    std::string namedFile;   // the column-15 value looked for after the text
    bool looksForFile = false;
  };
  std::once_flag made;
  std::vector<Piece> pieces;
};
void makeMapLinesLog(const ParserMap& map, MapLinesLog& lines);

// A map as a call loads it: the map read and its fields placed in the
// field table, or why it could not be read (map null).
struct LoadedMap {
  std::shared_ptr<const ParserMap> map;
  std::shared_ptr<const ParserFieldTable> placed;
  std::shared_ptr<SpareTables> spares;
  std::shared_ptr<const SegmentMatcher::Index> matcherIndex;  // of the placed table
  std::shared_ptr<MapLinesLog> mapLines;
  std::shared_ptr<const MapKeys> keys;  // the map's key lists, by role
  // Some field has a service line number the engine refuses: only then are
  // the map's run errors worked out on each call (they name the map).
  bool hasRunErrors = false;
  MapReadStatus status = MapReadStatus::Ok;
  std::string error;
};

// The map's key of each role, in the order of KeyRole.
constexpr KeyRole kKeyRoles[kKeyRoleCount] = {KeyRole::Header, KeyRole::Record, KeyRole::Document, KeyRole::Line,
                                              KeyRole::Trailer};
const MapKey& mapKeyOf(const ParserMap& map, KeyRole role) {
  switch (role) {
    case KeyRole::Header: return map.keyHeaderField;
    case KeyRole::Record: return map.keyField;
    case KeyRole::Document: return map.keyDocField;
    case KeyRole::Line: return map.keyLineField;
    case KeyRole::Trailer: return map.keyTrailerField;
  }
  return map.keyField;
}
const MapKeys kNoKeys;

LoadedMap loadedFrom(ParserMapResult read) {
  LoadedMap loaded;
  loaded.status = read.status;
  loaded.error = std::move(read.error);
  if (!read.ok()) return loaded;
  auto map = std::make_shared<const ParserMap>(std::move(read.map));
  loaded.placed = std::make_shared<const ParserFieldTable>(placeMapFields(*map));
  loaded.spares = std::make_shared<SpareTables>();
  loaded.matcherIndex = SegmentMatcher::indexOf(*loaded.placed);
  loaded.mapLines = std::make_shared<MapLinesLog>();
  auto keys = std::make_shared<MapKeys>();
  for (const KeyRole role : kKeyRoles) keys->of(role) = mapKeyOf(*map, role).entries;
  loaded.keys = std::move(keys);
  loaded.hasRunErrors = !mapRunErrors(*map, {}).empty();
  loaded.map = std::move(map);
  return loaded;
}

// The maps the last calls loaded, by the name given and the file's bytes.
// A run over many files, and every call that names the same map, loads it
// once: the same bytes give the same map and the same placed table, which
// calls share read-only (each call copies the table it fills). A file that
// changed is read and placed again. While the file's stamp stays as it was,
// it is not even read. Calls may run on several threads.
LoadedMap loadedMapOf(const ResolvedUserPath& found) {
  // A schema's maps and their lookups, the maps of a mixed folder.
  static KeptReadings<LoadedMap> maps(16);
  static StampedReadings<LoadedMap> stamped(16);
  const std::string given = found.path.string();
  // The caller's look-up already stat'ed the file: its stamp needs no other.
  const std::optional<FileStamp> stamp =
      given.empty() || !found.exists ? std::nullopt : fileStampFrom(found.path, found.info);
  if (stamp)
    if (std::optional<LoadedMap> kept = stamped.find(given, *stamp)) return std::move(*kept);
  std::error_code ec;
  std::string bytes;
  if (given.empty() || !found.exists || !readWholeFile(found.path, bytes, ec, false))
    return loadedFrom(readParserMap(found.path));  // its error, or the file as it is now
  LoadedMap loaded =
      maps.of(given, std::move(bytes), [&](const std::string& text) { return loadedFrom(parseMap(text, given)); });
  if (stamp) stamped.keep(given, *stamp, loaded);
  return loaded;
}

// One engine call with its logs and state.
class EngineCall {
 public:
  explicit EngineCall(const ParseEngineArgs& args) : args_(args), debug_(args.options.debug) {}
  // The output goes first: a writer thread still holding records (the walk
  // threw) writes them through this call's members, which must outlive it.
  // The field table then goes back to the map's spares.
  ~EngineCall() {
    if (pipeline_ && loaded_.spares)
      loaded_.spares->giveBack(pipeline_->takeMirror(), *loaded_.placed, columnsAsPlaced_);
    output_.reset();
    if (loaded_.spares) loaded_.spares->giveBack(std::move(table_), *loaded_.placed, columnsAsPlaced_);
  }
  EngineCall(const EngineCall&) = delete;
  EngineCall& operator=(const EngineCall&) = delete;

  ParseEngineResult run();

 private:
  // Log text goes to the caller's sink as it is written (parse.log then
  // keeps what a killed run did), else into the result. While the output
  // holds back the lines of records not yet stored, a line written
  // meanwhile waits with them, in its place.
  void emit(std::string_view text) {
    if (output_ && output_->holdLog(text)) return;
    emitNow(text);
  }
  void emitNow(std::string_view text) {
    if (args_.logSink)
      args_.logSink(text);
    else
      result_.log += text;
  }
  void log(std::string_view text) { emit(engineLogLine(text)); }
  void logRaw(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    emit(line);
  }
  void error(const std::string& text) {
    log(text);
    inOrder([this, text] {
      result_.errors.push_back(text);
      result_.ok = false;
    });
  }
  // A change of the run's result or log while records may still be in
  // flight on the writer thread: made there, in its place among them.
  void inOrder(std::function<void()> change) {
    if (pipeline_)
      pipeline_->inOrder(std::move(change));
    else
      change();
  }
  // The user's screens are called on the engine's own thread only (a run
  // may be on the GUI thread itself): a call the writer thread reaches
  // waits for the engine's next look (runScreenCalls).
  void onEngineThread(std::function<void()> call) {
    if (std::this_thread::get_id() == engineThread_) {
      call();
      return;
    }
    std::lock_guard lock(screenCallsMutex_);
    screenCalls_.push_back(std::move(call));
  }
  void runScreenCalls() {
    std::vector<std::function<void()>> calls;
    {
      std::lock_guard lock(screenCallsMutex_);
      calls.swap(screenCalls_);
    }
    for (auto& call : calls) call();
  }
  // The map log is gathered only when it is asked for (MAPLOG): it is
  // written to v7map.log and nowhere else.
  void mapLog(std::string_view text) {
    if (!args_.options.mapLog) return;
    mapLog_ += text;
    mapLog_ += "\r\n";
  }
  void trace(std::string_view text, bool counted = true) {
    if (!debug_ || traceCount_ >= kTraceLimit) return;
    if (counted) ++traceCount_;
    debugText_ += text;
    debugText_ += "\r\n";
  }

  // The folder the call runs in, asked of the system once per call (the
  // map, debug and trace logs and the lookups all sit in it).
  const fs::path& currentFolder() {
    if (currentFolder_.empty()) {
      std::error_code ec;
      currentFolder_ = fs::current_path(ec);
    }
    return currentFolder_;
  }

  std::string selectMap();
  std::string detectedMapFile(const std::string& name);
  bool loadMap(const std::string& mapFile, const ResolvedUserPath& found);
  void logMapLines(const ParserMap& map, MapLinesLog& lines);
  void finishMapLogs(const std::string& mapFile);
  // What the X12 walk notes as it goes, reported when it ends.
  struct WalkFacts {
    bool unterminated = false;
    bool isaChecked = false;
    long long overlong = 0;
    std::string firstOverlong;
    std::vector<std::string> interchangeErrors;
    bool firstSetSeen = false;
    std::string firstSetKey;
    std::map<std::string, long long> guideMismatches;
  };
  void walkX12();
  void convertToX12();
  bool openSource(SegmentReader& reader);
  void traceWalkStart();
  void openOutput();
  void filterSets(RecordAssembler& assembler, WalkFacts& facts);
  void traceSegments(RecordAssembler& assembler, const SegmentReader& reader);
  void readSegments(SegmentReader& reader, RecordAssembler& assembler, WalkFacts& facts);
  void finishOutput();
  void reportWalk(const RecordAssembler& assembler, const WalkFacts& facts);
  void reportLosses();
  void outputRecord();
  void checkHeldRows();
  void noteWritten(RecordOutputResult& written);
  std::string mapKeyOfSet(const GuideIdentifiers& ids) const;
  // The identifiers of the file's first group and set, read once per call
  // (a file without ISA is read to its end only once to know that).
  const GuideIdentifiers& firstSet() {
    if (!firstSet_) {
      if (const std::string* bytes = sourceBytes())
        firstSet_ = guideIdentifiersOfBytes(*bytes, interchangeStart());
      else
        firstSet_ = readGuideIdentifiers(resolveUserPath(args_.request.source), interchangeStart());
    }
    return *firstSet_;
  }
  // The file's first interchange, looked for once per call (in a file
  // without ISA that means reading it to its end).
  const InterchangeStart& interchangeStart() {
    if (!interchangeStart_) {
      if (const std::string* bytes = sourceBytes())
        interchangeStart_ = interchangeStartOfBytes(*bytes);
      else
        interchangeStart_ = readInterchangeStart(resolveUserPath(args_.request.source));
    }
    return *interchangeStart_;
  }
  // A small source is read once, whole: the passes that find its
  // interchange, its first set and its segments then read those bytes, not
  // the file again. Null for a larger file, or one that cannot be read
  // (the passes then meet it as a file, and say what is wrong).
  const std::string* sourceBytes() {
    if (!sourceLooked_) {
      sourceLooked_ = true;
      sourceHeld_ = source_.read(resolveUserPath(args_.request.source), kSmallSourceBytes);
    }
    return sourceHeld_ ? &source_.bytes() : nullptr;
  }
  void endSteps();
  void writeDebugLog();

  const ParseEngineArgs& args_;
  bool debug_;
  ParseEngineResult result_;
  std::string debugText_;
  int traceCount_ = 0;
  std::string mapLog_;
  std::string renamePrefix_;
  fs::path currentFolder_;
  bool outputOk_ = true;
  bool stopped_ = false;  // a stop was asked: the walk ended after the last record written
  // The field table (and the output's copy of it) still has the map columns
  // placed from the map: set when the table is taken, and cleared by a walk
  // that repeats the line block. Only the walk is known not to change them;
  // after a conversion they are compared.
  bool columnsAsPlaced_ = false;

  // The loaded map, shared with later calls that load the same bytes.
  std::shared_ptr<const ParserMap> map_ = std::make_shared<const ParserMap>();
  LoadedMap loaded_;
  ParserFieldTable table_;
  std::shared_ptr<const DatabaseSchema> schema_;  // as read when the call began, null when it could not be
  // The schema's tables when it was read: its own, or for a downloaded
  // schema the copy whose folders were kept inside the schema's folder.
  const std::vector<SchemaTable>* schemaTables_ = nullptr;
  std::vector<SchemaTable> keptInFolder_;
  // The folder of a schema that came with a download; empty otherwise.
  fs::path downloadedSchemaFolder_;
  // The loaded map's key lists (shared, read-only); none before a map is.
  const MapKeys* keys_ = &kNoKeys;
  std::array<std::size_t, kKeyRoleCount> keyCounts_{};
  // How the map was chosen, and so which sets of the file it reads.
  enum class MapChoice { Argument, Guide, Schema };
  MapChoice mapChoice_ = MapChoice::Argument;
  std::string schemaType_;  // the schema row's transaction type that chose the map
  std::optional<GuideIdentifiers> firstSet_;
  std::optional<InterchangeStart> interchangeStart_;
  static constexpr std::uint64_t kSmallSourceBytes = std::uint64_t{1} << 18;
  bool sourceLooked_ = false;
  bool sourceHeld_ = false;
  HeldFile source_;

  std::unique_ptr<RecordSink> output_;
  PipelinedSink* pipeline_ = nullptr;  // output_ when it writes on a thread of its own
  const std::thread::id engineThread_ = std::this_thread::get_id();
  std::mutex screenCallsMutex_;
  std::vector<std::function<void()>> screenCalls_;
  bool mapRefused_ = false;        // the map loaded but cannot run (mapRunErrors)
  bool routedToSomeTable_ = true;  // some schema table takes the file's transaction type
  std::size_t recordsTakenByNoTable_ = 0;
  RecordTransactionType routing_;  // the transaction set whose tables receive the records
};

ParseEngineResult EngineCall::run() {
  log(std::string("Debug set to ") + (debug_ ? "DEBUG" : ""));
  if (debug_) debugText_ = "\r\n\r\n" + std::string(kStartDebug) + "\r\n";
  if (args_.options.mapLog) {
    mapLog("Vexa Software " + args_.productCode + " Map Log");
    mapLog("Started " + logDate() + "  " + logClock());
    mapLog("Parser Version Number : " + std::string(kVersion));
    mapLog("   Sub Version Number : " + std::string(kVersion));
    mapLog("     Operating System : " + operatingSystemText());
    mapLog("     Compiler Version : " + compilerText());
    mapLog("");
  }
  if (!blank(args_.schemaFile)) schema_ = readSharedDatabaseSchema(args_.schemaFile);
  if (schema_) schemaTables_ = &schema_->tables;
  if (schemaTables_) downloadedSchemaFolder_ = downloadedSchemaFolder(args_.schemaFile, args_.downloadFolder);
  if (!downloadedSchemaFolder_.empty()) {
    keptInFolder_ = *schemaTables_;
    schemaTables_ = &keptInFolder_;
    std::string refused = keepTablesInSchemaFolder(keptInFolder_, downloadedSchemaFolder_);
    if (refused.empty()) refused = mapsOutsideSchemaFolder(args_.schemaFile, downloadedSchemaFolder_);
    if (!refused.empty()) {
      error("<ERROR> " + refused + "; nothing was written");
      writeDebugLog();
      return std::move(result_);
    }
  }

  const std::string mapFile = selectMap();
  result_.mapFile = mapFile;
  // One look-up of the map serves the check, the read and its stamp.
  const ResolvedUserPath mapFound =
      blank(mapFile) ? ResolvedUserPath{} : resolveUserPathWithInfo(trimBlanks(mapFile));
  const bool loaded = mapFound.isRegularFile() && loadMap(mapFile, mapFound);
  finishMapLogs(loaded ? mapFile : std::string());
  if (!loaded) {
    logRaw(kMapMissingOrEmptyLogText);
    log("Error File  = ");
    result_.errors.emplace_back(kMapMissingOrEmptyLogText.substr(1));
    result_.ok = false;
    result_.mapFile.clear();
    writeDebugLog();
    return std::move(result_);
  }

  if (mapRefused_) {
    outputOk_ = false;
  } else if (readsX12(args_.type)) {
    walkX12();
  } else if (writesX12(args_.type)) {
    columnsAsPlaced_ = false;
    convertToX12();
    // The conversion gathers its lines in the result; a run that takes the
    // log as it is written gets them here, in their place.
    if (args_.logSink && !result_.log.empty()) {
      args_.logSink(result_.log);
      result_.log.clear();
    }
  }
  endSteps();
  return std::move(result_);
}

std::string EngineCall::selectMap() {
  const std::string& source = args_.request.source;
  std::string map;
  if (!blank(args_.options.map)) {
    map = args_.options.map;
    log("Map File Set A to " + map);
    log("X12 Version/Transaction NOT Detected  ");
  } else {
    std::string name;
    SetMapChoice guideChoice;
    if (blank(args_.schemaFile)) {
      // The map comes from the set's identifiers; the first-kilobyte scan
      // is read only for its trace (tdebug.log), which only DEBUG writes.
      if (debug_) detectGuideCode(resolveUserPath(source), true);
      guideChoice = mapForSet(firstSet());
      name = guideChoice.map;
    }
    const bool fromGuide = !name.empty();
    mapChoice_ = fromGuide ? MapChoice::Guide : MapChoice::Schema;
    std::error_code schemaError;
    // A schema read when the call began was a file then: no second look.
    if (name.empty() && !blank(args_.schemaFile) &&
        (schema_ || fs::is_regular_file(resolveUserPath(args_.schemaFile), schemaError))) {
      // As mapFromSchemaTransactions, with the set's identifiers read once.
      schemaType_ = schemaTransactionTypeFor(schemaTables_, firstSet());
      name = schema_ ? schemaTextMapOfType(schema_->text, schemaType_) : schemaMapOfType(args_.schemaFile, schemaType_);
      // A downloaded schema's maps come with it, beside it.
      if (blank(args_.options.mapPath)) name = mapBesideSchema(name, downloadedSchemaFolder_);
    }
    if (fromGuide) {
      log("Map File Set C to " + name);
      if (!guideChoice.decidedBy.empty())
        log("Map File chosen by the transaction set's " + guideChoice.decidedBy + ", not by GS08 " + firstSet().gs08 +
            (guideChoice.groupMap.empty() ? std::string() : " (" + guideChoice.groupMap + ")") + " : " + name);
    } else {
      log("Map File Set B to " + name);
      log("Source file =" + source);
      if (debug_) {
        const fs::path tdebug = currentFolder() / "tdebug.log";
        std::error_code ec;
        std::string text;
        if (fs::exists(tdebug, ec) && readWholeFile(tdebug, text, ec)) {
          debugText_ += text;
          fs::remove(tdebug, ec);
        }
      }
    }
    // The prefix of a renamed output names the map file, never its folder.
    std::string baseName = name;
    const std::size_t slash = baseName.find_last_of("/\\");
    if (slash != std::string::npos) baseName = baseName.substr(slash + 1);
    renamePrefix_ = baseName + "_";
    if (!blank(args_.options.mapPath) && !blank(name)) {
      name = joinPath(args_.options.mapPath, name);
      log("Map File Set D to " + name);
    }
    if (!blank(name)) map = detectedMapFile(name);
  }
  if (!blank(args_.options.defaultMapPath) && !blank(map)) map = joinPath(args_.options.defaultMapPath, map);
  return map;
}

// The map file the set's detection named, when it is there; else a default
// map of that name found or made; empty when neither.
std::string EngineCall::detectedMapFile(const std::string& name) {
  log("X12 Version/Transaction Detected  ");
  const fs::path& cwd = currentFolder();
  logRaw("   Current Directory : " + cwd.string());
  logRaw("   Current Drive : " + cwd.root_path().string());
  logRaw("   Map File : " + name);
  if (fileExists(name)) {
    log("Map File Set G to " + name);
    return name;
  }
  log("X12 Detected Map File NOT Present " + name);
  if (std::string found = findDefaultMap(name); !found.empty()) {
    log("Used Map file " + found);
    return found;
  }
  std::string made = createDefaultMap(name);
  if (!made.empty()) log("Created and Used Map file " + made);
  return made;
}

void EngineCall::logMapLines(const ParserMap& map, MapLinesLog& lines) {
  std::call_once(lines.made, [&map, &lines] { makeMapLinesLog(map, lines); });
  for (const MapLinesLog::Piece& piece : lines.pieces) {
    mapLog_ += piece.text;
    if (!piece.looksForFile) continue;
    if (fileExists(piece.namedFile))
      mapLog("  - - (File Present) = " + piece.namedFile);
    else
      mapLog("  - - (File NOT Present) = " + piece.namedFile + "  **");
  }
}

void makeMapLinesLog(const ParserMap& map, MapLinesLog& lines) {
  lines.pieces.emplace_back();
  auto mapLog = [&lines](std::string_view text) {
    lines.pieces.back().text += text;
    lines.pieces.back().text += "\r\n";
  };
  auto lookFor = [&lines](const std::string& file) {
    lines.pieces.back().namedFile = file;
    lines.pieces.back().looksForFile = true;
    lines.pieces.emplace_back();
  };
  struct KeyLabel {
    MapLineKind kind;
    std::string_view keyword, label;
  };
  static const KeyLabel kKeys[] = {
      {MapLineKind::KeyRecord, "KEYFIELD=", "- Key Field = "},
      {MapLineKind::KeyHeader, "KEYHEADERFIELD=", "- Key Header Field = "},
      {MapLineKind::KeyDocument, "KEYDOCFIELD=", "- Key Doc Field = "},
      {MapLineKind::KeyLine, "KEYLINEFIELD=", "- Key Line Field = "},
      {MapLineKind::KeyTrailer, "KEYTRAILERFIELD=", "- Key Trailer Field = "},
      {MapLineKind::TransactionType, "X12TRANSACTIONTYPE=", "- X12 Transaction Type = "},
      {MapLineKind::Version, "VERSION=", "- X12 Version = "},
  };
  auto slotsAfter = [](std::string_view line, std::size_t keywordLength) {
    std::vector<std::string> slots;
    std::string_view rest = line.substr(keywordLength);
    for (std::size_t start = 0;;) {
      const std::size_t comma = rest.find(',', start);
      slots.emplace_back(rest.substr(start, comma == std::string_view::npos ? comma : comma - start));
      if (comma == std::string_view::npos || slots.size() == static_cast<std::size_t>(kMapRowSlots)) break;
      start = comma + 1;
    }
    return slots;
  };
  for (const MapLine& line : map.lines) {
    const std::string_view text = trimmedMapLine(line);
    bool done = false;
    for (const KeyLabel& key : kKeys) {
      if (line.kind == key.kind) {
        mapLog(std::string(key.label) + toUpper(text.substr(key.keyword.size())));
        done = true;
        break;
      }
    }
    if (done) continue;
    if (line.kind == MapLineKind::Segment || line.kind == MapLineKind::Screen) {
      const bool segment = line.kind == MapLineKind::Segment;
      mapLog(segment ? "- Segment =" : "- Screen =");
      for (const auto& slot : slotsAfter(text, segment ? 8 : 7)) mapLog(" " + slot);
    } else if (line.kind == MapLineKind::Field) {
      const ParserMapField& field = map.fields[line.item];
      mapLog("- Field " + rightAligned(static_cast<long long>(line.item) + 1, 10));
      for (int column = 1; column <= field.columnCount() && column <= kParserMapFieldColumns; ++column) {
        const std::string value(parserMapFieldColumn(field, column));
        if (column == 3)
          mapLog("   Segment  = " + value);
        else
          mapLog("   " + std::string(parserMapFieldLabel(column)) + " = " + value);
        if (column == 15) lookFor(value);
      }
      if (!field.fieldName().empty() && !isXmlElementName(field.fieldName()))
        mapLog("  - - Field Name is not a valid XML element name : " + std::string(field.fieldName()) + "  **");
    }
  }
}

bool EngineCall::loadMap(const std::string& mapFile, const ResolvedUserPath& found) {
  LoadedMap loaded = loadedMapOf(found);
  if (!loaded.map) {
    if (loaded.status != MapReadStatus::Empty && loaded.status != MapReadStatus::Missing) error(loaded.error);
    return false;
  }
  map_ = loaded.map;
  const ParserMap& map = *map_;
  if (loaded.hasRunErrors) {
    for (const std::string& problem : mapRunErrors(map, mapFile)) {
      error("<ERROR> " + problem);
      mapRefused_ = true;
    }
  }
  if (args_.options.mapLog) {
    mapLog("- " + mapFile + " Present");
    mapLog("- Files Size " + std::to_string(map.byteCount) + " Bytes ");
    mapLog("- " + std::to_string(map.lines.size()) + " Lines ");
    mapLog("- " + std::to_string(map.fields.size()) + " Fields ");
    mapLog("- " + std::to_string(map.segments.size()) + " Segments ");
    mapLog("- " + std::to_string(map.screens.size()) + " Screen Elements ");
    logMapLines(map, *loaded.mapLines);
  }
  loaded_ = std::move(loaded);
  table_ = loaded_.spares->take(*loaded_.placed);
  columnsAsPlaced_ = true;

  keys_ = loaded_.keys.get();
  static constexpr std::string_view kLabels[5] = {" Key Header Field ", " Key Field ", " Key Doc Field ",
                                                  " Key Line Field ", " Key Trailer Field "};
  for (std::size_t k = 0; k < kKeyRoleCount; ++k) {
    const std::vector<std::string>& list = keys_->of(kKeyRoles[k]);
    keyCounts_[k] = mapKeyOf(map, kKeyRoles[k]).entryCount();
    if (!args_.options.mapLog) continue;  // the lines are built only for the map log
    for (std::size_t e = 0; e < list.size(); ++e)
      mapLog(std::string(kLabels[k]) + std::to_string(e + 1) + " = " + list[e]);
  }
  return true;
}

void EngineCall::finishMapLogs(const std::string& mapFile) {
  if (args_.options.mapLog) {
    const std::size_t segments = table_.segmentList.size();
    mapLog("   Segement Map Array = " + rightAligned(static_cast<long long>(segments), 10));
    for (std::size_t k = 1; k <= segments; ++k) mapLog("   SEGMAP = " + rightAligned(static_cast<long long>(k), 10));
    std::error_code ec;
    std::string bytes = mapLog_ + '\x1a';
    if (!replaceFile(currentFolder() / "v7map.log", bytes, ec))
      error("<ERROR> Map log could not be written : v7map.log (" + ec.message() + ")");
  }
  log("Mapping Load Complete ");
  log("Using Map File = " + mapFile);
  log("Key Header Field Count = " + rightAligned(static_cast<long long>(keyCounts_[0]), 10));
  log("Key Field Count = " + rightAligned(static_cast<long long>(keyCounts_[1]), 10));
  log("Key Document Field Count = " + rightAligned(static_cast<long long>(keyCounts_[2]), 10));
  log("Key Line Field Count = " + rightAligned(static_cast<long long>(keyCounts_[3]), 10));
  log("Key Trailer Field Count = " + rightAligned(static_cast<long long>(keyCounts_[4]), 10));
  log("Field Count = " + rightAligned(static_cast<long long>(table_.rows.size()), 10));
  log("Segment Count = " + rightAligned(static_cast<long long>(map_->segments.size()), 10));
}

// ---------------------------------------------------------------------------
// The X12 walk.

void EngineCall::outputRecord() {
  checkHeldRows();
  RecordOutputResult written = output_->write(table_);
  noteWritten(written);
  checkHeldRows();
}

void EngineCall::checkHeldRows() {
  if (args_.checkHeldRows && !heldRowsCoverTable(table_))
    error("<ERROR> A filled row of the field table is not in its list of held rows");
}

// What a record's writing did, counted and logged (on the writer thread
// when the output has one).
void EngineCall::noteWritten(RecordOutputResult& written) {
  if (written.written) {
    ++result_.records;
    if (!routedToSomeTable_) ++recordsTakenByNoTable_;
  }
  // An empty result (a record the writer thread notes itself) changes
  // nothing here.
  if (written.recordsNotStored > 0) result_.recordsNotStored += written.recordsNotStored;
  const std::string& toWrite = written.logToWrite ? *written.logToWrite : written.writerLog;
  if (!toWrite.empty()) {
    emitNow(toWrite);
    if (toWrite.size() < 2 || toWrite.compare(toWrite.size() - 2, 2, "\r\n") != 0) emitNow("\r\n");
  }
  // The record's lines are in the log; the run's failure text is the
  // output's own (the refused rows and the totals), added when it finishes.
  if (written.failed) {
    outputOk_ = false;
    result_.ok = false;
  }
}

// The name a set is known by in the messages: its guide's claim type
// ("837I") or else its ST01.
std::string setTypeName(const GuideIdentifiers& ids) {
  std::string type = claimTypeOfGuide(ids);
  return type.empty() ? toUpper(ids.st01) : type;
}

// What makes two sets need the same map, for the way the map was chosen.
std::string EngineCall::mapKeyOfSet(const GuideIdentifiers& ids) const {
  switch (mapChoice_) {
    case MapChoice::Guide: {
      // What ST tells at the set's start; the BHT and REF*87 that follow
      // are not known yet, so they count for no set.
      GuideIdentifiers atSetStart = ids;
      atSetStart.bht02.clear();
      atSetStart.ref87.clear();
      return toUpper(mapForSet(atSetStart).map);
    }
    case MapChoice::Schema: return schemaTransactionTypeFor(schemaTables_, ids);
    case MapChoice::Argument: break;
  }
  return toUpper(ids.st01);
}

// The meter watches the reader: its percentage is worked out again only
// once the position can have reached the next whole percent, and each new
// percent is handed to atPercent (which moves the meter and lets the run's
// log reach its file).
class MeterWatch {
 public:
  MeterWatch(std::uint64_t fileSize, std::function<void(int)> atPercent)
      : size_(std::max<std::uint64_t>(fileSize, 1)), atPercent_(std::move(atPercent)) {}
  void at(std::uint64_t position) {
    if (position < nextCheck_) return;
    const int percent = static_cast<int>(static_cast<double>(position) * 100.0 / static_cast<double>(size_));
    if (percent != lastPercent_) {
      lastPercent_ = percent;
      atPercent_(percent);
    }
    const auto next = static_cast<std::uint64_t>(percent + 1);
    const std::uint64_t boundary = size_ / 100 * next + size_ % 100 * next / 100;
    nextCheck_ = boundary > 2 ? boundary - 2 : 0;
  }

 private:
  std::uint64_t size_;
  std::function<void(int)> atPercent_;
  std::uint64_t nextCheck_ = 0;
  int lastPercent_ = -1;
};

// True when the ISA's elements have their fixed widths. The delimiters sit
// at their fixed places; elements of other widths are read, and reported.
bool isaHasFixedWidths(std::string_view isaText, char elementSeparator) {
  static constexpr std::size_t kWidths[16] = {2, 10, 2, 10, 2, 15, 2, 15, 6, 4, 1, 5, 9, 1, 1, 1};
  const SegmentView isa(isaText, elementSeparator);
  bool fixed = isa.elementCount() == 16;
  for (int i = 1; fixed && i <= 16; ++i) fixed = isa.element(i).size() == kWidths[i - 1];
  return fixed;
}

bool EngineCall::openSource(SegmentReader& reader) {
  const ParseRequest& request = args_.request;
  const fs::path source = resolveUserPath(request.source);
  std::error_code ec;
  if (blank(request.source) || !fs::is_regular_file(source, ec)) {
    error("<ERROR> Source File NOT Present : " + request.source);
    return false;
  }
  // The first interchange is looked for without holding the file: a file
  // of any size without ISA is read block by block and answered at once.
  const InterchangeStart& start = interchangeStart();
  if (!start.ok()) {
    if (start.error.starts_with("Cfile <ERROR>")) engine_ui::alert(start.error);
    error(start.error + " : " + request.source);
    return false;
  }
  if (hasCommaDelimiter(start.delimiters)) {
    error("<ERROR> A delimiter of the interchange is a comma; the file cannot be read : " + request.source);
    return false;
  }
  if (const std::string* bytes = sourceBytes()) {
    reader.open(*bytes, *start.isaOffset, start.delimiters);
    return true;
  }
  std::string openError;
  if (!reader.open(source, *start.isaOffset, start.delimiters, openError)) {
    engine_ui::alert(openError);
    error(openError);
    error("<ERROR> Source File could not be read : " + request.source);
    return false;
  }
  return true;
}

void EngineCall::traceWalkStart() {
  const InterchangeStart& start = interchangeStart();
  const Delimiters& d = start.delimiters;
  // Without the debug trace the lines are not even made: a large map has
  // hundreds of fields, and a run over many small files makes them per file.
  if (!debug_) return;
  trace("- Parse Type = " + args_.request.type);
  trace("- Source File = " + args_.request.source);
  trace("- SLP = " + std::to_string(*start.isaOffset));
  trace(std::string("- ST = ") + d.terminator);
  trace(std::string("- DS = ") + d.element);
  trace(std::string("- XS = ") + d.subElement);
  trace("- TA = " + std::to_string(table_.rows.size()));
  for (std::size_t i = 0; i < table_.rows.size(); ++i)
    trace("- Field" + std::to_string(i + 1) + " = " + std::string(table_.rows[i].fieldName()) + " --cond " +
          std::string(table_.rows[i].conditionField()));
}

// The output, chosen once: map choice and table routing use one
// transaction type (the schema row that chose the map names the tables
// that receive the records).
void EngineCall::openOutput() {
  routing_ = RecordTransactionType{firstSet().st01, claimTypeOfGuide(firstSet())};
  if (mapChoice_ == MapChoice::Schema && !schemaType_.empty()) routing_.guideType = schemaType_;
  const std::vector<SchemaTable>* tables = schemaTables_;
  routedToSomeTable_ = !writesTables(args_.type) || !tables || tables->empty() ||
                       std::any_of(tables->begin(), tables->end(),
                                   [&](const SchemaTable& t) { return tableTakesTransaction(t, routing_); });
  output_ = makeRecordSink(
      SinkChoice{args_.request, args_.type, args_.options, tables, args_.options.merge, args_.tableSessions, routing_});
  // Files and tables of a big source are written on a second thread while
  // the walk goes on; not with the debug trace, which both would add to. A
  // source small enough to be held whole is written in little time, and
  // handing its records over and back would cost more than the thread
  // saves: its sink writes them as they end.
  const bool writerThread =
      sourceBytes() == nullptr || writerThreadForHeldSources().load(std::memory_order_relaxed);
  if (!debug_ && writerThread && (writesTables(args_.type) || writesCsv(args_.type) || writesXml(args_.type))) {
    PipelinedSink::Hooks hooks{[this](RecordOutputResult& written) { noteWritten(written); },
                               [this](std::string_view text) { emitNow(text); }};
    auto pipeline = std::make_unique<PipelinedSink>(std::move(output_), std::move(hooks));
    // A spare has the placed table's rows: a repeated line block would not
    // take it.
    if (loaded_.spares && columnsAsPlaced_) pipeline->offerMirror(loaded_.spares->take(*loaded_.placed), true);
    pipeline_ = pipeline.get();
    output_ = std::move(pipeline);
  }
  std::string openLog;
  output_->open(table_, openLog, debug_ ? &debugText_ : nullptr);
  emit(openLog);
  fillFileNameFields(table_, args_.request.source, args_.request.destination);
}

// Sets that need another map than the loaded one are passed over and
// reported; the first set chose the map, so it is always read.
void EngineCall::filterSets(RecordAssembler& assembler, WalkFacts& facts) {
  assembler.setSetFilter([this, &facts](const SetIdentity& set) -> std::string {
    const GuideIdentifiers ids{set.gs08, set.st01, set.st03, std::string(), std::string()};
    const std::string key = mapKeyOfSet(ids);
    if (!facts.firstSetSeen) {
      facts.firstSetSeen = true;
      facts.firstSetKey = key;
    } else if (key != facts.firstSetKey) {
      return setTypeName(ids);
    }
    // Read with the map of another claim type, because the schema has no
    // table of the set's own type.
    const std::string own = claimTypeOfGuide(ids);
    if (mapChoice_ == MapChoice::Schema && !own.empty() && !equalsIgnoreCase(own, schemaType_) &&
        schemaType_.starts_with("837"))
      ++facts.guideMismatches[own];
    return {};
  });
}

void EngineCall::traceSegments(RecordAssembler& assembler, const SegmentReader& reader) {
  assembler.setSegmentWatch([this, &reader](long long count, std::string_view text, const RecentSegments& recent) {
    if (traceCount_ >= kTraceLimit) return;
    trace("------------------------------------------------------------- Segment " + std::to_string(count), false);
    trace("- Segment Buffer = " + shortenedForLog(text, kTracedValueBytes), false);
    for (int n = 1; n <= 8; ++n)
      trace("- pba[" + std::to_string(n) + "]=" + shortenedForLog(recent.slot(n), kTracedValueBytes), false);
    const std::string_view docId = keys_->segmentIdOf(KeyRole::Document);
    const std::size_t cut = std::min(text.find(reader.delimiters().element), text.size());
    if (keySegmentIdMatches(keys_->of(KeyRole::Document), text.substr(0, cut)) && !docId.empty())
      trace("- Key Doc Field = " + std::string(text.substr(0, cut)));
  });
}

// The segment loop: each segment read and cut in one pass, into the
// reused view, and handed to the assembler; the meter and the checks watch
// from outside.
void EngineCall::readSegments(SegmentReader& reader, RecordAssembler& assembler, WalkFacts& facts) {
  // The log's file and the meter follow the records written: with a writer
  // thread, the log reaches its file at the point the writer reaches, and
  // the meter moves after that, on this thread.
  MeterWatch meter(reader.fileSize(), [this](int percent) {
    runScreenCalls();
    inOrder([this, percent] {
      if (args_.logCheckpoint) args_.logCheckpoint();
      onEngineThread([this, percent] { engine_ui::meterSet(args_.meterMode, percent); });
    });
  });
  SegmentView view;
  RawSegment segment;
  std::vector<std::uint32_t> separators;  // the reader finds them as it reads
  while (!stopped_ && reader.next(segment, &separators)) {
    meter.at(segment.endOffset);
    if (!segment.terminated) facts.unterminated = true;
    if (segment.tooLong) {
      // Never applied: no field takes a value of that size from a sound file.
      if (facts.overlong++ == 0) facts.firstOverlong = shortenedHeadForLog(segment.text, segment.length);
      continue;
    }
    if (!segment.isaError.empty()) facts.interchangeErrors.push_back(segment.isaError);
    const Delimiters& current = reader.delimiters();
    if (segment.newDelimiters && hasCommaDelimiter(current)) {
      error("<ERROR> A delimiter of the interchange is a comma; the file cannot be read : " + args_.request.source);
      inOrder([this] { outputOk_ = false; });
      break;
    }
    view.adopt(segment.text, SegmentSeparators{current.element, current.subElement, current.repetition}, separators);
    if (!facts.isaChecked && view.id() == "ISA") {
      facts.isaChecked = true;
      if (!isaHasFixedWidths(segment.text, current.element))
        error("<ERROR> ISA elements do not have their fixed widths : " + args_.request.source);
    }
    assembler.take(view);
  }
  if (!reader.readError().empty()) {
    engine_ui::alert(reader.readError());
    error(reader.readError());
    error("<ERROR> Source File could not be read : " + args_.request.source);
  }
}

void EngineCall::finishOutput() {
  std::string finishLog;
  output_->finish(finishLog);
  emit(finishLog);
  result_.tableCounts = output_->tableCounts();
  if (output_->failed()) {
    error(output_->error());
    outputOk_ = false;
  }
}

// Every loss of the walk is an error line.
void EngineCall::reportWalk(const RecordAssembler& assembler, const WalkFacts& facts) {
  const std::string& source = args_.request.source;
  result_.largestLineCount = assembler.largestLineCount();
  if (assembler.badIdCount() > 0)
    error("<ERROR> " + std::to_string(assembler.badIdCount()) +
          " segment(s) with an invalid segment id, the first at segment " + std::to_string(assembler.firstBadIdAt()) +
          " : '" + shortenedForLog(assembler.firstBadId()) + "'");
  if (facts.overlong > 0)
    error("<ERROR> " + std::to_string(facts.overlong) + " segment(s) longer than " +
          std::to_string(args_.readerOptions.longestSegment) + " bytes were not read, the first : " +
          facts.firstOverlong);
  if (!facts.interchangeErrors.empty())
    error(facts.interchangeErrors.front() + " (" + std::to_string(facts.interchangeErrors.size()) +
          " ISA segment(s) after the first; their interchanges were read with the delimiters before them) : " +
          source);
  if (assembler.linesBeyondMap() > 0) {
    result_.linesBeyondMap = assembler.linesBeyondMap();
    result_.mapLineCount = assembler.mapLineCount();
    error(linesBeyondMapError(result_.linesBeyondMap, result_.mapLineCount));
  }
  for (const auto& [type, count] : assembler.skippedSets())
    error("<ERROR> " + std::to_string(count) + " transaction set(s) of type " + type +
          " were not read: no map was found for them (the map " + result_.mapFile +
          " is the one of the file's first set) : " + source);
  for (const auto& [type, count] : facts.guideMismatches)
    error("<ERROR> " + std::to_string(count) + " transaction set(s) of type " + type + " were read with the " +
          schemaType_ + " map into the " + schemaType_ + " tables: the schema has no " + type + " table");
  reportLosses();
  if (facts.unterminated) error("<ERROR> The last segment has no segment terminator : " + source);
  if (assembler.insideSet()) error("<ERROR> Transaction set not closed: no SE segment : " + source);
  if (assembler.interchangeOpen()) error("<ERROR> Interchange not closed: no IEA segment : " + source);
}

// Records the walk handed over that no table took or stored.
void EngineCall::reportLosses() {
  if (recordsTakenByNoTable_ > 0)
    error("<ERROR> " + std::to_string(recordsTakenByNoTable_) + " record(s) of transaction type " +
          (routing_.guideType.empty() ? routing_.st01 : routing_.guideType) + " were taken by no table of the schema");
  if (result_.recordsNotStored > 0)
    error("<ERROR> " + std::to_string(result_.recordsNotStored) + " record(s) were not stored");
}

// A CSV or XML source back into X12 with the loaded map: the conversion's
// log lines and errors join the call's own, in their place.
void EngineCall::convertToX12() {
  ConversionArgs conversion;
  conversion.source = args_.request.source;
  conversion.destination = args_.request.destination;
  conversion.fromXml = args_.type == RequestType::XmlToX12;
  conversion.multiLine = args_.options.multiLine;
  conversion.lineBreaks = args_.options.segmentLineBreaks;
  conversion.merge = args_.options.merge;
  conversion.meterMode = args_.meterMode;
  ConversionResult converted;
  convertRecordsToX12(*map_, table_, conversion, converted);
  result_.log += converted.log;
  result_.errors.insert(result_.errors.end(), converted.errors.begin(), converted.errors.end());
  if (!converted.ok) result_.ok = false;
  else result_.records = converted.records;
}

void EngineCall::walkX12() {
  SegmentReader reader(args_.readerOptions);
  if (!openSource(reader)) {
    outputOk_ = false;
    return;
  }
  // ML: repeat the line-1 block for the largest number of lines.
  bool lineBlockRepeated = false;
  if (args_.options.multiLine) {
    const Delimiters& d = interchangeStart().delimiters;
    // With a document key each claim is a record: its lines are counted.
    const KeyRole recordStart = keys_->segmentIdOf(KeyRole::Document).empty() ? KeyRole::Record : KeyRole::Document;
    const int count = mostLinesInOneRecord(resolveUserPath(args_.request.source), d.terminator, d.element,
                                           keys_->of(recordStart), keys_->of(KeyRole::Line));
    if (count > 0) {
      ParserFieldTable repeated = repeatLineBlock(table_, count);
      // The table as placed, untouched so far, goes back for a later call.
      if (loaded_.spares) loaded_.spares->giveBack(std::move(table_), *loaded_.placed, true);
      table_ = std::move(repeated);
      lineBlockRepeated = true;
    }
  }
  columnsAsPlaced_ = !lineBlockRepeated;
  traceWalkStart();
  openOutput();
  engine_ui::meterOpen(args_.meterMode, "Loading File " + args_.request.source, "Please Wait..");

  // The passes after each record visit only the rows the walk fills.
  keepHeldRows(table_);
  LookupScripts scripts(currentFolder());
  // The map's own index serves unless the line block was repeated.
  SegmentMatcher matcher(table_, scripts, lineBlockRepeated ? nullptr : loaded_.matcherIndex);
  if (debug_) matcher.setTrace(&debugText_, &traceCount_, kTraceLimit);
  struct EngineSink : FinishedRecordSink {
    EngineCall& call;
    explicit EngineSink(EngineCall& c) : call(c) {}
    void record(ParserFieldTable&) override {
      call.outputRecord();
      // A stop asked from outside ends the walk here, between two records.
      if (runStopRequested()) call.stopped_ = true;
    }
  } sink(*this);
  RecordAssembler assembler(table_, *keys_, matcher, sink);
  WalkFacts facts;
  filterSets(assembler, facts);
  if (debug_) traceSegments(assembler, reader);

  // The meter closes however the walk ends: a writer thread's failure is
  // thrown from finishOutput.
  struct MeterCloser {
    const ParseEngineArgs& args;
    bool closed = false;
    void close() {
      if (!closed) engine_ui::meterClose(args.meterMode);
      closed = true;
    }
    ~MeterCloser() { close(); }
  } meterCloser{args_};
  readSegments(reader, assembler, facts);
  // Stopped: the record begun after the last one written is left unwritten,
  // and the file's unread end is no fault of the file.
  if (!stopped_) assembler.finish();
  finishOutput();
  runScreenCalls();
  meterCloser.close();
  for (const std::string& e : scripts.takeErrors()) error(e);
  result_.stopped = stopped_;
  if (stopped_)
    reportLosses();
  else
    reportWalk(assembler, facts);
}

void EngineCall::writeDebugLog() {
  if (!debug_) return;
  debugText_ += kEndDebug;
  debugText_ += "\r\n";
  std::error_code ec;
  replaceFile(currentFolder() / "debug.log", debugText_ + '\x1a', ec);
}

void EngineCall::endSteps() {
  const ParseRequest& request = args_.request;
  std::error_code ec;
  // The destination is looked up only when the output is to be renamed.
  const ResolvedUserPath found = args_.options.renameWithMap && !blank(request.destination)
                                     ? resolveUserPathWithInfo(request.destination)
                                     : ResolvedUserPath{};
  if (found.isRegularFile()) {
    const fs::path& destination = found.path;
    std::string relative = request.destination;
    const std::string folder = args_.destinationFolder;
    if (!folder.empty() && relative.size() > folder.size() && relative.compare(0, folder.size(), folder) == 0)
      relative = relative.substr(folder.size() + 1);
    const std::string newName = folder + "/" + renamePrefix_ + relative;
    const fs::path target = resolveUserPath(newName);
    fs::rename(destination, target, ec);
    if (ec) {
      // Another file system: copy, check the copy, then erase the old name.
      std::error_code copyError;
      fs::copy_file(destination, target, fs::copy_options::overwrite_existing, copyError);
      if (!copyError && fs::file_size(target, copyError) == fs::file_size(destination, copyError) && !copyError)
        fs::remove(destination, copyError);
      if (copyError) error("<ERROR> RPMN could not rename " + request.destination + " to " + newName);
    }
    log("RPMN : " + newName);
  }
  if (args_.options.deleteSource) {
    if (result_.ok && outputOk_ && !stopped_) {
      fs::remove(resolveUserPath(request.source), ec);
    } else if (stopped_) {
      log("DS : source file kept because the run was stopped before its end : " + request.source);
    } else {
      log("DS : source file kept because the run had errors : " + request.source);
    }
  }
  writeDebugLog();
  log("Maximum Service Line Count : " + rightAligned(result_.largestLineCount, 10));
}

}  // namespace

ParseEngineArgs engineArgsOf(ParseRequest request) {
  ParseEngineArgs args;
  args.type = requestTypeOf(request.type);
  args.options = readRequestOptions(request.options);
  args.request = std::move(request);
  return args;
}

std::string linesBeyondMapError(long long lines, int mapLines) {
  return "<ERROR> " + std::to_string(lines) + " service line(s) beyond the " + std::to_string(mapLines) +
         " service line(s) of the map were not written";
}

ParseEngineResult runParseEngine(const ParseEngineArgs& args) {
  EngineCall call(args);
  return call.run();
}

}  // namespace qv
