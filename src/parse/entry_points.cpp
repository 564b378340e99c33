#include "parse/entry_points.h"

#include <utility>

namespace qv {

namespace fs = std::filesystem;

// ---- Parse engine

std::string CTL61100A(const ParseEngineArgs& args) { return runParseEngine(args).log; }

std::string CTL61100K(const fs::path& source, bool traceToFile) { return detectGuideCode(source, traceToFile); }
std::string CTL61100Y(std::string_view gs08) { return mapOfGuideCode(gs08); }
std::string CTLD61100AE(const fs::path& source, const std::string& currentMap,
                        const std::optional<std::vector<SchemaTable>>& tables, const fs::path& schemaFile) {
  return mapFromSchemaTransactions(source, currentMap, tables, schemaFile);
}
std::string CTL61100M(std::string_view segment, int n, char elementSeparator) {
  return std::string(SegmentView(segment, elementSeparator).elementOrBlankTail(n - 1));
}

int CTL61100AA(const fs::path& source, char terminator, char elementSeparator,
               const std::vector<std::string>& recordKey, const std::vector<std::string>& lineKey) {
  return mostLinesInOneRecord(source, terminator, elementSeparator, recordKey, lineKey);
}
ParserFieldTable CTL61100Z(const ParserFieldTable& table, int count) { return repeatLineBlock(table, count); }

FileReadResult CTL61100X(const fs::path& file, std::size_t chunkSize) { return readFileInChunks(file, chunkSize); }

void CTL61100B(ParserFieldTable& table, std::string_view segment, char elementSeparator, char subElementSeparator,
               int lineNumber, const RecentSegments& recent) {
  matchSegment(table, segment, elementSeparator, subElementSeparator, lineNumber, recent);
}
std::string CTL61100D(std::string_view element, char subElementSeparator, int k) {
  return std::string(SegmentView::piece(element, subElementSeparator, k));
}
bool CTL61100T(const RecentSegments& recent, std::string_view previousSegment, std::string_view previousQualifier,
               int previousQualifierPosition, char elementSeparator, SegmentView& slotView) {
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
  return runLookupScript(script, taken, segment, baseDir);
}

RecordOutputResult CTL61100C(ParserFieldTable& table, const ParseRequest& request, const std::string& destination,
                             const std::vector<SchemaTable>& tables, const std::optional<std::string>& sourceFile,
                             const std::optional<std::string>& destinationFile) {
  return writeOneRecord(table, request, destination, tables, sourceFile, destinationFile);
}
std::string CTL61100Q(const std::string& fileName, const std::string& extension, bool keepName) {
  return withExtension(fileName, extension, keepName);
}
std::vector<std::string> CTL61100W(const std::string& item, std::vector<std::string> list) {
  return appendedList(item, std::move(list));
}
std::vector<std::string> CTL61100W(const std::vector<std::string>& items, std::vector<std::string> list) {
  return appendedList(items, std::move(list));
}

int CTL61100L(std::string_view options, int n) { return startOffsetFlag(options, n); }
std::string CTL61100R(bool store, bool /*read: the value is returned either way*/, const std::string& value) {
  return seriesValue(store, value);
}
std::string CTL61100O(std::string_view text, std::string_view part) { return partIfContained(text, part); }
ParserFieldTable CTL61100AC(ParserFieldTable table, std::string_view segmentId) {
  return clearSegmentValues(std::move(table), segmentId);
}

}  // namespace qv
