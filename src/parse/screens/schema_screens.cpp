/*
 * Implements the schema screens and their choosers. The Schema Generator picks which schema types
 * are included and their map files. Its Edit Schema button opens the Schema Editor, which lists a
 * schema file's tables. From the editor, Add Table and Edit Table open the table dialog, which in
 * turn opens the transaction-type chooser and the map-field chooser. Each show or choose function
 * builds its dialog on kit::dialogParent(), runs it modally and returns what the dialog kept.
 * Flags, maps and captions are copied down each level, and the table list comes back up as a
 * return value.
 */
#include "parse/schema/schema_write.h"
#include "parse/screens/schema_screens.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <filesystem>

#include "parse/screens/layout.h"
#include "parse/screens/schema_dialogs.h"
#include "platform/dbf/table_name.h"
#include "platform/files/files.h"
#include "platform/kit/launcher.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"

namespace qv {

namespace {

// A blank name and a path that cannot be checked both count as missing; passing ec keeps the check
// from throwing.
bool fileExists(const std::string& file) {
  std::error_code ec;
  return !trimBlanks(file).empty() && std::filesystem::is_regular_file(resolveUserPath(file), ec);
}

std::vector<std::vector<std::string>> oneColumn(const std::vector<std::string>& values) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& v : values) rows.push_back({v});
  return rows;
}

// Empty text gives no parts; otherwise n separators give n+1 parts. For example, "850,837," gives
// "850", "837" and "".
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (std::size_t comma; (comma = text.find(separator, start)) != std::string_view::npos; start = comma + 1)
    parts.push_back(text.substr(start, comma - start));
  parts.push_back(text.substr(start));
  return parts;
}

// Returns a 1-based row, or 0 when nothing is current, matching the 1-based table and column
// numbers the list functions take.
int currentRow(const QTableView* view) {
  const QModelIndex i = view->currentIndex();
  return i.isValid() ? i.row() + 1 : 0;
}

}  // namespace

// ---- Schema Generator -------------------------------------------------------

