// Back to X12: a CSV file in the layout of our CSV output, or an XML file in
// the layout of our XML output, becomes one X12 interchange. Each CSV line or
// XML claim fills the field table; the map's SEGMENT= templates turn the
// filled table into segments; the envelope comes from the XML file's BATCH
// block, the map's envelope settings, or defaults.
//
// The pieces are separate so that each can be checked on its own: the
// readers (CSV, XML) give records, the envelope and trailer are plain
// functions of their values, and the template expander keeps the HL, LX and
// segment counters of one output file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <istream>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maps/parser_field_table.h"
#include "maps/parser_map.h"
#include "parse/engine/engine.h"
#include "x12/envelope.h"

namespace qv {

// ---- Envelope ----------------------------------------------------------------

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
EnvelopeValues envelopeOfRecord(const struct SourceRecord& record, const ParserFieldTable& table);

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

// ---- Readers ---------------------------------------------------------------

// One record read from a source: values by field-table row.
struct SourceRecord {
  std::vector<std::pair<std::size_t, std::string>> values;
};

struct SourceRecords {
  std::vector<SourceRecord> records;
  EnvelopeValues envelope;      // from the XML BATCH block (empty for CSV)
  bool headerSkipped = false;   // CSV: the first line was the column captions
  std::string error;            // not empty: the source could not be read
};

// CSV records pulled one at a time from a stream (or a text), so that a
// file of any size is read in blocks. Values are separated by commas; a
// value in double quotes may hold commas, line ends and doubled quotes
// (RFC 4180). Lines end at CR LF, CR or LF; a last line without a line end
// counts; blank lines are skipped; a leading UTF-8 byte order mark and a
// final 0x1A byte are dropped.
//
// The first line is a header when at least half of its values name fields
// of the table (by name or caption, case ignored): then column k goes to
// the field it names, and a header naming a column the table lacks is an
// error. Otherwise column k goes to the k-th named row.
//
// A quote that is never closed, or text right after a closing quote, is an
// error naming the line where the quoted value began.
class CsvRecordSource {
 public:
  CsvRecordSource(std::istream& in, const ParserFieldTable& table);
  CsvRecordSource(std::string_view text, const ParserFieldTable& table);
  ~CsvRecordSource();
  CsvRecordSource(const CsvRecordSource&) = delete;
  CsvRecordSource& operator=(const CsvRecordSource&) = delete;

  // The next record; false at the end or after an error.
  bool next(SourceRecord& record);
  const std::string& error() const;
  bool headerSkipped() const;
  // Bytes of the source read so far.
  std::uint64_t bytesRead() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Every record of a CSV text (CsvRecordSource).
SourceRecords readCsvRecords(std::string_view text, const ParserFieldTable& table);

// Reads XML as our XML output writes it: CLAIM elements holding one element
// per field, stored in the row of that name (case ignored); entities and
// CDATA sections are decoded; a BATCH block gives the envelope values. A
// line field repeated under its line-1 name (PROC1, CHG1, PROC1, CHG1) fills
// line 2 and on when the table has those lines. The document must be well
// formed: a tag without its ">", a close that does not match its open, an
// unknown entity or a control byte is an error naming the line (and the
// element), and then no record is given.
SourceRecords readXmlRecords(std::string_view text, const ParserFieldTable& table);

// The most service lines one LINELEVEL block of an XML source holds: per
// block, how often its first element name starts again (each line repeats
// the line fields in the same order); 0 when the source has no such block.
// With the ML option the field table gets that many line blocks.
int largestLineLevelCount(std::string_view xml);

// The text with the XML character entities decoded (&amp; &lt; &gt; &quot;
// &apos; and numeric ones below 256).
std::string decodeXmlEntities(std::string_view text);

// ---- Templates ---------------------------------------------------------------

// Counters kept across the records of one output file.
struct TemplateCounters {
  long long hl = 0;        // HL numbers run through the whole file
  long long lx = 0;        // LX restarts for every record
  long long segments = 0;  // segments written by the templates
};

// The segments of one record: level 1 for the first record, level 2 for
// every record, level 3 once per service line (at least once), level 4 for
// the last record. recordIndex counts from 1.
std::string expandTemplates(const std::vector<SegmentTemplate>& templates, const ParserFieldTable& table,
                            std::size_t recordIndex, std::size_t recordCount, bool lineBreaks,
                            const X12OutputSeparators& separators, TemplateCounters& counters,
                            std::vector<CleanedValue>* cleaned = nullptr);

// The elements of one template on a line (0 off service lines), the
// segment id first; nullopt when the segment is not written (its required
// field or a "!" field is blank, or no element after the id has a value).
std::optional<std::vector<std::string>> templateElements(const SegmentTemplate& segmentTemplate,
                                                         const ParserFieldTable& table, int line,
                                                         const X12OutputSeparators& separators,
                                                         TemplateCounters& counters);

// A conditional slot "pieces:FIELD" (FIELD names a field): include with the
// pieces joined as a "%" composite while FIELD holds a value; otherwise an
// empty element after which the segment ends.
struct ConditionalSlot {
  bool include = false;
  std::string text;
};
// nullopt when the slot is not conditional.
std::optional<ConditionalSlot> conditionalSlotElement(const std::string& slot, const ParserFieldTable& table, int line,
                                                      const X12OutputSeparators& separators);

// The highest service line number whose fields hold a value; at least 1.
int serviceLinesWithData(const ParserFieldTable& table);

// The value of a template field reference: the row whose name (trimmed,
// case ignored) equals the name; on a service line the line number is
// appended, first as written ("PROC1") and then with two digits ("PROC01").
// Empty text when no row matches.
std::string templateFieldValue(const ParserFieldTable& table, std::string_view name, int line);

// ---- The conversion ------------------------------------------------------------

// Converts the source of the request (type "CSV,X12" or "XML,X12") into the
// destination with the loaded map and field table; log lines and errors go
// into result. The output is written whole (replaced, or appended with the
// merge flag).
void convertRecordsToX12(const ParserMap& map, ParserFieldTable table, const ParseEngineArgs& args,
                         ParseEngineResult& result);

}  // namespace qv
