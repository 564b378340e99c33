/*
 * Turns CSV or XML records back into an X12 interchange. A reader (CsvRecordSource or
 * XmlRecordReader) yields SourceRecords, each a list of field-table row and value pairs.
 * convertRecordsToX12 copies each record's values into its own field table and has
 * TemplateExpander, or RemittanceSets for maps that write them, build segment text from the map's
 * templates. The envelope is taken from values in the source, then the map, the [X12] settings and
 * a generated control number, and is cleaned of separators. All output goes through StagedOutput,
 * so the destination is only created or appended to after the whole interchange has been written.
 */
#include "parse/engine/reverse_conversion.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <unordered_map>

#include <unistd.h>

#include "base/settings.h"
#include "parse/engine/claim_hierarchy.h"
#include "parse/logs/engine_log.h"
#include "parse/logs/engine_ui.h"
#include "parse/engine/remittance_sets.h"
#include "parse/records/record_output.h"
#include "platform/files/files.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// True for an empty text and for one that trimBlanks leaves empty, so a value of only blanks
// counts as no value everywhere below.
bool blank(std::string_view text) { return trimBlanks(text).empty(); }

// The modulo keeps at most two digits and %02d pads them: 7 gives "07" and 123 gives "23".
std::string twoDigitsOf(int value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", value % 100);
  return buffer;
}

// Cut to width, then padded with blanks to it.
std::string fitted(std::string value, std::size_t width) {
  // ISA elements have fixed widths. For example, fitted("ABC", 5) gives "ABC  " and
  // fitted("ABCDEFG", 5) gives "ABCDE".
  if (value.size() > width) value.resize(width);
  value.append(width - value.size(), ' ');
  return value;
}

// An empty text is not all digits, and only ASCII 0 to 9 count.
bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The envelope table: XML tags, map setting and ISA width of each value.
struct EnvelopeSlot {
  // Member pointers let one loop over kEnvelopeSlots read and write every envelope value. The same
  // table drives resolving, cleaning, the XML envelope tags and the CSV envelope columns.
  std::string EnvelopeValues::*member;
  std::string_view tag, segmentTag;
  std::optional<std::string> MapEnvelope::*setting;  // null: no map key
  std::size_t width;                                  // 0: not an ISA value
};

// Entry n-1 is slot n for envelopeTagName and the XML reader. ISA03 and ISA04 have no map setting,
// and GS and ST entries have width 0 and are never padded. ISA12 has no slot: it comes from the
// map version or from GS08 in completeEnvelope and headerOf.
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

// The one key form used for every name lookup, so " proc1 " and "PROC1" find the same row.
std::string upperTrimmed(std::string_view text) { return toUpper(trimBlanks(text)); }

// The field-table rows by their upper-cased trimmed names (the first row of
// a name wins).
class FieldIndex {
 public:
  // emplace does not replace an existing key, which is how the first row of a duplicated name
  // wins. Entries are row positions, so they stay right while values change but not if rows are
  // added or removed.
  explicit FieldIndex(const ParserFieldTable& table) : table_(table) {
    for (std::size_t i = 0; i < table.rows.size(); ++i) rows_.emplace(upperTrimmed(table.rows[i].fieldName), i);
  }
  // Null when no row has the name.
  const ParserFieldTableRow* row(std::string_view name) const {
    const auto it = rows_.find(upperTrimmed(name));
    return it == rows_.end() ? nullptr : &table_.rows[it->second];
  }
  // A blank name is never known, even if some row's name is blank.
  bool known(std::string_view name) const { return !blank(name) && row(name) != nullptr; }
  // The value of NAME; on a service line NAME + n, then NAME + two-digit n.
  std::string value(std::string_view name, int line) const {
    // An unknown name gives an empty value, which callers treat as blank.
    const ParserFieldTableRow* r = rowOf(name, line);
    return r ? r->value : std::string();
  }

 private:
  // The row a template name stands for on a line, looked up once per name
  // and line: a template is expanded for every record of the file.
  const ParserFieldTableRow* rowOf(std::string_view name, int line) const {
    std::string key(name);
    key += '\x1f';
    key += static_cast<char>(line & 0xff);
    key += static_cast<char>((line >> 8) & 0xff);
    const auto cached = resolved_.find(key);
    if (cached != resolved_.end()) return cached->second;
    const ParserFieldTableRow* r = nullptr;
    if (line <= 0) {
      r = row(name);
    } else {
      const std::string stem(trimBlanks(name));
      r = row(stem + std::to_string(line));
      if (!r && line < 10) r = row(stem + twoDigitsOf(line));
    }
    // A failed lookup is cached as null too, so a missing name costs one search per name and line.
    resolved_.emplace(std::move(key), r);
    return r;
  }

  const ParserFieldTable& table_;
  std::unordered_map<std::string, std::size_t> rows_;
  mutable std::unordered_map<std::string, const ParserFieldTableRow*> resolved_;
};

// Builds the segments of the templates for one record.
class TemplateExpander {
 public:
  // index_ and tree_ are built once here from the table and templates. counters is the caller's,
  // so HL numbers and the segment count carry on from record to record; LX is reset per record in
  // record().
  TemplateExpander(const std::vector<SegmentTemplate>& templates, const ParserFieldTable& table,
                   const X12OutputSeparators& separators, bool lineBreaks, TemplateCounters& counters,
                   std::vector<CleanedValue>* cleaned)
      : templates_(templates),
        table_(table),
        index_(table),
        s_(separators),
        lineBreaks_(lineBreaks),
        counters_(counters),
        cleaned_(cleaned),
        tree_(templates) {}