SchemaGeneratorDialog::SchemaGeneratorDialog(QWidget* parent, std::string schemaFile, std::string dataFolder)
    : kit::KitDialog(parent, "o63200", "Schema Generator", 0, 0),
      schemaFile_(std::move(schemaFile)),
      dataFolder_(std::move(dataFolder)) {
  const kit::UnitRect size = kit::dialogSize(1.2, 1.0);
  setFixedSize(kit::px(size.width), kit::px(size.height));
  centre();
  // Each type's map path is derived from the schema file and the type's code. A type starts as
  // included exactly when that map file exists.
  for (std::size_t u = 0; u < kSchemaTypeCount; ++u) {
    maps_[u] = schemaMapForCode(schemaFile_, kSchemaTypes[u].code);
    flags_[u] = fileExists(maps_[u]);
    captions_[u] = kSchemaTypes[u].caption;
  }
  // A schema path that does not exist is cleared, so the info text and Text Edit treat it as no
  // schema.
  loaded_ = fileExists(schemaFile_);
  if (!loaded_) schemaFile_.clear();

  // Boxes are placed in display order, but the lambda captures the type index i, not the row,
  // because toggle indexes flags_, maps_ and boxes_ by type.
  for (int row = 0; row < static_cast<int>(kSchemaTypeCount); ++row) {
    const int i = kSchemaTypeDisplayOrder[static_cast<std::size_t>(row)];
    const auto u = static_cast<std::size_t>(i);
    // Rows are stacked 1.35 units apart, starting at 0.6.
    QCheckBox* box = kit::addCheck(this, std::string("oCheck") + kSchemaTypes[u].type,
                                   schemaTypeCaption(flags_[u], captions_[u], maps_[u]), flags_[u],
                                   {0.6 + row * 1.35, 1, 22, 1.2});
    box->setToolTip(box->text());  // a long map path is cut at the info column
    boxes_[u] = box;
    QObject::connect(box, &QCheckBox::clicked, this, [this, i](bool checked) { toggle(i, checked); });
  }
  info_ = kit::addLabel(this, "oInfo", "", {0.6, 38, 16, 30, 4});
  info_->setWordWrap(true);
  // After the modal editor closes, refreshInfo checks again whether schemaFile_ exists on disk.
  QWidget* editSchema = kit::addButton(this, "oEditSchema", "Edit Schema", {18, 1, 5, 1.2}, [this] {
    showSchemaEditor(schemaFile_, flags_, maps_, captions_);
    refreshInfo();
  });
  QWidget* textEdit = kit::addButton(this, "oTextEdit", "Text Edit", {18, 14, 4, 1.2}, [this] {
    // Does nothing when no schema is loaded; otherwise the absolute path is launched with the
    // system's handler for it.
    if (!schemaFile_.empty()) launch(std::filesystem::absolute(resolveUserPath(schemaFile_)).string());
  });
  QWidget* exitButton = kit::addButton(this, "oExit", "Exit", {18, 24, 3, 1.2}, [this] { accept(); });
  refreshInfo();

  // The boxes reach the info column, which starts after the widest box
  // (keeping room for its own text), so a map name shows whole; the info
  // text reaches the right edge. Widened, both share the extra width.
  constexpr int kMargin = 10;
  constexpr int kInfoRoom = 200;
  auto* anchors = new WindowAnchors(this, QWidget::size());
  int widestBox = 0;
  for (QCheckBox* box : boxes_)
    if (box != nullptr) widestBox = std::max(widestBox, box->x() + box->sizeHint().width());
  // Worked example: with info at x 380, width 700 and the widest box ending at 300, the upper
  // bound is max(380, 490) = 490 and clamp(310, 380, 490) = 380. A box ending at 450 gives 460.
  // The max keeps the lower bound at or below the upper one.
  const int infoX = std::clamp(widestBox + kMargin, info_->x(), std::max(info_->x(), width() - kMargin - kInfoRoom));
  info_->setGeometry(infoX, info_->y(), width() - kMargin - infoX, info_->height());
  for (QCheckBox* box : boxes_) {
    if (box == nullptr) continue;
    // Boxes only ever widen, to reach the info column less the margin.
    box->resize(std::max(box->width(), info_->x() - kMargin - box->x()), box->height());
    anchors->follow(box, {0, 0.5, 0, 0});
  }
  anchors->follow(info_, {0.5, 0.5, 0, 1});
  for (QWidget* button : {editSchema, textEdit, exitButton}) anchors->follow(button, {0, 0, 1, 0});
}

void SchemaGeneratorDialog::toggle(int index, bool checked) {
  const auto u = static_cast<std::size_t>(index);
  // The flag is set first. Checking asks for a map, starting from the current one. The caption and
  // tooltip are rebuilt either way.
  flags_[u] = checked;
  // Unchecking keeps the map.
  if (checked) maps_[u] = pickSchemaMap(true, maps_[u], dataFolder_);
  boxes_[u]->setText(kit::toQt(schemaTypeCaption(flags_[u], captions_[u], maps_[u])));
  boxes_[u]->setToolTip(boxes_[u]->text());
}

void SchemaGeneratorDialog::refreshInfo() {
  // The text is built with CRLF and converted to plain newlines for the Qt label.
  std::string text = fileExists(schemaFile_) ? "Schema Loaded."
                                             : "Select the X12 transactions that\r\nyou would like to have included\r\n"
                                               "in your database schema.";
  text += "\r\n\r\nSchema File Name : \r\n" + schemaFile_ + "\r\n\r\n\r\n\r\nData Directory : \r\n" + dataFolder_ +
          "\r\n";
  info_->setText(kit::toQt(text).replace("\r\n", "\n"));
}

void showSchemaGenerator(const std::string& schemaFile, const std::string&, const std::string& dataFolder) {
  QWidget* opener = kit::dialogParent();
  SchemaGeneratorDialog dialog(opener, schemaFile, dataFolder);
  dialog.runModalCascaded(opener);
}

// ---- Schema Editor ----------------------------------------------------------

