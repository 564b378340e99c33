// What every record output shares: field captions, CSV and XML value
// forms, level clearing, the service lines of a per-line record, the file
// name fields, and one record written on its own. The sinks themselves are
// in record_sink.h (the interface), csv_sink.h, xml_sink.h, table_sink.h
// and values_sink.h; record_sinks.h chooses one.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse_request.h"
#include "maps/parser_field_table.h"
#include "parse/records/record_sink.h"
#include "parse/schema/schema.h"

namespace qv {

// True when the text is empty or holds only blanks.
bool isBlankValue(std::string_view text);

// A control byte that XML 1.0 does not allow in a document (every one
// below 0x20 but TAB, LF and CR): the XML output writes a blank in its
// place and the XML reader refuses it.
constexpr bool isForbiddenXmlByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// True when the row has a field name (only named fields are written).
bool fieldHasName(const ParserFieldTableRow& row);
// True when the row belongs to service line n.
bool rowBelongsToLine(const ParserFieldTableRow& row, int n);
// Every row's occurrence counter back to 0 after a record.
void resetOccurrenceCounters(ParserFieldTable& table);
// What a write leaves in the table, in one pass: the level-0 values cleared
// (clearLevelZero: the record's last line was written) and every occurrence
// counter back to 0.
void endRecordWrite(ParserFieldTable& table, bool clearLevelZero);

// True when two field tables hold the same rows of the same map: every
// map column (and so the name and segment lists) equal, whatever their
// values, traces and counters. A table reused for another call or as a
// writer's copy must be this to the table it stands for.
bool sameMapColumns(const ParserFieldTable& a, const ParserFieldTable& b);
// Empties every value and trace and sets every counter to 0, the state in
// which placeMapFields leaves a table. The values' memory is let go too: a
// table kept for later calls holds none of what one file's long values took.
void clearFieldValues(ParserFieldTable& table);
// True when the text holds "&", "<", ">", the double quote or a control
// byte that XML does not allow.
bool xmlNeedsEntities(std::string_view text);

// CSV header caption of a field: its description when not blank, else its
// name (both trimmed); a view into the row.
std::string_view fieldCaption(const ParserFieldTableRow& row);
// The text with "&", "<", ">" and the double quote as character entities.
std::string escapeXmlText(std::string_view text);
// True when the text can stand as an XML element name.
bool isXmlElementName(std::string_view name);
// Clears the value of every row of a level (empty level counts as 0).
void clearLevelValues(ParserFieldTable& table, int level);
// True when some row holds a non-blank value.
bool anyFieldHasValue(const ParserFieldTable& table);

// The number of per-line records of a record: the map's line groups (in
// table order, a row with a higher line number than any before starts a
// group) up to the last group that holds a value; at least 1.
int perLineRecordCount(const ParserFieldTable& table);
// After the per-line record of line n: the level-4 values of line n and of
// the claim (rows without a line) are cleared, so a claim's level-4 value is
// written once and never reaches the next claim.
void clearLevelFourAfterLine(ParserFieldTable& table, int n);
// The table with the line-1 block repeated for lines 2..count (ML: the
// most lines one record of the source holds).
ParserFieldTable repeatLineBlock(const ParserFieldTable& table, int count);

// What writing a record to a file or the tables leaves: the level-0 values
// cleared; per line (SL, ML) also the level-4 values of the claim and of
// each line written (up to perLineRecordCount, counted before clearing);
// every occurrence counter back to 0.
WrittenClears recordWrittenClears(const ParserFieldTable& table, bool perLine);

// A value as a CSV field: unchanged unless it holds a double quote, CR, LF
// or the separator, in which case it is put in double quotes with every
// inner quote doubled.
std::string csvField(std::string_view value);
// The value added to OUT as csvField gives it (copied as it is when it
// needs no quotes).
void appendCsvField(std::string& out, std::string_view value);
// True when the value must be quoted in a CSV line.
bool csvNeedsQuotes(std::string_view value);

// keepName: the name unchanged; otherwise everything after the last "." is
// replaced by the extension, and a name without "." gets "." + extension.
std::string withExtension(const std::string& fileName, const std::string& extension, bool keepName);

// The list with the item (or the items) appended.
std::vector<std::string> appendedList(const std::string& item, std::vector<std::string> list);
std::vector<std::string> appendedList(const std::vector<std::string>& items, std::vector<std::string> list);

// Puts the source file name into level-5 fields and the destination name
// into level-6 fields.
void fillFileNameFields(ParserFieldTable& table, const std::string& source, const std::string& destination);

}  // namespace qv
