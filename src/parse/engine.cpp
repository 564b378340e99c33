/*
 * Runs one parse request from start to end: runParseEngine makes an EngineCall, and its run first
 * picks a map file. The map is the one given, one found from the source's guide identifiers or
 * schema transactions, or a default found or created. run loads and logs that map, then either
 * walks an X12 source segment by segment into records or passes CSV and XML sources to
 * convertRecordsToX12. result_ gathers the run log, the error list and ok, while the map log and
 * debug text gather in memory and are written to v7map.log and debug.log in the current folder.
 * Once the map has loaded, endSteps renames the destination, deletes the source and writes the
 * debug log.
 */
#include "parse/engine.h"

#include <fcntl.h>
#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <system_error>

#include "maps/default_map.h"
#include "maps/parser_map.h"
#include "parse/engine_log.h"
#include "parse/engine_ui.h"
#include "parse/record_output.h"
#include "parse/reverse_conversion.h"
#include "parse/segment_matcher.h"
#include "platform/files/files.h"
#include "x12/segment_view.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// kVersion is written into the map log as both version numbers.
constexpr std::string_view kVersion = " 1.25C-31";
// Chunk size for readFileInChunks when the source cannot be read into SourceBytes.
constexpr std::size_t kChunkSize = 1000000;
// Number of counted trace lines allowed in the debug text; once it is reached, no more trace lines
// of any kind are added.
constexpr int kTraceLimit = 5000;
constexpr std::string_view kStartDebug = "Start Debug Log ------------------------";
constexpr std::string_view kEndDebug = "End Debug Log ------------------------";

bool blank(std::string_view text) { return trimBlanks(text).empty(); }

std::string operatingSystemText() {
  utsname info{};
  // A failing uname is not an error: the log just shows the plain system name.
  if (uname(&info) != 0) return "Linux";
  return std::string(info.sysname) + " " + info.release;
}

std::string compilerText() {
#ifdef __VERSION__
  // __VERSION__ is the compiler's own version text, where the compiler defines it.
  return std::string("C++ ") + __VERSION__;
#else
  return "C++";
#endif
}

// A folder option and a file name joined with "/"; kept as text, since the
// log shows it as it was put together.
std::string joinPath(std::string_view folder, std::string_view name) {
  // Only the folder is trimmed; the name is joined as given.
  return std::string(trimBlanks(folder)) + "/" + std::string(name);
}

bool fileExists(const std::string& name) {
  if (blank(name)) return false;
  std::error_code ec;
  // The error_code form makes an unreadable path report false instead of throwing, and only
  // regular files count, not folders.
  return fs::is_regular_file(resolveUserPath(std::string(trimBlanks(name))), ec);
}

// The bytes of the source file for the walk, read whole into one buffer.
// The file is copied rather than mapped: a file that another program
// shortens while the walk runs must not bring the whole program down. The
// buffer is anonymous memory populated in one step, which costs far less
// than faulting in a large heap block page by page and needs no zero-fill
// of our own. When the file cannot be read this way the caller reads it with
// readFileInChunks, which reports the error in the usual words.
class SourceBytes {
 public:
  SourceBytes() = default;
  // Copying is deleted because the destructor unmaps buffer_, and two copies would unmap it twice.
  SourceBytes(const SourceBytes&) = delete;
  SourceBytes& operator=(const SourceBytes&) = delete;
  ~SourceBytes() { release(); }

  bool load(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // An empty file, a non-regular file or a failed stat returns false, so the caller's fallback
    // reading handles and reports it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
      ::close(fd);
      return false;
    }
    const auto capacity = static_cast<std::size_t>(info.st_size);
    // The mapping is sized from the length at open, so a file that grows meanwhile is read only up
    // to that length.
    void* at = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (at == MAP_FAILED) {
      ::close(fd);
      return false;
    }
    buffer_ = static_cast<char*>(at);
    capacity_ = capacity;
    std::size_t done = 0;
    while (done < capacity) {
      const ssize_t n = ::read(fd, buffer_ + done, capacity - done);
      // A read cut short by a signal is retried.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(fd);
        release();
        return false;
      }
      if (n == 0) break;  // the file became shorter: walk what is there
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // size_ may be below capacity_ when the file shrank: view uses size_, while release unmaps the
    // full capacity_.
    size_ = done;
    return true;
  }
  void take(std::string text) {
    // Dropping any mapping makes view return the string instead.
    release();
    text_ = std::move(text);
  }
  std::string_view view() const { return buffer_ ? std::string_view(buffer_, size_) : std::string_view(text_); }

 private:
  void release() {
    if (buffer_) ::munmap(buffer_, capacity_);
    buffer_ = nullptr;
    capacity_ = size_ = 0;
  }
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::string text_;
};

