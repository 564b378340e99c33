/*
 * Gives the engine's functions the code names they are called by. Each entry point passes its
 * arguments to one named function and returns that function's result. They cover the parse engine,
 * field tables, schemas and their tables, ODBC tables, envelope and template output, and whole
 * runs. Most calls pass the arguments on as they are. A few adapt the call: they read a request's
 * type and options from its text, turn a 1-based element number into the index the view takes,
 * copy a view into an owning string, or pack loose run arguments into one request.
 */
#include "parse/entry_points.h"

#include <utility>

namespace qv {

namespace fs = std::filesystem;

// ---- Parse engine

std::string CTL61100A(const ParseEngineArgs& args) {
  // A call that names its type only in the request's text has it read here.
  if (args.type != RequestType::Unknown) return runParseEngine(args).log;
  // The arguments are copied, so the caller's args are left untouched. The options are read from
  // the request's text and replace any options the caller gave.
  ParseEngineArgs read = args;
  read.type = requestTypeOf(args.request.type);
  read.options = readRequestOptions(args.request.options);
  // Only the log text of the engine's result is returned; the rest of the result is dropped.
  return runParseEngine(read).log;
}

// The trace flag is passed on as given.
std::string CTL61100K(const fs::path& source, bool traceToFile) { return detectGuideCode(source, traceToFile); }
std::string CTL61100Y(std::string_view gs08) { return mapOfGuideCode(gs08); }
std::string CTLD61100AE(const fs::path& source, const std::string& currentMap,
                        const std::optional<std::vector<SchemaTable>>& tables, const fs::path& schemaFile) {
  return mapFromSchemaTransactions(source, currentMap, tables, schemaFile);
}
std::string CTL61100M(std::string_view segment, int n, char elementSeparator) {
  // n counts from 1 while elementOrBlankTail takes an index, so n = 3 asks for index 2. The result
  // is copied into an owning string, so it does not point into segment once the call returns.
  return std::string(SegmentView(segment, elementSeparator).elementOrBlankTail(n - 1));
}

int CTL61100AA(const fs::path& source, char terminator, char elementSeparator,
               const std::vector<std::string>& recordKey, const std::vector<std::string>& lineKey) {
  // The terminator and element separator are passed in by the caller rather than read from the
  // file here.
  return mostLinesInOneRecord(source, terminator, elementSeparator, recordKey, lineKey);
}
ParserFieldTable CTL61100Z(const ParserFieldTable& table, int count) { return repeatLineBlock(table, count); }

// The chunk size is passed on as given.
FileReadResult CTL61100X(const fs::path& file, std::size_t chunkSize) { return readFileInChunks(file, chunkSize); }

void CTL61100B(ParserFieldTable& table, std::string_view segment, char elementSeparator, char subElementSeparator,
               int lineNumber, const RecentSegments& recent) {
  // matchSegment works on the caller's table in place. The separators and line number come from
  // the caller, and recent holds the segments read before this one.
  matchSegment(table, segment, elementSeparator, subElementSeparator, lineNumber, recent);
}
std::string CTL61100D(std::string_view element, char subElementSeparator, int k) {
  // k is passed on unchanged, unlike CTL61100M's element number. The piece is copied into an
  // owning string.
  return std::string(SegmentView::piece(element, subElementSeparator, k));
}
bool CTL61100T(const RecentSegments& recent, std::string_view previousSegment, std::string_view previousQualifier,
               int previousQualifierPosition, char elementSeparator, SegmentView& slotView) {
  // slotView is handed over by reference for previousSegmentMatches to use; the answer itself is
  // the returned flag.
  return previousSegmentMatches(recent, previousSegment, previousQualifier, previousQualifierPosition,
                                elementSeparator, slotView);
}
bool CTL61100U(const ParserFieldTable& table, std::string_view toggleName) {
  return toggleFieldHoldsValue(table, toggleName);
}
std::string CTL61100N(std::string_view segment, const ParserFieldTableRow& row, std::string_view taken,
                      const fs::path& baseDir) {
  return applyFunctionColumn(segment, row, taken, baseDir);
}
std::string CTL61100P(std::string_view script, std::string_view taken, std::string_view segment,
                      const fs::path& baseDir) {
  // The same baseDir is passed on as in CTL61100N.
  return runLookupScript(script, taken, segment, baseDir);
}

RecordOutputResult CTL61100C(ParserFieldTable& table, const ParseRequest& request, const std::string& destination,
                             const std::vector<SchemaTable>& tables, const std::optional<std::string>& sourceFile,
                             const std::optional<std::string>& destinationFile) {
  // The table is passed by reference, so writeOneRecord can change it. The source and destination
  // file names are optional and passed on as they are.
  return writeOneRecord(table, request, destination, tables, sourceFile, destinationFile);
}
std::string CTL61100Q(const std::string& fileName, const std::string& extension, bool keepName) {
  return withExtension(fileName, extension, keepName);
}
// list is taken by value and moved on, so a caller that moves its vector in avoids a copy. This
// overload adds one item.
std::vector<std::string> CTL61100W(const std::string& item, std::vector<std::string> list) {
  return appendedList(item, std::move(list));
}
// This overload adds several items, with the same by-value list as above.
std::vector<std::string> CTL61100W(const std::vector<std::string>& items, std::vector<std::string> list) {
  return appendedList(items, std::move(list));
}

int CTL61100L(std::string_view options, int n) { return startOffsetFlag(options, n); }
// seriesValue gets only store and the value.
std::string CTL61100R(bool store, bool /*read: the value is returned either way*/, const std::string& value) {
  return seriesValue(store, value);
}
std::string CTL61100O(std::string_view text, std::string_view part) { return partIfContained(text, part); }
ParserFieldTable CTL61100AC(ParserFieldTable table, std::string_view segmentId) {
  // The table is taken by value and moved into clearSegmentValues, so the caller's table changes
  // only if the result is assigned back to it.
  return clearSegmentValues(std::move(table), segmentId);
}

// ---- Tables, schemas and runs

std::string CTLD61203(const std::string& productCode, const std::string& type, const std::string& source,
                      const std::string& destination, const std::string& options, const std::string& workingFolder,
                      const std::string& startFolder, RunnerMode mode, const std::string& schema) {
  // The four loose request texts are packed in the order type, source, destination and options.
  // RunKind::Tables carries the schema, and the product code goes last.
  return runRequest({RunKind::Tables, requestTexts(type, source, destination, options), workingFolder,
                     startFolder, mode, schema, productCode});
}
std::vector<std::string> CTLD61103A(const std::string& folder) { return folderFileNames(folder); }

std::optional<std::vector<SchemaTable>> CTLD61100AD(const std::filesystem::path& schemaFile) {
  // Returns whatever optional readSchemaTables gives for the file.
  return readSchemaTables(schemaFile);
}
std::string CTLD63200H(const std::filesystem::path& schemaFile, int code) { return schemaMapForCode(schemaFile, code); }
std::vector<std::string> CTLD63200I(const std::filesystem::path& schemaFile) { return schemaTableNames(schemaFile); }
std::vector<std::string> CTL61200E(const std::filesystem::path& schemaFile) { return schemaMapFiles(schemaFile); }
std::vector<std::string> CTL61200B(const std::vector<SchemaTable>& tables, int tableNumber) {
  return tableColumnNames(tables, tableNumber);
}

std::string CTL61201(const std::string& schemaFile) { return buildSchemaTables(schemaFile); }
int CTL61201A(const std::string& schemaFile) { return schemaTableCount(schemaFile); }
std::string CTL61201B(const std::string& schemaFile, int tableNumber, SchemaTableKey key) {
  return schemaTableValue(schemaFile, tableNumber, key);
}
std::vector<std::string> CTL61201C(const std::string& schemaFile, int tableNumber) {
  return schemaTableColumns(schemaFile, tableNumber);
}
std::string CTL61201D(const std::string& column, const std::string& typeList, const std::vector<std::string>& maps,
                      ColumnText what) {
  return columnTypeOrWidth(column, typeList, maps, what);
}
std::string CTL61201E(const std::string& column, const std::string& mapFile) {
  return mapFieldWidthText(column, mapFile);
}
std::string CTL61201F(const std::string& text, int n) { return commaColumn(text, n); }

RecordWriterResult CTL61200A(ParserFieldTable& table, const std::vector<SchemaTable>& tables, bool mlFlag,
                             int lineNumber, int lineCount) {
  // mlFlag, lineNumber and lineCount are passed on as given, as they are in CTL61200F.
  return storeParsedRecord(table, tables, mlFlag, lineNumber, lineCount);
}
bool CTL61200C(std::string_view options, TableOptionKeyword which) { return tableOptionNamed(options, which); }
bool CTL61200F(ParserFieldTable& table, const std::vector<std::string>& columns, bool mlFlag, int lineNumber,
               int lineCount, WorkArea& record) {
  // record is a caller-owned work area, and the table is passed by reference.
  return fillDbfRecord(table, columns, mlFlag, lineNumber, lineCount, record);
}
// The table is const and copy is writable, so data flows from table into copy. CTL61200H takes the
// same two arguments and writes the other way.
void CTL61200G(const ParserFieldTable& table, ParserFieldTable& copy) { copyFieldTable(table, copy); }
void CTL61200H(ParserFieldTable& table, const ParserFieldTable& copy) { restoreFieldTable(table, copy); }

std::string CTLD63200B(const std::array<bool, kSchemaTypeCount>& chosen) { return schemaTypeList(chosen); }
std::string CTLD63200G(const std::string& schemaFile, const std::array<bool, kSchemaTypeCount>& chosen,
                       const std::array<std::string, kSchemaTypeCount>& mapFiles,
                       const std::vector<SchemaTable>& tables) {
  // The chosen types and their map files are parallel arrays of kSchemaTypeCount entries each.
  return saveSchema(schemaFile, chosen, mapFiles, tables);
}
std::vector<std::string> CTLD63200O(const std::string& type,
                                    const std::array<std::string, kSchemaTypeCount>& mapFiles) {
  return mapFieldNames(type, mapFiles);
}
std::vector<SchemaTable> CTLD63200K(int tableNumber, std::vector<SchemaTable> tables, const std::string& schemaFile,
                                    TableListEdit edit, const std::string& name, const std::string& typeList,
                                    const std::string& driver, const std::string& dataSetName,
                                    const std::string& server, const std::string& user, const std::string& password) {
  // tables is taken by value and moved on, and the edited list comes back as the result. The
  // connection fields are passed on as given.
  return editSchemaTableList(tableNumber, std::move(tables), schemaFile, edit, name, typeList, driver, dataSetName,
                             server, user, password);
}

std::string CTLD63100A(const std::vector<std::string>& list, int index) { return listItemAt(list, index); }
std::string CTLD63100B(bool loaded, int64_t number, int64_t total, OdbcCount what) {
  // The counts are 64-bit, so counts beyond the range of int pass through unchanged.
  return odbcStatusText(loaded, number, total, what);
}
int64_t CTLD63100C(bool loaded, int64_t record, int64_t total, RecordStep step) {
  // Returns the record number that stepOdbcRecord gives for this step.
  return stepOdbcRecord(loaded, record, total, step);
}
bool CTLD63100D(const std::string& recentListName) { return clearRecentLists(recentListName); }
bool CTL63100A(const std::string& connectionString) { return odbcSelfTest(connectionString); }
int64_t CTL63100B(const std::string& connectionString, const std::string& table) {
  return odbcTestTableRows(connectionString, table);
}
bool CTL63100C(const std::string& driver, const std::string& server, const std::string& user,
               const std::string& password, const std::string& dsn, const std::string& table,
               const std::string& options) {
  return openOdbcTable(driver, server, user, password, dsn, table, options);
}
std::vector<std::string> CTL63100D(bool loaded) { return odbcTableStructure(loaded); }
int64_t CTL63100E(bool loaded, OdbcCount what) { return odbcCount(loaded, what); }
std::vector<std::string> CTL63100F(bool loaded, int64_t record) { return odbcRecordValues(loaded, record); }

std::string CTL61100E(const EnvelopeValues& resolved, const ParserMap& map, bool lineBreaks,
                      const X12OutputSeparators& separators, const std::tm& now) {
  // The time is passed in as a std::tm by the caller rather than read here.
  return envelopeHeaderText(resolved, map, lineBreaks, separators, now);
}
std::string CTL61100F(const EnvelopeValues& resolved, long long templateSegments, bool lineBreaks,
                      const X12OutputSeparators& separators) {
  return envelopeTrailerText(resolved, templateSegments, lineBreaks, separators);
}
int CTLD61100AG(std::string_view xml) { return largestLineLevelCount(xml); }
std::string CTL61100G(const std::vector<SegmentTemplate>& templates, const ParserFieldTable& table,
                      std::size_t recordIndex, std::size_t recordCount, bool lineBreaks,
                      const X12OutputSeparators& separators, TemplateCounters& counters) {
  // counters is passed by reference, so any counts kept in it carry on from one call to the next.
  return expandTemplates(templates, table, recordIndex, recordCount, lineBreaks, separators, counters);
}
std::optional<std::vector<std::string>> CTL61100I(const SegmentTemplate& segmentTemplate,
                                                  const ParserFieldTable& table, int line,
                                                  const X12OutputSeparators& separators, TemplateCounters& counters) {
  return templateElements(segmentTemplate, table, line, separators, counters);
}
std::optional<ConditionalSlot> CTL61100AJ(const std::string& slot, const ParserFieldTable& table, int line,
                                          const X12OutputSeparators& separators) {
  return conditionalSlotElement(slot, table, line, separators);
}
std::string CTL61100H(const ParserFieldTable& table, std::string_view name, int line) {
  return templateFieldValue(table, name, line);
}
std::string CTLD61103(const std::string& productCode, const std::string& type, const std::string& source,
                      const std::string& destination, const std::string& options, const std::string& workingFolder,
                      const std::string& startFolder, RunnerMode mode) {
  // The same packing as CTLD61203 but with RunKind::Conversion and an empty schema string.
  return runRequest({RunKind::Conversion, requestTexts(type, source, destination, options),
                     workingFolder, startFolder, mode, std::string(), productCode});
}
std::string CTL61103D(const std::string& fileName, std::string_view type, bool changeName) {
  return convertedFileName(fileName, type, changeName);
}
// Returns the optional that pathWithoutBlanks gives for the path.
std::optional<std::string> CTLD61101H(std::string_view path) { return pathWithoutBlanks(path); }

}  // namespace qv
