// The DBF writer: one table row per record, columns F_000001 ... of the
// catalogue widths (12 for a name the catalogue lacks). The structure is
// built in memory; no work table is left in the working folder.
#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>
#include <vector>

#include "export/fields/field_catalogue.h"
#include "export/plan/export_values.h"
#include "export/writers/dbf_naming.h"
#include "export/writers/export_writer.h"
#include "export/writers/parallel_units.h"
#include "export/writers/value_text.h"
#include "platform/dbf/dbf_table.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv::exporting {
namespace {

constexpr int kDefaultWidth = 12;
constexpr std::size_t kCatalogueColumns = 255;

struct DbfColumn {
  std::string field;  // the export field it holds ("" skips it)
  FieldInfo info;
};

// 837 and 835: a column per entry of the field list; 277 and 271: per row
// of the type's catalogue.
std::vector<DbfColumn> columnsOf(ExportRun& run, ExportSetType type) {
  const FieldCatalogue catalogue =
      fullCatalogue({run.request.setType, run.request.claimType, false, run.request.folder});
  std::vector<DbfColumn> columns;
  auto add = [&](const std::string& field, int width) {
    DbfColumn c;
    c.field = field;
    c.info.name = dbfExportFieldName(columns.size() + 1);
    c.info.type = 'C';
    c.info.width = dbfColumnWidth(width);
    columns.push_back(std::move(c));
  };
  if (type == ExportSetType::Claims837 || type == ExportSetType::Remittances835) {
    run.trace += std::string(" - DBF Field List") + kCrLf;
    const std::size_t n = std::min<std::size_t>(run.request.fields.size(), kDbfMaxFields);
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& name = run.request.fields[i];
      const ExportFieldDefinition row = rowOfName(name, catalogue);
      add(name, row.empty() ? kDefaultWidth : row.width);
      run.trace += " - " + columns.back().info.name + " = " + name + kCrLf;
    }
  } else {
    std::size_t limit = kCatalogueColumns;
    if (type == ExportSetType::Eligibility271)
      limit = static_cast<std::size_t>(std::clamp<long>(run.settings.dbfFieldCount, 0, kDbfMaxFields));
    for (std::size_t i = 0; i < catalogue.size() && columns.size() < limit; ++i)
      add(catalogue[i].name, catalogue[i].width);
  }
  return columns;
}

class DbfWriter : public ExportWriter {
 public:
  bool write(ExportRun& run) override {
    ExportValues values(run.request);
    type_ = values.type();
    if (type_ != ExportSetType::Claims837 && !dbfNameWithoutLeadingDigit(run)) return false;
    const std::filesystem::path output = run.output;
    columns_ = columnsOf(run, type_);
    if (!open(output)) return false;
    std::size_t units = values.unitCount();
    if (type_ == ExportSetType::Claims837 || type_ == ExportSetType::Remittances835) {
      units = writeClaimsInParallel(run, values, units);
    } else {
      std::string text;
      std::vector<std::string_view> cells(static_cast<std::size_t>(columnCount_));
      for (std::size_t unit = 1; unit <= units && !failed_; ++unit) {
        const std::size_t records = values.recordCount(unit);
        for (std::size_t record = 1; record <= records && !failed_; ++record) {
          std::vector<std::size_t> ends;
          text.clear();
          for (std::size_t c = 0; c < cells.size(); ++c) {
            appendCell(values, unit, record, c, text);
            ends.push_back(text.size());
          }
          for (std::size_t c = 0, begin = 0; c < cells.size(); begin = ends[c++])
            cells[c] = std::string_view(text).substr(begin, ends[c] - begin);
          writeRow(run, cells);
        }
        moveMeter(unit, units);
      }
    }
    const std::string error = table_->lastError();
    const bool ok = !failed_ && !table_->writeFailed() && table_->flush();
    table_->close();
    if (!ok) {
      ui().alert(output.string() + " could not be written completely: " + error);
      return false;
    }
    run.runText += fileTypeLines(run, units);
    run.runText += run.cuts.runTextLine();
    return true;
  }

 private:
  bool byCatalogue() const { return type_ == ExportSetType::Statuses277 || type_ == ExportSetType::Eligibility271; }

  // 837 and 835 replace the table; 277 and 271 add to one that exists.
  bool open(const std::filesystem::path& output) {
    std::vector<FieldInfo> fields;
    for (const DbfColumn& c : columns_) fields.push_back(c.info);
    const bool appendTo = byCatalogue() && isRegularFile(output);
    DbfStatus status;
    table_ = appendTo ? DbfTable::open(output, status) : DbfTable::create(output, fields, status);
    if (!table_ || !status.ok()) {
      ui().alert(output.string() + " cannot be written: " + status.message);
      return false;
    }
    columnCount_ = std::min(table_->fieldCount(), static_cast<int>(columns_.size()));
    return true;
  }

