// One export run as its writers see it: the request, the options and
// settings read at its start, the output and the texts it collects.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_options.h"
#include "export/export_request.h"
#include "export/export_values.h"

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
  const ExportRequest& request;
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
};

// How long an 835 CSV run's trace may grow before it is written out and
// collection stops: the run traces every field of every claim.
inline constexpr std::size_t kTraceLimit = 1000000;

// The time of day as the trace stamps its lines ("14:05:09").
std::string traceClock();

// The output file of a writer: created empty or appended to, written record
// by record through one open stream, closed once.
class ExportFile {
 public:
  enum class Mode { Create, Append };
  // False (and the user told) when the file cannot be opened.
  bool open(const std::filesystem::path& path, Mode mode);
  void write(std::string_view bytes) { stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); }
  // False (and the user told) when a write failed.
  bool close();

 private:
  std::filesystem::path path_;
  std::ofstream stream_;
};

// The writers. Each returns false when it wrote no file.
bool writeCsv(ExportRun& run, ExportValues& values);
bool writeXml(ExportRun& run, ExportValues& values);
bool writeCompactXml(ExportRun& run, ExportValues& values);
bool writeDbf(ExportRun& run, ExportValues& values);
bool writeFlatCsv(ExportRun& run);
bool writeFlatDbf(ExportRun& run);
bool writeFlatXml(ExportRun& run);
bool writeOdbc(ExportRun& run, ExportValues& values);

// The run text's lines of a written output: " File Type = " and
// " Claim Count = ".
std::string fileTypeLines(const ExportRun& run, std::size_t units);

// The meter moved to unit of count.
void moveMeter(std::size_t done, std::size_t count);

}  // namespace qv::exporting
