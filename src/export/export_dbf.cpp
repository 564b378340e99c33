// The DBF export writer: one table row per record, columns F_000001 ... of
// the catalogue widths (12 for a name the catalogue lacks). The structure
// is built in memory; no work table is left in the working folder.
#include <algorithm>
#include <array>
#include <string_view>
#include <cctype>
#include <cstdio>

#include "export/export_engine.h"
#include "export/export_run.h"
#include "export/export_tables.h"
#include "export/field_catalogue.h"
#include "platform/dbf/dbf_table.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "remits/remit_scan.h"
#include "x12/segment_view.h"

namespace qv::exporting {
namespace {

// Trace lines in this file end with CR LF, matching the other log text.
constexpr const char* kCrLf = "\r\n";
constexpr int kDefaultWidth = 12;
// The upper limit on the number of columns a 277 table takes from its catalogue. A 271 table uses
// the dbfFieldCount setting instead.
constexpr std::size_t kCatalogueColumns = 255;

struct DbfColumn {
  std::string field;  // the export field it holds ("" skips it)
  FieldInfo info;
};

// A width of zero or below falls back to 12, and the result is then kept within 1..254. For
// example, 0 gives 12, 300 gives 254 and 40 stays 40.
int columnWidth(int catalogueWidth) { return std::clamp(catalogueWidth > 0 ? catalogueWidth : kDefaultWidth, 1, 254); }

// 837 and 835: a column per entry of the field list; 277 and 271: per row
// of the type's catalogue.
std::vector<DbfColumn> columnsOf(ExportRun& run, ExportSetType type) {
  const FieldCatalogue catalogue =
      fullCatalogue({run.request.setType, run.request.claimType, false, run.request.folder});
  std::vector<DbfColumn> columns;
  auto add = [&](const std::string& field, int width) {
    DbfColumn c;
    c.field = field;
    // Names follow the column's 1-based position. The first column is F_000001, which is what the
    // c + 1 indexing in writeDbf relies on.
    c.info.name = dbfExportFieldName(columns.size() + 1);
    c.info.type = 'C';
    c.info.width = columnWidth(width);
    columns.push_back(std::move(c));
  };
  if (type == ExportSetType::Claims837 || type == ExportSetType::Remittances835) {
    run.trace += std::string(" - DBF Field List") + kCrLf;
    // Field-list entries past kDbfMaxFields get no column and are silently dropped.
    const std::size_t n = std::min<std::size_t>(run.request.fields.size(), kDbfMaxFields);
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& name = run.request.fields[i];
      const ExportFieldDefinition row = rowOfName(name, catalogue);
      // A name missing from the catalogue gets the default width of 12.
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

// The 835, 277 and 271 tables may not be named with a digit first: "a_"
// goes before such a name. When a table of that name is already there the
// user is told and the run ends at once, logging nothing (false).
bool nameWithoutLeadingDigit(ExportRun& run) {
  // The file name is checked, not the folder. For example, "9x.dbf" becomes "a_9x.dbf" in the same
  // folder.
  const std::string base = run.output.filename().string();
  if (base.empty() || !std::isdigit(static_cast<unsigned char>(base.front()))) return true;
  run.output = run.output.parent_path() / ("a_" + base);
  // run.output keeps the "a_" name even when the run is then refused.
  if (!isRegularFile(run.output)) return true;
  ui().alert(kDbfNameError);
  run.endsWithoutLogs = true;
  return false;
}

}  // namespace

std::string dbfExportFieldName(std::size_t n) {
  char name[16];
  // Taking the modulus keeps six digits, so 7 gives "F_000007" and 1000007 also gives "F_000007".
  // Sixteen bytes hold the eight characters and the terminator.
  std::snprintf(name, sizeof name, "F_%06zu", n % 1000000);
  return name;
}

bool writeDbf(ExportRun& run, ExportValues& values) {
  const ExportSetType type = values.type();
  // 837 tables keep their name as given.
  if (type != ExportSetType::Claims837 && !nameWithoutLeadingDigit(run)) return false;
  const std::filesystem::path output = run.output;
  const std::vector<DbfColumn> columns = columnsOf(run, type);
  std::vector<FieldInfo> fields;
  for (const DbfColumn& c : columns) fields.push_back(c.info);

  // 837 and 835 replace the table; 277 and 271 add to one that exists.
  const bool appendTo = (type == ExportSetType::Statuses277 || type == ExportSetType::Eligibility271) &&
                        isRegularFile(output);
  DbfStatus status;
  // An appended table keeps its own fields, and the freshly built descriptors are used only by
  // create.
  std::unique_ptr<DbfTable> table = appendTo ? DbfTable::open(output, status) : DbfTable::create(output, fields, status);
  if (!table || !status.ok()) {
    ui().alert(output.string() + " cannot be written: " + status.message);
    return false;
  }
  const bool byCatalogue = type == ExportSetType::Statuses277 || type == ExportSetType::Eligibility271;
  // When the existing table has fewer fields than the plan, only the leading columns present in
  // both are filled.
  const int columnCount = std::min(table->fieldCount(), static_cast<int>(columns.size()));
  const std::size_t units = values.unitCount();
  bool failed = false;
  // Units and records are numbered from 1.
  for (std::size_t unit = 1; unit <= units && !failed; ++unit) {
    const std::size_t records = values.recordCount(unit);
    for (std::size_t record = 1; record <= records && !failed; ++record) {
      if (!table->appendBlank()) {
        failed = true;
        break;
      }
      for (int c = 0; c < columnCount; ++c) {
        const DbfColumn& column = columns[static_cast<std::size_t>(c)];
        if (column.field.empty()) continue;
        // 277 and 271 values are looked up by field name; 837 and 835 values are looked up by the
        // column's position in the field list.
        const FieldValue v = byCatalogue ? values.valueOfName(unit, record, column.field, ValueUse::WithoutRunValue)
                                         : values.value(unit, record, static_cast<std::size_t>(c),
                                                        ValueUse::WithoutRunValue);
        // For 277 and 271, a value that is only blanks leaves the cell empty.
        if (byCatalogue && trimBlanks(v.text).empty()) continue;
        const std::string text = csvCleaned(v.text);
        if (text.empty()) continue;
        // A value longer than its field is recorded against the row being written. recordsWritten
        // + 1 is that row's 1-based number, because the counter only advances once a row is
        // complete.
        if (text.size() > static_cast<std::size_t>(table->field(c + 1).width))
          run.cuts.note(column.field, run.recordsWritten + 1);
        if (!table->put(c + 1, text)) {
          failed = true;
          break;
        }
      }
      // Only rows whose every cell was stored are counted.
      if (!failed) ++run.recordsWritten;
    }
    moveMeter(unit, units);
  }
  // The error text is read before flush and close so the alert reports what went wrong during
  // writing.
  const std::string error = table->lastError();
  // Because of short-circuiting, the flush runs only when no append or put failed.
  const bool ok = !failed && !table->writeFailed() && table->flush();
  table->close();
  if (!ok) {
    ui().alert(output.string() + " could not be written completely: " + error);
    return false;
  }
  // The file-type lines and the cut summary reach the run text only when the table was written
  // completely.
  run.runText += fileTypeLines(run, units);
  run.runText += run.cuts.runTextLine();
  return true;
}

namespace {

// These are the adjustment group codes. Any other value in CAS element 1 leaves column 11
// unchanged.
bool isAdjustmentGroup(std::string_view g) { return g == "CO" || g == "CR" || g == "OA" || g == "PI" || g == "PR"; }

template <std::size_t N>
int indexIn(const std::array<std::string_view, N>& list, std::string_view q) {
  for (std::size_t i = 0; i < N; ++i)
    if (list[i] == q) return static_cast<int>(i);
  return -1;
}

// The code at position i stores REF element 2 into column 52 + i, which covers columns 52..64.
constexpr std::array<std::string_view, 13> kRefSingles = {"1L", "1W", "9A", "9C", "A6", "BB", "CE",
                                                          "EA", "F8", "G1", "G3", "IG", "SY"};
// Any of these codes shares columns 65 and 66, so a later matching REF overwrites an earlier one.
constexpr std::array<std::string_view, 8> kRefPairs = {"1A", "1B", "1C", "1D", "1G", "1H", "D3", "G2"};
// Position i goes to column 67 + i, which covers columns 67..70.
constexpr std::array<std::string_view, 4> kDates = {"036", "050", "232", "233"};

}  // namespace

// Each CLP segment opens a new row. The segments that follow fill columns of that row until the
// next CLP arrives.
bool writeFlatDbf(ExportRun& run) {
  const SegmentTable& table = *run.request.table;
  if (!nameWithoutLeadingDigit(run)) return false;
  const std::filesystem::path output = run.output;
  const FieldCatalogue catalogue =
      fullCatalogue({run.request.setType, run.request.claimType, false, run.request.folder});
  std::vector<FieldInfo> fields;
  // The field count comes from the dbfFieldCount setting, clamped to 0..kDbfMaxFields, and each
  // width comes from the matching catalogue row.
  const auto limit = static_cast<std::size_t>(std::clamp<long>(run.settings.dbfFieldCount, 0, kDbfMaxFields));
  for (std::size_t i = 0; i < catalogue.size() && fields.size() < limit; ++i)
    fields.push_back({dbfExportFieldName(fields.size() + 1), 'C', columnWidth(catalogue[i].width), 0});
  // The 835 table is made afresh; a 277 or 271 table already there is kept
  // and added to, as by the plain layout (their files hold no CLP, so no
  // row is added).
  const bool keep = exportSetTypeOf(run.request.setType) != ExportSetType::Remittances835 && isRegularFile(output);
  DbfStatus status;
  std::unique_ptr<DbfTable> out = keep ? DbfTable::open(output, status) : DbfTable::create(output, fields, status);
  if (!out || !status.ok()) {
    ui().alert(output.string() + " cannot be written: " + status.message);
    return false;
  }
  // Column checks use the opened table's field count, so an appended table limits which positions
  // are written.
  const int columns = out->fieldCount();
  bool rowOpen = false, failed = false;
  // Stores a value into a column of the row appended last; columns past the
  // table's are not written.
  auto put = [&](int column, std::string_view value) {
    // Segments before the first CLP are ignored because no row is open yet. Positions outside
    // 1..columns are dropped.
    if (!rowOpen || column < 1 || column > columns) return;
    if (!out->put(column, csvCleaned(std::string(value)))) failed = true;
  };
  SegmentView s;
  const SegmentSeparators separators{table.delimiters().element, table.delimiters().subElement, '\0'};
  const std::size_t rows = table.rowCount();
  for (std::size_t k = 1; k < rows && !failed; ++k) {
    s.reset(remits::rowText(table, k), separators);
    const std::string_view id = s.id();
    if (id == "CLP") {
      if (!out->appendBlank()) {
        failed = true;
        break;
      }
      rowOpen = true;
      ++run.recordsWritten;
      put(1, s.element(1));
      put(2, s.element(2));
      // Columns 1 and 2 take elements 1 and 2, and columns 4..10 take elements 4..10. Element 3 is
      // not stored.
      for (int e = 4; e <= 10; ++e) put(e, s.element(e));
    } else if (id == "CAS") {
      if (isAdjustmentGroup(s.element(1))) put(11, s.element(1));
      // Element e goes to column 10 + e, so element 2 lands in 12 and element 19 in 29. Empty
      // elements are skipped, which keeps values from an earlier CAS.
      for (int e = 2; e <= 19; ++e)
        if (!s.element(e).empty()) put(10 + e, s.element(e));
    } else if (id == "NM1") {
      const std::string_view q = s.element(1);
      // A QC name fills columns 30..35 and an IL name fills 36..41, taking elements 4, 3, 5, 7, 9
      // and 8 in that order.
      const int first = q == "QC" ? 30 : q == "IL" ? 36 : 0;
      if (first) {
        int c = first;
        for (int e : {4, 3, 5, 7, 9, 8}) put(c++, s.element(e));
      } else if (q == "82") {
        put(42, s.element(9));
        put(43, s.element(8));
      } else if (q == "TT") {
        put(44, s.element(3));
        put(45, s.element(9));
        put(46, s.element(8));
      }
    } else if (id == "MIA") {
      put(47, s.element(1));
      put(48, s.element(4));
    } else if (id == "MOA") {
      // Elements 1..3 go to columns 49..51.
      for (int e = 1; e <= 3; ++e) put(48 + e, s.element(e));
    } else if (id == "REF") {
      if (const int i = indexIn(kRefSingles, s.element(1)); i >= 0) {
        put(52 + i, s.element(2));
      } else if (indexIn(kRefPairs, s.element(1)) >= 0) {
        put(65, s.element(2));
        put(66, s.element(1));
      }
    } else if (id == "DTM") {
      if (const int i = indexIn(kDates, s.element(1)); i >= 0) put(67 + i, s.element(2));
    } else if (id == "AMT") {
      put(71, s.element(2));
      put(72, s.element(1));
    } else if (id == "QTY") {
      put(73, s.element(2));
      put(74, s.element(1));
    } else if (id == "SVC") {
      // Components 1..6 of element 1 go to columns 75..80.
      for (int c = 1; c <= 6; ++c) put(74 + c, s.component(1, c));
    }
    // The meter moves roughly every hundredth of the rows, and not at all when there are 100 rows
    // or fewer. For example, with 250 rows it moves every 2 rows.
    if (rows > 100 && k % (rows / 100) == 0) moveMeter(k, rows);
  }
  const std::string error = out->lastError();
  // As in writeDbf, the flush runs only when every append and put succeeded.
  const bool ok = !failed && !out->writeFailed() && out->flush();
  out->close();
  if (!ok) {
    ui().alert(output.string() + " could not be written completely: " + error);
    return false;
  }
  return true;
}

}  // namespace qv::exporting
