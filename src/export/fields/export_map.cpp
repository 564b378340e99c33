/*
 * Finds, reads, writes and erases the files that hold export maps, and builds the default maps
 * that stand in for missing ones. exportMapFiles turns a set type, a claim type and an optional
 * MAP= name into the CSV and XML file names. loadExportMap looks those names up ignoring case in
 * one listing of the folder, prefers the CSV form for 837 and 835, falls back to the XML form and
 * then to defaultExportMap, and appends what it did to v7map.log when that log exists.
 * saveExportMap and eraseExportMap find their files ignoring case through findIgnoringCase.
 * readCsvMap and readXmlMap turn file text into names and xmlMapText turns names back into the XML
 * form; both readers, and a failed read, give one empty entry rather than an empty map.
 */
#include "export/fields/export_map.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "base/progress_meter.h"
#include "platform/files/files.h"
#include "platform/files/folder_lookup.h"
#include "platform/kit/ui.h"
#include "print/line_report.h"

namespace qv::exporting {
namespace {

// Log lines and the lines of a written XML map both end with this pair, whatever the platform.
constexpr const char* kCrLf = "\r\n";

// A name as the folder holds it, whatever its case; a name with folders of
// its own (a MAP= option) is looked up in its own folder. The names of one
// load are looked up in one listing of the folder.
std::filesystem::path locate(FolderLookup& folder, const std::string& name) {
  // A bare name goes through the listing taken once for the load; e.g. "V7837P.csv" finds a file
  // stored as "v7837p.CSV".
  if (name.find_first_of("/\\") == std::string::npos) return folder.find(name);
  std::string typed = name;
  // Backslashes become slashes so that parent_path and filename split the name on either
  // separator.
  for (char& c : typed)
    if (c == '\\') c = '/';
  // Joined to the load's folder by path's operator/, so a name that begins with "/" replaces the
  // folder rather than joining it; its parent folder is then searched for the file name ignoring
  // case.
  const std::filesystem::path path = folder.folder() / typed;
  return findIgnoringCase(path.parent_path(), path.filename().string());
}

std::string trimmedUpper(std::string_view s) { return toUpper(trimBlanks(s)); }

// True when the trimmed, upper-cased option is longer than 4 characters and ends with form:
// "my.csv" names CSV, while ".CSV" alone (4 characters) names nothing.
bool optionNames(std::string_view option, std::string_view form) {
  const std::string trimmed = trimmedUpper(option);
  return trimmed.size() > 4 && trimmed.ends_with(form);
}

// Right-aligns the count in 10 columns: 164 becomes seven blanks followed by "164".
std::string countText(std::size_t count) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%10zu", count);
  return buffer;
}

// Local time through the POSIX localtime_r, used only when a load brings no time of its own.
std::tm now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// The names of a map text; the meter follows the position in the text.
template <typename Reader>
ExportMap readMapFile(const std::filesystem::path& path, Reader reader) {
  std::string text;
  std::error_code ec;
  // A file that cannot be read counts as an empty map, one empty entry, just like an empty file.
  if (!readWholeFile(path, text, ec)) return {""};
  return reader(text);
}

void showPosition(std::size_t position, std::size_t size) {
  // Sets the meter to the percentage of text passed; an empty text leaves it alone and so never
  // divides by zero. At 50 of 200 characters the meter shows 25.
  if (size > 0) setProgressMeter(100.0 * static_cast<double>(position) / static_cast<double>(size));
}

// Keeps the rule that a map is never empty: no names gives one empty entry.
ExportMap oneEmptyEntryWhenEmpty(ExportMap map) {
  if (map.empty()) map.push_back({});
  return map;
}

void logFileLines(std::string& log, const std::string& heading, const std::string& name,
                  const std::string& option, const std::filesystem::path& folder) {
  log += heading + kCrLf;
  log += "Map File : " + name + kCrLf;
  // The option line appears only for an option longer than 4 characters after trimming, the same
  // length test that lets an option name a map file.
  if (trimBlanks(option).size() > 4) log += "Option Map File : " + option + kCrLf;
  log += "Current Directory =" + folder.string() + kCrLf;
}

// Looks for the CSV form first, then the XML form, each only when the type has a name for it; an
// unknown claim kind has neither and goes straight to the default. With forceDefault a present
// file is still read and logged, and the default then takes its place.
ExportMap load837(const MapLoad& load, FolderLookup& folder, std::string& log) {
  const ExportMapFiles files = exportMapFiles("837", load.claimType, load.mapFileOption);
  ExportMap map{""};
  bool useDefault = load.forceDefault;
  const std::filesystem::path csv = files.csv.empty() ? std::filesystem::path() : locate(folder, files.csv);
  const std::filesystem::path xml = files.xml.empty() ? std::filesystem::path() : locate(folder, files.xml);
  if (!csv.empty() && isRegularFile(csv)) {
    log += std::string(" CSV 837 Map File Present ") + kCrLf;
    log += "Map File : " + files.csv + kCrLf + "Current Directory =" + load.folder.string() + kCrLf;
    map = readMapFile(csv, readCsvMap);
    log += " Field Count " + countText(map.size()) + kCrLf;
  } else if (!xml.empty() && isRegularFile(xml)) {
    log += std::string("XML 837 Map File Present ") + kCrLf;
    log += "Map File : " + files.xml + kCrLf + "Current Directory =" + load.folder.string() + kCrLf;
    map = readMapFile(xml, readXmlMap);
    log += " Field Count " + countText(map.size()) + kCrLf;
  } else {
    useDefault = true;
  }
  if (useDefault) {
    log += "Mapping File Not Found. Using Default System Map " + load.claimType + kCrLf;
    // defaultExportMap gives the built-in list for a professional claim type and the catalogue's
    // names for the other kinds.
    map = defaultExportMap("837", load.claimType, load.catalogue);
  }
  return map;
}

// Lists the names numbered from 1, as "1 Field = CLAIMPATCTL".
void logNumberedNames(std::string& log, const ExportMap& map) {
  for (std::size_t i = 0; i < map.size(); ++i) log += std::to_string(i + 1) + " Field = " + map[i] + kCrLf;
}

// 835 always has both file names, so no emptiness test is needed before the lookups.
ExportMap load835(const MapLoad& load, FolderLookup& folder, std::string& log) {
  const ExportMapFiles files = exportMapFiles("835", "", load.mapFileOption);
  const std::filesystem::path csv = locate(folder, files.csv);
  const std::filesystem::path xml = locate(folder, files.xml);
  if (isRegularFile(csv)) {
    // A CSV map that was read stays, default flag or not.
    logFileLines(log, "835 CSV Map file ", files.csv, load.mapFileOption, load.folder);
    ExportMap map = readMapFile(csv, readCsvMap);
    logNumberedNames(log, map);
    log += " Field Count " + countText(map.size()) + kCrLf;
    return map;
  }
  ExportMap map{""};
  bool useDefault = load.forceDefault;
  if (isRegularFile(xml)) {
    logFileLines(log, "835 XML Map file ", files.xml, load.mapFileOption, load.folder);
    map = readMapFile(xml, readXmlMap);
    logNumberedNames(log, map);
    log += " Field Count " + countText(map.size()) + kCrLf;
  } else {
    useDefault = true;
  }
  // When forceDefault is set, an XML map that was read is replaced here, and the default's count
  // follows the file's count in the log.
  if (useDefault) {
    log += std::string("No Map Found, Using Default 835 Mapping. ") + kCrLf;
    map = defaultExportMap("835", "", load.catalogue);
    log += " Field Count " + countText(map.size()) + kCrLf;
  }
  return map;
}

// 277 and 271 have only an XML form and write nothing to the log; forceDefault skips the file
// entirely, so it is not even read.
ExportMap loadStatusOrEligibility(const MapLoad& load, FolderLookup& folder) {
  const std::filesystem::path xml = locate(folder, exportMapFiles(load.setType, "").xml);
  if (!load.forceDefault && isRegularFile(xml)) return readMapFile(xml, readXmlMap);
  return defaultExportMap(load.setType, "", load.catalogue);
}

}  // namespace

