// The export engine: one run turns the claim units of one loaded 837, 835,
// 277 or 271 into one output (CSV, XML, compact XML, DBF, ODBC; the flat
// layouts with option FL), one record per claim unit, with the values of
// the field list. It plans the run once (export/plan/export_run.h: the
// options, the settings, the output, the questions answered), hands it to
// the writer of its form (export/writers/export_writer.h) and keeps the
// logs.
//
//   ExportRequest request{...};       // format, table, fields, folder
//   ExportOutcome o = runExport(request);
//
// A run reads v7.ini and separate.dat of the request's folder, names the
// output (the file dialog, or slots 3 and 5 of a batch request), asks
// before replacing a file (interactive runs only), writes through the
// writer of the type and format, and keeps its run text in "temp.log" and
// its trace in v7debug.log of that folder. beginExportLog and endExportLog
// wrap an interactive "Begin" and fold the run texts into "export.log".
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/slot.h"
#include "export/fields/field_catalogue.h"
#include "export/plan/export_options.h"
#include "export/plan/export_request.h"
#include "export/writers/export_trace.h"  // kDebugLog
#include "export/writers/flat_layout.h"
#include "export/writers/value_text.h"

namespace qv::exporting {

struct ExportOutcome {
  std::filesystem::path output;  // "" when the run wrote nothing
  std::size_t claimUnits = 0;
  std::size_t recordsWritten = 0;
  bool written = false;
};
ExportOutcome runExport(const ExportRequest& request);
// How many runs this process has started, and how many outputs they
// wrote: a batch request compares them before and after to find that no
// export ran (a run that writes nothing says why itself).
std::size_t exportRunsStarted();
std::size_t exportOutputsWritten();

// How a run does its writing, once its questions (output name, replacing a
// file, the ODBC destination) are answered: in place unless a runner is
// set. The desktop sets one that writes on a worker thread while the
// windows repaint and the meter moves; the writers reach the user only
// through ui(), which that runner answers on the GUI thread. nullptr
// restores writing in place.
using ExportWorkRunner = WorkRunner;
void setExportWorkRunner(ExportWorkRunner runner);

// The run text's and debug trace's file names.
inline constexpr const char* kTempLog = "temp.log";
inline constexpr const char* kExportLog = "export.log";
inline constexpr const char* kMapLog = "v7map.log";
inline constexpr const char* kSeparatorFile = "separate.dat";
inline constexpr const char* kSettingsFile = "v7.ini";

// "temp.log" started afresh (v7debug.log erased) with the log's header.
void beginExportLog(const std::string& productCode, const std::filesystem::path& folder);
// "export.log" made of "temp.log", the map log and the debug log, which
// are erased.
void endExportLog(const std::string& productCode, const std::filesystem::path& folder);

// The field separator of CSV outputs: a comma, or the whole content of
// separate.dat in the folder (its trailing CR and LF dropped).
std::string exportSeparator(const std::filesystem::path& folder);

// A table of the first n rows of another, over the same buffer.
SegmentTable firstRows(const SegmentTable& table, std::size_t n);

}  // namespace qv::exporting