SchemaEditorDialog::SchemaEditorDialog(QWidget* parent, std::string schemaFile, const SchemaFlags& flags,
                                       const SchemaMaps& maps, const SchemaCaptions& captions)
    : kit::KitDialog(parent, "o63200A", "Schema Editor", 0, 0),
      schemaFile_(std::move(schemaFile)),
      flags_(flags),
      maps_(maps),
      captions_(captions) {
  const kit::UnitRect size = kit::dialogSize(1.4, 1.5);
  setFixedSize(kit::px(size.width), kit::px(size.height));
  centre();
  // Computed once from the flags passed in; tables added later are offered only these types.
  typeList_ = schemaTypeList(flags_);
  tables_ = loadEditorTables(schemaFile_);

  browse_ = kit::addGrid(this, "oTables", {"Tables"}, {1, 1, 15, 24, 2}, &browseModel_);
  browse_->horizontalHeader()->setStretchLastSection(true);
  auto* anchors = new WindowAnchors(this, QWidget::size());
  anchors->follow(browse_, {0, 1, 0, 1});
  for (QWidget* button : {kit::addButton(this, "oExit", "Exit", {1, 29, 6, 1.2}, [this] { accept(); }),
                          kit::addButton(this, "oSaveSchema", "Save Schema", {3, 29, 6, 1.2}, [this] { save(); }),
                          kit::addButton(this, "oAddTable", "Add Table", {5, 29, 6, 1.2}, [this] { addTable(); }),
                          kit::addButton(this, "oEditTable", "Edit Table", {7, 29, 6, 1.2}, [this] { editTable(); })})
    anchors->follow(button, {1, 0, 0, 0});
  reload();
}

void SchemaEditorDialog::reload() {
  std::vector<std::string> names;
  for (const auto& t : tables_) names.push_back(t.table);
  browseModel_->setRows(oneColumn(names));
  // The first row is made current, so Edit Table has a row to start from.
  if (!names.empty()) browse_->setCurrentIndex(browseModel_->index(0, 0));
}

void SchemaEditorDialog::save() {
  // An empty result leaves the current file name in place; otherwise later saves go to the name
  // just saved.
  const std::string saved = saveSchema(schemaFile_, flags_, maps_, tables_);
  if (!saved.empty()) schemaFile_ = saved;
}

void SchemaEditorDialog::addTable() {
  // Add saves at once after the table dialog returns; Edit Table does not save.
  tables_ = showTableDialog(typeList_, 0, TableDialogKind::Add, schemaFile_, tables_, flags_, maps_, captions_);
  save();
  reload();
}

void SchemaEditorDialog::editTable() {
  const int row = currentRow(browse_);
  // With no current row, table 1 is edited.
  tables_ = showTableDialog(typeList_, row == 0 ? 1 : row, TableDialogKind::Edit, schemaFile_, tables_, flags_, maps_,
                            captions_);
  reload();
}

void showSchemaEditor(const std::string& schemaFile, const SchemaFlags& flags, const SchemaMaps& maps,
                      const SchemaCaptions& captions) {
  QWidget* opener = kit::dialogParent();
  SchemaEditorDialog dialog(opener, schemaFile, flags, maps, captions);
  dialog.runModalCascaded(opener);
}

// ---- Edit Table / Add Table -------------------------------------------------