// Fills in the type's names first, then lets a MAP= option replace one of them; for 837 with an
// unknown claim kind the option can still supply a name where the table gave none. For 277, 271
// and any other type the option is ignored.
ExportMapFiles exportMapFiles(std::string_view setType, std::string_view claimType, std::string_view mapFileOption) {
  ExportMapFiles files;
  if (setType == "837") {
    switch (claimKindOf(claimType)) {
      case ClaimKind::Institutional: files = {"V7837i.csv", "v7837i.xml"}; break;
      case ClaimKind::Professional: files = {"V7837p.csv", "v7837p.xml"}; break;
      case ClaimKind::Dental: files = {"V7837d.csv", "v7837d.xml"}; break;
      case ClaimKind::Unknown: break;
    }
  } else if (setType == "835") {
    files = {"V7835.csv", "v7835.xml"};
  } else if (setType == "277" || setType == "271") {
    files = {"", "v7" + std::string(setType) + ".xml"};
  }
  if (setType == "837" || setType == "835") {
    // The option is stored trimmed but in its own case: " my.Csv " gives csv "my.Csv" and leaves
    // the XML name as the table had it.
    const std::string option(trimBlanks(mapFileOption));
    if (optionNames(option, "CSV")) files.csv = option;
    if (optionNames(option, "XML")) files.xml = option;
  }
  return files;
}

