// The Schema Generator, the Schema Editor and the Edit Table / Add Table
// dialog, with the table-list helpers they share.
//
// Arrays of twelve hold one entry per transaction type in code order (codes
// 101 to 112): 837I, 837P, 837D, 835, 270, 271, 276, 277, 278a, 278b, 834,
// 820. The table list holds every slot of each table, so saving keeps the
// KEYFIELD= and OPTIONS= lines; passwords are held in clear while a screen
// is open.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "parse/schema/schema.h"
#include "parse/schema/schema_write.h"

namespace qv {

using SchemaFlags = std::array<bool, kSchemaTypeCount>;
using SchemaMaps = std::array<std::string, kSchemaTypeCount>;
using SchemaCaptions = std::array<std::string, kSchemaTypeCount>;

struct SchemaTypeInfo {
  int code;             // 101 to 112
  const char* type;     // as the type list writes it ("278A")
  const char* caption;  // check-box caption
};
// The types in code order.
extern const std::array<SchemaTypeInfo, kSchemaTypeCount> kSchemaTypes;
// The order of the check boxes: indexes into kSchemaTypes.
extern const std::array<int, kSchemaTypeCount> kSchemaTypeDisplayOrder;

// The Schema Generator.
void showSchemaGenerator(const std::string& schemaFile, const std::string& notRead, const std::string& dataFolder);
// The Schema Editor.
void showSchemaEditor(const std::string& schemaFile, const SchemaFlags& flags, const SchemaMaps& maps,
                      const SchemaCaptions& captions);
enum class TableDialogKind { Edit = 0, Add = 1 };
// The Edit Table or Add Table dialog; returns the list.
std::vector<SchemaTable> showTableDialog(const std::string& typeList, int tableNumber, TableDialogKind kind,
                                         const std::string& schemaFile, std::vector<SchemaTable> tables,
                                         const SchemaFlags& flags, const SchemaMaps& maps,
                                         const SchemaCaptions& captions);

// For a chosen type, the map picked in "Select Map File" (empty when
// cancelled); otherwise the map as it is.
std::string pickSchemaMap(bool chosen, const std::string& mapFile, const std::string& folder);
// The check-box caption: caption + " : Map=" + map when chosen and the map
// file exists.
std::string schemaTypeCaption(bool chosen, const std::string& caption, const std::string& mapFile);
// The "Add Field to Table" dialog over the fields of the type's map;
// returns the selected names (none on "Exit").
std::vector<std::string> chooseMapFields(const std::string& type, const SchemaMaps& maps);
// Adds the names as columns of a table (number 0 counts as 1).
std::vector<SchemaTable> addTableColumns(std::vector<SchemaTable> tables, const std::vector<std::string>& names,
                                         int tableNumber);
// Removes the column of exactly the name at the selected position (1-based)
// of columnNames.
std::vector<SchemaTable> removeTableColumn(std::vector<SchemaTable> tables, const std::vector<std::string>& columnNames,
                                           int selectedPosition, int tableNumber);
// Sets slot 1 to 10 of a table.
std::vector<SchemaTable> setTableSlot(std::vector<SchemaTable> tables, int tableNumber, int slot,
                                      const std::string& value);
// The column names of a table (number 0 counts as 1).
std::vector<std::string> editorTableColumns(const std::vector<SchemaTable>& tables, int tableNumber);
// The "Select a Transaction Type" dialog over the types of the list; the
// chosen type, or an empty text.
std::string chooseTransactionType(const std::string& typeList);

// The editor's table list read from the schema file, every slot kept
// (KEYFIELD= and OPTIONS= included), passwords in clear.
std::vector<SchemaTable> loadEditorTables(const std::string& schemaFile);

// Index (0 to 11) of a type ("837I", "278a", "278A", ...) or -1.
int schemaTypeIndex(const std::string& type);

}  // namespace qv