TableDialog::TableDialog(QWidget* parent, const std::string& typeList, int tableNumber, TableDialogKind kind,
                         std::string schemaFile, std::vector<SchemaTable> tables, const SchemaFlags& flags,
                         const SchemaMaps& maps, const SchemaCaptions& captions)
    : kit::KitDialog(parent, "o63200E", kind == TableDialogKind::Add ? "Add Table" : "Edit Table", 0, 0),
      kind_(kind),
      tableNumber_(tableNumber),
      schemaFile_(std::move(schemaFile)),
      tables_(std::move(tables)),
      result_(tables_),
      flags_(flags),
      maps_(maps),
      typeList_(typeList) {
  const kit::UnitRect size = kit::dialogSize(1.0, 1.0);
  setFixedSize(kit::px(size.width), kit::px(size.height));
  centre();
  // The Add Table dialog fills a table of its own, appended on "Continue".
  if (kind_ == TableDialogKind::Edit && tableNumber_ >= 1 && static_cast<std::size_t>(tableNumber_) <= tables_.size())
    table_ = tables_[static_cast<std::size_t>(tableNumber_ - 1)];

  int row = 0;
  for (int i : kSchemaTypeDisplayOrder) {
    const auto u = static_cast<std::size_t>(i);
    if (!flags_[u]) continue;
    // Edit Table shows the table's own types; a new table starts with all.
    const bool checked = kind_ == TableDialogKind::Add || typeListNames(table_.transactionType, u);
    QCheckBox* box = kit::addCheck(this, std::string("oType") + kSchemaTypes[u].type, captions[u], checked,
                                   {0.6 + row * 1.35, 1, 15, 1.2});
    // Any click marks the types touched, even one later undone, so finish then rebuilds the list
    // from the boxes.
    QObject::connect(box, &QCheckBox::clicked, this, [this] { typesTouched_ = true; });
    checks_.push_back({i, box});
    ++row;
  }

  struct Entry {
    const char* name;
    const char* label;
    std::string value;
    bool masked;
  };
  const Entry entries[] = {{"oTableName", "Table Name", table_.table, false},
                           {"oDriver", "Database Driver", table_.driver, false},
                           {"oDataSetName", "Data Set Name", table_.dataSetName, false},
                           {"oServer", "Server", table_.server, false},
                           {"oUser", "User", table_.user, false},
                           {"oPassword", "Password", table_.password, true}};
  // Each entry takes 3 units: the label at r and its edit 1.3 units lower.
  double r = 0.6;
  for (const Entry& e : entries) {
    kit::addLabel(this, std::string(e.name) + "Label", e.label, {r, 26, 11, 1.2});
    QLineEdit* edit = kit::addEdit(this, e.name, e.value, {r + 1.3, 26, 11, 1.2, 2}, e.masked);
    edit->setMaxLength(255);
    edits_.push_back(edit);
    r += 3;
  }

  fields_ = kit::addGrid(this, "oFields", {"Fields"}, {0.6, 45, 10.5, 40, 2}, &fieldsModel_);
  fields_->horizontalHeader()->setStretchLastSection(true);
  count_ = kit::addLabel(this, "oFieldCount", "", {26.5, 1, 30, 1.2});

  QPushButton* exitButton = kit::addButton(this, "oExit", "Exit", {28, 1, 3, 1.2}, [this] {
    // Exit discards any change: the result goes back to the list passed in.
    result_ = tables_;
    accept();
  });
  // Buttons run left to right from Exit; next moves the column past each button's width plus 2
  // units.
  double column = exitButton->x() / kit::kColumn + exitButton->width() / kit::kColumn + 2;
  auto next = [&column](QPushButton* b) { column += b->width() / kit::kColumn + 2; };
  if (kind_ == TableDialogKind::Add) {
    next(kit::addButton(this, "oContinue", "Continue", {28, column, 5, 1.2}, [this] { finish(); }));
  } else {
    next(kit::addButton(this, "oUpdate", "Update", {28, column, 4, 1.2}, [this] { finish(); }));
    next(kit::addButton(this, "oDelete", "Delete", {28, column, 4, 1.2}, [this] {
      // Delete removes table tableNumber_ from the list and closes at once, with no confirmation.
      result_ =
          editSchemaTableList(tableNumber_, tables_, schemaFile_, TableListEdit::Remove, "", "", "", "", "", "", "");
      accept();
    }));
  }
  next(kit::addButton(this, "oAddField", "Add Field", {28, column, 5, 1.2}, [this] { addField(); }));
  // Delete Field comes last, so the column is not advanced after it.
  kit::addButton(this, "oDeleteField", "Delete Field", {28, column, 6, 1.2}, [this] { deleteField(); });
  refreshFields();

  // Widened, the entry fields and the field list share the extra width;
  // the list takes the extra height and the bottom line moves down.
  auto* anchors = new WindowAnchors(this, QWidget::size());
  for (QLineEdit* edit : edits_) anchors->follow(edit, {0, 0.5, 0, 0});
  anchors->follow(fields_, {0.5, 0.5, 0, 1});
  anchors->follow(count_, {0, 0, 1, 0});
  for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    anchors->follow(button, {0, 0, 1, 0});
}

std::string TableDialog::checkedTypes() const {
  SchemaFlags checked{};
  // Boxes exist only for flagged types; all other types stay false in the list built here.
  for (const auto& [index, box] : checks_) checked[static_cast<std::size_t>(index)] = box->isChecked();
  return schemaTypeList(checked);
}