  // recordIndex counts from 1. Level 1 goes only with the first record and level 4 only with the
  // last, level 2 goes with every record, and level 3 is repeated per service line. For example,
  // with 3 records and 2 lines of data, record 1 writes levels 1, 2 and level 3 twice, and record
  // 3 writes levels 2, 3 and 4. An active claim hierarchy takes the whole record instead.
  std::string record(std::size_t recordIndex, std::size_t recordCount) {
    std::string out;
    counters_.lx = 0;
    if (tree_.active()) return claimRecord(recordIndex, recordCount);
    // serviceLinesWithData is never below 1, so level-3 templates are tried once even when no line
    // holds data.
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
    // A template without a segment id writes nothing.
    const std::string id(trimBlanks(t.segmentId()));
    if (id.empty()) return std::nullopt;
    // The required field may be written "$NAME" as in the element slots.
    std::string required = t.requiredField();
    // Only leading blanks and tabs may come before the "$". A required field whose name is unknown
    // reads as empty, so its segment is dropped.
    if (const std::size_t dollar = required.find_first_not_of(" \t");
        dollar != std::string::npos && required[dollar] == '$')
      required.erase(0, dollar + 1);
    if (!blank(required) && blank(index_.value(required, line))) return std::nullopt;

    // The counters move only when the segment is written, so a dropped
    // segment leaves no gap in the HL or LX numbers.
    long long hl = counters_.hl, lx = counters_.lx;
    // elements[0] is the segment id. Each slot is handled by the first of these that applies: a
    // conditional slot, "$" field, "%" composite, "&HL", "&LX", "!" field, or literal text.
    std::vector<std::string> elements{id};
    for (const std::string& slot : t.elements) {
      // When the controlling field is blank, an empty element is pushed and the break stops the
      // segment, so no later slot is written.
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
        // Only the local copies move. They reach counters_ only if the segment is written.
        elements.push_back(std::to_string(++hl));
      } else if (kind == '&' && upperTrimmed(slot.substr(1)) == "LX") {
        elements.push_back(std::to_string(++lx));
      } else if (kind == '!') {
        std::string value(trimBlanks(fieldValue(slot.substr(1), line)));
        if (value.empty()) return std::nullopt;
        elements.push_back(std::move(value));
      } else {
        // Anything else is literal, including an "&" slot that names neither HL nor LX.
        elements.emplace_back(trimBlanks(slot));
      }
    }
    // A segment whose elements after the id are all empty is dropped, such as an NM1 whose fields
    // are all blank. A literal slot always keeps its segment.
    const bool any = std::any_of(elements.begin() + 1, elements.end(), [](const std::string& e) { return !e.empty(); });
    if (!any) return std::nullopt;
    // The counters are committed only here, once the segment is sure to be written.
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
    // Every "%" is removed, so "%$A;$B:FLAG" leaves the pieces "$A;$B".
    pieces.erase(std::remove(pieces.begin(), pieces.end(), '%'), pieces.end());
    return ConditionalSlot{true, composite(pieces, line)};
  }

 private:
  // A field's value with any separator or terminator replaced by a blank.
  std::string fieldValue(std::string_view name, int line) {
    // The repetition separator is tested only when nonzero; for versions other than 00501 the
    // conversion sets it to zero. Each changed value is recorded with its line-numbered label,
    // such as "PROC2", and its original text; the second lookup is served from the index cache.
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
    // Pieces split on ";", and a piece starting with "$" is a field. With A = "X" and B empty,
    // "$A;HC;$B" gives "X", sub-element separator, "HC", because trailing empty parts are dropped.
    // An inner empty part is kept, so "$A;$B;C" gives two separators in a row.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const std::size_t semi = pieces.find(';', start);
      // When no ";" is left, a count of npos takes the rest of the text.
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

  // counters_.segments counts every segment written. envelopeTrailerText later adds 2 to this
  // count for the trailer.
  std::string segment(const SegmentTemplate& t, int line) {
    std::optional<std::vector<std::string>> e = elements(t, line);
    if (!e) return {};
    ++counters_.segments;
    return x12SegmentText(mended(std::move(*e)), s_, lineBreaks_);
  }

  // Element values that follow from the others: the date format of the
  // value given (a range is RD8), and the entity type of a name the row
  // gave no type for.
  static std::vector<std::string> mended(std::vector<std::string> e) {
    if (e[0] == "DTP" && e.size() > 3) e[2] = dateQualifierFor(e[2], e[3]);
    if (e[0] == "NM1" && e.size() > 3 && e[2].empty()) e[2] = entityTypeOfName(e);
    return e;
  }

  // One row of an 837 out-map: the header with the first row, the loops of
  // the HL tree where their values change, the claim and its lines, and the
  // trailer templates with the last row.
  std::string claimRecord(std::size_t recordIndex, std::size_t recordCount) {
    std::string out;
    ClaimRowLoops row;
    auto loopText = [&](ClaimLoop loop) -> LoopSegments& {
      if (loop == ClaimLoop::BillingProvider) return row.billingProvider;
      if (loop == ClaimLoop::Subscriber) return row.subscriber;
      if (loop == ClaimLoop::Patient) return row.patient;
      return row.claim;
    };
    auto render = [&](const SegmentTemplate& t, int line, LoopSegments& into) {
      std::optional<std::vector<std::string>> e = elements(t, line);
      if (!e) return;
      into.text += x12SegmentText(mended(std::move(*e)), s_, lineBreaks_);
      ++into.count;
    };
    for (std::size_t i = 0; i < templates_.size(); ++i) {
      const SegmentTemplate& t = templates_[i];
      const int level = t.outputLevel();
      if ((level != 1 && level != 2) || tree_.isHlTemplate(i)) continue;
      const ClaimLoop loop = tree_.loopOf(i);
      if (isTreeLoop(loop)) render(t, 0, loopText(loop));
      else if (level == 1 && recordIndex != 1) continue;
      else if (loop == ClaimLoop::Header) out += segment(t, 0);
      else render(t, 0, row.claim);
    }
    // The same count of service lines as record() uses, at least 1.
    const int lines = serviceLinesWithData(table_);
    for (int line = 1; line <= lines; ++line)
      for (const SegmentTemplate& t : templates_)
        if (t.outputLevel() == 3) render(t, line, row.claim);
    out += tree_.place(row, s_, lineBreaks_, counters_);
    // Trailer templates are written only after the last record's loops.
    if (recordIndex == recordCount)
      for (const SegmentTemplate& t : templates_)
        if (t.outputLevel() == 4) out += segment(t, 0);
    return out;
  }

  // Held by reference: the templates and the table must outlive the expander.
  const std::vector<SegmentTemplate>& templates_;
  const ParserFieldTable& table_;
  FieldIndex index_;
  X12OutputSeparators s_;
  bool lineBreaks_;
  TemplateCounters& counters_;
  std::vector<CleanedValue>* cleaned_;
  ClaimHierarchy tree_;
};

// The named rows in order: CSV column k belongs to the k-th of them, as the
// CSV output writes only rows with a name.
std::vector<std::size_t> namedRows(const ParserFieldTable& table) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < table.rows.size(); ++i)
    if (!table.rows[i].fieldName.empty()) rows.push_back(i);
  return rows;
}


}  // namespace

// ---- Envelope ------------------------------------------------------------------

std::string interchangeVersionOf(const ParserMap& map) {
  // Takes the first three characters of the trimmed version: "5010" gives "00501" and "4010X098"
  // gives "00401". Anything shorter than 3 gives "00000", which completeEnvelope reports as a
  // missing ISA12.
  const std::string version(trimBlanks(map.version));
  return version.size() < 3 ? std::string("00000") : "00" + version.substr(0, 3);
}

// "837P" gives "837". A shorter type gives a shorter id, which completeEnvelope reports as a
// missing ST01.
std::string setIdOf(const ParserMap& map) { return std::string(trimBlanks(map.transactionType)).substr(0, 3); }

// n runs from 1 to 16, and any other n gives an empty view. segmentStyle chooses "ISA06" over
// "SENDERID".
std::string_view envelopeTagName(int n, bool segmentStyle) {
  if (n < 1 || n > 16) return {};
  const EnvelopeSlot& slot = kEnvelopeSlots[n - 1];
  return segmentStyle ? slot.segmentTag : slot.tag;
}

// For each slot the given value wins. Failing that comes the trimmed map setting, and then a fixed
// default. ISA13 is zero-padded and ISA values are fitted to width. A map setting too long for its
// ISA field becomes "ZZ" for ISA05 and ISA07 and empty otherwise, while a given value that is too
// long is simply cut by fitted.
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
    // Defaults: ISA03 "00", ISA05 and ISA07 "ZZ", ISA11 "^" for 00501 and "U" for other versions,
    // ISA15 "T". Any other blank is cleared to "", so an ISA slot becomes all blanks after fitted.
    if (blank(value)) {
      if (slot.member == &EnvelopeValues::isa03) value = "00";
      else if (slot.member == &EnvelopeValues::isa05 || slot.member == &EnvelopeValues::isa07) value = "ZZ";
      else if (slot.member == &EnvelopeValues::isa11) value = v501 ? "^" : "U";
      else if (slot.member == &EnvelopeValues::isa15) value = "T";
      else value.clear();
    }
    // Only an all-digit value under 9 digits is padded: "123" gives "000000123". A value with
    // other characters is left alone here, and completeEnvelope then replaces it.
    if (slot.member == &EnvelopeValues::isa13) {
      const std::string digits(trimBlanks(value));
      if (allDigits(digits) && digits.size() < 9) value = std::string(9 - digits.size(), '0') + digits;
    }
    if (slot.width) value = fitted(std::move(value), slot.width);
    out.*(slot.member) = std::move(value);
  }
  // Warnings are gathered only when the caller passes a list.
  if (warnings) {
    if (blank(out.isa13)) warnings->push_back("WARNING : Envelope control number is empty : ISA13");
    if (blank(out.gs06)) warnings->push_back("WARNING : Envelope control number is empty : GS06");
    if (blank(out.st02)) warnings->push_back("WARNING : Envelope control number is empty : ST02");
  }
  return out;
}