// One engine call with its logs and state.
class EngineCall {
 public:
  // debug_ is on whenever any debug text is given.
  explicit EngineCall(const ParseEngineArgs& args) : args_(args), debug_(!args.debugText.empty()) {}

  ParseEngineResult run();

 private:
  void log(std::string_view text) { result_.log += engineLogLine(text); }
  void logRaw(std::string_view text) {
    result_.log += text;
    result_.log += "\r\n";
  }
  void error(const std::string& text) {
    log(text);
    result_.errors.push_back(text);
    result_.ok = false;
  }
  void mapLog(std::string_view text) {
    mapLog_ += text;
    mapLog_ += "\r\n";
  }
  // Counted lines use up kTraceLimit. The per-segment lines pass counted false, yet all trace
  // output still stops once the limit is reached.
  void trace(std::string_view text, bool counted = true) {
    if (!debug_ || traceCount_ >= kTraceLimit) return;
    if (counted) ++traceCount_;
    debugText_ += text;
    debugText_ += "\r\n";
  }

  std::string selectMap();
  bool loadMap(const std::string& mapFile);
  void logMapLines(const ParserMap& map);
  void finishMapLogs(const std::string& mapFile);
  void walkX12();
  void outputRecord();
  void endSteps();
  void writeDebugLog();

  const ParseEngineArgs& args_;
  bool debug_;
  ParseEngineResult result_;
  std::string debugText_;
  int traceCount_ = 0;
  std::string mapLog_;
  // Set by selectMap from the map's base name and used by endSteps for the renamed destination; it
  // stays empty when the map was named in the arguments.
  std::string renamePrefix_;
  // Goes false once the source or the output fails. It keeps a writer failure from being listed
  // twice and blocks the source delete.
  bool outputOk_ = true;

  ParserMap map_;
  ParserFieldTable table_;
  std::optional<std::vector<SchemaTable>> schemaTables_;
  // Each key list holds one empty entry until loadMap replaces it from the map.
  std::vector<std::string> keyHeader_{std::string()}, keyRecord_{std::string()}, keyDoc_{std::string()},
      keyLine_{std::string()}, keyTrailer_{std::string()};
  // Key entry counts in the order header, record, document, line, trailer, as finishMapLogs logs
  // them.
  std::size_t keyCounts_[5] = {0, 0, 0, 0, 0};

  std::unique_ptr<RecordOutput> output_;
};

ParseEngineResult EngineCall::run() {
  log("Debug set to " + args_.debugText);
  if (debug_) debugText_ = "\r\n\r\n" + std::string(kStartDebug) + "\r\n";
  if (args_.mapLogFlag) {
    mapLog("Vexa Software " + args_.productCode + " Map Log");
    mapLog("Started " + logDate() + "  " + logClock());
    mapLog("Parser Version Number : " + std::string(kVersion));
    mapLog("   Sub Version Number : " + std::string(kVersion));
    mapLog("     Operating System : " + operatingSystemText());
    mapLog("     Compiler Version : " + compilerText());
    mapLog("");
  }
  // Schema tables are read only when a schema file is named; selectMap and the record output both
  // receive them.
  schemaTables_ = blank(args_.schemaFile) ? std::nullopt : readSchemaTables(args_.schemaFile);

  const std::string mapFile = selectMap();
  result_.mapFile = mapFile;
  // finishMapLogs runs even when loading fails, so the map log is still written, with an empty map
  // name.
  const bool loaded = fileExists(mapFile) && loadMap(mapFile);
  finishMapLogs(loaded ? mapFile : std::string());
  if (!loaded) {
    logRaw(kMapMissingOrEmptyLogText);
    log("Error File  = ");
    // The error list gets the log text without its first character.
    result_.errors.emplace_back(kMapMissingOrEmptyLogText.substr(1));
    result_.ok = false;
    result_.mapFile.clear();
    // The early return skips endSteps: nothing is renamed or deleted, but the debug log is still
    // written.
    writeDebugLog();
    return std::move(result_);
  }

  // The first three characters of the request type, upper-cased, choose the direction. Any other
  // type does no conversion but still runs endSteps.
  const std::string direction = toUpper(std::string_view(args_.request.type).substr(0, 3));
  if (direction == "X12") {
    walkX12();
  } else if (direction == "CSV" || direction == "XML") {
    convertRecordsToX12(map_, table_, args_, result_);
  }
  endSteps();
  return std::move(result_);
}

