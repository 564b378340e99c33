#include "parse/engine/reverse_conversion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "parse/logs/engine_log.h"
#include "parse/logs/engine_ui.h"
#include "parse/records/record_output.h"
#include "platform/files/files.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

bool blank(std::string_view text) { return trimBlanks(text).empty(); }

std::string twoDigitsOf(int value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", value % 100);
  return buffer;
}

// Cut to width, then padded with blanks to it.
std::string fitted(std::string value, std::size_t width) {
  if (value.size() > width) value.resize(width);
  value.append(width - value.size(), ' ');
  return value;
}

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The envelope table: XML tags, map setting and ISA width of each value.
struct EnvelopeSlot {
  std::string EnvelopeValues::*member;
  std::string_view tag, segmentTag;
  std::optional<std::string> MapEnvelope::*setting;  // null: no map key
  std::size_t width;                                  // 0: not an ISA value
};

const EnvelopeSlot kEnvelopeSlots[16] = {
    {&EnvelopeValues::isa03, "SECQUAL", "ISA03", nullptr, 2},
    {&EnvelopeValues::isa04, "PASSWORD", "ISA04", nullptr, 10},
    {&EnvelopeValues::isa05, "SENDICIDQUAL", "ISA05", &MapEnvelope::isa05, 2},
    {&EnvelopeValues::isa06, "SENDERID", "ISA06", &MapEnvelope::isa06, 15},
    {&EnvelopeValues::isa07, "RECICIDQUAL", "ISA07", &MapEnvelope::isa07, 2},
    {&EnvelopeValues::isa08, "RECEIVERID", "ISA08", &MapEnvelope::isa08, 15},
    {&EnvelopeValues::isa11, "ICSTDID", "ISA11", &MapEnvelope::isa11, 1},
    {&EnvelopeValues::isa13, "ICNUMBER", "ISA13", &MapEnvelope::isa13, 9},
    {&EnvelopeValues::isa15, "PRODTEST", "ISA15", &MapEnvelope::isa15, 1},
    {&EnvelopeValues::gs01, "FUNCTIONID", "GS01", &MapEnvelope::gs1, 0},
    {&EnvelopeValues::gs02, "APPSENDERCODE", "GS02", &MapEnvelope::gs2, 0},
    {&EnvelopeValues::gs03, "APPRECEIVERCODE", "GS03", &MapEnvelope::gs3, 0},
    {&EnvelopeValues::gs06, "GROUPCTLNUM", "GS06", &MapEnvelope::gs6, 0},
    {&EnvelopeValues::gs08, "VERSION", "GS08", &MapEnvelope::gs8, 0},
    {&EnvelopeValues::st02, "TRANSACTIONSETCTLNUM", "ST02", &MapEnvelope::st2, 0},
    {&EnvelopeValues::st03, "IMPLEMENTATIONREF", "ST03", &MapEnvelope::st3, 0},
};

// Segments are written with their trailing empty elements dropped, as X12
// wants ("ST*837*0001~", never "ST*837*0001*~").
std::string joinedSegment(std::vector<std::string> elements, const X12OutputSeparators& s, bool lineBreaks) {
  while (elements.size() > 1 && elements.back().empty()) elements.pop_back();
  std::string text;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i) text += s.element;
    text += elements[i];
  }
  text += s.terminator;
  if (lineBreaks) text += "\r\n";
  return text;
}

std::string upperTrimmed(std::string_view text) { return toUpper(trimBlanks(text)); }

// The field-table rows by their upper-cased trimmed names (the first row of
// a name wins).
class FieldIndex {
 public:
  explicit FieldIndex(const ParserFieldTable& table) : table_(table) {
    for (std::size_t i = 0; i < table.rows.size(); ++i) rows_.emplace(upperTrimmed(table.rows[i].fieldName), i);
  }
  const ParserFieldTableRow* row(std::string_view name) const {
    const auto it = rows_.find(upperTrimmed(name));
    return it == rows_.end() ? nullptr : &table_.rows[it->second];
  }
  bool known(std::string_view name) const { return !blank(name) && row(name) != nullptr; }
  // The value of NAME; on a service line NAME + n, then NAME + two-digit n.
  std::string value(std::string_view name, int line) const {
    if (line <= 0) {
      const ParserFieldTableRow* r = row(name);
      return r ? r->value : std::string();
    }
    const std::string stem(trimBlanks(name));
    if (const ParserFieldTableRow* r = row(stem + std::to_string(line))) return r->value;
    if (line < 10)
      if (const ParserFieldTableRow* r = row(stem + twoDigitsOf(line))) return r->value;
    return {};
  }

