// The Database Parser dialog that completes a parse request, and its
// helpers: the status text and the schema outline, the source type and
// format choosers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/parse_request.h"
#include "platform/kit/qt/dialog.h"

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace qv {

// One row of the schema outline: table, driver, server, user, password,
// DSN, drive, directory (the password as the file keeps it).
struct SchemaOutlineRow {
  std::string table, driver, server, user, password, dsn, drive, directory;
  bool operator==(const SchemaOutlineRow&) const = default;
};

// Completes the request: mode 0 without a dialog (type "X12,ODBC", the
// options composed); any other mode through the dialog, whose "Begin" does
// the same with its values and whose "Exit" (or close box) empties the type.
ParseRequest CTLD61201(const std::string& startFolder, const std::string& workingFolder,
                       const std::string& pathSeparator, ParseRequest request, const std::string& schema,
                       const std::string& productCode, int mode);
// Makes CTLD61201 the runner's dialog.
void installParserDialog();

// "SCHEMA=" + schema, then "," and the options text when that is not blank.
// A blank source shows "Source File or Folder Required." first.
std::string CTLD61201B(const ParseRequest& request, const std::string& optionsText, const std::string& schema);
// The file name + " Ready", or "You will need to Generate a Schema.".
std::string CTLD61201C(const std::string& schemaFile);
// The outline: one row per "[DATABASE]" block; "No tables defined in
// schema." or "No schema loaded." as a single row's table.
std::vector<SchemaOutlineRow> CTLD61201F(const std::string& schemaFile);
// Adds the node "Tables" with one child per row; returns the tree.
QTreeWidget* CTLD61201G(QTreeWidget* tree, const std::vector<SchemaOutlineRow>& rows);
// Opens the row whose table begins with the given one: in the DBF viewer
// for driver "DBF", else in the SQL ODBC viewer.
void CTLD61201H(const std::string& table, const std::vector<SchemaOutlineRow>& rows,
                const std::string& productCode, const std::string& pathSeparator);
// "YES" gives "NO", anything else "YES".
std::string CTLD61201A(const std::string& value);
std::string CTLD61201D();
std::string CTLD61201E();
// The "Parser Source Type" dialog: slot 1 becomes "X12", "CSV" or "XML".
ParseRequest CTLD61202(ParseRequest request);
// For a type beginning with "CSV", "DBF" or "XML": "DM" (Mapped Format) or
// "FL" (File Loop Format); else, or when closed, an empty text.
std::string CTLD61204(const ParseRequest& request);

class ParserDialog : public kit::KitDialog {
 public:
  ParserDialog(QWidget* parent, std::string startFolder, std::string workingFolder, std::string pathSeparator,
               ParseRequest request, std::string schema, std::string productCode);

  const ParseRequest& request() const { return request_; }
  const std::string& schema() const { return schema_; }
  const std::string& mappingFolder() const { return mappingFolder_; }

  void begin();
  void exitDialog();
  void refreshSchema();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void chooseFile();
  void chooseFolder();
  void selectSchema();
  void buildTables();

  std::string startFolder_, workingFolder_, separator_, schema_, productCode_, mappingFolder_;
  ParseRequest request_;
  bool finished_ = false;
  QLineEdit* source_ = nullptr;
  QLineEdit* options_ = nullptr;
  QLabel* status_ = nullptr;
  QTreeWidget* tree_ = nullptr;
};

}  // namespace qv
