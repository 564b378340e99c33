/*
 * Builds the ISA/GS/ST envelope of an X12 file written back from CSV or XML. One sixteen-row table
 * ties each EnvelopeValues member to its XML tag, its segment-style tag, its map setting and its
 * ISA width; resolveEnvelope, cleanEnvelopeValues and envelopeOfRecord walk it, and
 * envelopeTagName and setEnvelopeTagValue index it. A run calls conversionEnvelope first, which
 * resolves the given values against the map and then completes them from the settings file and a
 * clock-based control number. Next come outputSeparators, which may rewrite ISA11, then
 * cleanEnvelopeValues, then envelopeHeaderText. The settings read is cached per file stamp, and
 * the control sequence is one counter for the whole process.
 */
#include "parse/convert/conversion_envelope.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "base/settings.h"
#include "platform/files/files.h"
#include "parse/convert/convert_text.h"
#include "parse/convert/file_stamp.h"
#include "parse/convert/source_records.h"

namespace qv {

using namespace convert_text;

namespace {

// The envelope table: XML tags, map setting and ISA width of each value.
struct EnvelopeSlot {
  // The member this row reads and writes, through a pointer-to-member, so one loop can handle
  // every value.
  std::string EnvelopeValues::*member;
  std::string_view tag, segmentTag;
  std::optional<std::string> MapEnvelope::*setting;  // null: no map key
  std::size_t width;                                  // 0: not an ISA value
};

// The row order is the numbering 1 to 16 that envelopeTagName and setEnvelopeTagValue use (n - 1
// indexes this array), so rows must not be reordered.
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

}  // namespace

std::string interchangeVersionOf(const ParserMap& map) {
  const std::string version(trimBlanks(map.version));
  // Takes the first three characters after "00": "5010" gives "00501" and "4010" gives "00401".
  // "50" is too short and gives "00000", which completeEnvelope reports as a missing ISA12.
  return version.size() < 3 ? std::string("00000") : "00" + version.substr(0, 3);
}

// A type shorter than three characters gives a shorter id, which completeEnvelope reports as a
// missing ST01.
std::string setIdOf(const ParserMap& map) { return std::string(trimBlanks(map.transactionType)).substr(0, 3); }

std::string_view envelopeTagName(int n, bool segmentStyle) {
  // n is 1-based; anything outside 1 to 16 gives an empty view rather than reading past the table.
  if (n < 1 || n > 16) return {};
  const EnvelopeSlot& slot = kEnvelopeSlots[n - 1];
  return segmentStyle ? slot.segmentTag : slot.tag;
}

EnvelopeValues resolveEnvelope(const EnvelopeValues& given, const ParserMap& map, std::vector<std::string>* warnings) {
  // Decides only the ISA11 default below.
  const bool v501 = interchangeVersionOf(map) == "00501";
  EnvelopeValues out;
  for (const EnvelopeSlot& slot : kEnvelopeSlots) {
    std::string value = given.*(slot.member);
    // A given value always wins. The map is consulted only for a blank one, and only for rows that
    // have a setting (ISA03 and ISA04 have none).
    if (blank(value) && slot.setting) {
      const std::optional<std::string>& setting = map.envelope.*(slot.setting);
      std::string fromMap = setting ? std::string(trimBlanks(*setting)) : std::string();
      // A map setting too long for its ISA field gives the default.
      if (slot.width && fromMap.size() > slot.width) {
        // For example, a three-character ISA05 from the map becomes "ZZ". A sixteen-character
        // ISA06 is cleared, falls to the blank branch below and stays empty.
        if (slot.member == &EnvelopeValues::isa05 || slot.member == &EnvelopeValues::isa07) fromMap = "ZZ";
        else fromMap.clear();
      }
      value = fromMap;
    }
    // This also applies when the map setting is absent or was cleared above. Rows without a
    // default end up empty.
    if (blank(value)) {
      if (slot.member == &EnvelopeValues::isa03) value = "00";
      else if (slot.member == &EnvelopeValues::isa05 || slot.member == &EnvelopeValues::isa07) value = "ZZ";
      else if (slot.member == &EnvelopeValues::isa11) value = v501 ? "^" : "U";
      else if (slot.member == &EnvelopeValues::isa15) value = "T";
      else value.clear();
    }
    if (slot.member == &EnvelopeValues::isa13) {
      const std::string digits(trimBlanks(value));
      // "123" becomes "000000123". Non-digit text or nine or more digits is left as is here, and
      // fitted then sets the width.
      if (allDigits(digits) && digits.size() < 9) value = std::string(9 - digits.size(), '0') + digits;
    }
    if (slot.width) value = fitted(std::move(value), slot.width);
    out.*(slot.member) = std::move(value);
  }
  // conversionEnvelope passes no warnings list; completeEnvelope fills empty control numbers there
  // instead.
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
    // ISA11 holds the repetition separator itself, so that character must not be blanked in it.
    const bool repetitionSlot = slot.member == &EnvelopeValues::isa11;
    bool changed = false;
    std::string was = value;
    for (char& c : value) {
      if (c == separators.terminator || c == separators.element || c == separators.subElement || c == '\r' ||
          c == '\n' || (!repetitionSlot && separators.repetition && c == separators.repetition)) {
        // Each offending character is replaced in place, so the length stays the same: a value of
        // A, the terminator and B becomes "A B".
        c = ' ';
        changed = true;
      }
    }
    // ISA11 names the repetition separator itself: one that cannot be used
    // gives the default again.
    if (repetitionSlot && changed) value = separators.repetition ? std::string(1, separators.repetition) : "U";
    // The entry is named by the segment-style tag ("GS02") and keeps the value as it was before
    // cleaning.
    if (changed && cleaned) cleaned->push_back({std::string(slot.segmentTag), std::move(was)});
  }
}

