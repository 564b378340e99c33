// The issue names of this folder's screens, each a one-line forward to the
// readable function that does the work. Code outside this file calls the
// readable names.
#pragma once

#include <string>
#include <vector>

#include "parse/run/runner.h"
#include "parse/schema/odbc_viewer.h"
#include "parse/screens/conversion_dialog.h"
#include "parse/screens/parser_dialog.h"
#include "parse/screens/schema_screens.h"

namespace qv {

// ---- Database Parser screens

// completeRequestInDialog: the Database Parser dialog that completes a request.
ParseRequest CTLD61201(const std::string& startFolder, const std::string& workingFolder, ParseRequest request,
                       const std::string& schema, const std::string& productCode, RunnerMode mode);
// toggleYesNo: "YES" gives "NO", anything else "YES".
std::string CTLD61201A(const std::string& value);
// composeParserOptions: "SCHEMA=" + schema and the options text.
std::string CTLD61201B(const ParseRequest& request, const std::string& optionsText, const std::string& schema);
// schemaStatusText: the schema's status line of the dialog.
std::string CTLD61201C(const std::string& schemaFile);
// parserHookD: an empty text.
std::string CTLD61201D();
// parserHookE: an empty text.
std::string CTLD61201E();
// readSchemaOutline: the rows of the schema outline.
std::vector<SchemaOutlineRow> CTLD61201F(const std::string& schemaFile);
// fillSchemaTree: the "Tables" node of the outline tree.
QTreeWidget* CTLD61201G(QTreeWidget* tree, const std::vector<SchemaOutlineRow>& rows);
// openSchemaTable: opens an outline row in the DBF or the SQL ODBC viewer.
void CTLD61201H(const std::string& table, const std::vector<SchemaOutlineRow>& rows, const std::string& productCode);

// showOdbcViewer: the SQL ODBC viewer.
void CTLD63100(const std::string& recentListName, const std::string& table = "", const std::string& driver = "",
               const std::string& server = "", const std::string& user = "", const std::string& password = "",
               const std::string& dsn = "", const std::string& options = "");

// showSchemaGenerator: the Schema Generator.
void CTLD63200(const std::string& schemaFile, const std::string& notRead, const std::string& dataFolder);
// showSchemaEditor: the Schema Editor.
void CTLD63200A(const std::string& schemaFile, const SchemaFlags& flags, const SchemaMaps& maps,
                const SchemaCaptions& captions);
// pickSchemaMap: the map of a chosen type, picked in "Select Map File".
std::string CTLD63200C(bool chosen, const std::string& mapFile, const std::string& folder);
// schemaTypeCaption: a type's check-box caption.
std::string CTLD63200D(bool chosen, const std::string& caption, const std::string& mapFile);
// showTableDialog: the Edit Table or Add Table dialog.
std::vector<SchemaTable> CTLD63200E(const std::string& typeList, int tableNumber, TableDialogKind kind,
                                    const std::string& schemaFile, std::vector<SchemaTable> tables,
                                    const SchemaFlags& flags, const SchemaMaps& maps, const SchemaCaptions& captions);
// chooseMapFields: the "Add Field to Table" dialog.
std::vector<std::string> CTLD63200F(const std::string& type, const SchemaMaps& maps);
// addTableColumns: adds columns to a table.
std::vector<SchemaTable> CTLD63200J(std::vector<SchemaTable> tables, const std::vector<std::string>& names,
                                    int tableNumber);
// removeTableColumn: removes the selected column of a table.
std::vector<SchemaTable> CTLD63200L(std::vector<SchemaTable> tables, const std::vector<std::string>& columnNames,
                                    int selectedPosition, int tableNumber);
// setTableSlot: sets slot 1 to 10 of a table.
std::vector<SchemaTable> CTLD63200M(std::vector<SchemaTable> tables, int tableNumber, int slot,
                                    const std::string& value);
// editorTableColumns: the column names of a table of the editor.
std::vector<std::string> CTLD63200N(const std::vector<SchemaTable>& tables, int tableNumber);
// chooseTransactionType: the "Select a Transaction Type" dialog.
std::string CTLD63200P(const std::string& typeList);

// ---- Conversion screens

// The conversion dialog completes a request (completeConversionInDialog).
ParseRequest CTLD61101(const std::string& startFolder, const std::string& workingFolder, ParseRequest request);
// The destination folder picker (pickDestinationFolder).
std::string CTLD61101F(const std::string& type, const std::string& workingFolder);
// The "Parser Output Type" chooser applied to a type (chooseConversionType's second step).
std::optional<std::string> CTLD61102(QWidget* parent);
// The "Source Format" chooser (chooseSourceFormat).
std::optional<std::string> CTLD61104(QWidget* parent);

}  // namespace qv