// Every separator, terminator, CR or LF in an envelope value becomes a blank, and the original
// text is recorded under the slot's segment tag, such as "GS02".
void cleanEnvelopeValues(EnvelopeValues& values, const X12OutputSeparators& separators,
                         std::vector<CleanedValue>* cleaned) {
  for (const EnvelopeSlot& slot : kEnvelopeSlots) {
    std::string& value = values.*(slot.member);
    const bool repetitionSlot = slot.member == &EnvelopeValues::isa11;
    bool changed = false;
    // The copy is taken before the loop, so the cleaned record shows the value as it was.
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

// Reads the settings file from the current directory ".". Keys are looked up with their "=" in
// section [X12], and an absent key gives an empty text.
EnvelopeSettings envelopeSettingsOfIni() {
  const SettingsFile ini = SettingsFile::load(".");
  EnvelopeSettings out;
  auto take = [&](std::string_view key) {
    return std::string(trimBlanks(ini.value("[X12]", key, SectionEnd::Command0Only).value_or(std::string())));
  };
  out.isa06 = take("ISA06=");
  out.isa08 = take("ISA08=");
  out.gs02 = take("GS2=");
  out.gs03 = take("GS3=");
  return out;
}

// Builds hhmmss followed by a three-digit sequence. At 14:05:09 with sequence 7 this gives
// "140509007", nine digits as ISA13 takes. The sequence wraps after 999.
std::string generatedControlNumber(const std::tm& now, unsigned sequence) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d%02d%02d%03u", now.tm_hour % 100, now.tm_min % 100, now.tm_sec % 100,
                sequence % 1000);
  return digits;
}

// An unknown set id gives "", which leaves GS01 blank and is reported missing.
std::string functionalIdOf(std::string_view setId) {
  static constexpr std::pair<std::string_view, std::string_view> kIds[] = {
      {"837", "HC"}, {"835", "HP"}, {"270", "HS"}, {"271", "HB"}, {"276", "HR"}, {"277", "HN"},
      {"278", "HI"}, {"834", "BE"}, {"820", "RA"}, {"832", "SC"}, {"997", "FA"}, {"999", "FA"}};
  for (const auto& [set, id] : kIds)
    if (set == setId) return std::string(id);
  return {};
}

// The type is compared whole and upper-cased, so "837P" matches but "837" alone finds no guide.
// The version must begin with "5010" or "4010", since rfind at 0 is a prefix test; any other
// version gives "".
std::string implementationGuideOf(const ParserMap& map) {
  struct Guide {
    std::string_view type, v5010, v4010;
  };
  static constexpr Guide kGuides[] = {
      {"837P", "005010X222A1", "004010X098A1"}, {"837I", "005010X223A2", "004010X096A1"},
      {"837D", "005010X224A2", "004010X097A1"}, {"835", "005010X221A1", "004010X091A1"},
      {"270", "005010X279A1", "004010X092A1"},  {"271", "005010X279A1", "004010X092A1"},
      {"276", "005010X212", "004010X093A1"},    {"277", "005010X212", "004010X093A1"},
      {"278", "005010X217", "004010X094A1"},    {"834", "005010X220A1", "004010X095A1"},
      {"820", "005010X218", "004010X061A1"}};
  const std::string type = upperTrimmed(map.transactionType);
  const std::string version(trimBlanks(map.version));
  for (const Guide& g : kGuides) {
    if (g.type != type) continue;
    if (version.rfind("5010", 0) == 0) return std::string(g.v5010);
    if (version.rfind("4010", 0) == 0) return std::string(g.v4010);
  }
  return {};
}

// A column fills a slot when its name is the slot's segment tag, or is the slot's XML tag and its
// segment is ISA, GS or ST. Blank values and rows outside the table are skipped. A later column
// for the same slot overwrites an earlier one.
EnvelopeValues envelopeOfRecord(const SourceRecord& record, const ParserFieldTable& table) {
  EnvelopeValues out;
  for (const auto& [row, value] : record.values) {
    if (blank(value) || row >= table.rows.size()) continue;
    // A column is an envelope value when it is named as the envelope
    // element ("ISA06") or is read from the envelope ("SENDERID" read from
    // ISA06); a field such as the 835's RECEIVERID (REF*EV) is not.
    const std::string name = upperTrimmed(table.rows[row].fieldName);
    const std::string segment = upperTrimmed(table.rows[row].segment);
    const bool fromEnvelope = segment == "ISA" || segment == "GS" || segment == "ST";
    for (const EnvelopeSlot& slot : kEnvelopeSlots)
      if (name == slot.segmentTag || (fromEnvelope && name == slot.tag)) {
        const std::string v(trimBlanks(value));
        out.*(slot.member) = slot.width ? fitted(v, slot.width) : v;
      }
  }
  return out;
}

// Blanks are filled in an order that matters. ISA06 and ISA08 come first because GS02 and GS03
// fall back to them. GS08 comes from ST03 or the guide, and ISA12 and ST03 are then worked out
// from GS08. made() ignores empty text, so a value nothing could supply stays blank and is listed
// as missing. An empty list means the envelope is complete.
std::vector<std::string> completeEnvelope(EnvelopeValues& v, const ParserMap& map, const EnvelopeSettings& settings,
                                          const std::string& controlNumber, std::vector<std::string>* notes) {
  auto made = [&](std::string& value, std::string text, std::string_view id, std::size_t width = 0) {
    if (text.empty()) return;
    value = width ? fitted(std::move(text), width) : std::move(text);
    if (notes) notes->push_back(std::string(id) + " = " + std::string(trimBlanks(value)));
  };
  if (blank(v.isa06)) made(v.isa06, settings.isa06, "ISA06", 15);
  if (blank(v.isa08)) made(v.isa08, settings.isa08, "ISA08", 15);
  // A non-digit ISA13 such as "ABC" is replaced as well as a blank one.
  if (blank(v.isa13) || !allDigits(trimBlanks(v.isa13))) made(v.isa13, controlNumber, "ISA13", 9);
  if (blank(v.gs01)) made(v.gs01, functionalIdOf(setIdOf(map)), "GS01");
  if (blank(v.gs02)) made(v.gs02, !settings.gs02.empty() ? settings.gs02 : std::string(trimBlanks(v.isa06)), "GS02");
  if (blank(v.gs03)) made(v.gs03, !settings.gs03.empty() ? settings.gs03 : std::string(trimBlanks(v.isa08)), "GS03");
  if (blank(v.gs06)) {
    // GS06 is the control number without its leading zeros: "001203007" gives "1203007", and all
    // zeros give "1".
    const std::size_t first = controlNumber.find_first_not_of('0');
    made(v.gs06, first == std::string::npos ? std::string("1") : controlNumber.substr(first), "GS06");
  }
  if (blank(v.st02)) made(v.st02, "0001", "ST02");
  if (blank(v.gs08)) made(v.gs08, !blank(v.st03) ? std::string(trimBlanks(v.st03)) : implementationGuideOf(map), "GS08");
  // With a map version under 3 characters and GS08 "005010X222A1", ISA12 becomes "00501".
  if (trimBlanks(map.version).size() < 3 && blank(v.isa12) && trimBlanks(v.gs08).size() >= 5)
    v.isa12 = std::string(trimBlanks(v.gs08)).substr(0, 5);
  // The interchange version as headerOf will write it, used for the ST03 rule and the missing
  // check.
  const std::string isa12 = blank(v.isa12) ? interchangeVersionOf(map) : v.isa12;
  // The 835 guide does not use ST03.
  if (blank(v.st03) && isa12 == "00501" && setIdOf(map) != "835") made(v.st03, std::string(trimBlanks(v.gs08)), "ST03");

  // Each entry names the element and where it can be set. The caller joins them into one error.
  std::vector<std::string> missing;
  if (setIdOf(map).size() != 3) missing.push_back("ST01 (X12TRANSACTIONTYPE= of the map)");
  if (blank(v.isa06)) missing.push_back("ISA06 (sender id: ISA06= in the map or in [X12] of v7.ini)");
  if (blank(v.isa08)) missing.push_back("ISA08 (receiver id: ISA08= in the map or in [X12] of v7.ini)");
  if (blank(v.gs01)) missing.push_back("GS01 (functional id: GS1= in the map)");
  if (blank(v.gs08)) missing.push_back("GS08 (version: GS8= or VERSION= in the map)");
  // "00000" is what interchangeVersionOf gives for a map version too short to read.
  if (isa12 == "00000") missing.push_back("ISA12 (version: VERSION= in the map)");
  return missing;
}

