/*
 * Checks a parser map against a reference map and writes a log of the run. verifyParserMap reads
 * the chosen map and reports its summary. A map with no transaction type and no FIELD= lines is
 * treated as a tagged field list and turned into FIELD= lines. It then reads the reference map and
 * offers each FIELD= line's reference counterpart as a replacement, with a standing Yes or No to
 * All. Changes are written back after an optional backup, with a generated header when the map was
 * converted. Every return from verifyParserMap writes the report.
 */
#include "maps/map_verification.h"

#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>

#include "maps/map_generator.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv {

namespace {

// The source types the tag table knows, in the order the chooser offers
// them.
const std::vector<std::string> kSourceTypes = {"837I", "837P", "837D", "835"};

// The tag table: a tag name and the FIELD= line it becomes (as the lines
// have always been written, with their differing comma counts).
struct TagRow {
  const char* tag;
  const char* line;  // nullptr: "FIELD=" + tag + nine commas
};
// Only the tags listed here convert; a tag is matched exactly, and case-sensitively, after
// trimming.
const TagRow kTagRows[] = {
    {"SUBLNAME", "FIELD=SUBLNAME,,,,,,,,"},
    {"SUBFNAME", "FIELD=SUBFNAME,,,,,,,,"},
    {"SUBMI", "FIELD=SUBMI,,,,,,,,,"},
    {"SUBIDCODE", "FIELD=SUBID,,,,,,,,,"},
    {"SUBADDR1", nullptr}, {"SUBADDR2", nullptr}, {"SUBCITY", nullptr}, {"SUBST", nullptr},
    {"SUBZIP", nullptr},   {"SUBSEX", nullptr},   {"SUBSTATUS", nullptr}, {"SUBDOB", nullptr},
    {"SUBREL", nullptr},   {"SUBORDER", nullptr}, {"PATLNAME", nullptr}, {"PATFNAME", nullptr},
    {"PATMI", nullptr},    {"PATADDR1", nullptr}, {"PATADDR2", nullptr}, {"PATCITY", nullptr},
    {"PATST", nullptr},    {"PATZIP", nullptr},   {"PATSEX", nullptr},   {"PATMSTAT", nullptr},
    {"PATDOB", nullptr},   {"PATREL", nullptr},
};

// A tagged line carries its name as "<FIELD>NAME</FIELD>".
constexpr std::string_view kFieldTagOpen = "<FIELD>";
constexpr std::string_view kFieldTagClose = "</FIELD>";
// Marks a line that was kept but not converted.
constexpr const char* kCommentPrefix = "**** ";

// Only the line's start is passed through toUpper, so keywords here are written in upper case: "
// field=x" matches "FIELD=".
bool beginsWithKeyword(std::string_view line, std::string_view keyword) {
  line = trimBlanks(line);
  return line.size() >= keyword.size() && toUpper(line.substr(0, keyword.size())) == keyword;
}

bool isFieldLine(std::string_view line) { return beginsWithKeyword(line, "FIELD="); }

std::string formatTime(const std::tm& now, const char* format) {
  char buffer[32];
  // strftime returns 0 when the result does not fit in 32 bytes, which gives empty text; the
  // formats used here give eight characters.
  const std::size_t n = std::strftime(buffer, sizeof buffer, format, &now);
  return std::string(buffer, n);
}

// A count right-aligned in ten characters.
std::string tenWide(long n) {
  // For example, 42 becomes eight spaces then "42"; a wider number is not cut.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%10ld", n);
  return buffer;
}

// The report lines of one map: size, lines and summary.
void reportMap(std::vector<std::string>& report, std::size_t size, const std::vector<std::string>& lines,
               const MapSummary& summary) {
  report.push_back("File Size =" + std::to_string(size));
  report.push_back("Lines =" + std::to_string(lines.size()));
  report.push_back(" - File Type =" + summary.transactionType);
  report.push_back(" - Version =" + summary.version);
  report.push_back(" - Key Header Field =" + summary.keyHeaderField);
  report.push_back(" - Key Line Field =" + summary.keyLineField);
  report.push_back(" - Field Count =" + tenWide(summary.fieldCount));
  report.push_back(" - Segment Count =" + tenWide(summary.segmentCount));
}

// A map file as read: its bytes as they stand (for the backup) and its lines.
struct ReadMap {
  bool present = false;
  std::string bytes;
  std::vector<std::string> lines;
};

ReadMap readMap(const std::string& file) {
  // present stays false for an empty name, a path that is not a regular file, or a failed read;
  // lines are empty then.
  ReadMap map;
  std::error_code ec;
  if (file.empty() || !isRegularFile(file) || !readWholeFile(file, map.bytes, ec, false)) return map;
  map.present = true;
  std::string text = map.bytes;
  // A trailing 0x1A byte is dropped from the lines only. bytes keep it, so the backup matches the
  // file as it was.
  if (!text.empty() && text.back() == '\x1A') text.pop_back();
  map.lines = verificationLines(text);
  return map;
}

void writeReport(const std::vector<std::string>& report) {
  // The log file is replaced on each run, and a failed write is reported to the user rather than
  // returned.
  std::error_code ec;
  if (!replaceFile(kVerifyLogName, wholeFileText(report), ec))
    ui().alert(std::string(kVerifyLogName) + " could not be written: " + ec.message());
}

// Makes the first free backup of the map's text; its name, or empty text
// (after telling the user) when none could be made.
std::string makeBackup(const std::string& bytes) {
  // Takes the first of Backup_Map1.dat to Backup_Map<kMaxMapBackups>.dat that does not exist; with
  // 1 and 2 present, Backup_Map3.dat is made. A name whose existence cannot be checked is skipped.
  for (int n = 1; n <= kMaxMapBackups; ++n) {
    const std::string name = "Backup_Map" + std::to_string(n) + ".dat";
    std::error_code ec;
    if (std::filesystem::exists(name, ec) || ec) continue;
    ui().alert("Creating " + name);
    if (!replaceFile(name, bytes, ec)) {
      ui().alert("The backup " + name + " could not be written: " + ec.message());
      return {};
    }
    return name;
  }
  ui().alert("No backup name is free (Backup_Map1.dat to Backup_Map" + std::to_string(kMaxMapBackups) + ".dat).");
  return {};
}

}  // namespace