std::string EngineCall::selectMap() {
  const std::string& source = args_.request.source;
  std::string map;
  // A map named in the arguments wins; it skips detection and mapFolder, and only defaultMapFolder
  // still applies to it.
  if (!blank(args_.map)) {
    map = args_.map;
    log("Map File Set A to " + map);
    log("X12 Version/Transaction NOT Detected  ");
  } else {
    std::string name;
    // Guide detection is tried only without a schema file. With one, or when no guide map is
    // found, the schema transactions name the map.
    if (blank(args_.schemaFile)) {
      detectGuideCode(resolveUserPath(source), debug_);
      GuideIdentifiers ids = readGuideIdentifiers(resolveUserPath(source));
      name = mapForGuide(ids);
    }
    const bool fromGuide = !name.empty();
    if (name.empty()) name = mapFromSchemaTransactions(resolveUserPath(source), name, schemaTables_, args_.schemaFile);
    if (fromGuide) {
      log("Map File Set C to " + name);
    } else {
      log("Map File Set B to " + name);
      log("Source file =" + source);
      // A tdebug.log left in the current folder is merged into the debug text and removed, only on
      // this path and only with debug on.
      if (debug_) {
        const fs::path tdebug = fs::current_path() / "tdebug.log";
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
    // The map folder is joined only to a detected name.
    if (!blank(args_.mapFolder) && !blank(name)) {
      name = joinPath(args_.mapFolder, name);
      log("Map File Set D to " + name);
    }
    if (!blank(name)) {
      log("X12 Version/Transaction Detected  ");
      std::error_code ec;
      const fs::path cwd = fs::current_path(ec);
      logRaw("   Current Directory : " + cwd.string());
      logRaw("   Current Drive : " + cwd.root_path().string());
      logRaw("   Map File : " + name);
      // A detected map that is missing falls back to findDefaultMap, then to createDefaultMap. If
      // both give nothing, map stays empty and run reports the map missing.
      if (fileExists(name)) {
        map = name;
        log("Map File Set G to " + name);
      } else {
        log("X12 Detected Map File NOT Present " + name);
        std::string found = findDefaultMap(name);
        if (!found.empty()) {
          map = found;
          log("Used Map file " + map);
        } else {
          found = createDefaultMap(name);
          if (!found.empty()) {
            map = found;
            log("Created and Used Map file " + map);
          }
        }
      }
    }
  }
  // defaultMapFolder is put in front of whichever map was chosen, including one named in the
  // arguments.
  if (!blank(args_.defaultMapFolder) && !blank(map)) map = joinPath(args_.defaultMapFolder, map);
  return map;
}

void EngineCall::logMapLines(const ParserMap& map) {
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
  // slotsAfter splits the text after the keyword at commas into at most kMapRowSlots slots, and
  // text after the comma that ends the last kept slot is dropped. With kMapRowSlots 2, "a,b,c"
  // gives "a" and "b".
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
        // The logged value is whatever follows the keyword's length in the trimmed line,
        // upper-cased.
        mapLog(std::string(key.label) + toUpper(text.substr(key.keyword.size())));
        done = true;
        break;
      }
    }
    if (done) continue;
    if (line.kind == MapLineKind::Segment || line.kind == MapLineKind::Screen) {
      const bool segment = line.kind == MapLineKind::Segment;
      mapLog(segment ? "- Segment =" : "- Screen =");
      // Segment lines skip their first 8 characters and screen lines their first 7 before the
      // slots are read.
      for (const auto& slot : slotsAfter(text, segment ? 8 : 7)) mapLog(" " + slot);
    } else if (line.kind == MapLineKind::Field) {
      const ParserMapField& field = map.fields[line.item];
      // Fields are numbered from 1 in the log.
      mapLog("- Field " + rightAligned(static_cast<long long>(line.item) + 1, 10));
      // Columns stop at the field's own count or at kParserMapFieldColumns, whichever is smaller.
      for (int column = 1; column <= field.columnCount && column <= kParserMapFieldColumns; ++column) {
        const std::string& value = parserMapFieldColumn(field, column);
        if (column == 3)
          mapLog("   Segment  = " + value);
        else
          mapLog("   " + std::string(parserMapFieldLabel(column)) + " = " + value);
        // Column 15 is checked as a file name and marked "**" when that file is missing.
        if (column == 15) {
          if (fileExists(value))
            mapLog("  - - (File Present) = " + value);
          else
            mapLog("  - - (File NOT Present) = " + value + "  **");
        }
      }
      if (!field.fieldName.empty() && !isXmlElementName(field.fieldName))
        mapLog("  - - Field Name is not a valid XML element name : " + field.fieldName + "  **");
    }
  }
}