 private:
  const ParserFieldTable& table_;
  std::unordered_map<std::string, std::size_t> rows_;
};

// Builds the segments of the templates for one record.
class TemplateExpander {
 public:
  TemplateExpander(const std::vector<SegmentTemplate>& templates, const ParserFieldTable& table,
                   const X12OutputSeparators& separators, bool lineBreaks, TemplateCounters& counters,
                   std::vector<CleanedValue>* cleaned)
      : templates_(templates),
        table_(table),
        index_(table),
        s_(separators),
        lineBreaks_(lineBreaks),
        counters_(counters),
        cleaned_(cleaned) {}

  std::string record(std::size_t recordIndex, std::size_t recordCount) {
    std::string out;
    counters_.lx = 0;
    const int lines = serviceLinesWithData(table_);
    for (int level = 1; level <= 4; ++level) {
      if (level == 1 && recordIndex != 1) continue;
      if (level == 4 && recordIndex != recordCount) continue;
      const int passes = level == 3 ? lines : 1;
      for (int line = 1; line <= passes; ++line)
        for (const SegmentTemplate& t : templates_)
          if (t.outputLevel() == level) out += segment(t, level == 3 ? line : 0);
    }
    return out;
  }

  // The elements of a template on a line; nullopt when the segment is not
  // written.
  std::optional<std::vector<std::string>> elements(const SegmentTemplate& t, int line) {
    const std::string id(trimBlanks(t.segmentId()));
    if (id.empty()) return std::nullopt;
    const std::string required = t.requiredField();
    if (!blank(required) && blank(index_.value(required, line))) return std::nullopt;

    // The counters move only when the segment is written, so a dropped
    // segment leaves no gap in the HL or LX numbers.
    long long hl = counters_.hl, lx = counters_.lx;
    std::vector<std::string> elements{id};
    for (const std::string& slot : t.elements) {
      if (const std::optional<ConditionalSlot> c = conditional(slot, line)) {
        elements.push_back(c->text);
        if (!c->include) break;
        continue;
      }
      const char kind = slot.empty() ? '\0' : slot.front();
      if (kind == '$') {
        elements.emplace_back(trimBlanks(fieldValue(slot.substr(1), line)));
      } else if (kind == '%') {
        elements.push_back(composite(std::string_view(slot).substr(1), line));
      } else if (kind == '&' && upperTrimmed(slot.substr(1)) == "HL") {
        elements.push_back(std::to_string(++hl));
      } else if (kind == '&' && upperTrimmed(slot.substr(1)) == "LX") {
        elements.push_back(std::to_string(++lx));
      } else if (kind == '!') {
        std::string value(trimBlanks(fieldValue(slot.substr(1), line)));
        if (value.empty()) return std::nullopt;
        elements.push_back(std::move(value));
      } else {
        elements.emplace_back(trimBlanks(slot));
      }
    }
    const bool any = std::any_of(elements.begin() + 1, elements.end(), [](const std::string& e) { return !e.empty(); });
    if (!any) return std::nullopt;
    counters_.hl = hl;
    counters_.lx = lx;
    return elements;
  }

  // pieces ":" FIELD: the pieces while FIELD holds a value; otherwise an
  // empty element that ends the segment. nullopt for any other slot.
  std::optional<ConditionalSlot> conditional(const std::string& slot, int line) {
    const std::size_t colon = slot.find(':');
    if (colon == std::string::npos || !index_.known(slot.substr(colon + 1))) return std::nullopt;
    if (blank(index_.value(slot.substr(colon + 1), 0))) return ConditionalSlot{false, std::string()};
    std::string pieces = slot.substr(0, colon);
    pieces.erase(std::remove(pieces.begin(), pieces.end(), '%'), pieces.end());
    return ConditionalSlot{true, composite(pieces, line)};
  }

 private:
  // A field's value with any separator or terminator replaced by a blank.
  std::string fieldValue(std::string_view name, int line) {
    std::string value = index_.value(name, line);
    bool changed = false;
    for (char& c : value) {
      if (c == s_.terminator || c == s_.element || c == s_.subElement || (s_.repetition && c == s_.repetition) ||
          c == '\r' || c == '\n') {
        c = ' ';
        changed = true;
      }
    }
    if (changed && cleaned_) {
      const std::string label = line > 0 ? std::string(trimBlanks(name)) + std::to_string(line) : std::string(name);
      cleaned_->push_back({label, index_.value(name, line)});
    }
    return value;
  }

