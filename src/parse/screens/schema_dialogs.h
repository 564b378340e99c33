// The dialogs behind the schema screens' entry functions, for callers that
// build them without running them (tests, screenshots).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "parse/screens/schema_screens.h"
#include "platform/kit/qt/dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableView;

namespace qv {

namespace kit {
class ArrayGridModel;
}


// Lets the user choose which schema types a schema includes and the map file for each. After it
// closes, flags() and maps() give the choices.
class SchemaGeneratorDialog : public kit::KitDialog {
 public:
  SchemaGeneratorDialog(QWidget* parent, std::string schemaFile, std::string dataFolder);
  const SchemaFlags& flags() const { return flags_; }
  const SchemaMaps& maps() const { return maps_; }

 private:
  void toggle(int index, bool checked);
  void refreshInfo();

  // schemaFile_ is cleared when the file did not exist at opening, and loaded_ records whether it
  // did.
  std::string schemaFile_, dataFolder_;
  bool loaded_ = false;
  SchemaFlags flags_{};
  SchemaMaps maps_;
  SchemaCaptions captions_;
  // Indexed by type index, not by the row a box is shown on, so boxes_[u] matches flags_[u] and
  // maps_[u].
  std::array<QCheckBox*, kSchemaTypeCount> boxes_{};
  QLabel* info_ = nullptr;
};

// Lists the tables of a schema file. save, addTable and editTable are public, so callers can drive
// them without clicking the buttons.
class SchemaEditorDialog : public kit::KitDialog {
 public:
  SchemaEditorDialog(QWidget* parent, std::string schemaFile, const SchemaFlags& flags, const SchemaMaps& maps,
                     const SchemaCaptions& captions);
  const std::vector<SchemaTable>& tables() const { return tables_; }
  const std::string& schemaFile() const { return schemaFile_; }

  void save();
  void addTable();
  void editTable();

 private:
  void reload();

  std::string schemaFile_;
  SchemaFlags flags_;
  SchemaMaps maps_;
  SchemaCaptions captions_;
  // The comma-separated list of the types flagged when the editor opened; it is computed once, in
  // the constructor.
  std::string typeList_;
  std::vector<SchemaTable> tables_;
  QTableView* browse_ = nullptr;
  kit::ArrayGridModel* browseModel_ = nullptr;
};

// Edits one table or adds a new one. result() is the whole table list afterwards; unless Continue,
// Update or Delete runs, it stays equal to the list passed in.
class TableDialog : public kit::KitDialog {
 public:
  TableDialog(QWidget* parent, const std::string& typeList, int tableNumber, TableDialogKind kind, std::string schemaFile,
              std::vector<SchemaTable> tables, const SchemaFlags& flags, const SchemaMaps& maps,
              const SchemaCaptions& captions);
  const std::vector<SchemaTable>& result() const { return result_; }
  // The table being edited or added, with its columns.
  const SchemaTable& table() const { return table_; }
  void addFieldNames(const std::vector<std::string>& names);

 private:
  void finish();
  void addField();
  void deleteField();
  void refreshFields();
  std::string checkedTypes() const;
  std::string entry(int n) const;

  TableDialogKind kind_;
  // A 1-based table number. Add passes 0; Edit reads the table only when the number is in range.
  int tableNumber_;
  std::string schemaFile_;
  std::vector<SchemaTable> tables_;
  std::vector<SchemaTable> result_;
  SchemaFlags flags_;
  SchemaMaps maps_;
  std::string typeList_;
  SchemaTable table_;
  // Pairs each shown box with its type index. Only flagged types get a box.
  std::vector<std::pair<int, QCheckBox*>> checks_;
  bool typesTouched_ = false;  // a type box was clicked
  // Holds name, driver, data set name, server, user and password, in that order; entry(n) reads
  // the n-th one, trimmed.
  std::vector<QLineEdit*> edits_;
  QTableView* fields_ = nullptr;
  kit::ArrayGridModel* fieldsModel_ = nullptr;
  QLabel* count_ = nullptr;
};

// Lets the user pick one type from a comma-separated list. chosen() stays empty after Exit, or
// after Select with no current row.
class TypeChooserDialog : public kit::KitDialog {
 public:
  TypeChooserDialog(QWidget* parent, const std::string& typeList);
  const std::string& chosen() const { return chosen_; }

 private:
  std::vector<std::string> types_;
  std::string chosen_;
  QTableView* grid_ = nullptr;
  kit::ArrayGridModel* model_ = nullptr;
};

// Offers field names for multiple selection. selected() keeps list order, and it is empty after
// Exit.
class AddFieldDialog : public kit::KitDialog {
 public:
  AddFieldDialog(QWidget* parent, const std::vector<std::string>& names);
  const std::vector<std::string>& selected() const { return selected_; }

 private:
  QListWidget* list_ = nullptr;
  std::vector<std::string> selected_;
};

}  // namespace qv
