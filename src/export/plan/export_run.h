// One export run, planned: the request, and what was read and decided once
// at its start (the options, the v7.ini settings, the separator, the header,
// the output, whether an ODBC table's rows are replaced), with the texts
// the run collects as it writes. The engine makes the plan; every writer
// reads its options from here and nowhere else.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "export/plan/export_options.h"
#include "export/plan/export_request.h"

namespace qv::exporting {

// Values longer than their column, cut to it: counted, the first few
// places kept for the message at the end of an interactive run.
struct CutValues {
  std::size_t count = 0;
  std::vector<std::string> places;  // "FIELD in record n"
  // The value cut to width (and counted) when longer.
  std::string fit(std::string value, std::size_t width, std::string_view field, std::size_t record);
  void note(std::string_view field, std::size_t record);
  // The run text's line, "" when nothing was cut.
  std::string runTextLine() const;
  // What the user is told at the end of an interactive run.
  std::string message(const std::filesystem::path& output) const;
};

struct ExportRun {
  const ExportRequest& request;  // its field list reloaded when MAP= named a map
  ExportOptions options;
  ExportSettings settings;
  std::string separator = ",";
  std::string headerFlag;
  std::filesystem::path output;
  std::string runText;
  std::string trace;
  std::size_t recordsWritten = 0;
  // Set once an 835 CSV run has written out a trace grown past
  // kTraceLimit: the run collects no further trace lines.
  bool traceStopped = false;
  // Set by a writer that stops the run before it logs anything (a DBF name
  // whose "a_" form is taken): no run text, no trace, no file named.
  bool endsWithoutLogs = false;
  // An ODBC table the user agreed to overwrite: its rows are replaced.
  bool replaceRows = false;
  // Values cut to their column: how many, and where the first were.
  CutValues cuts{};

  bool header() const { return headerFlag.starts_with("HO"); }
  ExportSetType type() const { return exportSetTypeOf(request.setType); }
};

// How long an 835 CSV run's trace may grow before it is written out and
// collection stops: the run traces every field of every claim.
inline constexpr std::size_t kTraceLimit = 1000000;

}  // namespace qv::exporting