  // "%" pieces: "$NAME" or literal text, joined with the sub-element
  // separator up to the last piece that has a value.
  std::string composite(std::string_view pieces, int line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const std::size_t semi = pieces.find(';', start);
      std::string_view piece = pieces.substr(start, semi == std::string_view::npos ? semi : semi - start);
      if (!piece.empty() && piece.front() == '$')
        parts.emplace_back(trimBlanks(fieldValue(piece.substr(1), line)));
      else
        parts.emplace_back(trimBlanks(piece));
      if (semi == std::string_view::npos) break;
      start = semi + 1;
    }
    while (!parts.empty() && parts.back().empty()) parts.pop_back();
    // No piece with a value: an empty element, not a run of separators.
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i) text += s_.subElement;
      text += parts[i];
    }
    return text;
  }

  std::string segment(const SegmentTemplate& t, int line) {
    std::optional<std::vector<std::string>> e = elements(t, line);
    if (!e) return {};
    ++counters_.segments;
    return joinedSegment(std::move(*e), s_, lineBreaks_);
  }

  const std::vector<SegmentTemplate>& templates_;
  const ParserFieldTable& table_;
  FieldIndex index_;
  X12OutputSeparators s_;
  bool lineBreaks_;
  TemplateCounters& counters_;
  std::vector<CleanedValue>* cleaned_;
};

// The named rows in order: CSV column k belongs to the k-th of them, as the
// CSV output writes only rows with a name.
std::vector<std::size_t> namedRows(const ParserFieldTable& table) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < table.rows.size(); ++i)
    if (!table.rows[i].fieldName.empty()) rows.push_back(i);
  return rows;
}

// Cuts CSV text into lines of values (RFC 4180 quoting).
std::vector<std::vector<std::string>> csvLines(std::string_view text) {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> line;
  std::string value;
  bool lineHasText = false;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto endLine = [&] {
    line.push_back(std::move(value));
    value.clear();
    lines.push_back(std::move(line));
    line.clear();
    lineHasText = false;
  };
  while (i < n) {
    const char c = text[i];
    if (c == '"' && value.empty()) {
      // A quoted value: up to the quote that is not doubled.
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            value += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      lineHasText = true;
      continue;
    }
    if (c == ',') {
      line.push_back(std::move(value));
      value.clear();
      lineHasText = true;
      ++i;
    } else if (c == '\r' || c == '\n') {
      endLine();
      i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? std::size_t{2} : std::size_t{1};
    } else {
      value += c;
      lineHasText = true;
      ++i;
    }
  }
  if (lineHasText || !value.empty()) endLine();
  return lines;
}

bool blankLine(const std::vector<std::string>& values) {
  return std::all_of(values.begin(), values.end(), [](const std::string& v) { return blank(v); });
}

std::string_view xmlName(std::string_view tag) {
  std::size_t end = 0;
  while (end < tag.size() && tag[end] != ' ' && tag[end] != '\t' && tag[end] != '\r' && tag[end] != '\n' &&
         tag[end] != '/')
    ++end;
  return tag.substr(0, end);
}

}  // namespace

// ---- Envelope ------------------------------------------------------------------

std::string interchangeVersionOf(const ParserMap& map) {
  const std::string version(trimBlanks(map.version));
  return version.size() < 3 ? std::string("00000") : "00" + version.substr(0, 3);
}

std::string setIdOf(const ParserMap& map) { return std::string(trimBlanks(map.transactionType)).substr(0, 3); }

std::string_view envelopeTagName(int n, bool segmentStyle) {
  if (n < 1 || n > 16) return {};
  const EnvelopeSlot& slot = kEnvelopeSlots[n - 1];
  return segmentStyle ? slot.segmentTag : slot.tag;
}