namespace {

// ISA12 comes from the values, or from the map's version when blank. ST01 comes from setIdOf(map).
EnvelopeHeader headerOf(const EnvelopeValues& v, const ParserMap& map) {
  return {v.isa03, v.isa04, v.isa05, v.isa06, v.isa07, v.isa08, v.isa11, blank(v.isa12) ? interchangeVersionOf(map) : v.isa12, v.isa13, v.isa15,
          v.gs01,  v.gs02,  v.gs03,  v.gs06,  v.gs08,  setIdOf(map), v.st02, v.st03};
}

}  // namespace

std::string envelopeHeaderText(const EnvelopeValues& v, const ParserMap& map, bool lineBreaks,
                               const X12OutputSeparators& s, const std::tm& now) {
  // now supplies the interchange and group date and time.
  return envelopeHeaderSegments(headerOf(v, map), s, lineBreaks, now);
}

std::string envelopeTrailerText(const EnvelopeValues& v, long long templateSegments, bool lineBreaks,
                                const X12OutputSeparators& s) {
  // A default ParserMap is passed, so a blank ISA12 and ST01 come from an empty map here. The 2
  // added to templateSegments is the same figure the conversion logs as the segments in the set.
  return envelopeTrailerSegments(templateSegments + 2, headerOf(v, ParserMap{}), s, lineBreaks);
}

// ---- Readers -------------------------------------------------------------------

// The CSV source: a block reader, the line cutter (RFC 4180 quoting) and
// the column plan of the first line.
struct CsvRecordSource::State {
  // Blocks start small and double up to kBlock: a short file does not set
  // up and clear a megabyte.
  static constexpr std::size_t kFirstBlock = 1 << 13;
  // Blocks grow from 8192 bytes: the first refill clamps 2 × 0 up to kFirstBlock, and each later
  // one doubles until it reaches 1 MiB.
  static constexpr std::size_t kBlock = 1 << 20;
  static constexpr int kEnd = -1;

  std::istream* in = nullptr;
  std::string block;     // the stream's current block
  std::string_view data;  // what is being read: the block or the whole text
  std::size_t at = 0;
  // consumed + at is the count of bytes read, which bytesRead reports.
  std::uint64_t consumed = 0;  // bytes of earlier blocks
  std::size_t line = 1;        // physical line of the next byte
  std::string error;

  const ParserFieldTable& table;
  std::vector<std::size_t> columns;  // field-table row of each column
  bool planned = false, header = false;

  // With a stream, data is the first block. With text, data is the whole text and in is null. The
  // UTF-8 byte order mark is skipped after the first block is read, so it is tested in both cases.
  State(std::istream* stream, std::string_view text, const ParserFieldTable& t) : in(stream), data(text), table(t) {
    if (in) refill();
    if (data.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  }

  // Called only when at has reached the end of data. Resizing block invalidates the old view, so
  // no part of the previous block is used after this. Returns false once the stream has failed or
  // has nothing more, and always in text mode.
  bool refill() {
    if (!in || !*in) return false;
    consumed += data.size();
    const std::size_t size = std::clamp(2 * block.size(), kFirstBlock, kBlock);
    block.resize(size);
    in->read(block.data(), static_cast<std::streamsize>(size));
    // A short read at the end of the file leaves a shorter block.
    block.resize(static_cast<std::size_t>(in->gcount()));
    data = block;
    at = 0;
    return !data.empty();
  }
  // kEnd is -1, outside the 0 to 255 byte range, so it never collides with a byte.
  int peek() {
    if (at == data.size() && !refill()) return kEnd;
    const auto c = static_cast<unsigned char>(data[at]);
    // The 0x1A byte that ends a file written whole is no data.
    if (c == 0x1A && at + 1 == data.size() && (!in || in->peek() == std::char_traits<char>::eof())) return kEnd;
    return c;
  }
  int get() {
    const int c = peek();
    if (c != kEnd) ++at;
    return c;
  }
  // CR LF counts as one line end, and so does a lone CR or LF.
  void lineEnd(int c) {
    if (c == '\r' && peek() == '\n') get();
    ++line;
  }

  // One line of values into the first `count` entries of values (their
  // strings reused from line to line); false at the end of the data or
  // after an error.
  bool nextLine(std::vector<std::string>& values, std::size_t& count) {
    // Examples: "a,b" then end gives two values and true, and the next call gives false. "," gives
    // two empty values. An empty line gives one empty value, which next() skips as blank.
    count = 0;
    auto field = [&]() -> std::string& {
      if (count == values.size()) values.emplace_back();
      std::string& v = values[count++];
      v.clear();
      return v;
    };
    std::string* value = &field();
    bool any = false;
    for (;;) {
      int c = get();
      if (c == kEnd) {
        if (!any && value->empty()) {
          count = 0;
          return false;
        }
        return true;
      }
      // A quote opens a quoted value only at the start of a field, so ab"c keeps its quote as
      // text. Inside quotes, "" is one quote, and line breaks are kept in the value and counted.
      if (c == '"' && value->empty()) {
        const std::size_t opened = line;
        for (;;) {
          c = get();
          if (c == kEnd) {
            error = "<ERROR> CSV quote not closed : the quoted value that begins on line " + std::to_string(opened) +
                    " runs to the end of the file";
            return false;
          }
          if (c == '"') {
            if (peek() != '"') break;
            get();
          } else if (c == '\n' || (c == '\r' && peek() != '\n')) {
            // CR LF is counted once, at its LF.
            ++line;
          }
          *value += static_cast<char>(c);
        }
        // After the closing quote only a comma, a line end or the end may follow: "a"b is an
        // error.
        if (const int after = peek(); after != ',' && after != '\r' && after != '\n' && after != kEnd) {
          error = "<ERROR> CSV quote not closed : text follows the closing quote of the value that begins on line " +
                  std::to_string(opened);
          return false;
        }
        any = true;
        continue;
      }
      // A comma starts the next field in the reused strings.
      if (c == ',') {
        value = &field();
        any = true;
      } else if (c == '\r' || c == '\n') {
        lineEnd(c);
        return true;
      } else {
        // A run of plain bytes is taken from the block at once.
        const std::size_t from = at - 1;
        while (at < data.size() && data[at] != ',' && data[at] != '\r' && data[at] != '\n' && data[at] != '\x1a') ++at;
        // The run stops at the block's end as well. The rest of a value split across blocks is
        // appended on the next pass, after get() refills. It also stops at 0x1A, so peek can still
        // test for a final end-of-file byte.
        value->append(data.substr(from, at - from));
        any = true;
      }
    }
  }

  // The first line decides the columns: a header names them, else column k
  // is the k-th named row. False (with the error) for a header that names
  // a column the table lacks.
  bool planColumns(const std::vector<std::string>& first) {
    // Each row is known by its field name and by its caption. Blank header cells map to
    // rows.size(), which next() ignores. The line is a header when at least one cell matched and
    // the matches are at least half of the non-blank cells. With 4 named cells and 2 matches it is
    // a header, and the 2 unknown names are an error. With 4 named cells and 1 match the line is
    // data.
    planned = true;
    std::unordered_map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      if (blank(table.rows[i].fieldName)) continue;
      byName.emplace(upperTrimmed(table.rows[i].fieldName), i);
      byName.emplace(upperTrimmed(fieldCaption(table.rows[i])), i);
    }
    std::size_t named = 0, matched = 0;
    std::vector<std::size_t> byHeader;
    std::vector<std::string> unknown;
    for (const std::string& v : first) {
      if (blank(v)) {
        byHeader.push_back(table.rows.size());
        continue;
      }
      ++named;
      const auto it = byName.find(upperTrimmed(v));
      if (it != byName.end()) ++matched;
      else unknown.push_back(std::string(trimBlanks(v)));
      byHeader.push_back(it == byName.end() ? table.rows.size() : it->second);
    }
    if (matched > 0 && matched * 2 >= named) {
      if (!unknown.empty()) {
        std::string names;
        for (const std::string& u : unknown) names += (names.empty() ? "" : ", ") + u;
        error = "<ERROR> CSV header line names columns that are not fields of the map : " + names;
        return false;
      }
      header = true;
      columns = std::move(byHeader);
      return true;
    }
    // Without a header, columns are positional over the named rows, and this first line is
    // returned as the first record.
    columns = namedRows(table);
    return true;
  }