std::string TableDialog::entry(int n) const {
  return std::string(trimBlanks(kit::fromQt(edits_[static_cast<std::size_t>(n)]->text())));
}

void TableDialog::finish() {
  const std::string name = entry(0);
  // A blank name skips the name check. A rejected name shows the problem and keeps the dialog
  // open.
  if (!name.empty()) {
    // A table's name becomes a file name (DBF) or an SQL identifier: the
    // same plain-name rule for both, told here rather than at Build Tables.
    const std::string problem = dbfTableNameProblem(name);
    if (!problem.empty()) {
      ui().alert(problem);
      return;
    }
  }
  // Untouched boxes keep the table's list exactly as it was written.
  const std::string types =
      kind_ == TableDialogKind::Edit && !typesTouched_ ? table_.transactionType : checkedTypes();
  std::vector<SchemaTable> list = tables_;
  if (kind_ == TableDialogKind::Add) {
    list = editSchemaTableList(0, list, schemaFile_, TableListEdit::Append, entry(0), types, entry(1),
                               entry(2), entry(3), entry(4), entry(5));
    // The appended table is taken as the list's last one, and it gets the fields gathered in this
    // dialog.
    list.back().fields = table_.fields;
  } else {
    const std::string values[] = {entry(0), types, entry(1), entry(2), entry(3), entry(4), entry(5)};
    // Slots 1 to 7 are name, types, driver, data set name, server, user and password, set one by
    // one on table tableNumber_.
    for (int slot = 1; slot <= 7; ++slot)
      list = setTableSlot(std::move(list), tableNumber_, slot, values[slot - 1]);
    // The fields are copied back only when the table number is in range.
    if (tableNumber_ >= 1 && static_cast<std::size_t>(tableNumber_) <= list.size())
      list[static_cast<std::size_t>(tableNumber_ - 1)].fields = table_.fields;
  }
  result_ = std::move(list);
  accept();
}

void TableDialog::addField() {
  // An empty type (Exit, or nothing chosen) ends here, before the field chooser opens.
  const std::string type = chooseTransactionType(typeList_);
  if (type.empty()) return;
  addFieldNames(chooseMapFields(type, maps_));
}

void TableDialog::addFieldNames(const std::vector<std::string>& names) {
  // table_ is wrapped in a one-element list because the column functions work on lists; table
  // number 1 is that single table.
  std::vector<SchemaTable> one{table_};
  table_ = addTableColumns(std::move(one), names, 1).front();
  refreshFields();
}

void TableDialog::deleteField() {
  const int row = currentRow(fields_);
  // With no current row, nothing is removed.
  if (row == 0) return;
  std::vector<SchemaTable> one{table_};
  // The row is 1-based, matching currentRow.
  table_ = removeTableColumn(std::move(one), table_.fields, row, 1).front();
  refreshFields();
}

void TableDialog::refreshFields() {
  fieldsModel_->setRows(oneColumn(table_.fields));
  count_->setText(kit::toQt("Total Number of Fields in Table : " + std::to_string(table_.fields.size())));
}

std::vector<SchemaTable> showTableDialog(const std::string& typeList, int tableNumber, TableDialogKind kind,
                                         const std::string& schemaFile, std::vector<SchemaTable> tables,
                                         const SchemaFlags& flags, const SchemaMaps& maps,
                                         const SchemaCaptions& captions) {
  TableDialog dialog(kit::dialogParent(), typeList, tableNumber, kind, schemaFile, std::move(tables), flags, maps,
                     captions);
  dialog.runModal();
  return dialog.result();
}

// ---- Select a Transaction Type, Add Field to Table --------------------------