std::vector<std::string> verificationLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string_view line : splitLines(text)) lines.emplace_back(line);
  return lines;
}

MapSummary summarizeMap(const std::vector<std::string>& lines) {
  MapSummary summary;
  bool haveType = false, haveVersion = false, haveHeader = false, haveLine = false;
  // The first line with each keyword wins, and its value is trimmed: "  VERSION= 005010 " gives
  // "005010". FIELD= and SEGMENT= lines are counted on every line.
  auto take = [](const std::string& line, std::string_view keyword, bool& have, std::string& value) {
    if (have || !beginsWithKeyword(line, keyword)) return;
    value = std::string(trimBlanks(std::string_view(trimBlanks(line)).substr(keyword.size())));
    have = true;
  };
  for (const auto& line : lines) {
    take(line, "X12TRANSACTIONTYPE=", haveType, summary.transactionType);
    take(line, "VERSION=", haveVersion, summary.version);
    take(line, "KEYHEADERFIELD=", haveHeader, summary.keyHeaderField);
    take(line, "KEYLINEFIELD=", haveLine, summary.keyLineField);
    if (isFieldLine(line)) ++summary.fieldCount;
    if (beginsWithKeyword(line, "SEGMENT=")) ++summary.segmentCount;
  }
  return summary;
}

std::string mapSummaryItem(const std::vector<std::string>& lines, int item) {
  const MapSummary s = summarizeMap(lines);
  // Items 1 to 6 pick a summary value; any other item gives empty text.
  switch (item) {
    case 1: return s.transactionType;
    case 2: return s.version;
    case 3: return s.keyHeaderField;
    case 4: return s.keyLineField;
    case 5: return std::to_string(s.fieldCount);
    case 6: return std::to_string(s.segmentCount);
    default: return {};
  }
}

