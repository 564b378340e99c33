// The "SQL ODBC Viewer" dialog: connection fields, the grid of structure
// lines or record values, the recent tables, and the record buttons.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parse/schema/odbc_viewer_core.h"
#include "platform/kit/qt/dialog.h"

class QLabel;
class QLineEdit;
class QTableView;

namespace qv::kit {
class ArrayGridModel;
}

namespace qv {

class OdbcViewerDialog : public kit::KitDialog {
 public:
  OdbcViewerDialog(QWidget* parent, std::string recentListName);

  // The seven fields.
  OdbcViewerConnection fields() const;
  void setFields(const OdbcViewerConnection& c);

  // "Load Table": closes every open table, loads with the trimmed fields,
  // refreshes the grid and status lines and remembers the connection.
  void loadTable();
  // Loads with the given values (no remembering): the opening load.
  void load(const OdbcViewerConnection& c);
  void showStructure();                 // "Fields"
  void step(RecordStep direction);      // "Previous Record", "Next Record"
  void chooseRecent(int key);           // a double click on a recent table
  void refreshRecent();

  bool loaded() const { return loaded_; }
  int64_t recordNumber() const { return record_; }
  const std::vector<std::string>& list() const { return list_; }

 private:
  // Registers how the controls follow the window when it is resized.
  void followWindow(const std::vector<QWidget*>& rightButtons);
  void showList(std::vector<std::string> lines);
  void setStatus();

  std::string recentListName_;
  QLineEdit* driver_ = nullptr;
  QLineEdit* server_ = nullptr;
  QLineEdit* dsn_ = nullptr;
  QLineEdit* table_ = nullptr;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* options_ = nullptr;
  QTableView* grid_ = nullptr;
  kit::ArrayGridModel* gridModel_ = nullptr;
  QTableView* recent_ = nullptr;
  kit::ArrayGridModel* recentModel_ = nullptr;
  QLabel* fieldStatus_ = nullptr;
  QLabel* recordStatus_ = nullptr;

  bool loaded_ = false;
  std::vector<std::string> list_;
  int64_t fieldTotal_ = 0;
  int64_t recordTotal_ = 0;
  int64_t record_ = 0;
};

// Builds the viewer as showOdbcViewer opens it (the recent tables read, the
// opening load done) without showing it.
std::unique_ptr<OdbcViewerDialog> openOdbcViewer(const std::string& recentListName, const std::string& table,
                                                 const OdbcViewerConnection& given);

}  // namespace qv
