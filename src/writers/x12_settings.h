// The [X12] section of the settings file as the X12 writers read it, and
// the envelope the writers build from it and from the loaded file.
//
// A key's value is the rest of the first line of the section that begins
// with the key and "=", trimmed and upper-cased. The section starts at a
// line beginning "[X12]" and ends at a line beginning "COMMAND=0" or at the
// next section header. No file, no section or no such line gives "".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "x12/envelope.h"
#include "x12/segment_table.h"

namespace qv::writers {

// The keys the writers use, by their numbers (1 to 9 of 65).
enum class X12Key {
  Isa06 = 1,
  Isa08 = 2,
  Isa13 = 3,
  Isa15 = 4,
  Gs2 = 5,
  Gs3 = 6,
  Gs6 = 7,
  St2 = 8,
  ConversionType = 9,
};
inline constexpr int kX12KeyCount = 65;

// The name of key n with its "=" ("ISA06=" ... "PER08.1.1000A="); "" outside
// 1 to 65.
std::string_view x12KeyName(int n);
// The value of key n; "" for a key outside 1 to 65 or not there.
std::string x12Setting(int n, const SettingsFile& settings);
inline std::string x12Setting(X12Key key, const SettingsFile& settings) {
  return x12Setting(static_cast<int>(key), settings);
}

// The 837 writer's kind: 1 writes the request form, 2 (also for 0, an
// empty value or anything that is not 1) copies the loaded rows.
enum class ConversionType { RequestForm, RowCopy };
ConversionType conversionTypeOf(const SettingsFile& settings);

// What the envelope of one output is: its set and guide.
struct EnvelopeKind {
  std::string set;   // ST01: "276", "837", "835"
  std::string gs01;  // "HR", "HC", "HP"
  std::string gs08;  // the guide id, may be empty
};

// The envelope and separators of an output written in the loaded file's
// delimiters: the [X12] values, else the loaded file's ISA06, ISA08, GS02
// and GS03 and the defaults ("000000001", "P", "1001", "101"). ISA06 and
// ISA08 are padded with blanks to 15, ISA13 with zeros in front to 9; ISA11
// is a repetition separator distinct from the other delimiters.
//
// A [X12] value too long for its element or holding a delimiter of the
// output is refused: an Alert names the key and nullopt is returned, so
// that no file is written.
struct WriterEnvelope {
  EnvelopeHeader header;
  X12OutputSeparators separators;
};
std::optional<WriterEnvelope> writerEnvelope(const SegmentTable& table, const EnvelopeKind& kind,
                                             const SettingsFile& settings);

}  // namespace qv::writers
