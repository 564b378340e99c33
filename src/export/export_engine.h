// The export engine: one run turns the claim units of one loaded 837, 835,
// 277 or 271 into one output (CSV, XML, compact XML; the flat layouts with
// option FL), one record per claim unit, with the values of the field list.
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

#include "export/export_options.h"
#include "export/export_request.h"
#include "export/field_catalogue.h"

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
using ExportWorkRunner = std::function<void(const std::function<void()>& work)>;
void setExportWorkRunner(ExportWorkRunner runner);

// The run text's and debug trace's file names.
inline constexpr const char* kTempLog = "temp.log";
inline constexpr const char* kExportLog = "export.log";
inline constexpr const char* kDebugLog = "v7debug.log";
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

// The cleanings of values: CSV turns commas into blanks; XML turns "&",
// "<", ">", a double quote, "*" and control bytes into blanks.
std::string csvCleaned(std::string value);
// A CSV value as RFC 4180 writes it: quoted, its quotes doubled, when it
// holds a double quote, the separator or a line break; else as it is.
bool needsCsvQuotes(std::string_view value, const std::string& separator);
std::string csvQuoted(std::string value, const std::string& separator);
// The same for the value that makes up text from `from` on, in place.
void quoteCsvValue(std::string& text, std::size_t from, const std::string& separator);
std::string xmlCleaned(std::string value);

// The name of the n-th column of an exported DBF table: "F_" and n in
// six digits (F_000001).
std::string dbfExportFieldName(std::size_t n);

// A table of the first n rows of another, over the same buffer.
SegmentTable firstRows(const SegmentTable& table, std::size_t n);

// The fill step of the flat XML record, written before the payee name, the
// patient and insured names, MIA, MOA and the claim and service REFs: after
// the payee's NM1*TT the empty elements (each ended by CR LF) of catalogue
// rows 31 to 52, after an MOA those of rows 36 to 52, after any other
// segment nothing. Rows without a name give no element.
enum class FlatFillAfter { Other, PayeeTt, Moa };
std::string flatXmlFill(const FieldCatalogue& catalogue, FlatFillAfter previous);

// The XML declaration and envelope opening, each ended by CR LF.
std::string xmlDeclaration(const std::string& encoding);

}  // namespace qv::exporting