EnvelopeValues resolveEnvelope(const EnvelopeValues& given, const ParserMap& map, std::vector<std::string>* warnings) {
  const bool v501 = interchangeVersionOf(map) == "00501";
  EnvelopeValues out;
  for (const EnvelopeSlot& slot : kEnvelopeSlots) {
    std::string value = given.*(slot.member);
    if (blank(value) && slot.setting) {
      const std::optional<std::string>& setting = map.envelope.*(slot.setting);
      std::string fromMap = setting ? std::string(trimBlanks(*setting)) : std::string();
      // A map setting too long for its ISA field gives the default.
      if (slot.width && fromMap.size() > slot.width) {
        if (slot.member == &EnvelopeValues::isa05 || slot.member == &EnvelopeValues::isa07) fromMap = "ZZ";
        else fromMap.clear();
      }
      value = fromMap;
    }
    if (blank(value)) {
      if (slot.member == &EnvelopeValues::isa03) value = "00";
      else if (slot.member == &EnvelopeValues::isa05 || slot.member == &EnvelopeValues::isa07) value = "ZZ";
      else if (slot.member == &EnvelopeValues::isa11) value = v501 ? "^" : "U";
      else if (slot.member == &EnvelopeValues::isa15) value = "T";
      else value.clear();
    }
    if (slot.member == &EnvelopeValues::isa13) {
      const std::string digits(trimBlanks(value));
      if (allDigits(digits) && digits.size() < 9) value = std::string(9 - digits.size(), '0') + digits;
    }
    if (slot.width) value = fitted(std::move(value), slot.width);
    out.*(slot.member) = std::move(value);
  }
  if (warnings) {
    if (blank(out.isa13)) warnings->push_back("WARNING : Envelope control number is empty : ISA13");
    if (blank(out.gs06)) warnings->push_back("WARNING : Envelope control number is empty : GS06");
    if (blank(out.st02)) warnings->push_back("WARNING : Envelope control number is empty : ST02");
  }
  return out;
}

void cleanEnvelopeValues(EnvelopeValues& values, const X12OutputSeparators& separators,
                         std::vector<CleanedValue>* cleaned) {
  for (const EnvelopeSlot& slot : kEnvelopeSlots) {
    std::string& value = values.*(slot.member);
    const bool repetitionSlot = slot.member == &EnvelopeValues::isa11;
    bool changed = false;
    std::string was = value;
    for (char& c : value) {
      if (c == separators.terminator || c == separators.element || c == separators.subElement || c == '\r' ||
          c == '\n' || (!repetitionSlot && separators.repetition && c == separators.repetition)) {
        c = ' ';
        changed = true;
      }
    }
    // ISA11 names the repetition separator itself: one that cannot be used
    // gives the default again.
    if (repetitionSlot && changed) value = separators.repetition ? std::string(1, separators.repetition) : "U";
    if (changed && cleaned) cleaned->push_back({std::string(slot.segmentTag), std::move(was)});
  }
}

namespace {

EnvelopeHeader headerOf(const EnvelopeValues& v, const ParserMap& map) {
  return {v.isa03, v.isa04, v.isa05, v.isa06, v.isa07, v.isa08, v.isa11, interchangeVersionOf(map), v.isa13, v.isa15,
          v.gs01,  v.gs02,  v.gs03,  v.gs06,  v.gs08,  setIdOf(map), v.st02, v.st03};
}

}  // namespace

std::string envelopeHeaderText(const EnvelopeValues& v, const ParserMap& map, bool lineBreaks,
                               const X12OutputSeparators& s, const std::tm& now) {
  return envelopeHeaderSegments(headerOf(v, map), s, lineBreaks, now);
}

std::string envelopeTrailerText(const EnvelopeValues& v, long long templateSegments, bool lineBreaks,
                                const X12OutputSeparators& s) {
  return envelopeTrailerSegments(templateSegments + 2, headerOf(v, ParserMap{}), s, lineBreaks);
}

// ---- Readers -------------------------------------------------------------------

SourceRecords readCsvRecords(std::string_view text, const ParserFieldTable& table) {
  SourceRecords out;
  if (!text.empty() && text.back() == '\x1a') text.remove_suffix(1);
  const std::vector<std::size_t> rows = namedRows(table);
  bool first = true;
  for (std::vector<std::string>& values : csvLines(text)) {
    if (blankLine(values)) continue;
    if (first) {
      first = false;
      // The HO header: every column is the caption of its field.
      bool header = values.size() <= rows.size();
      for (std::size_t k = 0; header && k < values.size(); ++k)
        header = equalsIgnoreCase(trimBlanks(values[k]), trimBlanks(fieldCaption(table.rows[rows[k]])));
      if (header) {
        out.headerSkipped = true;
        continue;
      }
    }
    SourceRecord record;
    for (std::size_t k = 0; k < rows.size(); ++k)
      record.values.emplace_back(rows[k], k < values.size() ? std::move(values[k]) : std::string());
    out.records.push_back(std::move(record));
  }
  return out;
}

