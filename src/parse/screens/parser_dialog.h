// The Database Parser dialog that completes a parse request, and its
// helpers: the status text and the schema outline, the source type and
// format choosers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/parse_request.h"
#include "base/state.h"
#include "parse/run/runner.h"
#include "platform/kit/qt/dialog.h"

class QLabel;
class QPushButton;
class QLineEdit;
class QTreeWidget;

namespace qv {

// One row of the schema outline: table, driver, server, user, password,
// DSN, drive, directory (the password as the file keeps it).
struct SchemaOutlineRow {
  std::string table, driver, server, user, password, dsn, drive, directory;
  bool operator==(const SchemaOutlineRow&) const = default;
};

// Completes the request: WithoutDialog without a dialog (type "X12,ODBC", the
// options composed); any other mode through the dialog, whose "Begin" does
// the same with its values and whose "Exit" (or close box) empties the type.
ParseRequest completeRequestInDialog(const std::string& startFolder, const std::string& workingFolder,
                                     ParseRequest request, const std::string& schema, const std::string& productCode,
                                     RunnerMode mode, const std::filesystem::path& downloadFolder = {});
// Makes completeRequestInDialog the runner's dialog.
void installParserDialog();

// "SCHEMA=" + schema, then "," and the options text when that is not blank.
// A blank source shows "Source File or Folder Required." first.
std::string composeParserOptions(const ParseRequest& request, const std::string& optionsText,
                                 const std::string& schema);
// The file name + " Ready", or "You will need to Generate a Schema.".
std::string schemaStatusText(const std::string& schemaFile);
// The outline: one row per "[DATABASE]" block; "No tables defined in
// schema." or "No schema loaded." as a single row's table.
std::vector<SchemaOutlineRow> readSchemaOutline(const std::string& schemaFile);
// Adds the node "Tables" with one child per row; returns the tree.
QTreeWidget* fillSchemaTree(QTreeWidget* tree, const std::vector<SchemaOutlineRow>& rows);
// Opens the row whose table begins with the given one: in the DBF viewer
// for driver "DBF", else in the SQL ODBC viewer.
void openSchemaTable(const std::string& table, const std::vector<SchemaOutlineRow>& rows,
                     const std::string& productCode);
// True when a Build Tables result tells a failure: it is not the complete
// text, a table failed, or none was created.
bool buildResultFailed(const std::string& result);
// The schema of the last run begun in the dialog, when that file is still
// there (else empty); rememberUsedSchema keeps it (beside the recent lists).
std::string lastUsedSchema(const std::string& productCode);
void rememberUsedSchema(const std::string& productCode, const std::string& schema);
// The options without their SCHEMA= tokens; schema gets the last one's
// value (unchanged when there is none).
std::string takeSchemaOption(std::string_view options, std::string& schema);
// "YES" gives "NO", anything else "YES".
std::string toggleYesNo(const std::string& value);
std::string parserHookD();
std::string parserHookE();
// The "Parser Source Type" dialog: slot 1 becomes "X12", "CSV" or "XML".
ParseRequest chooseParserSourceType(ParseRequest request);
// For a type beginning with "CSV", "DBF" or "XML": "DM" (Mapped Format) or
// "FL" (File Loop Format); else, or when closed, an empty text.
std::string chooseParserFormat(const ParseRequest& request);

class ParserDialog : public kit::KitDialog {
 public:
  ParserDialog(QWidget* parent, std::string startFolder, std::string workingFolder, ParseRequest request,
               std::string schema, std::string productCode);

  const ParseRequest& request() const { return request_; }
  const std::string& schema() const { return schema_; }
  const std::string& mappingFolder() const { return mappingFolder_; }
  // The folder of the downloaded project or example the dialog runs: Build
  // Tables keeps that project's tables inside it.
  // The folder a download came into: a schema inside it is checked as
  // downloaded (the status shows a refusal at once).
  void setDownloadFolder(std::filesystem::path folder);

  void begin();
  void exitDialog();
  void refreshSchema();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  // Places the rows of buttons and fields, the tree and the status area
  // (the constructor's widgets, in runButtons_' order).
  void layOutRows(QSize startingSize);
  void chooseFile();
  void chooseFolder();
  void selectSchema();
  void buildTables();
  // The status text; a failure is marked (property "failed") and shown red.
  void showStatus(const std::string& text, bool failed);
  // While a build runs, the buttons and fields take no input.
  void setRunning(bool running);

  // While the dialog is open a run is being set up: no raw browser opens.
  RunModeScope runMode_{RunMode::Parsing};
  std::string startFolder_, workingFolder_, schema_, productCode_, mappingFolder_;
  std::filesystem::path downloadFolder_;
  ParseRequest request_;
  bool finished_ = false;
  QLineEdit* source_ = nullptr;
  QLineEdit* options_ = nullptr;
  QLabel* status_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  std::vector<QPushButton*> runButtons_;
};

}  // namespace qv