  // Lines whose values are all blank are skipped. The first other line decides the columns, and a
  // header line is consumed. In header mode only mapped columns give values. In positional mode
  // every named row gets one: missing columns give an empty value, and extra columns are dropped.
  bool next(SourceRecord& record) {
    for (;;) {
      if (!nextLine(lineValues, lineCount)) return false;
      if (std::all_of(lineValues.begin(), lineValues.begin() + static_cast<std::ptrdiff_t>(lineCount),
                      [](const std::string& v) { return blank(v); }))
        continue;
      if (!planned) {
        if (!planColumns(std::vector<std::string>(lineValues.begin(), lineValues.begin() + static_cast<std::ptrdiff_t>(lineCount)))) return false;
        if (header) continue;
      }
      break;
    }
    // The record's strings are assigned, not replaced, so that their room
    // is used again by the next record.
    std::size_t n = 0;
    auto put = [&](std::size_t row, const std::string& text) {
      if (n == record.values.size()) record.values.emplace_back();
      record.values[n].first = row;
      record.values[n++].second.assign(text);
    };
    // Static so that the reference passed to put stays valid.
    static const std::string kEmpty;
    if (header) {
      for (std::size_t k = 0; k < columns.size() && k < lineCount; ++k)
        if (columns[k] < table.rows.size()) put(columns[k], lineValues[k]);
    } else {
      for (std::size_t k = 0; k < columns.size(); ++k) put(columns[k], k < lineCount ? lineValues[k] : kEmpty);
    }
    // Drops pairs left over from a longer earlier record.
    record.values.resize(n);
    return true;
  }
  std::vector<std::string> lineValues;  // the current line's values (lineCount of them)
  std::size_t lineCount = 0;
};

// The stream is read through the pointer, so it must outlive the source.
CsvRecordSource::CsvRecordSource(std::istream& in, const ParserFieldTable& table)
    : state_(std::make_unique<State>(&in, std::string_view(), table)) {}
CsvRecordSource::CsvRecordSource(std::string_view text, const ParserFieldTable& table)
    : state_(std::make_unique<State>(nullptr, text, table)) {}
CsvRecordSource::~CsvRecordSource() = default;
bool CsvRecordSource::next(SourceRecord& record) { return state_->next(record); }
const std::string& CsvRecordSource::error() const { return state_->error; }
bool CsvRecordSource::headerSkipped() const { return state_->header; }
// Bytes of earlier blocks plus the position in the current one.
std::uint64_t CsvRecordSource::bytesRead() const { return state_->consumed + state_->at; }

// On error every record is dropped, so a caller never gets part of a file.
SourceRecords readCsvRecords(std::string_view text, const ParserFieldTable& table) {
  SourceRecords out;
  CsvRecordSource source(text, table);
  SourceRecord record;
  while (source.next(record)) out.records.push_back(std::move(record));
  out.error = source.error();
  out.headerSkipped = source.headerSkipped();
  if (!out.error.empty()) out.records.clear();
  return out;
}

// Only names of up to 7 characters between "&" and ";" are tried. "&lt;" gives "<", and "&#65;"
// and "&#x41;" give "A". A code of 256 or more, a bad digit, or an unknown name keeps the "&", and
// the rest of the entity follows as plain text.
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
      // end pointing at the terminator means strtol used every character, so "&#12a;" is refused.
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

namespace {

// A byte XML 1.0 does not allow in a document: every one below 0x20 but
// TAB, LF and CR.
bool forbiddenXmlByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Bytes of 0x80 and above pass, so a multi-byte UTF-8 name is accepted byte by byte.
bool xmlNameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':' || u >= 0x80;
}

