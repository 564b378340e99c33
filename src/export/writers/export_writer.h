// The writers of an export: one per output form behind one interface. The
// engine plans the run (export/plan/export_run.h), picks the writer of its
// set type, format and options, and hands it the run; the writer reads the
// claim units' values (export/plan/export_values.h), lays them out and
// writes them record by record.
//
//   std::unique_ptr<ExportWriter> writer = exportWriterFor(run);
//   bool written = writer && writer->write(run);
//
// The writers of CSV, XML and the compact XML are csv_writer.cpp and
// xml_writer.cpp; DBF dbf_writer.cpp; ODBC odbc_writer.cpp; the flat
// layouts of option FL flat_layout.cpp, which walks one column table.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "export/plan/export_run.h"

namespace qv::exporting {

class ExportWriter {
 public:
  virtual ~ExportWriter() = default;
  // Writes the run's output; false (the user told why) when it wrote none.
  virtual bool write(ExportRun& run) = 0;
};

// The writer of the run's set type, format and options; nullptr for a
// pairing that writes nothing (an 837 flat layout, the letters E and F).
std::unique_ptr<ExportWriter> exportWriterFor(const ExportRun& run);

// The writers, one per form.
std::unique_ptr<ExportWriter> csvWriter();
std::unique_ptr<ExportWriter> xmlWriter();
std::unique_ptr<ExportWriter> compactXmlWriter();
std::unique_ptr<ExportWriter> dbfWriter();
std::unique_ptr<ExportWriter> odbcWriter();
std::unique_ptr<ExportWriter> flatCsvWriter();
std::unique_ptr<ExportWriter> flatXmlWriter();
std::unique_ptr<ExportWriter> flatDbfWriter();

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

// The run text's lines of a written output: " File Type = " and
// " Claim Count = ".
std::string fileTypeLines(const ExportRun& run, std::size_t units);

// The meter moved to unit of count.
void moveMeter(std::size_t done, std::size_t count);

}  // namespace qv::exporting
