/*
 * Gives each screen's issue name an entry point that passes its arguments unchanged to the
 * readable function and returns that function's result. The first group covers the Database Parser
 * dialog, the schema outline and tree, the ODBC viewer, and the Schema Generator and Editor. The
 * second group covers the conversion dialog and its choosers. The forwards keep no state and need
 * no order of calls; any rule lives in the function each one reaches.
 */
#include "parse/screens/entry_points.h"

namespace qv {

// ---- Database Parser screens

ParseRequest CTLD61201(const std::string& startFolder, const std::string& workingFolder, ParseRequest request,
                       const std::string& schema, const std::string& productCode, RunnerMode mode) {
  // The request is moved on, and the completed copy that comes back is the answer.
  return completeRequestInDialog(startFolder, workingFolder, std::move(request), schema, productCode, mode);
}
// The result depends only on the value passed in.
std::string CTLD61201A(const std::string& value) { return toggleYesNo(value); }
std::string CTLD61201B(const ParseRequest& request, const std::string& optionsText, const std::string& schema) {
  return composeParserOptions(request, optionsText, schema);
}
std::string CTLD61201C(const std::string& schemaFile) { return schemaStatusText(schemaFile); }
// This entry point and the next take no arguments and return whatever their hook returns.
std::string CTLD61201D() { return parserHookD(); }
std::string CTLD61201E() { return parserHookE(); }
std::vector<SchemaOutlineRow> CTLD61201F(const std::string& schemaFile) { return readSchemaOutline(schemaFile); }
// The tree that the fill function returns is passed straight back to the caller.
QTreeWidget* CTLD61201G(QTreeWidget* tree, const std::vector<SchemaOutlineRow>& rows) {
  return fillSchemaTree(tree, rows);
}
void CTLD61201H(const std::string& table, const std::vector<SchemaOutlineRow>& rows, const std::string& productCode) {
  openSchemaTable(table, rows, productCode);
}

void CTLD63100(const std::string& recentListName, const std::string& table, const std::string& driver,
               const std::string& server, const std::string& user, const std::string& password,
               const std::string& dsn, const std::string& options) {
  showOdbcViewer(recentListName, table, driver, server, user, password, dsn, options);
}

void CTLD63200(const std::string& schemaFile, const std::string& notRead, const std::string& dataFolder) {
  showSchemaGenerator(schemaFile, notRead, dataFolder);
}
void CTLD63200A(const std::string& schemaFile, const SchemaFlags& flags, const SchemaMaps& maps,
                const SchemaCaptions& captions) {
  showSchemaEditor(schemaFile, flags, maps, captions);
}
std::string CTLD63200C(bool chosen, const std::string& mapFile, const std::string& folder) {
  return pickSchemaMap(chosen, mapFile, folder);
}
std::string CTLD63200D(bool chosen, const std::string& caption, const std::string& mapFile) {
  return schemaTypeCaption(chosen, caption, mapFile);
}
std::vector<SchemaTable> CTLD63200E(const std::string& typeList, int tableNumber, TableDialogKind kind,
                                    const std::string& schemaFile, std::vector<SchemaTable> tables,
                                    const SchemaFlags& flags, const SchemaMaps& maps, const SchemaCaptions& captions) {
  // The table list is taken by value and moved on, so the caller gets the edited list back instead
  // of having its own list changed in place.
  return showTableDialog(typeList, tableNumber, kind, schemaFile, std::move(tables), flags, maps, captions);
}
std::vector<std::string> CTLD63200F(const std::string& type, const SchemaMaps& maps) {
  return chooseMapFields(type, maps);
}
std::vector<SchemaTable> CTLD63200J(std::vector<SchemaTable> tables, const std::vector<std::string>& names,
                                    int tableNumber) {
  // Adding, removing and setting a slot all work the same way: the list goes in by value and the
  // changed list comes out.
  return addTableColumns(std::move(tables), names, tableNumber);
}
std::vector<SchemaTable> CTLD63200L(std::vector<SchemaTable> tables, const std::vector<std::string>& columnNames,
                                    int selectedPosition, int tableNumber) {
  return removeTableColumn(std::move(tables), columnNames, selectedPosition, tableNumber);
}
std::vector<SchemaTable> CTLD63200M(std::vector<SchemaTable> tables, int tableNumber, int slot,
                                    const std::string& value) {
  return setTableSlot(std::move(tables), tableNumber, slot, value);
}
std::vector<std::string> CTLD63200N(const std::vector<SchemaTable>& tables, int tableNumber) {
  // This one reads from the list without changing it.
  return editorTableColumns(tables, tableNumber);
}
std::string CTLD63200P(const std::string& typeList) { return chooseTransactionType(typeList); }

// ---- Conversion screens

ParseRequest CTLD61101(const std::string& startFolder, const std::string& workingFolder, ParseRequest request) {
  // When the conversion dialog is left with Exit, the request comes back with an empty type.
  return completeConversionInDialog(startFolder, workingFolder, std::move(request));
}
std::string CTLD61101F(const std::string& type, const std::string& workingFolder) {
  // For an ODBC type this returns an empty text without opening a picker.
  return pickDestinationFolder(type, workingFolder);
}
// This returns only the chosen output format, or nullopt when the chooser is closed; joining it to
// a source is left to chooseConversionType.
std::optional<std::string> CTLD61102(QWidget* parent) { return chooseX12OutputType(parent); }
std::optional<std::string> CTLD61104(QWidget* parent) { return chooseSourceFormat(parent); }

}  // namespace qv