std::string decodeXmlEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::size_t semi = text.find(';', i);
    if (semi == std::string_view::npos || semi - i > 8) {
      out += '&';
      continue;
    }
    const std::string_view name = text.substr(i + 1, semi - i - 1);
    int code = -1;
    if (name == "amp") code = '&';
    else if (name == "lt") code = '<';
    else if (name == "gt") code = '>';
    else if (name == "quot") code = '"';
    else if (name == "apos") code = '\'';
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits(name.substr(hex ? 2 : 1));
      char* end = nullptr;
      const long value = digits.empty() ? -1 : std::strtol(digits.c_str(), &end, hex ? 16 : 10);
      if (end && *end == '\0' && value >= 0 && value < 256) code = static_cast<int>(value);
    }
    if (code < 0) {
      out += '&';
      continue;
    }
    out += static_cast<char>(code);
    i = semi;
  }
  return out;
}

SourceRecords readXmlRecords(std::string_view text, const ParserFieldTable& table) {
  SourceRecords out;
  std::unordered_map<std::string, std::size_t> rowOf;
  for (std::size_t i = 0; i < table.rows.size(); ++i) rowOf.emplace(upperTrimmed(table.rows[i].fieldName), i);
  std::vector<bool> envelopeSet(16, false);

  bool inClaim = false;
  SourceRecord record;
  std::size_t contentStart = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('<', i);
    if (open == std::string_view::npos) break;
    if (text.compare(open, 4, "<!--") == 0) {
      const std::size_t end = text.find("-->", open + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    const std::size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos) {
      out.error = "<ERROR> XML tag not closed at byte " + std::to_string(open + 1);
      break;
    }
    const std::string_view tag = text.substr(open + 1, close - open - 1);
    i = close + 1;
    if (tag.empty() || tag.front() == '?' || tag.front() == '!') continue;
    const bool closing = tag.front() == '/';
    const bool selfClosing = !closing && tag.back() == '/';
    const std::string name = toUpper(xmlName(closing ? tag.substr(1) : tag));
    if (!closing && !selfClosing) {
      if (name == "CLAIM") {
        inClaim = true;
        record = SourceRecord();
      }
      contentStart = i;
      continue;
    }
    if (name == "CLAIM") {
      if (inClaim) out.records.push_back(std::move(record));
      inClaim = false;
      continue;
    }
    if (name == "EXPORTDATA" || name == "LINELEVEL" || name == "BATCH") continue;
    std::string content;
    if (closing && contentStart <= open)
      for (char c : text.substr(contentStart, open - contentStart))
        if (c != '\r' && c != '\n') content += c;
    content = decodeXmlEntities(content);
    if (inClaim) {
      const auto it = rowOf.find(name);
      if (it != rowOf.end()) record.values.emplace_back(it->second, std::move(content));
    } else {
      for (int n = 1; n <= 16; ++n) {
        if (envelopeSet[static_cast<std::size_t>(n - 1)]) continue;
        if (name != envelopeTagName(n, false) && name != envelopeTagName(n, true)) continue;
        envelopeSet[static_cast<std::size_t>(n - 1)] = true;
        const EnvelopeSlot& slot = kEnvelopeSlots[n - 1];
        out.envelope.*(slot.member) = slot.width ? fitted(content, slot.width) : content;
      }
    }
  }
  if (inClaim && out.error.empty()) out.error = "<ERROR> XML CLAIM element not closed";
  return out;
}

// ---- Templates -----------------------------------------------------------------

int serviceLinesWithData(const ParserFieldTable& table) {
  int lines = 0;
  for (const ParserFieldTableRow& row : table.rows)
    if (!blank(row.serviceLineNumber) && !blank(row.value)) lines = std::max(lines, row.serviceLineNumberValue());
  return std::max(lines, 1);
}

std::optional<std::vector<std::string>> templateElements(const SegmentTemplate& segmentTemplate,
                                                         const ParserFieldTable& table, int line,
                                                         const X12OutputSeparators& separators,
                                                         TemplateCounters& counters) {
  static const std::vector<SegmentTemplate> none;
  TemplateExpander expander(none, table, separators, false, counters, nullptr);
  return expander.elements(segmentTemplate, line);
}

