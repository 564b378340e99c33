/*
 * Shows a DBF file in the window that the screens register. A path that is not a regular file
 * makes the user pick one. The table is opened read only, and a lock or other open error is
 * reported as an alert.
 */
#include "tools/dbf_viewer.h"

#include "base/not_available.h"
#include "platform/dbf/dbf_table.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

DbfViewerWindow& dbfViewerSlot() {
  // A function-local static: the one window slot, made on first use.
  static DbfViewerWindow slot;
  return slot;
}

std::string_view trimmed(std::string_view value, bool leading) {
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  while (leading && !value.empty() && value.front() == ' ') value.remove_prefix(1);
  return value;
}

}  // namespace

void setDbfViewerWindow(DbfViewerWindow window) { dbfViewerSlot() = std::move(window); }

std::unique_ptr<DbfTable> openTableForViewing(const fs::path& file) {
  DbfStatus status;
  std::unique_ptr<DbfTable> table = DbfTable::openReadOnly(file, status);
  if (table) return table;
  if (status.error == DbfError::Locked)
    ui().alert(file.string() + " is in use by a run or another program. Try again when it has finished.");
  else
    ui().alert(status.message);
  return nullptr;
}

std::string viewedValue(const DbfTable& table, int field) {
  const std::string value = table.get(field);
  // Leading blanks are kept only for character ('C') fields. "  ab  " shows as "  ab" there and as
  // "ab" in other types.
  return std::string(trimmed(value, table.field(field).type != 'C'));
}

void openDbfViewer(const fs::path& file) {
  fs::path chosen = file;
  if (!isRegularFile(file)) {
    std::error_code ec;
    const fs::path folder = fs::is_directory(file, ec) ? file : file.parent_path();
    chosen = ui().pickOpenFile("Select a DBF file", folder.string(), "*.dbf");
    if (chosen.empty()) return;
  }
  // With no window registered, the tool reports that it is not available. This check comes after
  // any pick but before the table is opened.
  if (!dbfViewerSlot()) {
    reportNotAvailable();
    return;
  }
  std::unique_ptr<DbfTable> table = openTableForViewing(chosen);
  if (!table) return;
  dbfViewerSlot()(std::move(table), chosen);
}

}  // namespace qv