namespace {

EnvelopeSettings envelopeSettingsRead() {
  // The settings file is loaded from the current folder. A missing key reads as the empty string.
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

}  // namespace

// Every conversion asks: the values are kept while the file's stamp stays.
EnvelopeSettings envelopeSettingsOfIni() {
  // Static, so readings last across conversions. A lookup by name and stamp misses after the file
  // changes, which makes it be read again.
  static StampedReadings<EnvelopeSettings> kept(4);
  // Looked up in the current folder as the settings are read: the folder's
  // name is not needed.
  const ResolvedUserPath found = resolveUserPathWithInfo(kSettingsFileName);
  // No settings file: every value is empty, as reading it gives, without
  // looking for the file a second time.
  if (!found.isRegularFile()) return {};
  const std::optional<FileStamp> stamp = fileStampFrom(found.path, found.info);
  // Without a stamp the file is read every time and not cached.
  if (!stamp) return envelopeSettingsRead();
  if (std::optional<EnvelopeSettings> values = kept.find(kSettingsFileName, *stamp)) return std::move(*values);
  EnvelopeSettings values = envelopeSettingsRead();
  kept.keep(kSettingsFileName, *stamp, values);
  return values;
}

std::string generatedControlNumber(const std::tm& now, unsigned sequence) {
  char digits[16];
  // At 09:05:07 with sequence 1 this gives "090507001"; sequence 1234 contributes only "234". The
  // buffer holds the nine digits with room to spare.
  std::snprintf(digits, sizeof digits, "%02d%02d%02d%03u", now.tm_hour % 100, now.tm_min % 100, now.tm_sec % 100,
                sequence % 1000);
  return digits;
}

std::string functionalIdOf(std::string_view setId) {
  static constexpr std::pair<std::string_view, std::string_view> kIds[] = {
      {"837", "HC"}, {"835", "HP"}, {"270", "HS"}, {"271", "HB"}, {"276", "HR"}, {"277", "HN"},
      {"278", "HI"}, {"834", "BE"}, {"820", "RA"}, {"832", "SC"}, {"997", "FA"}, {"999", "FA"}};
  for (const auto& [set, id] : kIds)
    if (set == setId) return std::string(id);
  // An unknown set id leaves GS01 empty, which completeEnvelope reports as missing unless the
  // source gave it.
  return {};
}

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
  // The type is compared upper-cased and trimmed ("837p" matches "837P"). The version must begin
  // with "5010" or "4010"; a value such as "00501" matches neither and gives empty.
  const std::string type = upperTrimmed(map.transactionType);
  const std::string version(trimBlanks(map.version));
  for (const Guide& g : kGuides) {
    if (g.type != type) continue;
    if (version.rfind("5010", 0) == 0) return std::string(g.v5010);
    if (version.rfind("4010", 0) == 0) return std::string(g.v4010);
  }
  return {};
}