  // Appends the text a column of a record holds (nothing for none).
  void appendCell(ExportValues& values, std::size_t unit, std::size_t record, std::size_t c, std::string& text) const {
    const DbfColumn& column = columns_[c];
    if (column.field.empty()) return;
    const std::size_t at = text.size();
    if (byCatalogue()) {
      const FieldValue v = values.valueOfName(unit, record, column.field, ValueUse::WithoutRunValue);
      if (trimBlanks(v.text).empty()) return;
      text += v.text;
    } else {
      values.appendValue(unit, record, c, ValueUse::WithoutRunValue, text);
    }
    std::replace(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), ',', ' ');  // as csvCleaned
  }

  // PERF: the 837's and 835's records are laid out whole (flag, then each
  // cell cut or padded to its column) in blocks of claims on several
  // threads; the writing thread notes the cut cells and adds each block's
  // records to the table at once, in file order. Returns the claims written
  // over every piece.
  std::size_t writeClaimsInParallel(ExportRun& run, ExportValues& values, std::size_t units) {
    std::vector<std::size_t> widths;
    std::size_t recordLength = 1;
    for (int c = 1; c <= columnCount_; ++c) {
      widths.push_back(static_cast<std::size_t>(table_->field(c).width));
      recordLength += widths.back();
    }
    if (recordLength != table_->recordLength()) return writeCellsInParallel(run, values, units);
    // A cache line a slot: render threads append to neighbouring slots at once.
    struct alignas(64) Records {
      std::string bytes;
      std::size_t count = 0;
      std::vector<std::pair<std::size_t, std::size_t>> cuts;  // record of the block, column
    };
    std::vector<Records> blocks(renderSlots());
    // An 835 claim's record is a blank one with the cells its getters may
    // answer written over their columns (a cell no getter answers is blank).
    const bool remits = type_ == ExportSetType::Remittances835;
    std::vector<std::size_t> starts;
    for (std::size_t c = 0, at = 1; c < widths.size(); at += widths[c++]) starts.push_back(at);
    return renderBlocksInOrder(
        values, units,
        [&](std::size_t slot, ExportValues& worker, std::size_t from, std::size_t to) {
          Records& records = blocks[slot];
          records.bytes.clear();
          records.cuts.clear();
          records.count = 0;
          for (std::size_t unit = from; unit <= to && remits; ++unit, ++records.count) {
            const std::size_t record = records.bytes.size();
            records.bytes.append(recordLength, ' ');
            for (const std::size_t c : worker.remitAnsweredFields(unit)) {
              if (c >= widths.size()) break;
              std::string text;
              appendCell(worker, unit, 1, c, text);
              if (text.size() > widths[c]) {
                records.cuts.emplace_back(records.count, c);
                text.resize(widths[c]);
              }
              records.bytes.replace(record + starts[c], text.size(), text);
            }
          }
          for (std::size_t unit = from; unit <= to && !remits; ++unit)
            for (std::size_t record = 1, n = worker.recordCount(unit); record <= n; ++record, ++records.count) {
              records.bytes += ' ';
              for (std::size_t c = 0; c < widths.size(); ++c) {
                const std::size_t at = records.bytes.size();
                appendCell(worker, unit, record, c, records.bytes);
                const std::size_t length = records.bytes.size() - at;
                if (length > widths[c]) {
                  records.cuts.emplace_back(records.count, c);
                  records.bytes.resize(at + widths[c]);
                } else {
                  records.bytes.append(widths[c] - length, ' ');
                }
              }
            }
        },
        [&](std::size_t slot) {
          const Records& records = blocks[slot];
          if (failed_ || records.count == 0) return;
          if (!table_->appendRecords(records.bytes)) {
            failed_ = true;
            return;
          }
          for (const auto& [record, c] : records.cuts) run.cuts.note(columns_[c].field, run.recordsWritten + record + 1);
          run.recordsWritten += records.count;
        },
        recordLength);
  }

  // The same cell by cell, for a table whose records are laid out other
  // than its columns say.
  std::size_t writeCellsInParallel(ExportRun& run, ExportValues& values, std::size_t units) {
    return renderRecordsInParallel(
        values, units, static_cast<std::size_t>(columnCount_),
        [&](ExportValues& worker, std::size_t unit, std::size_t record, std::size_t c, std::string& text) {
          appendCell(worker, unit, record, c, text);
        },
        [&](const std::vector<std::string_view>& cells) {
          if (!failed_) writeRow(run, cells);
        });
  }

  // One record: the cells of its columnCount_ columns.
  void writeRow(ExportRun& run, const std::vector<std::string_view>& cells) {
    if (!table_->appendBlank()) {
      failed_ = true;
      return;
    }
    for (int c = 0; c < columnCount_; ++c) {
      const std::string_view text = cells[static_cast<std::size_t>(c)];
      if (text.empty()) continue;
      if (text.size() > static_cast<std::size_t>(table_->field(c + 1).width))
        run.cuts.note(columns_[static_cast<std::size_t>(c)].field, run.recordsWritten + 1);
      if (!table_->put(c + 1, text)) {
        failed_ = true;
        return;
      }
    }
    ++run.recordsWritten;
  }

  ExportSetType type_ = ExportSetType::Other;
  std::vector<DbfColumn> columns_;
  std::unique_ptr<DbfTable> table_;
  int columnCount_ = 0;
  bool failed_ = false;
};

}  // namespace

int dbfColumnWidth(int catalogueWidth) {
  return std::clamp(catalogueWidth > 0 ? catalogueWidth : kDefaultWidth, 1, 254);
}

bool dbfNameWithoutLeadingDigit(ExportRun& run) {
  const std::string base = run.output.filename().string();
  if (base.empty() || !std::isdigit(static_cast<unsigned char>(base.front()))) return true;
  run.output = run.output.parent_path() / ("a_" + base);
  if (!isRegularFile(run.output)) return true;
  ui().alert(kDbfNameError);
  run.endsWithoutLogs = true;
  return false;
}

std::unique_ptr<ExportWriter> dbfWriter() { return std::make_unique<DbfWriter>(); }

}  // namespace qv::exporting