bool EngineCall::loadMap(const std::string& mapFile) {
  ParserMapResult read = readParserMap(resolveUserPath(std::string(trimBlanks(mapFile))));
  if (!read.ok()) {
    // Empty and missing maps are not logged here; run reports them with its own message.
    if (read.status != MapReadStatus::Empty && read.status != MapReadStatus::Missing) error(read.error);
    return false;
  }
  map_ = std::move(read.map);
  mapLog("- " + mapFile + " Present");
  mapLog("- Files Size " + std::to_string(map_.byteCount) + " Bytes ");
  mapLog("- " + std::to_string(map_.lines.size()) + " Lines ");
  mapLog("- " + std::to_string(map_.fields.size()) + " Fields ");
  mapLog("- " + std::to_string(map_.segments.size()) + " Segments ");
  mapLog("- " + std::to_string(map_.screens.size()) + " Screen Elements ");
  logMapLines(map_);
  // The field table is built right after logging, so finishMapLogs and the walk see its rows.
  table_ = placeMapFields(map_);

  // keys, lists and kLabels share the order header, record, document, line, trailer. keyCounts_
  // takes entryCount, while the lines below log each entry of the copied list.
  const MapKey* keys[5] = {&map_.keyHeaderField, &map_.keyField, &map_.keyDocField, &map_.keyLineField,
                           &map_.keyTrailerField};
  std::vector<std::string>* lists[5] = {&keyHeader_, &keyRecord_, &keyDoc_, &keyLine_, &keyTrailer_};
  static constexpr std::string_view kLabels[5] = {" Key Header Field ", " Key Field ", " Key Doc Field ",
                                                  " Key Line Field ", " Key Trailer Field "};
  for (int k = 0; k < 5; ++k) {
    *lists[k] = keys[k]->entries;
    keyCounts_[k] = keys[k]->entryCount();
    for (std::size_t e = 0; e < lists[k]->size(); ++e)
      mapLog(std::string(kLabels[k]) + std::to_string(e + 1) + " = " + (*lists[k])[e]);
  }
  return true;
}

void EngineCall::finishMapLogs(const std::string& mapFile) {
  const std::size_t segments = table_.segmentList.size();
  mapLog("   Segement Map Array = " + rightAligned(static_cast<long long>(segments), 10));
  // SEGMAP lines just number the segments 1..n.
  for (std::size_t k = 1; k <= segments; ++k) mapLog("   SEGMAP = " + rightAligned(static_cast<long long>(k), 10));
  if (args_.mapLogFlag) {
    std::error_code ec;
    // The map log ends with a 0x1A byte, as debug.log does; a failed write becomes a run error.
    std::string bytes = mapLog_ + '\x1a';
    if (!replaceFile(fs::current_path() / "v7map.log", bytes, ec))
      error("<ERROR> Map log could not be written : v7map.log (" + ec.message() + ")");
  }
  log("Mapping Load Complete ");
  // mapFile is empty here when loading failed.
  log("Using Map File = " + mapFile);
  log("Key Header Field Count = " + rightAligned(static_cast<long long>(keyCounts_[0]), 10));
  log("Key Field Count = " + rightAligned(static_cast<long long>(keyCounts_[1]), 10));
  log("Key Document Field Count = " + rightAligned(static_cast<long long>(keyCounts_[2]), 10));
  log("Key Line Field Count = " + rightAligned(static_cast<long long>(keyCounts_[3]), 10));
  log("Key Trailer Field Count = " + rightAligned(static_cast<long long>(keyCounts_[4]), 10));
  log("Field Count = " + rightAligned(static_cast<long long>(table_.rows.size()), 10));
  log("Segment Count = " + rightAligned(static_cast<long long>(map_.segments.size()), 10));
}

// ---------------------------------------------------------------------------
// The X12 walk.

