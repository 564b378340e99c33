/*
 * Chooses the writer for a run's format and flat option, and holds helpers the writers share.
 * ExportFile opens and closes an output file and reports failures through ui alerts. fileTypeLines
 * builds the run-text summary, and moveMeter limits progress updates to about one per percent.
 */
#include "export/writers/export_writer.h"

#include <algorithm>

#include "base/progress_meter.h"
#include "export/writers/value_text.h"
#include "platform/kit/ui.h"

namespace qv::exporting {

std::unique_ptr<ExportWriter> exportWriterFor(const ExportRun& run) {
  const ExportSetType type = run.type();
  // Every type except the 837 counts here; a null result means the format and type have no writer.
  const bool remitOrStatus = type != ExportSetType::Claims837;
  const bool flat = run.options.flat;
  switch (run.request.format) {
    case ExportFormat::Csv:
      // An 835 with SL keeps its service-line rows.
      if (flat && type == ExportSetType::Remittances835 && run.options.serviceLines) return csvWriter();
      if (flat) return remitOrStatus ? flatCsvWriter() : nullptr;  // the 837 has no flat layout
      return csvWriter();
    case ExportFormat::Xml:
      if (flat) return remitOrStatus ? flatXmlWriter() : nullptr;
      return xmlWriter();
    case ExportFormat::CompactXml: return type == ExportSetType::Claims837 ? compactXmlWriter() : nullptr;
    case ExportFormat::Dbf: return flat && remitOrStatus ? flatDbfWriter() : dbfWriter();
    case ExportFormat::Odbc: return odbcWriter();
    default: return nullptr;
  }
}

bool ExportFile::open(const std::filesystem::path& path, Mode mode) {
  path_ = path;
  std::error_code ec;
  // A symbolic link is refused before opening. Given an error code, is_symlink returns false when
  // the path cannot be checked, so opening goes ahead.
  if (std::filesystem::is_symlink(path, ec)) {
    ui().alert(path.string() + " cannot be written: it is a symbolic link.");
    return false;
  }
  // Append keeps the existing content for a merge; Create truncates it.
  stream_.open(path, std::ios::binary | (mode == Mode::Append ? std::ios::app : std::ios::trunc));
  if (!stream_) {
    ui().alert(path.string() + " cannot be written.");
    return false;
  }
  return true;
}

bool ExportFile::close() {
  // Flushing before the state check makes a late write error count against ok.
  stream_.flush();
  const bool ok = static_cast<bool>(stream_);
  stream_.close();
  if (!ok) ui().alert(path_.string() + " could not be written completely.");
  return ok;
}

std::string fileTypeLines(const ExportRun& run, std::size_t units) {
  return " File Type = " + run.request.setType + " " + kCrLf + " Claim Count = " + std::to_string(units) + kCrLf;
}

void moveMeter(std::size_t done, std::size_t count) {
  // The meter moves per percent, not per record: a big file has a
  // hundred thousand claims.
  if (count == 0) return;
  // With 250000 claims the step is 2500, so the meter moves at 2500, 5000, and so on, and at the
  // last claim. With 50 claims the step is 1, so it moves on every claim.
  const std::size_t step = std::max<std::size_t>(1, count / 100);
  if (done % step == 0 || done == count) setProgressMeter(100.0 * static_cast<double>(done) / static_cast<double>(count));
}

}  // namespace qv::exporting
