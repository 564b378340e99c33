/*
 * Reads [X12] values by key number and builds the envelope that the X12 writers put around their
 * output. x12KeyName maps a number from 1 to 65 to its key text, and x12Setting finds that key in
 * the [X12] section. writerEnvelope first checks eight of those values against their element
 * widths and the loaded file's delimiters. It then fills the ISA, GS and ST fields from the
 * settings, the loaded file's envelope or fixed defaults, and conversionTypeOf reads key 9 to pick
 * the 837 writer's form.
 */
#include "writers/x12_settings.h"

#include <array>

#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "x12/segment_access.h"

namespace qv::writers {

namespace {

// Index n-1 holds key n, so this order must match X12Key's numbers. Each name ends in "=", so only
// a whole name matches: "GS2=" does not match a "GS20=" line, and "PER01.1000A=" does not match
// "PER01.1.1000A=".
constexpr std::array<std::string_view, kX12KeyCount> kKeyNames = {
    "ISA06=", "ISA08=", "ISA13=", "ISA15=", "GS2=", "GS3=", "GS6=", "ST2=", "CONVERSIONTYPE=",
    // 10 to 18: keys no writer of the program asks for.
    "BPR07=", "BPR09=", "BPR10=", "BPR13=", "BPR15=", "TRN02=", "TRN03=", "REF01=", "REF02=",
    // 19 to 28, 29 to 38.
    "N102.1000A=", "N103.1000A=", "N104.1000A=", "N301.1000A=", "N302.1000A=", "N401.1000A=", "N402.1000A=",
    "N403.1000A=", "REF01.1000A=", "REF02.1000A=", "N102.1000B=", "N103.1000B=", "N104.1000B=", "N301.1000B=",
    "N302.1000B=", "N401.1000B=", "N402.1000B=", "N403.1000B=", "REF01.1000B=", "REF02.1000B=",
    // 39 to 46, 47 to 54.
    "PER01.1000A=", "PER02.1000A=", "PER03.1000A=", "PER04.1000A=", "PER05.1000A=", "PER06.1000A=", "PER07.1000A=",
    "PER08.1000A=", "PER01.1000B=", "PER02.1000B=", "PER03.1000B=", "PER04.1000B=", "PER05.1000B=", "PER06.1000B=",
    "PER07.1000B=", "PER08.1000B=",
    // 55 to 57.
    "SUBELEMENTDELIMITER=", "ELEMENTDELIMITER=", "SEGMENTDELIMITER=",
    // 58 to 65.
    "PER01.1.1000A=", "PER02.1.1000A=", "PER03.1.1000A=", "PER04.1.1000A=", "PER05.1.1000A=", "PER06.1.1000A=",
    "PER07.1.1000A=", "PER08.1.1000A="};

// Pads up to width and never cuts. "42" padded to 9 with '0' in front gives "000000042"; a value
// already at or past width is returned as is.
std::string padded(std::string value, std::size_t width, char fill, bool inFront) {
  if (value.size() < width) value.insert(inFront ? 0 : value.size(), width - value.size(), fill);
  return value;
}

// A value of the settings that the envelope takes: refused when it does
// not fit its element or holds a delimiter.
struct SettingCheck {
  X12Key key;
  std::string_view element;  // named in the Alert
  std::size_t maxLength;
};

}  // namespace

// Keys outside 1 to 65 give "", which x12Setting treats as no key.
std::string_view x12KeyName(int n) { return n >= 1 && n <= kX12KeyCount ? kKeyNames[static_cast<std::size_t>(n - 1)] : ""; }

std::string x12Setting(int n, const SettingsFile& settings) {
  const std::string_view key = x12KeyName(n);
  if (key.empty()) return {};
  for (const SettingsLine* line : settings.sectionLines("[X12]", SectionEnd::NextHeaderOrCommand0))
    if (line->upper.starts_with(key)) return std::string(trimBlanks(std::string_view(line->upper).substr(key.size())));
  return {};
}

ConversionType conversionTypeOf(const SettingsFile& settings) {
  // Only exactly "1" picks the request form; "01", "2" or an empty value copies the rows.
  return x12Setting(X12Key::ConversionType, settings) == "1" ? ConversionType::RequestForm : ConversionType::RowCopy;
}

std::optional<WriterEnvelope> writerEnvelope(const SegmentTable& table, const EnvelopeKind& kind,
                                             const SettingsFile& settings) {
  const Delimiters& d = table.delimiters();
  WriterEnvelope out;
  out.separators.terminator = d.terminator;
  out.separators.element = d.element;
  out.separators.subElement = d.subElement;
  // The repetition separator is derived from the three file delimiters so that ISA11 differs from
  // each of them.
  out.separators.repetition = distinctRepetitionSeparator(d.terminator, d.element, d.subElement);

  static constexpr SettingCheck kChecks[] = {
      {X12Key::Isa06, "ISA06", 15}, {X12Key::Isa08, "ISA08", 15}, {X12Key::Isa13, "ISA13", 9},
      {X12Key::Isa15, "ISA15", 1},  {X12Key::Gs2, "GS02", 15},    {X12Key::Gs3, "GS03", 15},
      {X12Key::Gs6, "GS06", 9},     {X12Key::St2, "ST02", 9},
  };
  // A value holding any of these four characters would split or end an element of the output.
  const std::string delimiters{d.terminator, d.element, d.subElement, out.separators.repetition};
  for (const SettingCheck& check : kChecks) {
    const std::string value = x12Setting(check.key, settings);
    // An ISA15 of more than one character is not used (the default is), so
    // only its delimiters matter.
    const bool tooLong = check.key != X12Key::Isa15 && value.size() > check.maxLength;
    // ISA13=1234567890 has 10 characters, more than 9, so the whole output is refused, and the
    // Alert begins "The [X12] setting ISA13=1234567890".
    if (tooLong || value.find_first_of(delimiters) != std::string::npos) {
      ui().alert("The [X12] setting " + std::string(x12KeyName(static_cast<int>(check.key))) + value +
                 " cannot be written as " + std::string(check.element) +
                 (tooLong ? ": it is longer than " + std::to_string(check.maxLength) + " characters."
                          : ": it holds a delimiter of the file.") +
                 " No file was written.");
      return std::nullopt;
    }
  }
  auto settingOr = [&](X12Key key, std::string fallback) {
    std::string value = x12Setting(key, settings);
    return value.empty() ? fallback : value;
  };
  const std::string isa15 = x12Setting(X12Key::Isa15, settings);

  EnvelopeHeader& h = out.header;
  h.isa03 = "00";
  h.isa04 = std::string(10, ' ');
  h.isa05 = "ZZ";
  h.isa07 = "ZZ";
  // The loaded file's ISA06/ISA08 may be longer than 15 (its ISA still had
  // 106 bytes, a neighbour being shorter): cut, so that the ISA written keeps
  // its fixed layout. A setting that long was refused above.
  auto isaId = [&](X12Key key, std::string_view fileKey) {
    // The setting comes first, else the loaded file's id. SENDER becomes SENDER plus nine blanks,
    // and a 17-character id from the file is cut to 15.
    std::string value = padded(settingOr(key, std::string(trimBlanks(envelopeValue(table, fileKey)))), 15, ' ', false);
    value.resize(15);
    return value;
  };
  h.isa06 = isaId(X12Key::Isa06, "INTERCHANGESENDERID");
  h.isa08 = isaId(X12Key::Isa08, "INTERCHANGERECEIVERID");
  h.isa11 = std::string(1, out.separators.repetition);
  h.isa12 = "00501";
  // After the check a set ISA13 has at most 9 characters, so padding always yields exactly 9; with
  // nothing set the value is 000000001.
  h.isa13 = padded(settingOr(X12Key::Isa13, "1"), 9, '0', true);
  // Any ISA15 that is not exactly one character, an empty one included, becomes P.
  h.isa15 = isa15.size() == 1 ? isa15 : "P";
  h.gs01 = kind.gs01;
  h.gs02 = settingOr(X12Key::Gs2, std::string(trimBlanks(envelopeValue(table, "APPLICATIONSENDERID"))));
  h.gs03 = settingOr(X12Key::Gs3, std::string(trimBlanks(envelopeValue(table, "APPLICATIONRECEIVERID"))));
  h.gs06 = settingOr(X12Key::Gs6, "1001");
  h.gs08 = kind.gs08;
  h.st01 = kind.set;
  h.st02 = settingOr(X12Key::St2, "101");
  return out;
}

}  // namespace qv::writers