// Empty names are passed over before usable runs, so name.front() always has a character to read.
// "2ND", "A B" and "-X" would each be returned; "_X.1-A" is usable.
std::string unusableFieldName(const ExportMap& map) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  auto usable = [&](const std::string& name) {
    if (!letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; });
  };
  for (const std::string& name : map)
    if (!name.empty() && !usable(name)) return name;
  return {};
}

std::string unusableFieldNameMessage(std::string_view name) {
  return "The export map holds the field name \"" + std::string(name) +
         "\", which cannot name a column. A field name is made of letters, digits, \"_\", \".\" and \"-\" and "
         "begins with a letter. Nothing was exported.";
}

ExportMap readCsvMap(std::string_view text) {
  // Names are taken whole between the commas, carriage returns and
  // vertical tabs left out.
  ExportMap map;
  std::string current;
  std::size_t i = 0;
  while (i < text.size()) {
    // CR and vertical tab end a piece but not a name: "A,B\rC" gives "A" and "BC". All other
    // characters, line feeds included, stay in the name.
    const std::size_t stop = text.find_first_of(",\r\x0b", i);
    current.append(text.substr(i, stop == std::string_view::npos ? std::string_view::npos : stop - i));
    if (stop == std::string_view::npos) break;
    if (text[stop] == ',') {
      map.push_back(std::move(current));
      current.clear();
      // The meter moves only at commas, to the position of the comma.
      showPosition(stop, text.size());
    }
    i = stop + 1;
  }
  // Text after the last comma becomes a final name only when it is non-empty, so "A,B," gives two
  // names while ",," gives two empty ones.
  if (!current.empty()) map.push_back(std::move(current));
  return oneEmptyEntryWhenEmpty(std::move(map));
}

ExportMap readXmlMap(std::string_view text) {
  static constexpr std::string_view kOpen = "<FIELD>";
  static constexpr std::string_view kClose = "</FIELD>";
  // Both tags begin with "<": the text up to the next one is taken whole,
  // and the tags are compared ignoring case where it stands.
  auto tagAt = [&](std::size_t at, std::string_view tag) {
    return equalsIgnoreCase(text.substr(at, tag.size()), tag);
  };
  ExportMap map;
  std::string current;
  // collecting is true between an opening tag and its close; text outside a field, the XML header
  // and CONFIGURATION tags included, is dropped.
  bool collecting = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t tag = text.find('<', i);
    const std::size_t end = tag == std::string_view::npos ? text.size() : tag;
    if (collecting) current.append(text.substr(i, end - i));
    i = end;
    if (i == text.size()) break;
    // Close is tested before open, and a close always adds a name, so a "</FIELD>" without an
    // opening tag adds an empty name.
    if (tagAt(i, kClose)) {
      map.push_back(std::move(current));
      current.clear();
      collecting = false;
      i += kClose.size();
      showPosition(i, text.size());
    } else if (tagAt(i, kOpen)) {
      // A second opening tag before a close drops what the first one had gathered.
      current.clear();
      collecting = true;
      i += kOpen.size();
    } else {
      // Any other "<" inside a field is kept as text, so "<FIELD>A<B</FIELD>" gives "A<B".
      if (collecting) current += text[i];
      ++i;
    }
  }
  // A field still open at the end of the text is dropped: "<FIELD>A</FIELD><FIELD>B" gives only
  // "A".
  return oneEmptyEntryWhenEmpty(std::move(map));
}