std::string taggedFieldLine(const std::string& type, const std::string& tagName) {
  bool knownType = false;
  // The type must be one of the four source types, but the same table serves all four.
  for (const auto& t : kSourceTypes) knownType = knownType || t == type;
  if (!knownType) return {};
  const std::string_view name = trimBlanks(tagName);
  for (const auto& row : kTagRows) {
    if (name != row.tag) continue;
    // "SUBADDR1" gives "FIELD=SUBADDR1,,,,,,,,,", while "SUBIDCODE" takes its row's line
    // "FIELD=SUBID,,,,,,,,,".
    return row.line ? std::string(row.line) : "FIELD=" + std::string(row.tag) + ",,,,,,,,,";
  }
  return {};
}

std::string askSourceFileType() {
  const int chosen = ui().choose("Set Source File Type", "", kSourceTypes, 0);
  // An index outside the four types, such as a negative one, gives empty text.
  if (chosen < 0 || chosen >= static_cast<int>(kSourceTypes.size())) return {};
  return kSourceTypes[static_cast<std::size_t>(chosen)];
}

TaggedConversion convertTaggedLines(const std::string& type, const std::vector<std::string>& lines) {
  TaggedConversion out;
  // Each input line yields exactly one output line. "<FIELD>SUBMI</FIELD>" becomes
  // "FIELD=SUBMI,,,,,,,,,". A line without the open tag, or with an unknown tag, is kept behind
  // "**** ". With no close tag, the rest of the line is taken as the name.
  for (const auto& line : lines) {
    const std::size_t open = line.find(kFieldTagOpen);
    if (open == std::string::npos) {
      out.lines.push_back(kCommentPrefix + line);
      continue;
    }
    const std::size_t nameStart = open + kFieldTagOpen.size();
    const std::size_t close = line.find(kFieldTagClose, nameStart);
    const std::string tag(trimBlanks(std::string_view(line).substr(nameStart, close == std::string::npos ? std::string::npos : close - nameStart)));
    std::string converted = taggedFieldLine(type, tag);
    if (converted.empty()) {
      out.unknownTags.push_back(tag);
      out.lines.push_back(kCommentPrefix + line);
    } else {
      out.lines.push_back(std::move(converted));
    }
  }
  return out;
}

std::string fieldLineName(const std::string& line) {
  // Keeps the "FIELD=" prefix: "FIELD=SUBMI,1,2" gives "FIELD=SUBMI", and a line without a comma
  // gives the whole trimmed line.
  return std::string(trimBlanks(std::string_view(line).substr(0, line.find(','))));
}

std::string referenceLineFor(const std::string& line, const std::vector<std::string>& referenceLines) {
  const std::string name = fieldLineName(line);
  for (const auto& reference : referenceLines)
    if (isFieldLine(reference) && fieldLineName(reference) == name) return reference;
  return {};
}

std::string takeReferenceLine(const std::string& line, const std::vector<std::string>& referenceLines,
                              ApplyAnswer& standing) {
  const std::string reference = referenceLineFor(line, referenceLines);
  // No question is asked when there is no reference line, or when the line already begins with it.
  // "FIELD=A,1,,x" counts as matching a reference "FIELD=A,1,".
  if (reference.empty() || line.compare(0, reference.size(), reference) == 0) return line;
  if (standing == ApplyAnswer::YesToAll) return reference;
  if (standing == ApplyAnswer::NoToAll) return line;
  const int answer = ui().choose(fieldLineName(line) + " Apply Changes?", "Old-> " + line + "\nNew-> " + reference,
                                 {"Yes", "No", "Yes to All", "No to All"}, 0);
  switch (answer) {
    case 0: return reference;
    case 2: standing = ApplyAnswer::YesToAll; return reference;
    case 3: standing = ApplyAnswer::NoToAll; return line;
    // Any other answer keeps the line and leaves the standing answer unchanged.
    default: return line;
  }
}

std::vector<std::string> convertedMapHeader(const std::string& type, const std::string& referenceFile,
                                            const MapSummary& reference, const std::tm& now) {
  const std::string stars = std::string(42, '*') + " ";
  // The version and key fields come from the reference map's summary, and the type from the user's
  // choice.
  return {stars,
          "*** Generated " + formatTime(now, "%m/%d/%y") + " " + formatTime(now, "%H:%M:%S"),
          "*** Using the 611 Map Verify ",
          "*** Field mapping pulled from file:",
          "***  " + referenceFile,
          stars,
          "X12TRANSACTIONTYPE=" + type,
          "VERSION=" + reference.version,
          "KEYHEADERFIELD=" + reference.keyHeaderField,
          "KEYLINEFIELD=" + reference.keyLineField};
}

