// The parse folder's named entry points: each forwards in one line to the
// function that does the work, so the names used in issues lead to the code.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse_request.h"
#include "maps/parser_field_table.h"
#include "parse/engine.h"
#include "parse/record_output.h"
#include "parse/schema.h"
#include "parse/segment_matcher.h"
#include "x12/segment_view.h"

namespace qv {

// ---- Parse engine

// One engine call; only its log text (runParseEngine).
std::string CTL61100A(const ParseEngineArgs& args);

// Map selection: GS08 of the first group (detectGuideCode).
std::string CTL61100K(const std::filesystem::path& source, bool traceToFile);
// Map selection: the GS08 table (mapOfGuideCode).
std::string CTL61100Y(std::string_view gs08);
// Map selection: the schema's transaction list (mapFromSchemaTransactions).
std::string CTLD61100AE(const std::filesystem::path& source, const std::string& currentMap,
                        const std::optional<std::vector<SchemaTable>>& tables, const std::filesystem::path& schemaFile);
// Element n - 1 of a segment: the id is piece 1 (SegmentView::elementOrBlankTail).
std::string CTL61100M(std::string_view segment, int n, char elementSeparator);

// Multi-line: the most line segments after one record segment (mostLinesInOneRecord).
int CTL61100AA(const std::filesystem::path& source, char terminator, char elementSeparator,
               const std::vector<std::string>& recordKey, const std::vector<std::string>& lineKey);
// Multi-line: the line-1 block repeated for lines 2..count (repeatLineBlock).
ParserFieldTable CTL61100Z(const ParserFieldTable& table, int count);

// Reading the source file in chunks (readFileInChunks).
FileReadResult CTL61100X(const std::filesystem::path& file, std::size_t chunkSize);

// Segment matcher: one segment into the field table (matchSegment).
void CTL61100B(ParserFieldTable& table, std::string_view segment, char elementSeparator, char subElementSeparator,
               int lineNumber, const RecentSegments& recent);
// Component k of an element, from 1 (SegmentView::piece).
std::string CTL61100D(std::string_view element, char subElementSeparator, int k);
// Previous-segment test of a row (previousSegmentMatches).
bool CTL61100T(const RecentSegments& recent, std::string_view previousSegment, std::string_view previousQualifier,
               int previousQualifierPosition, char elementSeparator, SegmentView& slotView);
// Toggle-off test of a row (toggleFieldHoldsValue).
bool CTL61100U(const ParserFieldTable& table, std::string_view toggleName);
// The Function column applied to a taken text (applyFunctionColumn).
std::string CTL61100N(std::string_view segment, const ParserFieldTableRow& row, std::string_view taken,
                      const std::filesystem::path& baseDir = std::filesystem::current_path());
// A lookup script run on a taken text (runLookupScript).
std::string CTL61100P(std::string_view script, std::string_view taken, std::string_view segment,
                      const std::filesystem::path& baseDir = std::filesystem::current_path());

// Record output: one record written on its own (writeOneRecord).
RecordOutputResult CTL61100C(ParserFieldTable& table, const ParseRequest& request, const std::string& destination,
                             const std::vector<SchemaTable>& tables,
                             const std::optional<std::string>& sourceFile = std::nullopt,
                             const std::optional<std::string>& destinationFile = std::nullopt);
// Record output: a file name with another extension (withExtension).
std::string CTL61100Q(const std::string& fileName, const std::string& extension, bool keepName);
// Record output: a list with items appended (appendedList).
std::vector<std::string> CTL61100W(const std::string& item, std::vector<std::string> list);
std::vector<std::string> CTL61100W(const std::vector<std::string>& items, std::vector<std::string> list);

// Without a caller: the SO option (startOffsetFlag).
int CTL61100L(std::string_view options, int n);
// Without a caller: the SERIES value of "v7.ctl" (seriesValue; read changes nothing).
std::string CTL61100R(bool store, bool read, const std::string& value);
// Without a caller: a part found in a text (partIfContained).
std::string CTL61100O(std::string_view text, std::string_view part);
// Without a caller: values of a segment's rows cleared (clearSegmentValues).
ParserFieldTable CTL61100AC(ParserFieldTable table, std::string_view segmentId);

}  // namespace qv