EnvelopeValues envelopeOfRecord(const SourceRecord& record, const ParserFieldTable& table) {
  EnvelopeValues out;
  for (const auto& [row, value] : record.values) {
    // Rows outside the field table are skipped, and so are blank values, so an empty column never
    // blanks a value set by another column.
    if (blank(value) || row >= table.rows.size()) continue;
    // A column is an envelope value when it is named as the envelope
    // element ("ISA06") or is read from the envelope ("SENDERID" read from
    // ISA06); a field such as the 835's RECEIVERID (REF*EV) is not.
    const std::string name = upperTrimmed(table.rows[row].fieldName());
    const std::string segment = upperTrimmed(table.rows[row].segment());
    const bool fromEnvelope = segment == "ISA" || segment == "GS" || segment == "ST";
    for (const EnvelopeSlot& slot : kEnvelopeSlots)
      if (name == slot.segmentTag || (fromEnvelope && name == slot.tag)) {
        const std::string v(trimBlanks(value));
        out.*(slot.member) = slot.width ? fitted(v, slot.width) : v;
      }
  }
  return out;
}

std::vector<std::string> completeEnvelope(EnvelopeValues& v, const ParserMap& map, const EnvelopeSettings& settings,
                                          const std::string& controlNumber, std::vector<std::string>* notes) {
  auto made = [&](std::string& value, std::string text, std::string_view id, std::size_t width = 0) {
    // Empty text leaves the value blank, so it shows up in the missing list below. Nothing is
    // noted for it.
    if (text.empty()) return;
    value = width ? fitted(std::move(text), width) : std::move(text);
    if (notes) notes->push_back(std::string(id) + " = " + std::string(trimBlanks(value)));
  };
  if (blank(v.isa06)) made(v.isa06, settings.isa06, "ISA06", 15);
  if (blank(v.isa08)) made(v.isa08, settings.isa08, "ISA08", 15);
  // An ISA13 that is not all digits is replaced as well, not only a blank one.
  if (blank(v.isa13) || !allDigits(trimBlanks(v.isa13))) made(v.isa13, controlNumber, "ISA13", 9);
  if (blank(v.gs01)) made(v.gs01, functionalIdOf(setIdOf(map)), "GS01");
  // This runs after ISA06 may have been filled from the settings, so that value is the fallback.
  // The order of these steps matters.
  if (blank(v.gs02)) made(v.gs02, !settings.gs02.empty() ? settings.gs02 : std::string(trimBlanks(v.isa06)), "GS02");
  if (blank(v.gs03)) made(v.gs03, !settings.gs03.empty() ? settings.gs03 : std::string(trimBlanks(v.isa08)), "GS03");
  if (blank(v.gs06)) {
    const std::size_t first = controlNumber.find_first_not_of('0');
    // Leading zeros are dropped: "090507001" gives GS06 "90507001", and an all-zero number gives
    // "1".
    made(v.gs06, first == std::string::npos ? std::string("1") : controlNumber.substr(first), "GS06");
  }
  if (blank(v.st02)) made(v.st02, "0001", "ST02");
  if (blank(v.gs08)) made(v.gs08, !blank(v.st03) ? std::string(trimBlanks(v.st03)) : implementationGuideOf(map), "GS08");
  // When the map has no usable version, ISA12 is taken from GS08's first five characters:
  // "005010X222A1" gives "00501".
  if (trimBlanks(map.version).size() < 3 && blank(v.isa12) && trimBlanks(v.gs08).size() >= 5)
    v.isa12 = std::string(trimBlanks(v.gs08)).substr(0, 5);
  const std::string isa12 = blank(v.isa12) ? interchangeVersionOf(map) : v.isa12;
  // The 835 guide does not use ST03.
  if (blank(v.st03) && isa12 == "00501" && setIdOf(map) != "835") made(v.st03, std::string(trimBlanks(v.gs08)), "ST03");

  std::vector<std::string> missing;
  if (setIdOf(map).size() != 3) missing.push_back("ST01 (X12TRANSACTIONTYPE= of the map)");
  if (blank(v.isa06)) missing.push_back("ISA06 (sender id: ISA06= in the map or in [X12] of v7.ini)");
  if (blank(v.isa08)) missing.push_back("ISA08 (receiver id: ISA08= in the map or in [X12] of v7.ini)");
  if (blank(v.gs01)) missing.push_back("GS01 (functional id: GS1= in the map)");
  if (blank(v.gs08)) missing.push_back("GS08 (version: GS8= or VERSION= in the map)");
  // "00000" is what interchangeVersionOf returns when the map gives no version.
  if (isa12 == "00000") missing.push_back("ISA12 (version: VERSION= in the map)");
  return missing;
}