void verifyParserMap(const std::tm& now) {
  std::vector<std::string> report = {"Verify Log", "Date:" + formatTime(now, "%m/%d/%y"),
                                     "Time:" + formatTime(now, "%H:%M:%S")};
  const std::string current = currentFolderText();

  // The map to verify.
  const std::string file = ui().pickOpenFile("Select a map file you wish to verify.", current, "*.*");
  ReadMap map = readMap(file);
  if (!map.present) return writeReport(report);
  report.push_back("File to Verify =" + file);
  reportMap(report, map.bytes.size(), map.lines, summarizeMap(map.lines));

  // An untyped field list becomes FIELD= lines.
  const MapSummary mapSummary = summarizeMap(map.lines);
  std::string type;
  bool converted = false;
  // The source type is asked only when the map names no transaction type, and the tags are
  // converted only when it also has no FIELD= lines.
  if (mapSummary.transactionType.empty()) {
    type = askSourceFileType();
    if (mapSummary.fieldCount == 0) {
      if (type.empty()) {
        report.push_back(" - Source File Type not set: the map was not converted");
        return writeReport(report);
      }
      TaggedConversion conversion = convertTaggedLines(type, map.lines);
      for (const auto& tag : conversion.unknownTags) report.push_back(" - Unknown Tag =" + tag);
      map.lines = std::move(conversion.lines);
      const long fields = summarizeMap(map.lines).fieldCount;
      // When no tag converts, nothing counts as changed and no FIELD= lines are left to compare,
      // so the commented-out lines are never written.
      converted = fields > 0;
      report.push_back(" - Field Count =" + tenWide(fields));
    }
  }

  // The reference map.
  ui().alert("You will need to select a map file to verify your map file against.");
  const std::string referenceFile = ui().pickOpenFile("Select the map file you wish verify against.", current, "*.*");
  const ReadMap reference = readMap(referenceFile);
  if (!reference.present) return writeReport(report);
  const MapSummary referenceSummary = summarizeMap(reference.lines);
  report.push_back("File to Verify Against =" + referenceFile);
  reportMap(report, reference.bytes.size(), reference.lines, referenceSummary);

  // Line by line.
  bool changed = converted;
  ApplyAnswer standing = ApplyAnswer::Ask;
  // Only FIELD= lines are compared, and one standing answer covers the whole map.
  for (auto& line : map.lines) {
    if (!isFieldLine(line)) continue;
    std::string taken = takeReferenceLine(line, reference.lines, standing);
    if (taken != line) {
      line = std::move(taken);
      changed = true;
    }
  }

  if (changed && ui().askYesNo("Update Map?", "Apply Changes to " + file, true)) {
    // Declining the backup still writes the map; only a backup that was asked for and failed stops
    // the write.
    bool mayWrite = true;
    if (ui().askYesNo("Backup Map?", "Make a backup of the data in file " + file + "?", true)) {
      const std::string backup = makeBackup(map.bytes);
      if (backup.empty()) {
        mayWrite = false;
        ui().alert("The map " + file + " was not changed, since no backup could be made.");
        report.push_back(" - No backup could be made: the map was not changed");
      } else {
        report.push_back(" - Backup =" + backup);
      }
    }
    if (mayWrite) {
      std::vector<std::string> written;
      // The generated header goes only before a converted map; other maps are written as their
      // lines alone.
      if (converted) written = convertedMapHeader(type, referenceFile, referenceSummary, now);
      written.insert(written.end(), map.lines.begin(), map.lines.end());
      std::error_code ec;
      if (!replaceFile(file, wholeFileText(written), ec)) {
        ui().alert("The map " + file + " could not be written: " + ec.message());
        report.push_back(" - The map could not be written: " + ec.message());
      }
    }
  }
  writeReport(report);
}

// Runs the verification stamped with the local time now.
void verifyParserMap() { verifyParserMap(localTimeNow()); }

}  // namespace qv
