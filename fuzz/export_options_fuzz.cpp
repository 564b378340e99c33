// The export's option string, its v7.ini settings and the claim filter's
// operator values, fuzzed.
//
// Properties: the options read from any text are read the same from the
// plain text they stand for (flags, "FILTER=field,value,", "MAP=name,");
// the filter is upper-cased and its field holds no comma; a "#start:length:
// text" filter equals a small model that clamps start to 1 and length to 0
// and cuts at the value's end; ">" and "<" compare the text on the left;
// the settings' switches stay sixteen A/B letters and only turn on.
// The input is cut at "\n#--\n": options, settings text, a field value.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/plan/export_options.h"
#include "fuzz_support.h"
#include "remits/claim_filter.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s\n%.*s\n", what, static_cast<int>(std::min<std::size_t>(text.size(), 400)), text.data());
  std::abort();
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool sameOptions(const qv::exporting::ExportOptions& a, const qv::exporting::ExportOptions& b) {
  return a.serviceLines == b.serviceLines && a.header == b.header && a.metersOff == b.metersOff && a.flat == b.flat &&
         a.mergeFile == b.mergeFile && a.mergeName == b.mergeName && a.debug == b.debug && a.mapFile == b.mapFile &&
         a.filter.field == b.filter.field && a.filter.value == b.filter.value;
}

std::string plainText(const qv::exporting::ExportOptions& o) {
  std::string text;
  if (o.serviceLines) text += "SL,";
  if (o.header) text += "HO,";
  if (o.metersOff) text += "MO,";
  if (o.flat) text += "FL,";
  if (o.mergeFile) text += "MF,";
  if (o.mergeName) text += "MN,";
  if (o.debug) text += "DEBUG=ON,";
  if (!o.filter.field.empty() || !o.filter.value.empty()) text += "FILTER=" + o.filter.field + "," + o.filter.value + ",";
  if (!o.mapFile.empty()) text += "MAP=" + o.mapFile + ",";
  return text;
}

// A number as the filter reads it: blanks, a sign, digits (capped).
long modelNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long n = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    if (n < 1'000'000'000) n = n * 10 + (text[i] - '0');
  return negative ? -n : n;
}

bool modelSlice(std::string_view spec, std::string_view value) {
  const std::size_t c1 = spec.find(':');
  if (c1 == std::string_view::npos) return true;  // no text: the piece begins with ""
  const std::size_t c2 = spec.find(':', c1 + 1);
  long start = modelNumber(spec.substr(0, c1));
  long length = modelNumber(spec.substr(c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1));
  std::string text;
  if (c2 != std::string_view::npos)
    for (char c : spec.substr(c2 + 1))
      if (c != ':') text += c;
  start = std::max(start, 1L);
  length = std::max(length, 0L);
  std::string piece;
  for (long i = start - 1; i < start - 1 + length && i < static_cast<long>(value.size()); ++i)
    piece += value[static_cast<std::size_t>(i)];
  const std::string p = upper(piece), t = upper(text);
  return p.compare(0, t.size(), t) == 0 && p.size() >= t.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts = qvfuzz::splitParts(qvfuzz::asText(data, size), 3);
  using namespace qv::exporting;

  const ExportOptions options = scanExportOptions(parts[0]);
  if (options.filter.field != upper(options.filter.field) || options.filter.value != upper(options.filter.value))
    fail("filter not upper-cased", parts[0]);
  if (options.filter.field.find(',') != std::string::npos || options.mapFile.find(',') != std::string::npos ||
      options.filter.value.find(',') != std::string::npos)
    fail("a comma inside a filter or map name", parts[0]);
  if (!options.mapFile.empty() && options.mapFile.back() == ' ') fail("map name with trailing blanks", parts[0]);
  const std::string plain = plainText(options);
  if (!sameOptions(options, scanExportOptions(plain))) fail("options do not read back from their plain text", plain);

  // The filter's operator over a field value, and the filter as a whole.
  const std::string_view filterValue = options.filter.value.empty() ? parts[0] : std::string_view(options.filter.value);
  const std::string_view fieldValue = parts[2];
  const bool passes = qv::remits::operatorFilterPasses(filterValue, fieldValue);
  if (!filterValue.empty()) {
    const std::string_view text = filterValue.substr(1);
    bool expected = false;
    switch (filterValue.front()) {
      case '#': expected = modelSlice(text, fieldValue); break;
      case '>': expected = text > fieldValue; break;
      case '<': expected = text < fieldValue; break;
      default: expected = false;
    }
    if (passes != expected) fail("operator filter differs from the model", filterValue);
    if (qv::remits::isOperatorFilter(filterValue) != (filterValue.front() == '#' || filterValue.front() == '>' ||
                                                       filterValue.front() == '<'))
      fail("operator kind", filterValue);
  } else if (passes) {
    fail("an empty filter value passed", fieldValue);
  }
  qv::remits::ClaimFilter filter{options.filter.field, options.filter.value};
  qv::remits::ClaimFilterValues values{std::string(fieldValue), {}, {}, {}};
  if (!filter.active() && !qv::remits::filterPasses(filter, values)) fail("an inactive filter refused a claim", fieldValue);

  // The settings: switches only turn on, and stay sixteen letters.
  ExportSwitches start;
  start.set(ExportSwitch::Loop2000Off);
  const ExportSettings settings = readExportSettings(parts[1], start);
  if (settings.switches.letters.size() != kSwitchCount ||
      settings.switches.letters.find_first_not_of("AB") != std::string::npos || !settings.switches.on(ExportSwitch::Loop2000Off))
    fail("switch letters", settings.switches.letters);
  for (const std::string& line : exportSettingLines(parts[1]))
    if (!line.empty() && (line.front() == ' ' || line.back() == ' ' || line.find('\r') != std::string::npos))
      fail("a settings line not trimmed", line);
  return 0;
}
