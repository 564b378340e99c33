// Back to X12: a CSV file in the layout of our CSV output, or an XML file in
// the layout of our XML output, becomes one X12 interchange. Each concept
// has its own file beside this one:
//
//   csv_source.h, xml_source.h   the readers: records by field-table row
//   conversion_source.h          the reader of a run, record by record, with its meter
//   conversion_envelope.h        ISA/GS/ST values: given, the map's, v7.ini's, made
//   template_expansion.h         the map's SEGMENT= templates into segments
//   claim_hierarchy.h            an 837's HL tree rebuilt from flat rows
//   remittance_sets.h            an 835 written one set per payment
//   x12_writing.h                the body record by record, into a staged file
#pragma once

#include "maps/parser_field_table.h"
#include "maps/parser_map.h"
#include "parse/convert/conversion_call.h"

namespace qv {

// Converts the source (CSV or XML) into the destination with the loaded map
// and field table; log lines and errors go into result. The output is
// written whole (replaced, or appended with the merge flag) or not at all.
void convertRecordsToX12(const ParserMap& map, ParserFieldTable table, const ConversionArgs& args,
                         ConversionResult& result);

}  // namespace qv