TypeChooserDialog::TypeChooserDialog(QWidget* parent, const std::string& typeList)
    : kit::KitDialog(parent, "o63200P", "Select a Transaction Type", 0, 0) {
  const kit::UnitRect size = kit::dialogSize(2.0, 2.5);
  setFixedSize(kit::px(size.width), kit::px(size.height));
  centre();
  // Each item is trimmed; "850, 837" gives "850" and "837".
  for (std::string_view t : splitAt(typeList, ',')) types_.emplace_back(trimBlanks(t));
  grid_ = kit::addGrid(this, "oTransaction", {"Transaction"}, {0.6, 1, 8, 18, 2}, &model_);
  grid_->horizontalHeader()->setStretchLastSection(true);
  model_->setRows(oneColumn(types_));
  if (!types_.empty()) grid_->setCurrentIndex(model_->index(0, 0));
  QWidget* select = kit::addButton(this, "oSelect", "Select", {1, 18, 4, 1.2}, [this] {
    const int row = currentRow(grid_);
    // Select with no current row still accepts, leaving chosen_ empty.
    if (row > 0) chosen_ = types_[static_cast<std::size_t>(row - 1)];
    accept();
  });
  QWidget* exitButton = kit::addButton(this, "oExit", "Exit", {3, 18, 4, 1.2}, [this] { reject(); });
  auto* anchors = new WindowAnchors(this, QWidget::size());
  anchors->follow(grid_, {0, 1, 0, 1});
  anchors->follow(select, {1, 0, 0, 0});
  anchors->follow(exitButton, {1, 0, 0, 0});
}

std::string chooseTransactionType(const std::string& typeList) {
  TypeChooserDialog dialog(kit::dialogParent(), typeList);
  dialog.runModal();
  return dialog.chosen();
}

AddFieldDialog::AddFieldDialog(QWidget* parent, const std::vector<std::string>& names)
    : kit::KitDialog(parent, "o63200F", "Add Field to Table", 0, 0) {
  const kit::UnitRect size = kit::dialogSize(1.2, 1.8);
  setFixedSize(kit::px(size.width), kit::px(size.height));
  centre();
  list_ = kit::addList(this, "oFieldList", names, {0.6, 1, 13, 38, 2});
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  kit::addButton(this, "oSelectAll", "Select All", {1, 16.5, 6, 1.2}, [this] { list_->selectAll(); });
  kit::addButton(this, "oSelectDown", "Select Down", {3, 16.5, 6, 1.2}, [this] {
    // Moves the current row down one and adds it to the selection. With no current row,
    // currentRow() is -1, so the first row is taken; at the last row nothing happens.
    const int next = list_->currentRow() + 1;
    if (next < list_->count()) {
      list_->setCurrentRow(next, QItemSelectionModel::Select);
    }
  });
  kit::addButton(this, "oAddFields", "Add Field(s)", {5, 16.5, 6, 1.2}, [this] {
    // Names are collected in list order, not the order they were clicked.
    for (int i = 0; i < list_->count(); ++i)
      if (list_->item(i)->isSelected()) selected_.push_back(kit::fromQt(list_->item(i)->text()));
    accept();
  });
  kit::addButton(this, "oExit", "Exit", {7, 16.5, 6, 1.2}, [this] { reject(); });

  // The buttons stand right of the list, never over it: the list ends
  // before the widest of them begins. Widened, the list takes the room.
  auto* anchors = new WindowAnchors(this, QWidget::size());
  const QList<QPushButton*> buttons = findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
  // The buttons keep to the right edge so the list gets the room between.
  constexpr int kMargin = 8;
  int widestButton = 0;
  for (QPushButton* button : buttons) widestButton = std::max(widestButton, button->width());
  // Worked example: with width 500, widest button 90 and the list at x 6, the buttons go to
  // max(106, 402) = 402. The list then gets 402 - 6 - 6 = 390 pixels of width.
  const int buttonsX = std::max(list_->x() + 100, width() - kMargin - widestButton);
  for (QPushButton* button : buttons) button->move(buttonsX, button->y());
  // The height is also capped, so the list ends a margin above the dialog's bottom edge.
  list_->resize(buttonsX - 6 - list_->x(), std::min(list_->height(), height() - kMargin - list_->y()));
  anchors->follow(list_, {0, 1, 0, 1});
  for (QPushButton* button : buttons) anchors->follow(button, {1, 0, 0, 0});
}

std::vector<std::string> chooseMapFields(const std::string& type, const SchemaMaps& maps) {
  // The names offered come from the map of the chosen type.
  AddFieldDialog dialog(kit::dialogParent(), mapFieldNames(type, maps));
  dialog.runModal();
  return dialog.selected();
}

}  // namespace qv
