// The parse folder's named entry points: each forwards in one line to the
// function that does the work, so the names used in issues lead to the code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse_request.h"
#include "maps/parser_field_table.h"
#include "parse/engine/engine.h"
#include "parse/convert/conversion_envelope.h"
#include "parse/convert/template_expansion.h"
#include "parse/convert/xml_source.h"
#include "parse/engine/segment_matcher.h"
#include "parse/records/record_columns.h"
#include "parse/records/record_output.h"
#include "parse/run/conversion_runner.h"
#include "parse/run/run_plan.h"
#include "parse/run/runner.h"
#include "parse/schema/build_tables.h"
#include "parse/schema/odbc_viewer_core.h"
#include "parse/schema/schema.h"
#include "parse/schema/schema_write.h"
#include "parse/schema/table_options.h"
#include "parse/sinks/record_sinks.h"
#include "parse/sinks/table_sink.h"
#include "parse/tables/table_session.h"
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

// ---- Tables, schemas and runs

// The Database Parser run of one request; returns its log (runRequest, RunKind::Tables).
std::string CTLD61203(const std::string& productCode, const std::string& type, const std::string& source,
                      const std::string& destination, const std::string& options, const std::string& workingFolder,
                      const std::string& startFolder, RunnerMode mode = RunnerMode::NotGiven,
                      const std::string& schema = "");
// folderFileNames: the regular files of a folder, sorted by name.
std::vector<std::string> CTLD61103A(const std::string& folder);

// readSchemaTables: the tables of a schema file.
std::optional<std::vector<SchemaTable>> CTLD61100AD(const std::filesystem::path& schemaFile);
// schemaMapForCode: the map the transaction list gives for code 101..112.
std::string CTLD63200H(const std::filesystem::path& schemaFile, int code);
// schemaTableNames: the TABLE names in order.
std::vector<std::string> CTLD63200I(const std::filesystem::path& schemaFile);
// schemaMapFiles: the map files of the transaction list.
std::vector<std::string> CTL61200E(const std::filesystem::path& schemaFile);
// tableColumnNames: the column names of table n.
std::vector<std::string> CTL61200B(const std::vector<SchemaTable>& tables, int tableNumber);

// buildSchemaTables: Build Tables, every table of a schema created empty.
std::string CTL61201(const std::string& schemaFile);
// schemaTableCount: the number of tables of a schema.
int CTL61201A(const std::string& schemaFile);
// schemaTableValue: one key of table n.
std::string CTL61201B(const std::string& schemaFile, int tableNumber, SchemaTableKey key);
// schemaTableColumns: the column names of table n of a schema file.
std::vector<std::string> CTL61201C(const std::string& schemaFile, int tableNumber);
// columnTypeOrWidth: a column's SQL type or width from the schema's maps.
std::string CTL61201D(const std::string& column, const std::string& typeList, const std::vector<std::string>& maps,
                      ColumnText what);
// mapFieldWidthText: the width of a column's field in a map.
std::string CTL61201E(const std::string& column, const std::string& mapFile);
// commaColumn: the n-th comma-separated column of a text.
std::string CTL61201F(const std::string& text, int n);

// storeParsedRecord: the record writer to DBF and SQL tables.
RecordWriterResult CTL61200A(ParserFieldTable& table, const std::vector<SchemaTable>& tables, bool mlFlag,
                             int lineNumber, int lineCount);
// tableOptionNamed: a keyword of a table's OPTIONS value.
bool CTL61200C(std::string_view options, TableOptionKeyword which);
// fillDbfRecord: the record just appended to a DBF table filled from the fields.
bool CTL61200F(ParserFieldTable& table, const std::vector<std::string>& columns, bool mlFlag, int lineNumber,
               int lineCount, WorkArea& record);
// copyFieldTable: a copy of the field table with every column of every row.
void CTL61200G(const ParserFieldTable& table, ParserFieldTable& copy);
// restoreFieldTable: the field table restored from the copy.
void CTL61200H(ParserFieldTable& table, const ParserFieldTable& copy);

// schemaTypeList: the type list of the chosen transaction types.
std::string CTLD63200B(const std::array<bool, kSchemaTypeCount>& chosen);
// saveSchema: writes the schema file.
std::string CTLD63200G(const std::string& schemaFile, const std::array<bool, kSchemaTypeCount>& chosen,
                       const std::array<std::string, kSchemaTypeCount>& mapFiles,
                       const std::vector<SchemaTable>& tables);