bool validSegmentId(std::string_view id) {
  // A segment id is 2 or 3 characters: an upper-case letter, then upper-case letters or digits.
  // "ST", "N1" and "ISA" pass; "1A" and "st" fail.
  if (id.size() < 2 || id.size() > 3) return false;
  if (!(id[0] >= 'A' && id[0] <= 'Z')) return false;
  for (char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

void EngineCall::outputRecord() {
  // Only a record the writer reports as written is counted.
  RecordOutputResult written = output_->write(table_);
  if (written.written) ++result_.records;
  if (!written.writerLog.empty()) {
    result_.log += written.writerLog;
    // The writer's log is appended, with a CRLF added when it does not already end in one.
    if (written.writerLog.size() < 2 || written.writerLog.compare(written.writerLog.size() - 2, 2, "\r\n") != 0)
      result_.log += "\r\n";
  }
  // Only the first writer failure goes to the error list.
  if (written.failed && outputOk_) {
    outputOk_ = false;
    result_.errors.push_back(written.writerLog);
    result_.ok = false;
  }
}

void EngineCall::walkX12() {
  const ParseRequest& request = args_.request;
  const fs::path source = resolveUserPath(request.source);
  std::error_code ec;
  // A missing source marks the output failed, which also keeps the source delete in endSteps from
  // running.
  if (blank(request.source) || !fs::is_regular_file(source, ec)) {
    error("<ERROR> Source File NOT Present : " + request.source);
    outputOk_ = false;
    return;
  }
  SourceBytes bytes;
  // When the buffer cannot be loaded (empty file, failed mapping or read), the chunked reader
  // tries again and supplies the error text.
  if (!bytes.load(source)) {
    FileReadResult file = readFileInChunks(source, kChunkSize);
    if (!file.ok) {
      engine_ui::alert(file.error);
      error(file.error);
      error("<ERROR> Source File could not be read : " + request.source);
      outputOk_ = false;
      return;
    }
    bytes.take(std::move(file.text));
  }
  const std::string_view text = bytes.view();
  InterchangeStart start = locateInterchange(text);
  if (!start.ok()) {
    error(start.error + " : " + request.source);
    outputOk_ = false;
    return;
  }
  const Delimiters d = start.delimiters;
  {
    // The delimiters sit at their fixed places; elements of other widths
    // are read, and reported.
    static constexpr std::size_t kWidths[16] = {2, 10, 2, 10, 2, 15, 2, 15, 6, 4, 1, 5, 9, 1, 1, 1};
    // The view covers kIsaLength - 1 bytes from the ISA start; a width mismatch is an error, but
    // the walk goes on.
    const SegmentView isa(text.substr(*start.isaOffset, kIsaLength - 1), d.element);
    bool fixed = isa.elementCount() == 16;
    for (int i = 1; fixed && i <= 16; ++i) fixed = isa.element(i).size() == kWidths[i - 1];
    if (!fixed) error("<ERROR> ISA elements do not have their fixed widths : " + request.source);
  }
  // Commas inside segments are turned into blanks below, so a comma delimiter would be lost; such
  // a file is refused.
  if (d.element == ',' || d.terminator == ',' || d.subElement == ',') {
    error("<ERROR> A delimiter of the interchange is a comma; the file cannot be read : " + request.source);
    outputOk_ = false;
    return;
  }

  // ML: repeat the line-1 block for the largest number of lines.
  if (readRequestOptions(request).multiLine) {
    const int count = mostLinesInOneRecord(source, d.terminator, d.element, keyRecord_, keyLine_);
    // repeatLineBlock widens the table before any trace, output or matcher sees it.
    if (count > 0) table_ = repeatLineBlock(table_, count);
  }

  trace("- Parse Type = " + request.type);
  trace("- Source File = " + request.source);
  trace("- SLP = " + std::to_string(*start.isaOffset));
  trace(std::string("- ST = ") + d.terminator);
  trace(std::string("- DS = ") + d.element);
  trace(std::string("- XS = ") + d.subElement);
  trace("- TA = " + std::to_string(table_.rows.size()));
  for (std::size_t i = 0; i < table_.rows.size(); ++i)
    trace("- Field" + std::to_string(i + 1) + " = " + table_.rows[i].fieldName + " --cond " +
          table_.rows[i].conditionField);

  // Only the merge flag "MF" turns on merging.
  const bool merge = trimBlanks(args_.mergeFlag) == "MF";
  output_ = std::make_unique<RecordOutput>(request, schemaTables_ ? &*schemaTables_ : nullptr, merge);
  output_->open(table_, result_.log, debug_ ? &debugText_ : nullptr);
  // File name fields are filled once, before the first segment is read.
  fillFileNameFields(table_, request.source, request.destination);
  engine_ui::meterOpen(args_.meterMode, "Loading File " + request.source, "Please Wait..");

  LookupScripts scripts(fs::current_path());
  SegmentMatcher matcher(table_, scripts);
  if (debug_) matcher.setTrace(&debugText_, &traceCount_, kTraceLimit);
  RecentSegments recent;

  // Values that outlive a transaction set: interchange and group values and
  // the file names.
  std::vector<char> keepAtSetEnd(table_.rows.size(), 0);
  std::vector<int> isaRows, gsRows;
  for (std::size_t i = 0; i < table_.rows.size(); ++i) {
    const auto& row = table_.rows[i];
    const std::string segment = toUpper(trimBlanks(row.segment));
    if (segment == "ISA") isaRows.push_back(static_cast<int>(i));
    if (segment == "GS") gsRows.push_back(static_cast<int>(i));
    keepAtSetEnd[i] = segment == "ISA" || segment == "GS" || row.levelNumber() == 5 || row.levelNumber() == 6;
  }

  // mapLines is the highest service line number any row names; 0 means no line is ever reported as
  // beyond the map.
  int mapLines = 0;
  for (const auto& row : table_.rows)
    if (!trimBlanks(row.serviceLineNumber).empty() && row.serviceLineNumberValue() > mapLines)
      mapLines = row.serviceLineNumberValue();
  long long linesBeyondMap = 0;

  int state = 0;
  int line = 0;
  bool hasData = false;
  bool insideSet = false;
  bool interchangeOpen = false;
  long long count = 0;
  long long badIds = 0;
  std::string firstBadId;
  long long firstBadAt = 0;
  int lastPercent = -1;

  // Each key's first entry is its id for the quick test in mayFire, and longestKey sizes the
  // shared element buffer.
  const std::vector<std::string>* keyLists[5] = {&keyHeader_, &keyRecord_, &keyDoc_, &keyLine_, &keyTrailer_};
  std::string_view keyIds[5];
  std::size_t longestKey = 0;
  for (int k = 0; k < 5; ++k) {
    if (!keyLists[k]->empty()) keyIds[k] = keyLists[k]->front();
    longestKey = std::max(longestKey, keyLists[k]->size());
  }
  // The header and record key tests read a segment's first elements as a
  // list; they are gathered from the view into this one buffer.
  std::vector<std::string_view> keyElements(longestKey);
  // keyElementsOf fills the shared buffer with view elements 0 to n-1 for a key of n entries. Each
  // call overwrites the previous span, so the header test's span is used up before the record test
  // calls it again.
  auto keyElementsOf = [&](const SegmentView& view, const std::vector<std::string>& keyList) {
    for (std::size_t k = 0; k < keyList.size(); ++k) keyElements[k] = view.element(static_cast<int>(k));
    return std::span<const std::string_view>(keyElements.data(), keyList.size());
  };

  // The walk reads segments in place; only a segment holding a comma, CR
  // or LF is copied (commas become blanks, CR and LF are dropped). One view
  // is reset per segment: its element list keeps its storage.
  std::string scratch;
  const SegmentSeparators separators{d.element, d.subElement, d.repetition};
  SegmentView view;
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t pos = *start.isaOffset;
  bool unterminated = false;
  // kind sorts each byte for the terminator scan into plain, the terminator, or a byte that forces
  // a copy. The terminator is set last, so a CR or LF terminator ends the segment instead of being
  // copied.
  enum : unsigned char { kPlain = 0, kEnd = 1, kCopy = 2 };
  unsigned char kind[256] = {};
  kind[static_cast<unsigned char>(',')] = kCopy;
  kind[static_cast<unsigned char>('\r')] = kCopy;
  kind[static_cast<unsigned char>('\n')] = kCopy;
  kind[static_cast<unsigned char>(d.terminator)] = kEnd;
  // Blanks and tabs in front of a segment (indented files) are layout, and
  // so are CR, LF and commas there (dropped or read as blanks).
  auto leading = [&](char c) {
    // The terminator is never skipped as layout, even when it is a blank or a line break, so an
    // empty segment still shows as one.
    return c != d.terminator && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',');
  };
  // The meter's percentage is worked out again only once the position can
  // have reached the next whole percent.
  std::size_t nextMeterCheck = 0;

  while (pos < size) {
    std::size_t first = pos;
    while (first < size && leading(data[first])) ++first;
    // Finds the terminator, noting any byte that needs the copy.
    std::size_t end = first;
    bool copy = false;
    for (; end < size; ++end) {
      const unsigned char k = kind[static_cast<unsigned char>(data[end])];
      if (k == kPlain) continue;
      if (k == kEnd) break;
      copy = true;
    }
    // hit is false only for a last segment with no terminator; pos then passes size and the loop
    // ends.
    const bool hit = end < size;
    pos = end + 1;
    if (first == end) continue;  // "~~": nothing to apply, no key fires
    std::string_view segment(data + first, end - first);
    // The copy drops CR and LF and turns commas into blanks, so "NM1*IL,X\r" becomes "NM1*IL X".
    if (copy) {
      scratch.clear();
      for (char c : segment) {
        if (c == '\r' || c == '\n') continue;
        scratch += c == ',' ? ' ' : c;
      }
      segment = scratch;
    }
    // CR and LF never reach the view, so a CR or LF element separator
    // never cuts.
    view.reset(segment, separators);
    if (!hit) unterminated = true;

    // Example: size 1000 and end 0 give percent 0 and boundary 10 (10 x 1 plus 0), so the next
    // check waits for a segment ending at offset 8 or later. The boundary is built from quotient
    // and remainder parts, so the product of size and percent is never formed in full.
    if (end >= nextMeterCheck) {
      const int percent = static_cast<int>(static_cast<double>(end) * 100.0 / static_cast<double>(size));
      if (percent != lastPercent) {
        lastPercent = percent;
        engine_ui::meterSet(args_.meterMode, percent);
      }
      const std::size_t boundary = size / 100 * static_cast<std::size_t>(percent + 1) +
                                   size % 100 * static_cast<std::size_t>(percent + 1) / 100;
      nextMeterCheck = boundary > 2 ? boundary - 2 : 0;
    }

    // count numbers the non-empty segments; the error messages and traces cite it.
    ++count;
    recent.push(segment);
    const std::string_view id = view.id();
    if (debug_ && traceCount_ < kTraceLimit) {
      trace("------------------------------------------------------------- Segment " + std::to_string(count), false);
      trace("- Segment Buffer = " + std::string(segment), false);
      for (int n = 1; n <= 8; ++n) trace("- pba[" + std::to_string(n) + "]=" + std::string(recent.slot(n)), false);
    }
    // Invalid ids are counted and the first is remembered for one summary error; the segment is
    // still applied.
    if (!validSegmentId(id)) {
      if (badIds++ == 0) {
        firstBadId = std::string(id);
        firstBadAt = count;
      }
    }
    // A new ISA clears earlier interchange and group values and a GS clears the group values,
    // while IEA closes the interchange for the final check.
    if (id == "ISA") {
      for (int r : isaRows) table_.rows[static_cast<std::size_t>(r)].value.clear();
      for (int r : gsRows) table_.rows[static_cast<std::size_t>(r)].value.clear();
      interchangeOpen = true;
    } else if (id == "GS") {
      for (int r : gsRows) table_.rows[static_cast<std::size_t>(r)].value.clear();
    } else if (id == "IEA") {
      interchangeOpen = false;
    }

    // A key fires only for ids its first entry begins with; the full test
    // runs for those alone.
    auto mayFire = [&](int k) { return matchesKey(keyIds[k], id); };
    // A header key outputs any open record (state not 0), then clears the level 2 values.
    if (mayFire(0) && headerKeyMatches(keyHeader_, keyElementsOf(view, keyHeader_))) {
      if (state != 0) {
        outputRecord();
        state = 0;
        line = 0;
      }
      clearLevelValues(table_, 2);
    }
    // A trailer key always outputs the current record, open or not.
    if (mayFire(4) && keySegmentIdMatches(keyTrailer_, id)) {
      outputRecord();
      state = 0;
      line = 0;
    }
    // The record key may advance the state more than once, but the state stops at 2.
    const int advances = mayFire(1) ? recordKeyAdvances(keyRecord_, keyElementsOf(view, keyRecord_)) : 0;
    for (int a = 0; a < advances; ++a)
      if (state < 2) ++state;
    // A line key counts the line, and lines past the map's highest line number are counted for an
    // error after the walk.
    if (mayFire(3) && keySegmentIdMatches(keyLine_, id)) {
      ++line;
      if (line > result_.largestLineCount) result_.largestLineCount = line;
      if (mapLines > 0 && line > mapLines) ++linesBeyondMap;
    }
    if (state == 1) {
      matcher.apply(view, line, recent);
      hasData = true;
    } else if (state == 2) {
      line = 0;
      outputRecord();
      state = 1;
      matcher.apply(view, 0, recent);
      hasData = true;
    } else {
      // Before a record, a document key segment is only traced.
      if (keySegmentIdMatches(keyDoc_, id)) trace("- Key Doc Field = " + std::string(id));
      matcher.apply(view, 0, recent);
      hasData = true;
    }
    // The ST and SE handling runs after the segment is applied, so the SE's own values are in the
    // record it outputs.
    if (id == "ST") {
      line = 0;
      insideSet = true;
    } else if (id == "SE") {
      insideSet = false;
      line = 0;
      if (hasData) outputRecord();
      // Rows not kept at set end are emptied so the next set starts with no values.
      for (std::size_t i = 0; i < table_.rows.size(); ++i)
        if (!keepAtSetEnd[i]) table_.rows[i].value.clear();
      hasData = false;
      state = 0;
    }
  }
  // A set left open at the end of the file still outputs its values, and is also reported below.
  if (insideSet && anyFieldHasValue(table_)) outputRecord();
  engine_ui::meterClose(args_.meterMode);
  output_->close();
  if (output_->failed()) {
    // An output failure is listed only when no earlier output failure was.
    if (outputOk_) error(output_->error());
    outputOk_ = false;
  }
  // Lookup script errors are reported after the output closes.
  for (const std::string& e : scripts.takeErrors()) error(e);

  if (badIds > 0)
    error("<ERROR> " + std::to_string(badIds) + " segment(s) with an invalid segment id, the first at segment " +
          std::to_string(firstBadAt) + " : '" + firstBadId + "'");
  if (linesBeyondMap > 0)
    error("<ERROR> " + std::to_string(linesBeyondMap) + " service line(s) beyond the " + std::to_string(mapLines) +
          " service line(s) of the map were not written");
  if (unterminated) error("<ERROR> The last segment has no segment terminator : " + request.source);
  if (insideSet) error("<ERROR> Transaction set not closed: no SE segment : " + request.source);
  if (interchangeOpen) error("<ERROR> Interchange not closed: no IEA segment : " + request.source);
}

void EngineCall::writeDebugLog() {
  if (!debug_) return;
  debugText_ += kEndDebug;
  debugText_ += "\r\n";
  std::error_code ec;
  // debug.log in the current folder is replaced with the debug text followed by a 0x1A byte.
  replaceFile(fs::current_path() / "debug.log", debugText_ + '\x1a', ec);
}

void EngineCall::endSteps() {
  const ParseRequest& request = args_.request;
  std::error_code ec;
  const fs::path destination = resolveUserPath(request.destination);
  // Renaming needs the flag and an existing destination file.
  if (args_.renameFlag && !blank(request.destination) && fs::is_regular_file(destination, ec)) {
    std::string relative = request.destination;
    const std::string folder = args_.destinationFolder;
    // The destination folder and one separator after it are cut off. Folder "out", destination
    // "out/a.txt" and map "maps/M1" give relative "a.txt" and new name "out/M1_a.txt".
    if (!folder.empty() && relative.size() > folder.size() && relative.compare(0, folder.size(), folder) == 0)
      relative = relative.substr(folder.size() + 1);
    const std::string newName = folder + "/" + renamePrefix_ + relative;
    const fs::path target = resolveUserPath(newName);
    fs::rename(destination, target, ec);
    if (ec) {
      // Another file system: copy, check the copy, then erase the old name.
      std::error_code copyError;
      fs::copy_file(destination, target, fs::copy_options::overwrite_existing, copyError);
      // The old file is removed only when the copy has the same size. A copy or compare error is
      // reported, yet the RPMN line is logged either way.
      if (!copyError && fs::file_size(target, copyError) == fs::file_size(destination, copyError) && !copyError)
        fs::remove(destination, copyError);
      if (copyError) error("<ERROR> RPMN could not rename " + request.destination + " to " + newName);
    }
    log("RPMN : " + newName);
  }
  if (args_.deleteFlag) {
    // The source is deleted only when neither the run nor the output failed.
    if (result_.ok && outputOk_) {
      fs::remove(resolveUserPath(request.source), ec);
    } else {
      log("DS : source file kept because the run had errors : " + request.source);
    }
  }
  // The debug log is written last, so it holds every trace from the walk.
  writeDebugLog();
  log("Maximum Service Line Count : " + rightAligned(result_.largestLineCount, 10));
}

}  // namespace

// Each call gets its own EngineCall, so no state carries from one run to the next.
ParseEngineResult runParseEngine(const ParseEngineArgs& args) {
  EngineCall call(args);
  return call.run();
}

}  // namespace qv