namespace {

EnvelopeHeader headerOf(const EnvelopeValues& v, const ParserMap& map) {
  // ISA12 is chosen the same way as in completeEnvelope, and ST01 always comes from the map.
  return {v.isa03, v.isa04, v.isa05, v.isa06, v.isa07, v.isa08, v.isa11, blank(v.isa12) ? interchangeVersionOf(map) : v.isa12, v.isa13, v.isa15,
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

void setEnvelopeTagValue(EnvelopeValues& values, int n, const std::string& value) {
  // An unknown n changes nothing; a value for an ISA row is cut or padded to its width.
  if (n < 1 || n > 16) return;
  const EnvelopeSlot& slot = kEnvelopeSlots[n - 1];
  values.*(slot.member) = slot.width ? fitted(value, slot.width) : value;
}

namespace {

unsigned nextControlSequence() {
  static unsigned sequence = 0;
  // Starts at 1 on the first call in the process. generatedControlNumber uses only its last three
  // digits, so two runs in the same second get different numbers unless the count has advanced by
  // a multiple of 1000.
  return ++sequence;
}

}  // namespace

std::optional<EnvelopeValues> conversionEnvelope(const ParserMap& map, const EnvelopeValues& given,
                                                 const std::string& source, ConversionLog& log) {
  // No warnings are gathered here; completeEnvelope fills the control numbers they would report.
  EnvelopeValues envelope = resolveEnvelope(given, map);
  std::vector<std::string> notes;
  const std::vector<std::string> missing =
      completeEnvelope(envelope, map, envelopeSettingsOfIni(), generatedControlNumber(envelopeNow(), nextControlSequence()),
                       &notes);
  for (const std::string& n : notes) log.line("Envelope value made : " + n);
  if (!missing.empty()) {
    std::string names;
    // Every missing value is named in one error, joined with ", ".
    for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
    log.error("<ERROR> The X12 envelope cannot be built; missing : " + names + " ; nothing written : " + source);
    return std::nullopt;
  }
  return envelope;
}

X12OutputSeparators outputSeparators(const ParserMap& map, EnvelopeValues& envelope, ConversionLog& log) {
  X12OutputSeparators separators;
  // The same ISA12 choice as headerOf, so the separators match the version written in the header.
  const std::string version = blank(envelope.isa12) ? interchangeVersionOf(map) : envelope.isa12;
  // '\0' means there is no repetition separator, so values before 00501 may keep any such
  // character.
  if (version != "00501") separators.repetition = '\0';
  // A repetition separator other than "^" (given by the map or the XML) is
  // still a separator: values must not hold it. One that is another
  // separator, a line break or a blank cannot serve and is replaced when
  // the envelope is cleaned. A letter or digit (an ISA11 "U" copied into a
  // 00501 envelope) would blank every such character of the values: "^"
  // serves instead.
  const auto usableRepetition = [&](char c) {
    return c != separators.terminator && c != separators.element && c != separators.subElement && c != '\r' &&
           c != '\n' && c != ' ' && !std::isalnum(static_cast<unsigned char>(c));
  };
  // An empty ISA11, or one that is already "^", keeps the default repetition separator.
  if (separators.repetition && envelope.isa11 != "^" && !envelope.isa11.empty()) {
    if (usableRepetition(envelope.isa11[0])) {
      separators.repetition = envelope.isa11[0];
    } else if (std::isalnum(static_cast<unsigned char>(envelope.isa11[0]))) {
      log.line("Envelope value made : ISA11 = ^ (was " + envelope.isa11 + ")");
      envelope.isa11 = "^";
    }
  }
  return separators;
}

}  // namespace qv
