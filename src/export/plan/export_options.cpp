/*
 * Parses the option string of a batch export and the lines of a settings text into ExportOptions,
 * ExportSwitches and ExportSettings. scanExportOptions walks the option text one character at a
 * time with a ScanState machine, so the field, value and map name after FILTER= and MAP= are taken
 * as written rather than as tokens. On the settings side, exportSettingLines splits the text, and
 * readExportSwitches and readExportSetting look up keys from kSwitches and kSettingKeys. The
 * positions of those keys match the ExportSwitch and ExportSettingItem numbers minus one, and
 * readExportSettings combines them with text defaults parsed by leadingNumber.
 */
#include "export/plan/export_options.h"

#include <array>
#include <cctype>
#include <vector>

#include "platform/files/files.h"

namespace qv::exporting {
namespace {

// Where the scanner is: reading tokens, a filter's field or value, or a map
// file name.
enum class ScanState {
  Token,        // characters form the next token
  FilterField,  // after "FILTER=", up to a comma
  FilterValue,  // after the field's comma, up to the next comma
  MapFile,      // after "MAP=", up to a comma
};

// Reads an optional sign, then digits, stopping at the first non-digit: "255abc" gives 255, "-12"
// gives -12, and "" or "x" gives 0. Once the value reaches 1,000,000,000, further digits are
// consumed but not added.
long leadingNumber(std::string_view text) {
  long n = 0;
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    if (n < 1'000'000'000) n = n * 10 + (text[i] - '0');
  return negative ? -n : n;
}

// Position i holds the key of ExportSettingItem i+1. The keys are lower case and are upper-cased
// before comparing.
constexpr std::array<std::string_view, 11> kSettingKeys = {
    "servicelinecount=", "otherdiagnosiscount=", "otherprocedurecount=", "occurancespancount=",
    "occurancecodecount=", "valuecodecount=", "conditioncodecount=", "treatmentcodecount=",
    "dbffieldcount=", "maxfieldcount=", "xmlencoding="};

// Position i turns on ExportSwitch i+1, so this order must follow the enum.
constexpr std::array<std::string_view, 12> kSwitches = {
    "LOOP1000A=OFF", "LOOP1000B=OFF",  "LOOP2010AABATCH=OFF", "LOOP2010ABBATCH=OFF",
    "LOOP2010AACLAIM=ON", "LOOP2010ABCLAIM=ON", "LOOP2000=OFF", "LOOP2300=OFF",
    "LOOP2400=OFF", "NAMEMERGE=ON", "XML=DROPEMPTYFIELDS", "DEBUG=ON"};

}  // namespace

ExportOptions scanExportOptions(std::string_view text) {
  ExportOptions o;
  ScanState state = ScanState::Token;
  std::string token;
  for (char c : text) {
    // A comma always discards the partial token. Only FilterField moves on to FilterValue, so the
    // filter value, the map name and plain tokens all end at the next comma.
    if (c == ',') {
      token.clear();
      if (state == ScanState::FilterField) state = ScanState::FilterValue;
      else state = ScanState::Token;
      continue;
    }
    switch (state) {
      case ScanState::FilterField: o.filter.field += c; continue;
      case ScanState::FilterValue: o.filter.value += c; continue;
      case ScanState::MapFile: o.mapFile += c; continue;
      case ScanState::Token: break;
    }
    token += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bool matched = true;
    if (token == "SL") o.serviceLines = true;
    else if (token == "HO") o.header = true;
    else if (token == "MO") o.metersOff = true;
    else if (token == "FL") o.flat = true;
    else if (token == "MF") o.mergeFile = true;
    else if (token == "MN") o.mergeName = true;
    else if (token == "IC" || token == "OW" || token == "PO" || token == "SO") {}  // recognised, no effect
    else if (token == "FILTER=") state = ScanState::FilterField;
    else if (token == "DEBUG=ON") o.debug = true;
    else if (token == "MAP=") state = ScanState::MapFile;
    else matched = false;
    // An unmatched character stays in the token, so "XSL" never matches SL and sets nothing until
    // a comma clears the token.
    if (matched) token.clear();
  }
  while (!o.mapFile.empty() && o.mapFile.back() == ' ') o.mapFile.pop_back();
  o.filter.field = toUpper(o.filter.field);
  o.filter.value = toUpper(o.filter.value);
  return o;
}

ExportSwitches billingProviderSwitches(std::size_t nm185Count) {
  ExportSwitches s;
  // Zero takes the else branch along with counts above one. The result starts as all 'A', so only
  // the set positions become 'B'.
  if (nm185Count == 1) {
    s.set(ExportSwitch::Loop2010AAClaimOn);
    s.set(ExportSwitch::Loop2010ABClaimOn);
  } else {
    s.set(ExportSwitch::Loop1000AOff);
    s.set(ExportSwitch::Loop1000BOff);
    s.set(ExportSwitch::Loop2010AABatchOff);
    s.set(ExportSwitch::Loop2010ABBatchOff);
  }
  return s;
}

std::vector<std::string> exportSettingLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    // LF and the 0x1A byte are dropped, so "A\r\nB" splits into "A" and "B". Every CR adds an
    // entry, even after an empty line, while text after the last CR is kept only if it is not
    // empty.
    if (c == '\n' || c == '\x1a') continue;
    if (c == '\r') {
      lines.emplace_back(trimBlanks(line));
      line.clear();
      continue;
    }
    line += c;
  }
  if (!line.empty()) lines.emplace_back(trimBlanks(line));
  return lines;
}

ExportSwitches readExportSwitches(std::string_view settingsText, ExportSwitches switches) {
  for (const std::string& line : exportSettingLines(settingsText)) {
    const std::string upper = toUpper(line);
    for (std::size_t i = 0; i < kSwitches.size(); ++i)
      if (matchesKey(upper, kSwitches[i])) switches.set(static_cast<ExportSwitch>(i + 1));
  }
  return switches;
}

std::string readExportSetting(std::string_view settingsText, ExportSettingItem item, std::string current) {
  const std::string key = toUpper(kSettingKeys[static_cast<std::size_t>(item) - 1]);
  for (const std::string& line : exportSettingLines(settingsText)) {
    if (!matchesKey(toUpper(line), key)) continue;
    // The first line with the key decides; the key alone keeps the default.
    return line.size() == key.size() ? current : line.substr(key.size());
  }
  return current;
}

ExportSettings readExportSettings(std::string_view settingsText, ExportSwitches switches) {
  ExportSettings s;
  s.switches = readExportSwitches(settingsText, switches);
  // Defaults are passed as text and parsed by leadingNumber, so a non-numeric value in the
  // settings gives 0 rather than the default.
  s.dbfFieldCount = leadingNumber(readExportSetting(settingsText, ExportSettingItem::DbfFieldCount, "255"));
  s.maxFieldCount = leadingNumber(readExportSetting(settingsText, ExportSettingItem::MaxFieldCount, "999999"));
  s.xmlEncoding = readExportSetting(settingsText, ExportSettingItem::XmlEncoding, s.xmlEncoding);
  return s;
}

}  // namespace qv::exporting
