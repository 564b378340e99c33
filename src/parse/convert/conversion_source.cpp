#include "parse/convert/conversion_source.h"

#include <system_error>
#include <utility>

#include "parse/convert/convert_text.h"
#include "parse/records/record_output.h"
#include "platform/files/files.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The XML source read whole, the table grown for ML, and the first claim;
// false after an error reading the file (logged).
bool openXml(const ConversionArgs& args, const fs::path& path, ParserFieldTable& table, ConversionLog& log,
             OpenedSource& opened, bool& any) {
  std::string text;
  std::error_code ec;
  if (!readWholeFile(path, text, ec)) {
    log.error("<ERROR> Source File could not be read : " + args.source + " (" + ec.message() + ")");
    return false;
  }
  if (args.multiLine)
    if (const int lines = largestLineLevelCount(text); lines > 1) table = repeatLineBlock(table, lines);
  auto xml = std::make_unique<XmlConversionSource>(std::move(text), table);
  opened.given = xml->envelope();
  if (xml->error().empty()) log.line("Total XML Record Count=" + std::to_string(xml->count()));
  opened.records = std::move(xml);
  any = opened.records->next(opened.first);
  return true;
}

// The CSV source and its first record, whose envelope columns give the
// envelope values; false when the file cannot be opened (logged).
bool openCsv(const ConversionArgs& args, const fs::path& path, std::uint64_t size, const ParserFieldTable& table,
             ConversionLog& log, OpenedSource& opened, bool& any) {
  auto csv = std::make_unique<CsvConversionSource>(path, size, table);
  if (!csv->opened()) {
    log.error("<ERROR> Source File could not be read : " + args.source);
    return false;
  }
  any = csv->next(opened.first);
  if (csv->headerSkipped()) log.line("CSV header line skipped : " + args.source);
  if (any) opened.given = envelopeOfRecord(opened.first, table);
  opened.records = std::move(csv);
  return true;
}

}  // namespace

OpenedSource openConversionSource(const ConversionArgs& args, const fs::path& path, std::uint64_t size,
                                  ParserFieldTable& table, ConversionLog& log) {
  OpenedSource opened;
  bool any = false;
  const bool read = args.fromXml ? openXml(args, path, table, log, opened, any)
                                 : openCsv(args, path, size, table, log, opened, any);
  if (!read) return {};
  if (!opened.records->error().empty()) {
    log.error(opened.records->error() + " : " + args.source);
    return {};
  }
  if (!any) {
    log.error("<ERROR> No records to convert : " + args.source);
    return {};
  }
  return opened;
}

}  // namespace qv
