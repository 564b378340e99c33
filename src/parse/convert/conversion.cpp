/*
 * Converts one CSV or XML source into one X12 interchange file. It checks that the source exists
 * and a destination is named, then opens the source reader, which also hands back the first record
 * and the envelope values the source gives. It then resolves and completes the envelope, picks the
 * output separators and blanks those separators out of the envelope values. The header, the body
 * and the trailer are written in that order into a StagedOutput, and only the final commit puts
 * them at the destination. Every error path logs its error and returns before that commit, and
 * result.records is set only after a successful commit.
 */
#include "parse/convert/conversion.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "parse/convert/conversion_envelope.h"
#include "parse/convert/conversion_source.h"
#include "parse/convert/convert_text.h"
#include "parse/convert/x12_writing.h"
#include "platform/files/files.h"

namespace qv {

namespace fs = std::filesystem;
using convert_text::blank;

namespace {

// A source that exists (its file into source) and a destination named;
// false after an error.
bool sourceAndDestinationGiven(const ConversionArgs& args, ResolvedUserPath& source, ConversionLog& log) {
  // Resolution runs only for a non-blank name, and on the trimmed text. The log still repeats
  // args.source as the request gave it.
  if (!blank(args.source)) source = resolveUserPathWithInfo(trimBlanks(args.source));
  // A blank name leaves source default-constructed, so blankness is tested again here.
  // isRegularFile also rejects a missing path or a directory.
  if (blank(args.source) || !source.isRegularFile()) {
    log.error("<ERROR> Source File NOT Present : " + args.source);
    return false;
  }
  if (blank(args.destination)) {
    log.error("<ERROR> No destination file for the X12 output");
    return false;
  }
  return true;
}

// The last line of a conversion that wrote its file.
std::string writtenLine(const std::string& destination, std::size_t records, const InterchangeBody& body) {
  // The record count always appears; what follows depends on how many sets the body wrote.
  const std::string head = "X12 file written : " + destination + " (" + std::to_string(records) + " records, ";
  if (body.sets() > 1) return head + std::to_string(body.sets()) + " sets)";
  // With one set, two is added to the body's segment count, as SE01 is in envelopeTrailerText: 40
  // body segments log as "42 segments in the set".
  return head + std::to_string(body.segments() + 2) + " segments in the set)";
}

}  // namespace

void convertRecordsToX12(const ParserMap& map, ParserFieldTable table, const ConversionArgs& args,
                         ConversionResult& result) {
  ConversionLog log{result};
  ResolvedUserPath sourceFile;
  if (!sourceAndDestinationGiven(args, sourceFile, log)) return;
  // The size comes from the stat taken while resolving, so the CSV reader needs no second look at
  // the file.
  OpenedSource source = openConversionSource(
      args, sourceFile.path, static_cast<std::uint64_t>(sourceFile.info.st_size), table, log);
  // A null reader means openConversionSource has already logged why.
  if (!source.records) return;
  std::optional<EnvelopeValues> envelope = conversionEnvelope(map, source.given, args.source, log);
  if (!envelope) return;
  // This must run before cleaning and before the header, because it can rewrite ISA11 and fixes
  // the repetition separator that cleaning blanks out.
  const X12OutputSeparators separators = outputSeparators(map, *envelope, log);
  std::vector<CleanedValue> cleaned;
  cleanEnvelopeValues(*envelope, separators, &cleaned);

  StagedOutput out(resolveUserPath(std::string(trimBlanks(args.destination))));
  if (!out.ok()) {
    log.error("<ERROR> X12 file could not be written : " + args.destination);
    return;
  }
  out.write(envelopeHeaderText(*envelope, map, args.lineBreaks, separators, envelopeNow()));
  InterchangeBody body(map, table, *envelope, separators, args.lineBreaks, cleaned);
  // The first record, already read at open, is moved in and written first; body.write reads the
  // rest from the source.
  const std::size_t count = body.write(*source.records, std::move(source.first), out, args.meterMode);
  // A read error part-way through returns before the trailer and the commit.
  if (!source.records->error().empty()) {
    log.error(source.records->error() + " ; nothing written : " + args.source);
    return;
  }
  // For XML the record count was already logged when the source was opened.
  if (!args.fromXml) log.line("Total CSV Record Count=" + std::to_string(count));
  out.write(body.trailer());
  for (const std::string& w : body.warnings()) log.line(w);
  for (const CleanedValue& c : cleaned)
    log.line("Value cleaned of a separator or terminator : " + c.field + " = " + c.value);
  std::error_code ec;
  // merge chooses between appending to and replacing the destination; ec carries the reason into
  // the log.
  if (!out.commit(args.merge, ec)) {
    log.error("<ERROR> X12 file could not be written : " + args.destination + " (" + ec.message() + ")");
    return;
  }
  result.records = count;
  log.line(writtenLine(args.destination, count, body));
}

}  // namespace qv
