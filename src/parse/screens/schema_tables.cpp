// The schema screens' table-list helpers and type tables (no widgets).
#include <filesystem>

#include "parse/screens/schema_screens.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "platform/odbc/secret.h"

namespace qv {

// Entry i carries code 101 + i, and its index is the one SchemaFlags, SchemaMaps and
// SchemaCaptions use; the type texts are upper case because schemaTypeIndex compares against an
// upper-cased input.
const std::array<SchemaTypeInfo, kSchemaTypeCount> kSchemaTypes = {{
    {101, "837I", "837I Institutional Claims"},
    {102, "837P", "837P Professional Claims"},
    {103, "837D", "837D Dental Claims"},
    {104, "835", "835 Remittance"},
    {105, "270", "270 Eligibility Inquiry"},
    {106, "271", "271 Eligibility Response"},
    {107, "276", "276 Claim Status Inquiry"},
    {108, "277", "277 Claim Status Response"},
    {109, "278A", "278 Review Request"},
    {110, "278B", "278 Review Response"},
    {111, "834", "834 Enrolment"},
    {112, "820", "820 Payment Order"},
}};

// The check boxes show 276 and 277 (indexes 6, 7) ahead of 270 and 271 (indexes 4, 5); every other
// type keeps its code order.
const std::array<int, kSchemaTypeCount> kSchemaTypeDisplayOrder = {0, 1, 2, 3, 6, 7, 4, 5, 8, 9, 10, 11};

namespace {

// The table a number names (0 counts as 1); nullptr when there is none.
SchemaTable* tableAt(std::vector<SchemaTable>& tables, int tableNumber) {
  // Table numbers are 1-based, so 0 is read as 1; negative numbers or numbers past the end give
  // nullptr, and callers then return the list unchanged.
  const int n = tableNumber == 0 ? 1 : tableNumber;
  if (n < 1 || static_cast<std::size_t>(n) > tables.size()) return nullptr;
  return &tables[static_cast<std::size_t>(n - 1)];
}

}  // namespace

int schemaTypeIndex(const std::string& type) {
  // Trimming and upper-casing let " 278a" find index 8.
  const std::string wanted = toUpper(trimBlanks(type));
  for (std::size_t i = 0; i < kSchemaTypeCount; ++i)
    if (wanted == kSchemaTypes[i].type) return static_cast<int>(i);
  return -1;
}

std::string pickSchemaMap(bool chosen, const std::string& mapFile, const std::string& folder) {
  if (!chosen) return mapFile;
  std::error_code ec;
  // The error_code overload yields false rather than throwing. A missing or empty map makes the
  // dialog open on the "*.cfg" pattern instead of the old name.
  const bool exists = !mapFile.empty() && std::filesystem::is_regular_file(resolveUserPath(mapFile), ec);
  return ui().pickOpenFile("Select Map File", folder, exists ? mapFile : "*.cfg");
}

// The map is named in the caption only while the file exists; otherwise the plain caption is
// returned.
std::string schemaTypeCaption(bool chosen, const std::string& caption, const std::string& mapFile) {
  std::error_code ec;
  if (chosen && !mapFile.empty() && std::filesystem::is_regular_file(resolveUserPath(mapFile), ec))
    return caption + " : Map=" + mapFile;
  return caption;
}

std::vector<SchemaTable> addTableColumns(std::vector<SchemaTable> tables, const std::vector<std::string>& names,
                                         int tableNumber) {
  if (SchemaTable* t = tableAt(tables, tableNumber)) t->fields.insert(t->fields.end(), names.begin(), names.end());
  return tables;
}

// An unreadable file gives an empty list, and a default table is then added, so table 1 always
// exists for the editor.
std::vector<SchemaTable> loadEditorTables(const std::string& schemaFile) {
  std::vector<SchemaTable> tables = readSchemaTables(schemaFile).value_or(std::vector<SchemaTable>{});
  for (auto& t : tables) t.password = decryptSecret(t.password);
  if (tables.empty()) tables.emplace_back();
  return tables;
}

std::vector<SchemaTable> removeTableColumn(std::vector<SchemaTable> tables, const std::vector<std::string>& columnNames,
                                           int selectedPosition, int tableNumber) {
  // An out-of-range position leaves the list as it is.
  if (selectedPosition < 1 || static_cast<std::size_t>(selectedPosition) > columnNames.size()) return tables;
  const std::string& name = columnNames[static_cast<std::size_t>(selectedPosition - 1)];
  // std::erase removes every column with that name, not just the one at the selected position.
  if (SchemaTable* t = tableAt(tables, tableNumber)) std::erase(t->fields, name);
  return tables;
}

std::vector<SchemaTable> setTableSlot(std::vector<SchemaTable> tables, int tableNumber, int slot,
                                      const std::string& value) {
  SchemaTable* t = tableAt(tables, tableNumber);
  if (!t) return tables;
  switch (slot) {
    case 1: t->table = value; break;
    case 2: t->transactionType = value; break;
    case 3: t->driver = value; break;
    case 4: t->dataSetName = value; break;
    case 5: t->server = value; break;
    case 6: t->user = value; break;
    case 7: t->password = value; break;
    // Slot 8 replaces the columns with one per non-empty line of the text; blank lines are
    // dropped, and slots outside 1 to 10 are ignored.
    case 8: {
      t->fields.clear();
      for (std::string_view line : splitLines(value))
        if (!line.empty()) t->fields.emplace_back(line);
      break;
    }
    case 9: t->keyField = value; break;
    case 10: t->options = value; break;
    default: break;
  }
  return tables;
}

// Follows the tableAt numbering rule on a const list and returns a copy of the columns.
std::vector<std::string> editorTableColumns(const std::vector<SchemaTable>& tables, int tableNumber) {
  const int n = tableNumber == 0 ? 1 : tableNumber;
  if (n < 1 || static_cast<std::size_t>(n) > tables.size()) return {};
  return tables[static_cast<std::size_t>(n - 1)].fields;
}

}  // namespace qv