std::string xmlFieldLine(std::string_view name) { return "<FIELD>" + std::string(name) + "</FIELD>" + kCrLf; }

// The form ends with the 0x1A byte after the closing CONFIGURATION line; readXmlMap skips that
// byte as text outside a field.
std::string xmlMapTextOfFieldLines(const std::string& fieldLines) {
  return std::string("<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>") + kCrLf + "<CONFIGURATION>" + kCrLf +
         fieldLines + "</CONFIGURATION>" + kCrLf + '\x1a';
}

std::string xmlMapText(const ExportMap& map) {
  std::string lines;
  // Empty names are skipped, so the one-empty-entry map writes a CONFIGURATION with no fields.
  for (const std::string& name : map)
    if (!name.empty()) lines += xmlFieldLine(name);
  return xmlMapTextOfFieldLines(lines);
}

const ExportMap& professionalDefaultMap() {
  // Built once on first call and shared, so every caller gets a reference to the same list. The 44
  // fixed names are followed by 10 lines of 12 stems in line order (PROC1, MODA1, … ADJUDID1,
  // PROC2, …), 164 names in all.
  static const ExportMap names = [] {
    ExportMap out = {
        "SUBLNAME",   "SUBFNAME",   "SUBMI",      "SUBNAMEPREFIX", "SUBNAMESUFIX", "SUBIDCODE",   "SUBADDR1",
        "SUBADDR2",   "SUBCITY",    "SUBST",      "SUBZIP",        "SUBSEX",       "SUBSTATUS",   "SUBDOB",
        "SUBREL",     "SUBORDER",   "PAYERNAME",  "PAYERADDR1",    "PAYERADDR2",   "PAYERCITY",   "PAYERST",
        "PAYERZIP",   "PATLNAME",   "PATFNAME",   "PATMI",         "PATNAMEPREFIX", "PATNAMESUFIX", "PATADDR1",
        "PATADDR2",   "PATCITY",    "PATST",      "PATZIP",        "PATSEX",       "PATMSTAT",    "PATDOB",
        "PATREL",     "CLAIMID",    "CLAIMAMT",   "POSCODE",       "DX1",          "DX2",         "DX3",
        "DX4",        "DX5"};
    for (int n = 1; n <= 10; ++n)
      for (const char* stem : {"PROC", "MODA", "MODB", "MODC", "DOS", "AMT", "UNITS", "DXLINK", "POSLINECODE",
                               "PRICEAMT", "PRICEREF", "ADJUDID"})
        out.push_back(stem + std::to_string(n));
    return out;
  }();
  return names;
}

ExportMap remittanceListingFields() {
  return {"CLAIMPATCTL", "PATLNAME", "PATFNAME", "CLAIMTOTALCHARGE", "CLAIMTOTALPAID", "PATRESPONSIBLE"};
}

ExportMap defaultExportMap(std::string_view setType, std::string_view claimType, const FieldCatalogue* catalogue) {
  // The professional list is returned before any catalogue test, so it needs no catalogue; other
  // known types without a catalogue, and unknown types, give one empty entry.
  if (setType == "837" && claimKindOf(claimType) == ClaimKind::Professional) return professionalDefaultMap();
  if (setType != "837" && setType != "835" && setType != "277" && setType != "271") return {""};
  if (!catalogue) return {""};
  // An empty catalogue likewise yields one empty entry.
  return oneEmptyEntryWhenEmpty(namesOf(*catalogue));
}