// Reads the XML document element by element, checking that it is well
// formed, and hands out the CLAIM records and the envelope values.
class XmlRecordReader {
 public:
  // The first row of a duplicated name wins, as in FieldIndex.
  XmlRecordReader(std::string_view text, const ParserFieldTable& table) : text_(text), table_(table) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    for (std::size_t i = 0; i < table.rows.size(); ++i) rowOf_.emplace(upperTrimmed(table.rows[i].fieldName), i);
  }

  // The next CLAIM; false at the end or after an error.
  bool next(SourceRecord& record) {
    // Text before each "<" is added to the open element's content. At the end, trailing text
    // counts only inside an open element, and finishDocument reports what is left open. Only a
    // closed CLAIM returns true.
    while (error_.empty()) {
      const std::size_t open = text_.find('<', at_);
      if (open == std::string_view::npos) {
        if (!blank(text_.substr(at_)) && !stack_.empty()) addText(text_.substr(at_));
        at_ = text_.size();
        finishDocument();
        return false;
      }
      addText(text_.substr(at_, open - at_));
      if (!error_.empty()) return false;
      if (tag(open, record)) return true;
    }
    return false;
  }
  const std::string& error() const { return error_; }
  const EnvelopeValues& envelope() const { return envelope_; }

 private:
  // Counts newlines from the start of the text, which is done only when an error is reported.
  std::size_t lineAt(std::size_t offset) const {
    return 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
  }
  // Only the first error is kept, and every loop stops once error_ is set.
  void fail(std::size_t offset, const std::string& what) {
    if (error_.empty()) error_ = "<ERROR> XML not well formed, line " + std::to_string(lineAt(offset)) + " : " + what;
  }
  std::string elementName() const { return stack_.empty() ? std::string("(document)") : stack_.back(); }

  // Text between tags: decoded into the open element's content.
  void addText(std::string_view raw) {
    // Each entity must decode to exactly one allowed byte: "A&amp;B" gives "A&B", while an unknown
    // name such as "&foo;" is an error. CR and LF are dropped from content, so text on several
    // lines is joined, while blanks and tabs are kept.
    if (raw.empty()) return;
    const std::size_t offset = static_cast<std::size_t>(raw.data() - text_.data());
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (forbiddenXmlByte(raw[i])) {
        char code[8];
        std::snprintf(code, sizeof code, "%02X", static_cast<unsigned char>(raw[i]));
        fail(offset + i, "control byte 0x" + std::string(code) + " in element " + elementName());
        return;
      }
      if (raw[i] == '&') {
        // decodeXmlEntities leaves an entity it does not know as it stands.
        const std::size_t semi = raw.find(';', i);
        const std::string decoded =
            semi == std::string_view::npos || semi - i > 10 ? std::string() : decodeXmlEntities(raw.substr(i, semi - i + 1));
        if (decoded.size() != 1) {
          fail(offset + i, "\"&\" that starts no known entity in element " + elementName());
          return;
        }
        if (forbiddenXmlByte(decoded[0])) {
          fail(offset + i, "control character " + std::string(raw.substr(i, semi - i + 1)) + " in element " +
                               elementName());
          return;
        }
        content_ += decoded;
        i = semi;
        continue;
      }
      if (raw[i] != '\r' && raw[i] != '\n') content_ += raw[i];
    }
  }

  // The markup at open; true when it closed a CLAIM (record filled).
  bool tag(std::size_t open, SourceRecord& record) {
    // Comments, processing instructions and declarations are skipped. CDATA is checked for control
    // bytes and then appended without entity decoding. Attributes are ignored, and the tag name is
    // upper-cased for every later comparison.
    const std::string_view rest = text_.substr(open);
    auto skipTo = [&](std::string_view end, const char* what) {
      const std::size_t close = text_.find(end, open);
      if (close == std::string_view::npos) {
        fail(open, std::string(what) + " not closed");
        at_ = text_.size();
        return;
      }
      at_ = close + end.size();
    };
    // The comma operator records the position or error and then returns false.
    if (rest.substr(0, 4) == "<!--") return skipTo("-->", "comment"), false;
    if (rest.substr(0, 9) == "<![CDATA[") {
      const std::size_t close = text_.find("]]>", open + 9);
      if (close == std::string_view::npos) return fail(open, "CDATA section not closed"), false;
      const std::string_view data = text_.substr(open + 9, close - open - 9);
      for (std::size_t i = 0; i < data.size(); ++i)
        if (forbiddenXmlByte(data[i])) return fail(open + 9 + i, "control byte in element " + elementName()), false;
      content_.append(data);
      at_ = close + 3;
      return false;
    }
    if (rest.substr(0, 2) == "<?") return skipTo("?>", "processing instruction"), false;
    if (rest.substr(0, 2) == "<!") return skipTo(">", "declaration"), false;

    const std::size_t close = text_.find('>', open + 1);
    const std::size_t nextOpen = text_.find('<', open + 1);
    // A "<" before the ">" means the tag is not closed.
    if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close))
      return fail(open, "tag without its \">\""), false;
    std::string_view inside = text_.substr(open + 1, close - open - 1);
    at_ = close + 1;
    const bool closing = !inside.empty() && inside.front() == '/';
    const bool selfClosing = !closing && !inside.empty() && inside.back() == '/';
    if (closing) inside.remove_prefix(1);
    if (selfClosing) inside.remove_suffix(1);
    std::size_t nameEnd = 0;
    while (nameEnd < inside.size() && xmlNameByte(inside[nameEnd])) ++nameEnd;
    const std::string name = toUpper(inside.substr(0, nameEnd));
    // The name must be followed by whitespace or the tag's end, so <A B="1"> passes and <A="1">
    // fails.
    if (name.empty() || (nameEnd < inside.size() && inside[nameEnd] != ' ' && inside[nameEnd] != '\t' &&
                         inside[nameEnd] != '\r' && inside[nameEnd] != '\n'))
      return fail(open, "bad tag <" + std::string(inside.substr(0, 40)) + ">"), false;
    // A closing tag may carry only blanks after its name.
    if (closing && nameEnd < inside.size() && !blank(inside.substr(nameEnd)))
      return fail(open, "bad closing tag </" + std::string(inside) + ">"), false;

    if (!closing) {
      // Marks the parent as not a leaf, so its own text is never taken as a value. Content is
      // cleared here, so text written before a child element is lost.
      if (!hasChild_.empty()) hasChild_.back() = true;
      stack_.push_back(name);
      hasChild_.push_back(false);
      content_.clear();
      // A self-closing tag then falls through and is closed at once as an empty leaf.
      if (name == "CLAIM") startClaim();
      if (!selfClosing) return false;
    }
    if (stack_.empty() || stack_.back() != name)
      return fail(open, "</" + name + "> closes " + (stack_.empty() ? std::string("nothing") : "<" + stack_.back() + ">")),
             false;
    stack_.pop_back();
    const bool leaf = !hasChild_.back();
    hasChild_.pop_back();
    // The CLAIM's record is moved out to the caller. CLAIM itself never gives a value.
    if (name == "CLAIM") {
      inClaim_ = false;
      record = std::move(record_);
      record_ = SourceRecord();
      content_.clear();
      return true;
    }
    if (leaf) value(name);
    content_.clear();
    return false;
  }

  void startClaim() {
    inClaim_ = true;
    record_ = SourceRecord();
    occurrences_.clear();
  }

  // A leaf element's content: a field of the claim, or an envelope value.
  void value(const std::string& name) {
    // These container names never give a value, even when empty.
    if (name == "EXPORTDATA" || name == "LINELEVEL" || name == "BATCH") return;
    // Inside a CLAIM a leaf fills the row of the same upper-cased name, and unknown names are
    // ignored.
    if (inClaim_) {
      const auto it = rowOf_.find(name);
      if (it == rowOf_.end()) return;
      std::size_t row = it->second;
      // A line field repeated under its line-1 name belongs to the next line.
      const int seen = ++occurrences_[name];
      // For example, a second PROC1 on a line-1 row goes to PROC2 and a third to PROC3, when those
      // rows exist. Otherwise the repeat is added for the same row, and the last one wins when the
      // conversion assigns values in order.
      if (seen > 1 && table_.rows[row].serviceLineNumberValue() == 1 && name.back() == '1') {
        const auto later = rowOf_.find(name.substr(0, name.size() - 1) + std::to_string(seen));
        if (later != rowOf_.end()) row = later->second;
      }
      record_.values.emplace_back(row, content_);
      return;
    }
    // Outside a CLAIM, the first element of each slot's XML or segment tag sets that envelope
    // value, and later ones are ignored. ISA values are fitted to width.
    for (int n = 1; n <= 16; ++n) {
      if (envelopeSet_[static_cast<std::size_t>(n - 1)]) continue;
      if (name != envelopeTagName(n, false) && name != envelopeTagName(n, true)) continue;
      envelopeSet_[static_cast<std::size_t>(n - 1)] = true;
      const EnvelopeSlot& slot = kEnvelopeSlots[n - 1];
      envelope_.*(slot.member) = slot.width ? fitted(content_, slot.width) : content_;
    }
  }

  // A document whose elements all closed has an empty stack and no error. Otherwise the error
  // names CLAIM if a claim is open, else the innermost open element.
  void finishDocument() {
    if (stack_.empty()) return;
    const bool claimOpen = std::find(stack_.begin(), stack_.end(), "CLAIM") != stack_.end();
    if (error_.empty())
      error_ = "<ERROR> XML " + (claimOpen ? std::string("CLAIM") : stack_.back()) + " element not closed";
  }

  std::string_view text_;
  const ParserFieldTable& table_;
  std::unordered_map<std::string, std::size_t> rowOf_;
  std::size_t at_ = 0;
  std::vector<std::string> stack_;
  std::vector<bool> hasChild_;  // per open element: an element opened inside it
  std::string content_;
  bool inClaim_ = false;
  SourceRecord record_;
  std::unordered_map<std::string, int> occurrences_;
  EnvelopeValues envelope_;
  std::array<bool, 16> envelopeSet_{};
  std::string error_;
};

}  // namespace

// On error every record is dropped, as for CSV.
SourceRecords readXmlRecords(std::string_view text, const ParserFieldTable& table) {
  SourceRecords out;
  XmlRecordReader reader(text, table);
  SourceRecord record;
  while (reader.next(record)) out.records.push_back(std::move(record));
  out.error = reader.error();
  out.envelope = reader.envelope();
  if (!out.error.empty()) out.records.clear();
  return out;
}

// ---- Templates -----------------------------------------------------------------

int serviceLinesWithData(const ParserFieldTable& table) {
  int lines = 0;
  for (const ParserFieldTableRow& row : table.rows)
    if (!blank(row.serviceLineNumber) && !blank(row.value)) lines = std::max(lines, row.serviceLineNumberValue());
  return std::max(lines, 1);
}

// An expander with no templates builds one template's elements against the caller's counters. Each
// call builds a new FieldIndex, which is one pass over all rows.
std::optional<std::vector<std::string>> templateElements(const SegmentTemplate& segmentTemplate,
                                                         const ParserFieldTable& table, int line,
                                                         const X12OutputSeparators& separators,
                                                         TemplateCounters& counters) {
  static const std::vector<SegmentTemplate> none;
  TemplateExpander expander(none, table, separators, false, counters, nullptr);
  return expander.elements(segmentTemplate, line);
}

// The counters are local, so HL or LX numbers made here are discarded.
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

// counters carries on across calls, so the caller keeps one set of counters for the whole
// interchange.
std::string expandTemplates(const std::vector<SegmentTemplate>& templates, const ParserFieldTable& table,
                            std::size_t recordIndex, std::size_t recordCount, bool lineBreaks,
                            const X12OutputSeparators& separators, TemplateCounters& counters,
                            std::vector<CleanedValue>* cleaned) {
  TemplateExpander expander(templates, table, separators, lineBreaks, counters, cleaned);
  return expander.record(recordIndex, recordCount);
}

