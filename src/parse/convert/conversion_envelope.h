// The envelope of an X12 file written back from CSV or XML: the values the
// source gives (the XML BATCH block, a CSV record's envelope columns), then
// the map's envelope settings, then [X12] of v7.ini, with control numbers
// made where none is given; and the ISA/GS/ST and SE/GE/IEA segments of the
// values once resolved.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maps/parser_field_table.h"
#include "maps/parser_map.h"
#include "parse/convert/conversion_call.h"
#include "x12/envelope.h"

namespace qv {

struct SourceRecord;

// The envelope values, as given (XML BATCH block) or resolved.
struct EnvelopeValues {
  std::string isa03, isa04, isa05, isa06, isa07, isa08, isa11, isa13, isa15;
  std::string gs01, gs02, gs03, gs06, gs08, st02, st03;
  // ISA12 when the map's VERSION= cannot give it (taken from GS08); empty:
  // the map's version.
  std::string isa12;
};

// The clock (setEnvelopeClock, envelopeNow) and the separators
// (X12OutputSeparators) are the x12 envelope's (x12/envelope.h).

// ISA12 from the map's VERSION= ("5010" gives "00501"; "00000" when the
// value has fewer than three characters).
std::string interchangeVersionOf(const ParserMap& map);
// ST01: the three-digit set id of the map's X12TRANSACTIONTYPE= ("837I" gives
// "837").
std::string setIdOf(const ParserMap& map);

// Each blank value taken from the map's envelope settings, then from the
// defaults; ISA values cut or padded to their widths. ISA11 defaults to the
// repetition separator for 00501 and to "U" for 00401. A control number of
// digits shorter than nine is padded with zeros in front, as X12 wants.
// Warnings (empty control numbers) are appended to warnings when given.
EnvelopeValues resolveEnvelope(const EnvelopeValues& given, const ParserMap& map,
                               std::vector<std::string>* warnings = nullptr);
// The sender and receiver ids of the [X12] section of v7.ini, used when
// neither the source nor the map gives them.
struct EnvelopeSettings {
  std::string isa06, isa08, gs02, gs03;
};
EnvelopeSettings envelopeSettingsOfIni();

// A control number made for an interchange that has none: nine digits, the
// time of day (hhmmss) and three digits of the run's sequence.
std::string generatedControlNumber(const std::tm& now, unsigned sequence);

// GS01 of a set id ("837" gives "HC", "835" "HP"); empty when not known.
std::string functionalIdOf(std::string_view setId);
// The implementation guide of a map's X12TRANSACTIONTYPE= and VERSION=
// ("837P" and "5010" give "005010X222A1"); empty when not known.
std::string implementationGuideOf(const ParserMap& map);

// Completes resolved values into a valid envelope: blank control numbers
// are generated (ISA13 from controlNumber, GS06 the same number, ST02
// "0001"), GS01 from the set id, GS02/GS03 from the settings or ISA06/ISA08,
// sender and receiver from the settings, GS08 and ST03 from the map's
// guide, ISA12 from GS08 when the map has no version. Each value made is
// noted in notes ("ISA13 = 123456001"). Returns what is still missing (the
// envelope element and what it is), empty when the envelope is complete.
std::vector<std::string> completeEnvelope(EnvelopeValues& values, const ParserMap& map,
                                          const EnvelopeSettings& settings, const std::string& controlNumber,
                                          std::vector<std::string>* notes = nullptr);

// Envelope values a CSV record carries in columns named as envelope tags
// ("SENDERID" or "ISA06" and so on); blank where it has none.
EnvelopeValues envelopeOfRecord(const SourceRecord& record, const ParserFieldTable& table);

// A value that held a separator or terminator, cleaned before writing.
struct CleanedValue {
  std::string field;
  std::string value;  // as it was
};

// The resolved envelope values with every separator and terminator of the
// output (and CR, LF) replaced by a blank, so that no value given by the
// XML BATCH block or the map can add or split an element or a segment. An
// ISA11 that held one is set to the default repetition separator ("U" when
// the version has none). Each value changed is noted in cleaned.
void cleanEnvelopeValues(EnvelopeValues& values, const X12OutputSeparators& separators,
                         std::vector<CleanedValue>* cleaned);

// The ISA, GS and ST segments of resolved values (ISA always 106 bytes).
std::string envelopeHeaderText(const EnvelopeValues& resolved, const ParserMap& map, bool lineBreaks,
                               const X12OutputSeparators& separators, const std::tm& now);
// The SE, GE and IEA segments: SE01 is the template segments + 2.
std::string envelopeTrailerText(const EnvelopeValues& resolved, long long templateSegments, bool lineBreaks,
                                const X12OutputSeparators& separators);

// The value of an envelope tag of the XML BATCH block: "SENDERID" or "ISA06"
// and so on; n is the row of the envelope table (1 ISA03 ... 16 ST03).
// Empty text for an unknown n.
std::string_view envelopeTagName(int n, bool segmentStyle);
// Sets the value of envelope tag n (as envelopeTagName numbers them), cut
// or padded to its ISA width; nothing for an unknown n.
void setEnvelopeTagValue(EnvelopeValues& values, int n, const std::string& value);

// ---- The envelope of a conversion run

// Given values (XML BATCH block, CSV envelope columns) before the map's
// settings, then [X12] of v7.ini and control numbers made from the clock;
// each value made is logged. Empty after an error naming what is missing.
std::optional<EnvelopeValues> conversionEnvelope(const ParserMap& map, const EnvelopeValues& given,
                                                 const std::string& source, ConversionLog& log);

// The separators of the output for the resolved envelope: no repetition
// separator before 00501; ISA11 names it when it can serve as one. An ISA11
// that is a letter or digit (a "U" copied into a 00501 envelope) becomes
// "^" (logged).
X12OutputSeparators outputSeparators(const ParserMap& map, EnvelopeValues& envelope, ConversionLog& log);

}  // namespace qv
