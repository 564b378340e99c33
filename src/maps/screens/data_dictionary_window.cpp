/*
 * Shows a data dictionary as two trees, its tables and the detail of one field, and lets the user
 * edit a table definition or a field record in modal dialogs. A choice in a tree is deferred by a
 * zero timer, handed to chooseDictionaryNode, and then both trees are rebuilt, keeping the tables
 * tree's scroll position and current node. The table dialog reads a stored definition and writes
 * it back with storeDictionaryTable. The field dialog does the same for one record with
 * writeDictionaryField. Free functions run each screen modally, and installDataDictionaryWindow
 * registers them as the dictionary screens. Every control is placed in pixels that at() converts
 * to text cells.
 */
#include "maps/screens/data_dictionary_window.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <utility>
#include <vector>

#include "base/not_available.h"
#include "platform/dbf/table_name.h"
#include "platform/files/files.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/sizing.h"
#include "platform/kit/ui.h"

namespace qv {

namespace {

// The window spans text rows 3 to 32 and columns 6 to 110.
constexpr int kWindowWidth = 998;  // 104 columns of 9.6 pixels
// 104 columns of 9.6 pixels make 998.4, kept as 998; 29 rows of 16 pixels make exactly 464.
constexpr int kWindowHeight = 464;  // 29 rows of 16 pixels
constexpr int kTablesWidth = 400, kTablesHeight = 360;
constexpr int kDetailWidth = 340, kDetailHeight = 300;
constexpr int kMargin = 10;

// The dialogs are 24 rows of 16 pixels by 80 columns of 8 pixels.
constexpr double kTextColumn = 8;
// The dialog is 640 by 384 pixels.
constexpr int kDialogWidth = 80 * 8;
constexpr int kDialogHeight = 24 * 16;

// A place given in pixels.
kit::Place at(int x, int y, int width, int height, int font = 1) {
  // Pixels become text cells: x is divided by the 8-pixel column, and y by kit::kRow. Because
  // kTextColumn is a double, the column may be fractional: x = 150 gives 18.75. The column width
  // itself is passed last, so the place carries it.
  return {y / kit::kRow, x / kTextColumn, width / kit::kRow, height / kTextColumn, font, kTextColumn};
}

// Depth-first, so children keep the order of node.children under their parent item.
void addNodes(QTreeWidget* tree, QTreeWidgetItem* parent, const DictionaryNode& node) {
  QTreeWidgetItem* item = kit::addTreeNode(tree, parent, node.text);
  for (const auto& child : node.children) addNodes(tree, item, child);
}

// Each call clears the tree and builds it again from root, so no earlier items or expansion state
// survive.
void showTree(QTreeWidget* tree, const DictionaryNode& root) {
  // Long texts scroll sideways instead of being cut.
  tree->setTextElideMode(Qt::ElideNone);
  // With no stretched last section and columns sized to contents, the column grows to the longest
  // text and the tree scrolls horizontally.
  tree->header()->setStretchLastSection(false);
  tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree->clear();
  addNodes(tree, nullptr, root);
  tree->expandAll();
}

// Reads an edit's text as a std::string.
std::string text(const QLineEdit* edit) { return kit::fromQt(edit->text()); }

// The first node of a tree with that text, or nullptr.
QTreeWidgetItem* findNode(QTreeWidget* tree, const std::string& text) {
  // An empty text returns nullptr without searching, so it never matches an empty node.
  if (text.empty()) return nullptr;
  // MatchRecursive searches every level; the first hit in tree order wins.
  const auto found = tree->findItems(kit::toQt(text), Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

// A node text of an item (empty for none).
std::string itemText(const QTreeWidgetItem* item) { return item ? kit::fromQt(item->text(0)) : std::string(); }

// Runs fn when the item was chosen: on a click, or on Enter (a double
// click also activates the item, but the click has chosen it already).
void onChoice(QTreeWidget* tree, QObject* context, std::function<void(QTreeWidgetItem*)> fn) {
  QObject::connect(tree, &QTreeWidget::itemClicked, context, [fn](QTreeWidgetItem* item, int) { fn(item); });
  QObject::connect(tree, &QTreeWidget::itemActivated, context, [fn](QTreeWidgetItem* item, int) {
    // Keyboard activation has no mouse button down, so it runs fn. A double click activates with
    // the button held and is skipped, which keeps fn to one call per mouse choice.
    if (QApplication::mouseButtons() == Qt::NoButton) fn(item);
  });
}

// ---- The table dialog ----------------------------------------------------

class TableDialog : public kit::KitDialog {
 public:
  // In Create mode, name and file default to kPrimaryTableName. In Edit mode, the definition named
  // nodeText is loaded from the settings file, which also reports whether a password is stored. An
  // empty folder gets the preset in either mode.
  TableDialog(QWidget* parent, std::filesystem::path folder, const std::string& nodeText, TableDialogMode mode)
      : kit::KitDialog(parent, "CTLD63502", nodeText, kDialogWidth, kDialogHeight),
        folder_(std::move(folder)),
        mode_(mode) {
    const bool create = mode == TableDialogMode::Create;
    const std::filesystem::path settings = dictionarySettingsFile(folder_);
    DictionaryTableDefinition stored;
    if (create) {
      stored.name = kPrimaryTableName;
      stored.fileName = kPrimaryTableName;
    } else {
      stored = loadDictionaryTable(settings, nodeText, &hasPassword_);
    }
    if (stored.folder.empty()) stored.folder = kDictionaryFolderPreset;

    constexpr int labelX = 10, entryX = 150, entryWidth = 250, rowStep = 26;
    int y = 12;
    // Adds a caption label named "l" plus the entry name, returns its top and moves y down one
    // step, so rows stack 26 pixels apart: 12, 38, 64 and so on.
    auto row = [&](const char* name, const char* caption) {
      kit::addLabel(this, std::string("l") + name, caption, at(labelX, y, entryX - labelX - 4, 22, 2));
      const int top = y;
      y += rowStep;
      return top;
    };
    int top = row("TableName", "Table Name");
    // A new table's name is editable and capped at the DBF table-name length. An existing one is
    // shown as a label, so editing cannot rename it. tableName() reads whichever control exists.
    if (create) {
      tableName_ = kit::addEdit(this, "oTableName", stored.name, at(entryX, top, entryWidth, 22, 2));
      tableName_->setMaxLength(static_cast<int>(kMaxDbfTableName));
    } else {
      tableNameLabel_ = kit::addLabel(this, "oTableName", stored.name, at(entryX, top, entryWidth, 22, 2));
    }
    top = row("DatabaseType", "Database Type");
    kit::addCombo(this, "oDatabaseType", {"DBF", "MSSQL", "MySQL", "MySQLCloud", "Oracle", "Access"},
                  at(entryX, top, 150, 22, 2));
    // Each entry takes the next row and widens with the dialog; masked hides the typed text.
    auto entry = [&](const char* name, const char* caption, const std::string& value, bool masked = false) {
      const int t = row(name, caption);
      QLineEdit* e = kit::addEdit(this, std::string("o") + name, value, at(entryX, t, entryWidth, 22, 2), masked);
      kit::follow(this, e, kit::Follow::Width);
      return e;
    };
    folderField_ = entry("Folder", "Folder", stored.folder);
    file_ = entry("File", "File", stored.fileName);
    driver_ = entry("Driver", "Driver", stored.driver);
    server_ = entry("Server", "Server", stored.server);
    dsn_ = entry("DSN", "DSN", stored.dsn);
    user_ = entry("User", "User", stored.user);
    // The stored password is never put in the field; the placeholder only says one exists.
    password_ = entry("Password", "Password", "", true);
    if (hasPassword_) password_->setPlaceholderText("(stored; type to replace)");
    options_ = entry("Options", "Options", stored.options);
    info_ = kit::addLabel(this, "oInformation", create ? nodeText + " A" : std::string(),
                          at(labelX, y, entryX + entryWidth - labelX, 22, 2));
    // The extra 4 pixels separate the buttons from the last row.
    y += rowStep + 4;
    QPushButton* exit = kit::addButton(this, "oExit", "Exit", at(labelX, y, 90, 26), [this] { reject(); });
    QPushButton* store = kit::addButton(this, create ? "oCreateTable" : "oUpdateTable",
                                        create ? "Create Table" : "Update Table", at(labelX + 110, y, 140, 26),
                                        [this] { storeAndClose(); });
    kit::follow(this, exit, kit::Follow::BottomEdge);
    kit::follow(this, store, kit::Follow::BottomEdge);

    // The function tree starts right of the entries, at 150 + 250 + 20 = 420, and is 640 - 420 -
    // 10 = 210 pixels wide.
    const int treeX = entryX + entryWidth + 20;
    functions_ = kit::addTree(this, "oAdditionalFunctions", at(treeX, 12, kDialogWidth - treeX - 10, 200, 2));
    kit::follow(this, functions_, kit::Follow::RightEdge | kit::Follow::Height);
    showTree(functions_, additionalFunctionsTree());
    onChoice(functions_, this, [this](QTreeWidgetItem* item) { chooseFunctionLater(itemText(item)); });

    makeResizable(kDialogWidth, kDialogHeight);
  }

 private:
  std::string tableName() const {
    // An edited name is trimmed of blanks; a label's name is used as shown.
    return tableName_ ? std::string(trimBlanks(text(tableName_))) : kit::fromQt(tableNameLabel_->text());
  }

  // The choice runs once the click has been handled, and only the chosen text is captured. The
  // QPointer drops the call if the dialog is destroyed before the timer fires.
  void chooseFunctionLater(const std::string& chosen) {
    QPointer<TableDialog> self(this);
    QTimer::singleShot(0, this, [self, chosen] {
      if (!self) return;
      chooseAdditionalFunction(self->folder_, chosen, self->tableName(), text(self->folderField_));
      // self is checked again because the dialog may be gone once chooseAdditionalFunction
      // returns; if not, the function tree is rebuilt.
      if (self) showTree(self->functions_, additionalFunctionsTree());
    });
  }

  // Every entry is read as typed, and the Edit flag asks the store to replace the existing table.
  // The dialog closes only when storing succeeds, so a failure leaves the entries in place.
  void storeAndClose() {
    DictionaryTableDefinition d;
    d.name = tableName();
    d.fileName = text(file_);
    d.driver = text(driver_);
    d.server = text(server_);
    d.dsn = text(dsn_);
    d.user = text(user_);
    d.password = text(password_);
    d.options = text(options_);
    d.folder = text(folderField_);
    if (storeDictionaryTable(dictionarySettingsFile(folder_), d, mode_ == TableDialogMode::Edit)) accept();
  }

  std::filesystem::path folder_;
  TableDialogMode mode_;
  bool hasPassword_ = false;
  QLineEdit* tableName_ = nullptr;
  QLabel* tableNameLabel_ = nullptr;
  QLineEdit* folderField_ = nullptr;
  QLineEdit* file_ = nullptr;
  QLineEdit* driver_ = nullptr;
  QLineEdit* server_ = nullptr;
  QLineEdit* dsn_ = nullptr;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* options_ = nullptr;
  QLabel* info_ = nullptr;
  QTreeWidget* functions_ = nullptr;
};

// ---- The field dialog ----------------------------------------------------

// One entry of the field dialog: its name, caption, the member it edits and
// where it stands (x of the label and of the entry, row, entry width in
// pixels).
struct FieldEntry {
  const char* name;
  const char* caption;
  // A pointer to member lets one loop both fill each edit from a DictionaryField and write it
  // back.
  std::string DictionaryField::*member;
  int labelX;
  int entryX;
  int row;
  int width;  // 0: up to the right margin
};

// The width of the short entries, in pixels.
constexpr int kShort = 58;
// Entries with the same row share a line. Row 6 holds Segment at 10/230, Qualifier at 300/400 and
// Position at 470/560.
const FieldEntry kFieldEntries[] = {
    {"oFieldName", "Field Name ", &DictionaryField::fieldName, 10, 230, 0, 0},
    {"oWidth", "Width ", &DictionaryField::width, 10, 230, 1, kShort},
    {"oDescription", "Description ", &DictionaryField::description, 10, 230, 2, 0},
    {"oConditionalField", "Conditional Field ", &DictionaryField::conditionalField, 10, 230, 3, 0},
    {"oToggleField", "Toggle Field ", &DictionaryField::toggleField, 10, 230, 4, 0},
    {"oTransaction", "Transaction ", &DictionaryField::transaction, 10, 230, 5, kShort},
    {"oSegment", "Segment ", &DictionaryField::segment, 10, 230, 6, kShort},
    {"oQualifier", "Qualifier ", &DictionaryField::segmentQualifier, 300, 400, 6, kShort},
    {"oPosition", "Position ", &DictionaryField::segmentQualifierPosition, 470, 560, 6, kShort},
    {"oPreviousSegment", "Previous Segment ", &DictionaryField::previousSegment, 10, 230, 7, kShort},
    {"oPreviousQualifier", "Qualifier", &DictionaryField::previousSegmentQualifier, 300, 400, 7, kShort},
    {"oPreviousPosition", "Position", &DictionaryField::previousSegmentQualifierPosition, 470, 560, 7, kShort},
    {"oElementPosition", "Element Position ", &DictionaryField::elementPosition, 10, 230, 8, kShort},
    {"oSubElementPosition", "Sub-Element Position ", &DictionaryField::subElementPosition, 300, 560, 8, kShort},
    {"oLevel", "Level ", &DictionaryField::level, 10, 230, 9, kShort},
    {"oOccurrence", "Occurrence ", &DictionaryField::occurrence, 300, 560, 9, kShort},
    {"oServiceLineNumber", "Service Line Number ", &DictionaryField::lineNumber, 10, 230, 10, kShort},
    {"oDataStartingPosition", "Data Starting Position ", &DictionaryField::dataStartPosition, 300, 560, 10, kShort},
    {"oFunction", "Function ", &DictionaryField::function, 10, 230, 11, 0},
};

// Returns the column width declared for the member in dictionaryColumns, used as the edit's length
// limit. A member not among the columns gets 255.
int columnWidth(std::string DictionaryField::*member) {
  for (const auto& column : dictionaryColumns())
    if (column.member == member) return column.width;
  return 255;
}

class FieldDialog : public kit::KitDialog {
 public:
  // A recordNumber above 0 edits that record, with an Update button; 0 adds a new one, with an Add
  // button.
  FieldDialog(QWidget* parent, std::filesystem::path tableFile, const std::string& caption, const DictionaryField& field,
              long recordNumber)
      : kit::KitDialog(parent, "CTLD63503", caption, kDialogWidth, kDialogHeight),
        tableFile_(std::move(tableFile)),
        recordNumber_(recordNumber) {
    constexpr int top = 10, rowStep = 26, rightMargin = 10;
    for (const auto& e : kFieldEntries) {
      const int y = top + e.row * rowStep;
      // The label name drops the entry name's leading "o" and adds the row: "oWidth" on row 1
      // gives "lWidth1".
      kit::addLabel(this, std::string("l") + (e.name + 1) + std::to_string(e.row), e.caption,
                    at(e.labelX, y, e.entryX - e.labelX - 4, 22, 2));
      // A width of 0 reaches the right margin: for entryX 230 that is 640 - 10 - 230 = 400 pixels,
      // and such entries widen with the dialog.
      const int width = e.width ? e.width : kDialogWidth - rightMargin - e.entryX;
      QLineEdit* edit = kit::addEdit(this, e.name, field.*e.member, at(e.entryX, y, width, 22, 2));
      edit->setMaxLength(columnWidth(e.member));
      // Long values show from their start rather than from their end.
      edit->setCursorPosition(0);
      if (!e.width) kit::follow(this, edit, kit::Follow::Width);
      // Remembers each edit with its member, so writeAndClose can rebuild the field in the same
      // order.
      entries_.push_back({edit, e.member});
    }
    // The Type caption sits beside Width on row 1 and has no entry of its own.
    kit::addLabel(this, "lType", "Type ", at(300, top + rowStep, 80, 22, 2));
    // The buttons sit below the twelve entry rows: 10 + 12 × 26 + 8 = 330.
    const int buttonsY = top + 12 * rowStep + 8;
    QPushButton* exit = kit::addButton(this, "oExit", "Exit", at(10, buttonsY, 90, 26), [this] { reject(); });
    QPushButton* write = kit::addButton(this, recordNumber_ > 0 ? "oUpdate" : "oAdd",
                                        recordNumber_ > 0 ? "Update" : "Add", at(120, buttonsY, 90, 26),
                                        [this] { writeAndClose(); });
    kit::follow(this, exit, kit::Follow::BottomEdge);
    kit::follow(this, write, kit::Follow::BottomEdge);
    makeResizable(kDialogWidth, kDialogHeight);
  }

 private:
  void writeAndClose() {
    DictionaryField field;
    // A fresh field is filled from every entry, so nothing from the loaded record survives unless
    // its entry shows it.
    for (const auto& [edit, member] : entries_) field.*member = text(edit);
    // The dialog closes only when the write succeeds.
    if (writeDictionaryField(tableFile_, field, recordNumber_)) accept();
  }

  std::filesystem::path tableFile_;
  long recordNumber_;
  std::vector<std::pair<QLineEdit*, std::string DictionaryField::*>> entries_;
};

}  // namespace

// ---- The window ----------------------------------------------------------

DataDictionaryWindow::DataDictionaryWindow(QWidget* parent, std::filesystem::path folder)
    : kit::KitDialog(parent, "CTLD63500", "Data Dictionary", kWindowWidth, kWindowHeight), folder_(std::move(folder)) {
  tables_ = kit::addTree(this, "oTables", at(kMargin, kMargin, kTablesWidth, kTablesHeight, 2));
  // After placing by text cells, the tree is given its exact pixel geometry.
  tables_->setGeometry(kMargin, kMargin, kTablesWidth, kTablesHeight);
  const int detailX = kMargin + kTablesWidth + 20;
  detail_ = kit::addTree(this, "oDetail", at(detailX, kMargin + 40, kDetailWidth, kDetailHeight, 2));
  detail_->setGeometry(detailX, kMargin + 40, kDetailWidth, kDetailHeight);
  // The button's right edge is 10 pixels in from the window's right edge: 998 - 10 - 90 = 898.
  exit_ = kit::addButton(this, "oExit", "Exit", at(kWindowWidth - kMargin - 90, kMargin, 90, 26), [this] { close(); });
  kit::follow(this, tables_, kit::Follow::Height);
  kit::follow(this, detail_, kit::Follow::Width | kit::Follow::Height);
  kit::follow(this, exit_, kit::Follow::RightEdge);
  // Any node of the tables tree can be chosen; both trees defer their choices through chooseLater.
  onChoice(tables_, this, [this](QTreeWidgetItem* item) { chooseLater(item, DictionaryTree::Tables); });
  onChoice(detail_, this, [this](QTreeWidgetItem* item) {
    // Only the root of the detail tree acts.
    if (item && !item->parent()) chooseLater(item, DictionaryTree::Detail);
  });
  makeResizable(640, 360);
  // Fills both trees before the window is shown, the detail tree with refresh's default node.
  refresh();
}

// Only the item's text is captured, because the trees are rebuilt and the item pointer would not
// survive. The QPointer skips the choice if the window is gone by then.
void DataDictionaryWindow::chooseLater(QTreeWidgetItem* item, DictionaryTree tree) {
  // The trees are rebuilt after the choice: run it once the click that
  // chose the item has been handled.
  const std::string chosen = itemText(item);
  QPointer<DataDictionaryWindow> self(this);
  QTimer::singleShot(0, this, [self, chosen, tree] {
    if (self) self->choose(chosen, tree);
  });
}

void DataDictionaryWindow::choose(const std::string& chosen, DictionaryTree tree) {
  kit::ConcernedWindow concerns(this);
  // The returned node text selects what the detail tree shows after the rebuild.
  const std::string field = chooseDictionaryNode(folder_, chosen, tree);
  refresh(field);
  // The rebuilt tree keeps the user's place: the chosen node stays current.
  if (tree == DictionaryTree::Tables) {
    // The chosen node is looked up by its text, and only in the tables tree. If no node has that
    // text, the current item is left as the rebuild made it.
    if (QTreeWidgetItem* again = findNode(tables_, chosen)) tables_->setCurrentItem(again);
  }
}

void DataDictionaryWindow::refresh(const std::string& detailNode) {
  // Rebuilding clears the tree and resets its scrolling, so the vertical position is saved first
  // and restored after.
  QScrollBar* scroll = tables_->verticalScrollBar();
  const int position = scroll->value();
  showTree(tables_, dictionaryTree(folder_));
  scroll->setValue(position);
  // The detail tree is rebuilt without keeping its position.
  showTree(detail_, fieldDetailTree(folder_, detailNode));
}

void showDictionaryOptions() {
  kit::KitDialog dialog(kit::dialogParent(), "CTLD63501", "Options", kDialogWidth, kDialogHeight);
  // The options screen offers nothing but the not-available text and Exit.
  kit::addLabel(&dialog, "oNotAvailable", kNotAvailableText, at(10, 12, 400, 22, 2));
  kit::addButton(&dialog, "oExit", "Exit", at(10, 50, 90, 26), [&dialog] { dialog.reject(); });
  dialog.runModal();
}

void showDictionaryTableDialog(const std::filesystem::path& folder, const std::string& nodeText, TableDialogMode mode) {
  // The dialog lives on the stack, so it is destroyed when runModal returns.
  TableDialog dialog(kit::dialogParent(), folder, nodeText, mode);
  dialog.runModal();
}

void showDictionaryFieldDialog(const std::filesystem::path& folder, const std::string& target, FieldDialogMode mode) {
  // When adding, target is a table name: a refused name returns at once, and a missing table file
  // is reported before any dialog opens.
  if (mode == FieldDialogMode::Add) {
    if (refuseTableName(target)) return;
    const std::filesystem::path file = dictionaryTableFile(folder, target);
    if (!isRegularFile(file)) {
      ui().alert("Cant find " + file.string());
      return;
    }
    // An empty field with record 0 opens the dialog in Add mode.
    FieldDialog dialog(kit::dialogParent(), file, "Add Field", {}, 0);
    dialog.runModal();
    return;
  }
  DictionaryField field;
  // When editing, target is a field node's text. If the field cannot be loaded, nothing opens.
  if (!loadDictionaryField(folder, target, field)) return;
  FieldNodeParts parts;
  // The node text gives both the table whose file is written and the record number to update.
  parseFieldNodeText(target, parts);
  FieldDialog dialog(kit::dialogParent(), dictionaryTableFile(folder, parts.table), "Edit Field in " + parts.table,
                     field, parts.record);
  dialog.runModal();
}

void installDataDictionaryWindow() {
  DataDictionaryScreens screens;
  screens.window = [](const std::filesystem::path& folder) {
    QWidget* opener = kit::dialogParent();
    // The window has no parent, so it is a top-level window; the opener is only passed to
    // showAsWindow.
    auto* window = new DataDictionaryWindow(nullptr, folder);
    window->showAsWindow(opener);
  };
  screens.options = [] { showDictionaryOptions(); };
  screens.table = [](const std::filesystem::path& folder, const std::string& nodeText, TableDialogMode mode) {
    showDictionaryTableDialog(folder, nodeText, mode);
  };
  screens.field = [](const std::filesystem::path& folder, const std::string& target, FieldDialogMode mode) {
    showDictionaryFieldDialog(folder, target, mode);
  };
  // The dictionary code opens its screens through these callbacks from then on.
  setDataDictionaryScreens(std::move(screens));
}

}  // namespace qv