// Works on an upper-cased copy, block by block. An unclosed LINELEVEL runs to the end of the text.
// The result is the largest count over all blocks, 0 when there are none.
int largestLineLevelCount(std::string_view xml) {
  // Two layouts count alike: the line fields repeated under their line-1
  // names (PROC1, CHG1, PROC1, CHG1: two lines), or numbered by line as
  // our output names them (PROC1, CHG1, PROC2, CHG2: two lines).
  const std::string upper = toUpper(xml);
  int most = 0;
  // at is moved past each block's end at the bottom of the loop.
  for (std::size_t at = upper.find("<LINELEVEL>"); at != std::string::npos; at = upper.find("<LINELEVEL>", at)) {
    at += 11;
    const std::size_t end = std::min(upper.find("</LINELEVEL>", at), upper.size());
    std::string first, stem;
    int repeats = 0, numbered = 0;
    for (std::size_t open = upper.find('<', at); open < end; open = upper.find('<', open + 1)) {
      // Closing tags, processing instructions and declarations are not names.
      if (open + 1 < end && (upper[open + 1] == '/' || upper[open + 1] == '?' || upper[open + 1] == '!')) continue;
      const std::size_t close = upper.find('>', open);
      if (close == std::string::npos || close > end) break;
      std::string name = upper.substr(open + 1, close - open - 1);
      // A tag's name ends at whitespace or "/".
      if (const std::size_t blank = name.find_first_of(" \t\r\n/"); blank != std::string::npos) name.resize(blank);
      if (first.empty()) {
        first = name;
        const std::size_t digits = name.find_last_not_of("0123456789") + 1;
        // A stem is kept only when the trailing digits are exactly "1": "PROC1" gives "PROC",
        // while "PROC11" and "PROC" give none.
        if (digits < name.size() && name.substr(digits) == "1") stem = name.substr(0, digits);
      }
      if (name == first) ++repeats;
      // A name counts when it is the stem plus 1 to 3 digits. For PROC1, CHG1, PROC2, CHG2,
      // repeats is 1 and numbered is 2. For PROC1, CHG1, PROC1, CHG1, repeats is 2.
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
  // Any error also marks the whole result as failed.
  ParseEngineResult& result;
  void line(std::string_view text) { result.log += engineLogLine(text); }
  void error(const std::string& text) {
    line(text);
    result.errors.push_back(text);
    result.ok = false;
  }
};

// The records of the source, one at a time: CSV read block by block from
// the file, XML checked whole first (so that a malformed document writes
// nothing) and then read claim by claim.
class ConversionSource {
 public:
  virtual ~ConversionSource() = default;
  virtual bool next(SourceRecord& record) = 0;
  virtual const std::string& error() const = 0;
  // Per cent of the source read.
  virtual int percent() const = 0;
};

class CsvConversionSource final : public ConversionSource {
 public:
  // in_ is declared before source_, so the stream is open before source_ reads its first block
  // through it. When the size cannot be read it stays 0 and percent reports 100.
  CsvConversionSource(const fs::path& path, const ParserFieldTable& table)
      : in_(path, std::ios::binary), source_(in_, table) {
    std::error_code ec;
    size_ = fs::file_size(path, ec);
  }
  bool next(SourceRecord& record) override { return source_.next(record); }
  const std::string& error() const override { return source_.error(); }
  int percent() const override {
    // Capped at 100, as the byte count and the file size are taken at different times.
    return size_ ? static_cast<int>(std::min<std::uint64_t>(100, source_.bytesRead() * 100 / size_)) : 100;
  }
  bool headerSkipped() const { return source_.headerSkipped(); }
  bool opened() const { return in_.is_open(); }

 private:
  std::ifstream in_;
  CsvRecordSource source_;
  std::uint64_t size_ = 0;
};

class XmlConversionSource final : public ConversionSource {
 public:
  // text_ is declared before reader_, so the reader views the moved string owned here. The
  // envelope is taken from the checking pass, which has read the whole document.
  XmlConversionSource(std::string text, const ParserFieldTable& table)
      : text_(std::move(text)), reader_(text_, table) {
    // The first pass checks the document and counts its claims.
    XmlRecordReader check(text_, table);
    SourceRecord record;
    while (check.next(record)) ++count_;
    error_ = check.error();
    envelope_ = check.envelope();
  }
  // After a failed check nothing is read, so a malformed document writes no record.
  bool next(SourceRecord& record) override {
    if (!error_.empty() || !reader_.next(record)) return false;
    ++read_;
    return true;
  }
  const std::string& error() const override { return error_; }
  // Progress counts claims, not bytes.
  int percent() const override { return count_ ? static_cast<int>(read_ * 100 / count_) : 100; }
  std::size_t count() const { return count_; }
  const EnvelopeValues& envelope() const { return envelope_; }

 private:
  std::string text_;
  XmlRecordReader reader_;
  std::size_t count_ = 0, read_ = 0;
  std::string error_;
  EnvelopeValues envelope_;
};

// The X12 output, written to a temporary file beside the destination and
// moved into place (or added to it, with the merge flag) only when the
// whole interchange was written: a failed conversion leaves nothing.
class StagedOutput {
 public:
  // The staged name adds the process id and a counter that rises with each output made, so two
  // outputs for the same destination do not share a file.
  explicit StagedOutput(fs::path destination) : destination_(std::move(destination)) {
    static unsigned serial = 0;
    staged_ = destination_;
    staged_ += ".part" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    out_.open(staged_, std::ios::binary | std::ios::trunc);
  }
  // Any early return from the conversion removes the staged file.
  ~StagedOutput() { discard(); }
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  bool ok() const { return static_cast<bool>(out_); }
  void write(std::string_view text) { out_.write(text.data(), static_cast<std::streamsize>(text.size())); }
  // Clearing staged_ makes a second call do nothing, which the destructor relies on after a
  // commit.
  void discard() {
    if (out_.is_open()) out_.close();
    std::error_code ec;
    if (!staged_.empty()) fs::remove(staged_, ec);
    staged_.clear();
  }
  // A failed write shows as the stream's fail state at close. With merge and an existing
  // destination, the staged bytes are appended to it and the staged file is removed. Otherwise the
  // staged file is renamed onto the destination.
  bool commit(bool merge, std::error_code& ec) {
    out_.close();
    if (out_.fail()) {
      ec = std::make_error_code(std::errc::io_error);
      return false;
    }
    if (merge && fs::exists(destination_, ec)) {
      std::ifstream in(staged_, std::ios::binary);
      std::ofstream to(destination_, std::ios::binary | std::ios::app);
      to << in.rdbuf();
      to.close();
      if (!to) ec = std::make_error_code(std::errc::io_error);
      if (ec) return false;
      discard();
      return true;
    }
    // On failure staged_ stays set, so the destructor removes the file.
    fs::rename(staged_, destination_, ec);
    if (ec) return false;
    staged_.clear();
    return true;
  }

 private:
  fs::path destination_, staged_;
  std::ofstream out_;
};

// Counts conversions in this process. Paired with the time of day, it keeps two control numbers
// made in the same second apart.
unsigned nextControlSequence() {
  static unsigned sequence = 0;
  return ++sequence;
}

// The envelope of the conversion: given values (XML BATCH block, CSV
// envelope columns) before the map's settings, then the settings and made
// control numbers. Empty optional after an error naming what is missing.
std::optional<EnvelopeValues> conversionEnvelope(const ParserMap& map, const EnvelopeValues& given,
                                                 const std::string& source, ConversionLog& log) {
  // Each value made is logged. If anything is still missing, the error lists it all and nothing is
  // written.
  EnvelopeValues envelope = resolveEnvelope(given, map);
  std::vector<std::string> notes;
  const std::vector<std::string> missing =
      completeEnvelope(envelope, map, envelopeSettingsOfIni(), generatedControlNumber(envelopeNow(), nextControlSequence()),
                       &notes);
  for (const std::string& n : notes) log.line("Envelope value made : " + n);
  if (!missing.empty()) {
    std::string names;
    for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
    log.error("<ERROR> The X12 envelope cannot be built; missing : " + names + " ; nothing written : " + source);
    return std::nullopt;
  }
  return envelope;
}

}  // namespace

// table is taken by value: record values and a repeated line block change only this copy. Steps:
// check the paths, open the source, read the first record, build and clean the envelope, write the
// header, then each record, then the trailer, and finally commit.
void convertRecordsToX12(const ParserMap& map, ParserFieldTable table, const ParseEngineArgs& args,
                         ParseEngineResult& result) {
  ConversionLog log{result};
  const ParseRequest& request = args.request;
  const bool fromXml = args.type == RequestType::XmlToX12;
  const fs::path sourcePath = resolveUserPath(std::string(trimBlanks(request.source)));
  std::error_code ec;
  // The source must be a regular file; a path that is a directory is refused here.
  if (blank(request.source) || !fs::is_regular_file(sourcePath, ec)) {
    log.error("<ERROR> Source File NOT Present : " + request.source);
    return;
  }
  if (blank(request.destination)) {
    log.error("<ERROR> No destination file for the X12 output");
    return;
  }

  // The source, and the values given for the envelope.
  std::unique_ptr<ConversionSource> source;
  EnvelopeValues given;
  SourceRecord current;
  bool any = false;
  if (fromXml) {
    std::string text;
    if (!readWholeFile(sourcePath, text, ec)) {
      log.error("<ERROR> Source File could not be read : " + request.source + " (" + ec.message() + ")");
      return;
    }
    // The table is changed before the XML source is built, since the readers and the expander
    // index this table's rows by name.
    if (args.options.multiLine)
      if (const int lines = largestLineLevelCount(text); lines > 1) table = repeatLineBlock(table, lines);
    auto xml = std::make_unique<XmlConversionSource>(std::move(text), table);
    given = xml->envelope();
    if (xml->error().empty()) log.line("Total XML Record Count=" + std::to_string(xml->count()));
    source = std::move(xml);
    // The first record is read here. It lets the conversion report an empty source before any
    // output and, for CSV, supplies the envelope columns.
    any = source->next(current);
  } else {
    auto csv = std::make_unique<CsvConversionSource>(sourcePath, table);
    if (!csv->opened()) {
      log.error("<ERROR> Source File could not be read : " + request.source);
      return;
    }
    any = csv->next(current);
    if (csv->headerSkipped()) log.line("CSV header line skipped : " + request.source);
    // Only the first CSV record's envelope columns count.
    if (any) given = envelopeOfRecord(current, table);
    source = std::move(csv);
  }
  // XML errors are known from the checking pass, and CSV errors from the first read.
  if (!source->error().empty()) {
    log.error(source->error() + " : " + request.source);
    return;
  }
  if (!any) {
    log.error("<ERROR> No records to convert : " + request.source);
    return;
  }

  X12OutputSeparators separators;
  std::optional<EnvelopeValues> envelope = conversionEnvelope(map, given, request.source, log);
  if (!envelope) return;
  const std::string version = blank(envelope->isa12) ? interchangeVersionOf(map) : envelope->isa12;
  // Without 00501 there is no repetition separator, so values and ISA11 keep that character.
  if (version != "00501") separators.repetition = '\0';
  // A repetition separator other than "^" (given by the map or the XML) is
  // still a separator: values must not hold it. One that is another
  // separator, a line break or a blank cannot serve and is replaced below.
  // A letter or digit (an ISA11 "U" copied into a 00501 envelope) would
  // blank every such character of the values: "^" serves instead.
  const auto usableRepetition = [&](char c) {
    return c != separators.terminator && c != separators.element && c != separators.subElement && c != '\r' &&
           c != '\n' && c != ' ' && !std::isalnum(static_cast<unsigned char>(c));
  };
  // A "^" or empty ISA11 keeps the default. A usable character becomes the separator. A letter or
  // digit, such as "U" in a 00501 envelope, is replaced by "^". Any other ISA11 is left for
  // cleanEnvelopeValues, which resets it to the separator when it holds another separator.
  if (separators.repetition && envelope->isa11 != "^" && !envelope->isa11.empty()) {
    if (usableRepetition(envelope->isa11[0])) {
      separators.repetition = envelope->isa11[0];
    } else if (std::isalnum(static_cast<unsigned char>(envelope->isa11[0]))) {
      log.line("Envelope value made : ISA11 = ^ (was " + envelope->isa11 + ")");
      envelope->isa11 = "^";
    }
  }
  std::vector<CleanedValue> cleaned;
  // cleaned gathers the envelope and every field value changed later, and all are logged after the
  // trailer.
  cleanEnvelopeValues(*envelope, separators, &cleaned);

  const fs::path destination = resolveUserPath(std::string(trimBlanks(request.destination)));
  StagedOutput out(destination);
  if (!out.ok()) {
    log.error("<ERROR> X12 file could not be written : " + request.destination);
    return;
  }
  const bool lineBreaks = args.options.segmentLineBreaks;
  // If a later step fails, this header goes away with the staged file.
  out.write(envelopeHeaderText(*envelope, map, lineBreaks, separators, envelopeNow()));
  // Only level-0 rows are cleared after each record. Values at other levels stay until a later
  // record assigns them, which happens only for rows that record carries.
  std::vector<std::size_t> levelZero;
  for (std::size_t r = 0; r < table.rows.size(); ++r)
    if (table.rows[r].levelNumber() == 0) levelZero.push_back(r);

  engine_ui::meterOpen(args.meterMode, "Creating X12 files ", "Please Stand By..");
  int lastPercent = -1;
  // One expander for the file: its name index stays valid while the
  // values change from record to record. The record after the current one
  // is read first, so that the last record (level 4) is known.
  TemplateCounters counters;
  // One expander for the file: its name index and row cache stay valid while record values change.
  TemplateExpander expander(map.segments, table, separators, lineBreaks, counters, &cleaned);
  // An 835 writes one set per payment.
  std::optional<RemittanceSets> payments;
  if (writesRemittanceSets(map)) payments.emplace(table, *envelope, separators, lineBreaks);
  // Indexes count from 1, and the total is one more than the index while another record follows.
  // With 3 records the calls are (1,2), (2,3), (3,3), so level 1 goes with the first and level 4
  // with the last.
  const auto expand = [&](std::size_t index, std::size_t total) { return expander.record(index, total); };
  std::size_t count = 0;
  SourceRecord following;
  for (;;) {
    // On a read error the loop stops before the current record is written, and the whole output is
    // then discarded.
    const bool more = source->next(following);
    if (!source->error().empty()) break;
    ++count;
    // assign reuses each value's storage from the earlier record.
    for (const auto& [row, value] : current.values) table.rows[row].value.assign(value);
    if (payments)
      out.write(payments->record(more ? &following : nullptr, expand, counters.segments));
    else
      out.write(expand(count, more ? count + 1 : count));
    for (std::size_t r : levelZero) table.rows[r].value.clear();
    // The meter is updated only when the percent changes.
    if (const int percent = source->percent(); percent != lastPercent) {
      lastPercent = percent;
      engine_ui::meterSet(args.meterMode, percent);
    }
    if (!more) break;
    // The swap keeps both records' buffers for the next reads.
    std::swap(current, following);
  }
  engine_ui::meterClose(args.meterMode);
  if (!source->error().empty()) {
    log.error(source->error() + " ; nothing written : " + request.source);
    return;
  }
  // The XML count was logged when the source was opened.
  if (!fromXml) log.line("Total CSV Record Count=" + std::to_string(count));
  if (payments) {
    out.write(payments->finish(counters.segments));
    for (const std::string& w : payments->warnings()) log.line(w);
  } else {
    // Written with the template segment count gathered over every record.
    out.write(envelopeTrailerText(*envelope, counters.segments, lineBreaks, separators));
  }
  for (const CleanedValue& c : cleaned)
    log.line("Value cleaned of a separator or terminator : " + c.field + " = " + c.value);
  // On failure the staged file is removed by the destructor, and any existing destination is left
  // unchanged.
  if (!out.commit(args.options.merge, ec)) {
    log.error("<ERROR> X12 file could not be written : " + request.destination + " (" + ec.message() + ")");
    return;
  }
  // The record count is set only once the file is in place.
  result.records = count;
  if (payments && payments->setCount() > 1)
    log.line("X12 file written : " + request.destination + " (" + std::to_string(result.records) + " records, " +
             std::to_string(payments->setCount()) + " sets)");
  else
    log.line("X12 file written : " + request.destination + " (" + std::to_string(result.records) + " records, " +
             std::to_string(counters.segments + 2) + " segments in the set)");
}

}  // namespace qv
