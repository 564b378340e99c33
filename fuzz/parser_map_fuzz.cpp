// Parser maps read from bytes and written back, as the Mapping Tool saves
// them: the map read again from its own written bytes must be the same map,
// a FIELD= or SEGMENT= row written back through its row text must read as
// the same row, and the field table and the run checks must take any map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "maps/parser_field_table.h"
#include "maps/parser_map.h"

namespace {

bool sameMapContent(const qv::ParserMap& a, const qv::ParserMap& b) {
  return a.lines == b.lines && a.fields == b.fields && a.segments == b.segments && a.screens == b.screens &&
         a.transactionType == b.transactionType && a.version == b.version && a.keyField == b.keyField &&
         a.keyHeaderField == b.keyHeaderField && a.keyLineField == b.keyLineField &&
         a.keyTrailerField == b.keyTrailerField && a.keyDocField == b.keyDocField && a.envelope == b.envelope;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
  const qv::ParserMapResult read = qv::parseMap(qvfuzz::asText(data, size), "fuzz.cfg");
  if (!read.ok()) return 0;
  const qv::ParserMap& map = read.map;

  (void)qv::mapRunErrors(map, "fuzz.cfg");
  qv::ParserFieldTable table = qv::placeMapFields(map);
  qv::rebuildFieldTableLists(table);

  // Every row written back through its own row text (as the Mapping Tool
  // writes an edited row), the other lines as they were.
  qv::ParserMap rewritten;
  for (const qv::MapLine& line : map.lines) {
    if (line.kind == qv::MapLineKind::Field)
      qv::appendMapLine(rewritten, qv::fieldLineText(map.fields[line.item]));
    else if (line.kind == qv::MapLineKind::Segment)
      qv::appendMapLine(rewritten, qv::segmentLineText(map.segments[line.item]));
    else
      qv::appendMapLine(rewritten, line.text);
  }
  if (rewritten.fields != map.fields || rewritten.segments != map.segments) std::abort();

  // Written whole (the map's own bytes, as the Mapping Tool saves a map)
  // and opened again: the same map.
  qvfuzz::resetWorkFolder();
  std::string error;
  if (!qv::writeParserMap("saved.cfg", map, error)) std::abort();
  const std::shared_ptr<const qv::ParserMapResult> opened = qv::readKeptParserMap("saved.cfg");
  if (!opened->ok() || !sameMapContent(map, opened->map)) std::abort();
  // Opened again: the map kept from the first reading, handed out as a copy.
  const qv::ParserMapResult kept = qv::readParserMap("saved.cfg");
  if (!kept.ok() || !sameMapContent(map, kept.map)) std::abort();
  // The reader keeps the maps it read: emptied, so no input finds the map
  // of another and the allocations of an input balance (libFuzzer runs an
  // input again, looking for a leak, when they do not).
  qv::forgetReadParserMaps();
  return 0;
}
