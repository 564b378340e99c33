// PERF: an 837 claim's values are independent of every other claim's, and
// its getters only read the shared table, so blocks of claims are rendered
// by several threads, each with its own values (and caches), and written
// in file order by the calling thread. The CSV and XML writers of an 837
// render this way; the meter moves between rounds.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "export/plan/export_run.h"
#include "export/plan/export_values.h"

namespace qv::exporting {

// Renders the text of units [from, to] onto text with the worker's values;
// returns the number of records rendered.
using RenderUnits =
    std::function<std::size_t(ExportValues& worker, std::size_t from, std::size_t to, std::string& text)>;

// Units 1 to units rendered in blocks, each block's text handed to write in
// file order; run.recordsWritten counts the records.
void renderUnitsInParallel(ExportRun& run, const ExportValues& values, std::size_t units, const RenderUnits& render,
                           const std::function<void(const std::string&)>& write);

}  // namespace qv::exporting