ExportMap loadExportMap(const MapLoad& load) {
  // The meter stays open for the whole load, readers included, and is closed just before
  // returning.
  const ProgressMeter meter = openProgressMeter(0, kLoadingConfigurationText, kLoadingCaption);
  FolderLookup folder(load.folder);
  const std::filesystem::path logPath = folder.find(kMapLogFileName);
  const bool logExists = isRegularFile(logPath);
  std::string log;
  // Only an existing log is read and extended; a missing one is never created here, and the
  // loaders then write their lines into a string that is dropped.
  if (logExists) {
    std::error_code ec;
    readWholeFile(logPath, log, ec);
    // A given loggedAt fixes the heading's date and time; without one the clock is read.
    const std::tm when = load.loggedAt.value_or(now());
    log += print::headerDate(when) + print::headerTime(when) + " - " + kLoadingConfigurationText + kCrLf;
  }
  ExportMap map;
  if (load.setType == "837")
    map = load837(load, folder, log);
  else if (load.setType == "835")
    map = load835(load, folder, log);
  else if (load.setType == "277" || load.setType == "271")
    map = loadStatusOrEligibility(load, folder);
  else
    map = {""};
  if (logExists) {
    std::error_code ec;
    // The whole log goes back at once, with one 0x1A byte after the new lines.
    replaceFile(logPath, log + '\x1a', ec);
  }
  // The status line is cleared before the meter closes.
  setProgressStatus("");
  closeProgressMeter(meter);
  return map;
}

bool saveExportMap(std::string_view setType, const ExportMap& map, std::string_view claimType,
                   const std::filesystem::path& folder) {
  // The four known types take the XML name from exportMapFiles; any other type gets "v7" plus the
  // type plus ".xml".
  std::string name;
  if (setType == "837" || setType == "835" || setType == "277" || setType == "271")
    name = exportMapFiles(setType, claimType).xml;
  else
    name = "v7" + std::string(setType) + ".xml";
  // Only an 837 of unknown claim kind has no name; then nothing is asked and nothing is written.
  if (name.empty()) return false;
  const std::filesystem::path found = findIgnoringCase(folder, name);
  // The question is asked whatever the spelling of the existing file; declining leaves every file
  // untouched and returns false.
  if (isRegularFile(found) && !ui().askYesNo(kOverwriteTitle, name + kOverwriteQuestion, false)) return false;
  const std::filesystem::path target = folder / name;
  std::error_code ec;
  // A failed write is reported with the system's message, and a differently spelled older file
  // then stays.
  if (!replaceFile(target, xmlMapText(map), ec)) {
    ui().alert(target.string() + " cannot be written: " + ec.message() + ".");
    return false;
  }
  // The documented spelling replaces a file that was spelled otherwise.
  if (found.filename() != target.filename() && isRegularFile(found)) std::filesystem::remove(found, ec);
  return true;
}

void eraseExportMap(std::string_view setType, std::string_view claimType, const std::filesystem::path& folder) {
  // Only 835 and the three known 837 claim kinds name a file; 277, 271 and other types erase
  // nothing. The name is matched ignoring case, so its spelling here need not match the file's.
  std::string name;
  if (setType == "835") {
    name = "v7835.xml";
  } else if (setType == "837") {
    switch (claimKindOf(claimType)) {
      case ClaimKind::Institutional: name = "v7837i.xml"; break;
      case ClaimKind::Professional: name = "v7837p.xml"; break;
      case ClaimKind::Dental: name = "v7837D.xml"; break;
      case ClaimKind::Unknown: break;
    }
  }
  if (name.empty()) return;
  std::error_code ec;
  const std::filesystem::path found = findIgnoringCase(folder, name);
  // A failed removal is kept in ec and is not reported.
  if (isRegularFile(found)) std::filesystem::remove(found, ec);
}

std::string gatherDescriptions(const std::string& text, const FieldCatalogue& catalogue, const ExportMap& names) {
  std::vector<std::string> descriptions;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    // A row matches when its name begins with the map name; only the first such row counts, and
    // empty names are skipped.
    for (const ExportFieldDefinition& row : catalogue)
      if (row.name.starts_with(name)) {
        descriptions.push_back(row.description);
        break;
      }
  }
  (void)descriptions;  // gathered and dropped, as the callers expect
  return text;
}

}  // namespace qv::exporting