std::optional<ConditionalSlot> conditionalSlotElement(const std::string& slot, const ParserFieldTable& table, int line,
                                                      const X12OutputSeparators& separators) {
  static const std::vector<SegmentTemplate> none;
  TemplateCounters counters;
  TemplateExpander expander(none, table, separators, false, counters, nullptr);
  return expander.conditional(slot, line);
}

std::string templateFieldValue(const ParserFieldTable& table, std::string_view name, int line) {
  return FieldIndex(table).value(name, line);
}

std::string expandTemplates(const std::vector<SegmentTemplate>& templates, const ParserFieldTable& table,
                            std::size_t recordIndex, std::size_t recordCount, bool lineBreaks,
                            const X12OutputSeparators& separators, TemplateCounters& counters,
                            std::vector<CleanedValue>* cleaned) {
  TemplateExpander expander(templates, table, separators, lineBreaks, counters, cleaned);
  return expander.record(recordIndex, recordCount);
}

int largestLineLevelCount(std::string_view xml) {
  // Two layouts count alike: the line fields repeated under their line-1
  // names (PROC1, CHG1, PROC1, CHG1: two lines), or numbered by line as
  // our output names them (PROC1, CHG1, PROC2, CHG2: two lines).
  const std::string upper = toUpper(xml);
  int most = 0;
  for (std::size_t at = upper.find("<LINELEVEL>"); at != std::string::npos; at = upper.find("<LINELEVEL>", at)) {
    at += 11;
    const std::size_t end = std::min(upper.find("</LINELEVEL>", at), upper.size());
    std::string first, stem;
    int repeats = 0, numbered = 0;
    for (std::size_t open = upper.find('<', at); open < end; open = upper.find('<', open + 1)) {
      if (open + 1 < end && (upper[open + 1] == '/' || upper[open + 1] == '?' || upper[open + 1] == '!')) continue;
      const std::size_t close = upper.find('>', open);
      if (close == std::string::npos || close > end) break;
      std::string name = upper.substr(open + 1, close - open - 1);
      if (const std::size_t blank = name.find_first_of(" \t\r\n/"); blank != std::string::npos) name.resize(blank);
      if (first.empty()) {
        first = name;
        const std::size_t digits = name.find_last_not_of("0123456789") + 1;
        if (digits < name.size() && name.substr(digits) == "1") stem = name.substr(0, digits);
      }
      if (name == first) ++repeats;
      if (!stem.empty() && name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 &&
          name.find_first_not_of("0123456789", stem.size()) == std::string::npos && name.size() - stem.size() <= 3)
        numbered = std::max(numbered, std::atoi(name.c_str() + stem.size()));
    }
    most = std::max({most, repeats, numbered});
    at = end;
  }
  return most;
}

// ---- The conversion ------------------------------------------------------------

