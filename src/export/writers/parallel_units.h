// PERF: an 837 or 835 claim's values are independent of every other
// claim's, and their getters only read the shared table, so blocks of
// claims are rendered by several threads, each with its own values (and
// caches), and handed back in file order to the calling thread, which
// writes one block while the next ones are still being rendered. The CSV,
// XML, DBF and ODBC writers of the 837 and the 835 render this way; the
// meter moves as blocks are written.
//
// A run over a file read in pieces (ExportRequest::pieces) renders the
// units of its first piece (the run's table), then those of each following
// piece, on through the same slots: the writer sees one stream of blocks in
// file order and writes them as one output. Each returns the units
// rendered over every piece.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/plan/export_run.h"
#include "export/plan/export_values.h"

namespace qv::exporting {

// Blocks rendered at once: a block's buffers are the caller's, one per
// slot, reused by every block the slot takes.
std::size_t renderSlots();

// Renders units [from, to] of 1..units into the buffers of `slot` with the
// worker's values (on a thread of its own); then the calling thread writes
// the slot's buffers, block after block in file order. `unitBytes`, when
// known, is about what a unit's text weighs: an 835's blocks then hold
// some hundreds of KB each rather than a fixed few claims.
using RenderBlock = std::function<void(std::size_t slot, ExportValues& worker, std::size_t from, std::size_t to)>;
using WriteBlock = std::function<void(std::size_t slot)>;
std::size_t renderBlocksInOrder(const ExportValues& values, std::size_t units, const RenderBlock& render,
                                const WriteBlock& write, std::size_t unitBytes = 0);

// Appends the value of a record's column, read with a worker's values,
// to `cells`.
using RecordCell = std::function<void(ExportValues& worker, std::size_t unit, std::size_t record, std::size_t column,
                                      std::string& cells)>;

// The records of units 1 to units, `width` cells each, read in blocks on
// several threads (a block's cells held in one text, so a block costs about
// what its values weigh); write gets each record's cells in file order.
std::size_t renderRecordsInParallel(const ExportValues& values, std::size_t units, std::size_t width,
                                    const RecordCell& cell,
                                    const std::function<void(const std::vector<std::string_view>& cells)>& write);

// Renders the text of units [from, to] onto text with the worker's values;
// returns the number of records rendered.
using RenderUnits =
    std::function<std::size_t(ExportValues& worker, std::size_t from, std::size_t to, std::string& text)>;

// Units 1 to units rendered in blocks, each block's text handed to write in
// file order; run.recordsWritten counts the records.
std::size_t renderUnitsInParallel(ExportRun& run, const ExportValues& values, std::size_t units,
                                  const RenderUnits& render, const std::function<void(const std::string&)>& write);

}  // namespace qv::exporting