// mapFieldNames: the field names of a type's map.
std::vector<std::string> CTLD63200O(const std::string& type, const std::array<std::string, kSchemaTypeCount>& mapFiles);
// editSchemaTableList: loads, appends to or removes from the editor's table list.
std::vector<SchemaTable> CTLD63200K(int tableNumber, std::vector<SchemaTable> tables, const std::string& schemaFile,
                                    TableListEdit edit, const std::string& name = "", const std::string& typeList = "",
                                    const std::string& driver = "", const std::string& dataSetName = "",
                                    const std::string& server = "", const std::string& user = "",
                                    const std::string& password = "");

// listItemAt: a list's element at a 1-based index.
std::string CTLD63100A(const std::vector<std::string>& list, int index);
// odbcStatusText: "Field n of total", "Record n of total".
std::string CTLD63100B(bool loaded, int64_t number, int64_t total, OdbcCount what);
// stepOdbcRecord: the next or previous record number.
int64_t CTLD63100C(bool loaded, int64_t record, int64_t total, RecordStep step);
// clearRecentLists: "Clear MRU".
bool CTLD63100D(const std::string& recentListName);
// odbcSelfTest: a self-test through the SQL driver.
bool CTL63100A(const std::string& connectionString);
// odbcTestTableRows: creates and counts a one-column test table.
int64_t CTL63100B(const std::string& connectionString, const std::string& table = "QVTEST");
// openOdbcTable: connects and opens a table for the viewer.
bool CTL63100C(const std::string& driver, const std::string& server, const std::string& user,
               const std::string& password, const std::string& dsn, const std::string& table,
               const std::string& options);
// odbcTableStructure: the structure lines of the open table.
std::vector<std::string> CTL63100D(bool loaded);
// odbcCount: the number of fields or records of the open table.
int64_t CTL63100E(bool loaded, OdbcCount what);
// odbcRecordValues: the field values of a record.
std::vector<std::string> CTL63100F(bool loaded, int64_t record);

// ---- Back to X12 and the conversion runner

// Envelope header ISA, GS, ST of resolved values (envelopeHeaderText).
std::string CTL61100E(const EnvelopeValues& resolved, const ParserMap& map, bool lineBreaks,
                      const X12OutputSeparators& separators, const std::tm& now);
// Envelope trailer SE, GE, IEA (envelopeTrailerText).
std::string CTL61100F(const EnvelopeValues& resolved, long long templateSegments, bool lineBreaks,
                      const X12OutputSeparators& separators);
// The segments of one record from the templates (expandTemplates).
std::string CTL61100G(const std::vector<SegmentTemplate>& templates, const ParserFieldTable& table,
                      std::size_t recordIndex, std::size_t recordCount, bool lineBreaks,
                      const X12OutputSeparators& separators, TemplateCounters& counters);
// The element list of one template (templateElements).
std::optional<std::vector<std::string>> CTL61100I(const SegmentTemplate& segmentTemplate,
                                                  const ParserFieldTable& table, int line,
                                                  const X12OutputSeparators& separators, TemplateCounters& counters);
// A conditional template slot (conditionalSlotElement).
std::optional<ConditionalSlot> CTL61100AJ(const std::string& slot, const ParserFieldTable& table, int line,
                                          const X12OutputSeparators& separators);
// The most service lines of one LINELEVEL block of an XML source (largestLineLevelCount).
int CTLD61100AG(std::string_view xml);
// The value of a template field reference (templateFieldValue).
std::string CTL61100H(const ParserFieldTable& table, std::string_view name, int line);
// The conversion run of one request; returns its log (runRequest, RunKind::Conversion).
std::string CTLD61103(const std::string& productCode, const std::string& type, const std::string& source,
                      const std::string& destination, const std::string& options, const std::string& workingFolder,
                      const std::string& startFolder, RunnerMode mode = RunnerMode::NotGiven);
// The output name of a source file (convertedFileName).
std::string CTL61103D(const std::string& fileName, std::string_view type, bool changeName);
// The dialog's path check (pathWithoutBlanks).
std::optional<std::string> CTLD61101H(std::string_view path);

}  // namespace qv