namespace {

// The log of one conversion, gathered in the engine's result.
struct ConversionLog {
  ParseEngineResult& result;
  void line(std::string_view text) { result.log += engineLogLine(text); }
  void error(const std::string& text) {
    line(text);
    result.errors.push_back(text);
    result.ok = false;
  }
};

// The source's records read into the field table's rows (ML: the line block
// repeated for the most lines one LINELEVEL block holds); nullopt after an
// error line.
std::optional<SourceRecords> readConversionSource(const ParseEngineArgs& args, ParserFieldTable& table,
                                                  ConversionLog& log) {
  const ParseRequest& request = args.request;
  const bool fromXml = args.type == RequestType::XmlToX12;
  const fs::path source = resolveUserPath(std::string(trimBlanks(request.source)));
  std::error_code ec;
  if (blank(request.source) || !fs::is_regular_file(source, ec)) {
    log.error("<ERROR> Source File NOT Present : " + request.source);
    return std::nullopt;
  }
  std::string text;
  if (!readWholeFile(source, text, ec)) {
    log.error("<ERROR> Source File could not be read : " + request.source + " (" + ec.message() + ")");
    return std::nullopt;
  }
  if (blank(request.destination)) {
    log.error("<ERROR> No destination file for the X12 output");
    return std::nullopt;
  }
  if (fromXml && args.options.multiLine)
    if (const int lines = largestLineLevelCount(text); lines > 1) table = repeatLineBlock(table, lines);
  SourceRecords read = fromXml ? readXmlRecords(text, table) : readCsvRecords(text, table);
  if (!read.error.empty()) {
    log.error(read.error + " : " + request.source);
    return std::nullopt;
  }
  if (read.headerSkipped) log.line("CSV header line skipped : " + request.source);
  log.line(std::string(fromXml ? "Total XML Record Count=" : "Total CSV Record Count=") +
           std::to_string(read.records.size()));
  if (read.records.empty()) {
    log.error("<ERROR> No records to convert : " + request.source);
    return std::nullopt;
  }
  return read;
}

// The interchange text: the envelope around one expansion of the map's
// templates per record, the meter moving as the records go.
std::string interchangeOfRecords(const ParserMap& map, ParserFieldTable& table, SourceRecords& read,
                                 const ParseEngineArgs& args, TemplateCounters& counters,
                                 std::vector<CleanedValue>& cleaned, ConversionLog& log) {
  X12OutputSeparators separators;
  if (interchangeVersionOf(map) != "00501") separators.repetition = '\0';
  std::vector<std::string> warnings;
  EnvelopeValues envelope = resolveEnvelope(read.envelope, map, &warnings);
  for (const std::string& w : warnings) log.line(w);
  // A repetition separator other than "^" (given by the map or the XML) is
  // still a separator: values must not hold it. One that is another
  // separator, a line break or a blank cannot serve and is replaced below.
  const auto usableRepetition = [&](char c) {
    return c != separators.terminator && c != separators.element && c != separators.subElement && c != '\r' &&
           c != '\n' && c != ' ';
  };
  if (separators.repetition && envelope.isa11 != "^" && !envelope.isa11.empty() && usableRepetition(envelope.isa11[0]))
    separators.repetition = envelope.isa11[0];
  cleanEnvelopeValues(envelope, separators, &cleaned);

  const bool lineBreaks = args.segmentLineBreaks;
  std::string out = envelopeHeaderText(envelope, map, lineBreaks, separators, envelopeNow());
  std::vector<std::size_t> levelZero;
  for (std::size_t r = 0; r < table.rows.size(); ++r)
    if (table.rows[r].levelNumber() == 0) levelZero.push_back(r);

  engine_ui::meterOpen(args.meterMode, "Creating X12 files ", "Please Stand By..");
  int lastPercent = -1;
  // One expander for the file: its name index stays valid while the
  // values change from record to record.
  TemplateExpander expander(map.segments, table, separators, lineBreaks, counters, &cleaned);
  const std::size_t count = read.records.size();
  for (std::size_t k = 0; k < count; ++k) {
    for (auto& [row, value] : read.records[k].values) table.rows[row].value = std::move(value);
    out += expander.record(k + 1, count);
    for (std::size_t r : levelZero) table.rows[r].value.clear();
    const int percent = static_cast<int>((k + 1) * 100 / count);
    if (percent != lastPercent) {
      lastPercent = percent;
      engine_ui::meterSet(args.meterMode, percent);
    }
  }
  out += envelopeTrailerText(envelope, counters.segments, lineBreaks, separators);
  engine_ui::meterClose(args.meterMode);
  return out;
}

}  // namespace

void convertRecordsToX12(const ParserMap& map, ParserFieldTable table, const ParseEngineArgs& args,
                         ParseEngineResult& result) {
  ConversionLog log{result};
  std::optional<SourceRecords> read = readConversionSource(args, table, log);
  if (!read) return;
  TemplateCounters counters;
  std::vector<CleanedValue> cleaned;
  const std::string out = interchangeOfRecords(map, table, *read, args, counters, cleaned, log);
  for (const CleanedValue& c : cleaned)
    log.line("Value cleaned of a separator or terminator : " + c.field + " = " + c.value);

  const ParseRequest& request = args.request;
  std::error_code ec;
  const fs::path destination = resolveUserPath(std::string(trimBlanks(request.destination)));
  const bool merge = args.merge && fs::exists(destination, ec);
  const bool written = merge ? appendToFile(destination, out, ec) : replaceFile(destination, out, ec);
  if (!written) {
    log.error("<ERROR> X12 file could not be written : " + request.destination + " (" + ec.message() + ")");
    return;
  }
  result.records = read->records.size();
  log.line("X12 file written : " + request.destination + " (" + std::to_string(result.records) + " records, " +
           std::to_string(counters.segments + 2) + " segments in the set)");
}

}  // namespace qv
