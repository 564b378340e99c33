#include "parse/screens/odbc_viewer_dialog.h"

#include <QHeaderView>
#include <algorithm>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "parse/schema/odbc_viewer.h"
#include "parse/screens/layout.h"
#include "platform/files/files.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/text.h"

namespace qv {

namespace {

// The viewer is laid out in text rows of 16 pixels and text columns of 8
// pixels (24 rows by 80 columns); grids and buttons have pixel sizes.
constexpr double kTextColumn = 8;
constexpr int kDialogWidth = 80 * 8;
constexpr int kDialogHeight = 24 * 16;
// The connection fields and their labels use the small font.
constexpr int kFieldFont = 4;
// Right edge of the connection fields: the buttons column starts after it.
constexpr double kFieldsRight = 320;

kit::Place at(double row, double column, double widthPx, double heightPx, int font = 1) {
  return {row, column, widthPx / kit::kRow, heightPx / kTextColumn, font, kTextColumn};
}

std::string text(const QLineEdit* e) { return std::string(trimBlanks(kit::fromQt(e->text()))); }

}  // namespace

OdbcViewerDialog::OdbcViewerDialog(QWidget* parent, std::string recentListName)
    : kit::KitDialog(parent, "oKVT63100", "SQL ODBC Viewer", kDialogWidth, kDialogHeight),
      recentListName_(std::move(recentListName)) {
  QWidget* exitButton = kit::addButton(this, "oExit", "Exit", at(0.3, 42, 30, 10), [this] {
    closeAllTables();
    accept();
  });
  QWidget* loadButton = kit::addButton(this, "oLoadTable", "Load Table", at(1.6, 41, 40, 10), [this] { loadTable(); });

  // A label at its column, its field right after it up to the next label
  // of the line (or the buttons column).
  auto labelled = [this](const char* labelName, const char* caption, const char* fieldName, double row,
                         double column, double right, bool masked = false) {
    QLabel* l = kit::addLabel(this, labelName, caption, at(row, column, 1, 10, kFieldFont));
    l->adjustSize();
    const double left = l->x() + l->width() + 3;
    QLineEdit* e = kit::addEdit(this, fieldName, "", at(row, left / kTextColumn, right - 6 - left, 10, kFieldFont),
                                masked);
    l->move(l->x(), e->y() + (e->height() - l->height()) / 2);
    e->setMaxLength(255);
    return e;
  };
  // Three lines of fields; the rows are spread so that each line keeps its
  // font's height.
  driver_ = labelled("oDriverLabel", "Driver:", "oDriver", 0.25, 1, 15 * kTextColumn);
  server_ = labelled("oServerLabel", "Server:", "oServer", 0.25, 15, 30 * kTextColumn);
  dsn_ = labelled("oDsnLabel", "DSN:", "oDsn", 0.25, 30, kFieldsRight);
  table_ = labelled("oTableLabel", "Table:", "oTable", 1.6, 1, 13 * kTextColumn);
  user_ = labelled("oUserLabel", "User:", "oUser", 1.6, 13, 25 * kTextColumn);
  password_ = labelled("oPasswordLabel", "Password:", "oPassword", 1.6, 25, kFieldsRight, true);
  options_ = labelled("oOptionsLabel", "Options:", "oOptions", 2.95, 26, kFieldsRight);

  QWidget* fieldsButton = kit::addButton(this, "oFields", "Fields", at(4.4, 1, 30, 10), [this] { showStructure(); });
  QWidget* previous =
      kit::addButton(this, "oPrevious", "Previous Record", at(4.4, 7, 50, 10), [this] { step(RecordStep::Previous); });
  QWidget* next = kit::addButton(this, "oNext", "Next Record", at(4.4, 16, 50, 10), [this] { step(RecordStep::Next); });
  // A button widened to its caption pushes the next one along.
  keepRightOf(previous, fieldsButton);
  keepRightOf(next, previous);

  grid_ = kit::addGrid(this, "oGrid", {""}, at(6, 1, 210, 120, kFieldFont), &gridModel_);
  grid_->horizontalHeader()->setVisible(false);
  grid_->horizontalHeader()->setStretchLastSection(true);
  QObject::connect(
      grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
      [this](const QModelIndex& current, const QModelIndex&) {
        if (current.isValid())
          fieldStatus_->setText(kit::toQt(odbcStatusText(loaded_, current.row() + 1, fieldTotal_, OdbcCount::Fields)));
      });

  recent_ = kit::addGrid(this, "oMru", {"MRU Tables"}, at(6, 28, 85, 60, kFieldFont), &recentModel_);
  recent_->horizontalHeader()->setStretchLastSection(true);
  QObject::connect(recent_, &QTableView::doubleClicked, this,
                   [this](const QModelIndex& index) { chooseRecent(index.row() + 1); });
  QWidget* clearButton = kit::addButton(this, "oClearMru", "Clear MRU", at(9, 41, 40, 10), [this] {
    if (clearRecentLists(recentListName_)) refreshRecent();
  });

  fieldStatus_ = kit::addLabel(this, "oFieldStatus", "", at(14, 1, 150, 10, kFieldFont));
  recordStatus_ = kit::addLabel(this, "oRecordStatus", "", at(14, 20, 200, 10, kFieldFont));
  refreshRecent();
  followWindow({exitButton, loadButton, clearButton});
}

// Widened, each line of fields shares the extra width among its fields (a
// long server path or DSN then shows whole), the buttons keep to the right
// edge, the record grid takes most of the room and the recent list the rest.
void OdbcViewerDialog::followWindow(const std::vector<QWidget*>& rightButtons) {
  // The controls are placed in the upper left part of the window; the room
  // right and below them goes to the fields and grids from the start.
  QRect used;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) used |= child->geometry();
  constexpr int kMargin = 8;
  const QSize designSize(std::min(width(), used.right() + kMargin), std::min(height(), used.bottom() + kMargin));
  auto* anchors = new WindowAnchors(this, size(), designSize);
  auto line = [&](const std::vector<QLineEdit*>& edits) {
    const double share = 1.0 / static_cast<double>(edits.size());
    for (std::size_t i = 0; i < edits.size(); ++i) {
      const double before = share * static_cast<double>(i);
      anchors->follow(edits[i], {before, share, 0, 0});
      const QString labelName = edits[i]->objectName() + "Label";
      if (QWidget* label = findChild<QWidget*>(labelName)) anchors->follow(label, {before, 0, 0, 0});
    }
  };
  line({driver_, server_, dsn_});
  line({table_, user_, password_});
  // The options line starts under the password field: it moves as that does.
  anchors->follow(options_, {2.0 / 3, 1.0 / 3, 0, 0});
  if (QWidget* label = findChild<QWidget*>("oOptionsLabel")) anchors->follow(label, {2.0 / 3, 0, 0, 0});
  for (QWidget* button : rightButtons) anchors->follow(button, {1, 0, 0, 0});
  anchors->follow(grid_, {0, 0.6, 0, 1});
  anchors->follow(recent_, {0.6, 0.4, 0, 0.5});
  anchors->follow(fieldStatus_, {0, 0, 1, 0});
  anchors->follow(recordStatus_, {0, 0, 1, 0});
  anchors->apply();
}

OdbcViewerConnection OdbcViewerDialog::fields() const {
  return {text(driver_), text(server_), text(user_), text(password_), text(dsn_), text(table_), text(options_)};
}

void OdbcViewerDialog::setFields(const OdbcViewerConnection& c) {
  driver_->setText(kit::toQt(trimBlanks(c.driver)));
  server_->setText(kit::toQt(trimBlanks(c.server)));
  user_->setText(kit::toQt(trimBlanks(c.user)));
  password_->setText(kit::toQt(trimBlanks(c.password)));
  dsn_->setText(kit::toQt(trimBlanks(c.dsn)));
  table_->setText(kit::toQt(trimBlanks(c.table)));
  options_->setText(kit::toQt(trimBlanks(c.options)));
}

void OdbcViewerDialog::load(const OdbcViewerConnection& c) {
  closeAllTables();
  loaded_ = openOdbcTable(c.driver, c.server, c.user, c.password, c.dsn, c.table, c.options);
  fieldTotal_ = odbcCount(loaded_, OdbcCount::Fields);
  recordTotal_ = odbcCount(loaded_, OdbcCount::Records);
  record_ = 0;
  showList(odbcTableStructure(loaded_));
  fieldStatus_->setText(kit::toQt(odbcStatusText(loaded_, 1, fieldTotal_, OdbcCount::Fields)));
  setStatus();
}

void OdbcViewerDialog::loadTable() {
  const OdbcViewerConnection c = fields();
  load(c);
  // Only a connection that loaded is worth reopening.
  if (!loaded_) return;
  rememberOdbcConnection(recentListName_, c);
  refreshRecent();
}

void OdbcViewerDialog::showStructure() { showList(odbcTableStructure(loaded_)); }

void OdbcViewerDialog::step(RecordStep direction) {
  record_ = stepOdbcRecord(loaded_, record_, recordTotal_, direction);
  showList(odbcRecordValues(loaded_, record_));
  setStatus();
}

void OdbcViewerDialog::chooseRecent(int key) {
  closeAllTables();
  loaded_ = false;
  setFields(odbcRecentConnection(recentListName_, key));
}

void OdbcViewerDialog::refreshRecent() {
  std::vector<std::vector<std::string>> rows;
  for (const auto& t : odbcRecentTables(recentListName_)) rows.push_back({t});
  // Trailing empty keys give no rows; gaps keep their place so that a row
  // stays the key of its connection.
  while (!rows.empty() && rows.back()[0].empty()) rows.pop_back();
  recentModel_->setRows(std::move(rows));
}

void OdbcViewerDialog::showList(std::vector<std::string> lines) {
  list_ = std::move(lines);
  std::vector<std::vector<std::string>> rows;
  for (const auto& l : list_) rows.push_back({l});
  gridModel_->setRows(std::move(rows));
}

void OdbcViewerDialog::setStatus() {
  recordStatus_->setText(kit::toQt(odbcStatusText(loaded_, record_, recordTotal_, OdbcCount::Records)));
}

std::unique_ptr<OdbcViewerDialog> openOdbcViewer(const std::string& recentListName, const std::string& table,
                                                 const OdbcViewerConnection& given) {
  auto viewer = std::make_unique<OdbcViewerDialog>(kit::dialogParent(), recentListName);
  const std::string wanted(trimBlanks(table));
  if (wanted.empty()) return viewer;
  if (!trimBlanks(given.dsn).empty()) {
    OdbcViewerConnection c = given;
    c.table = wanted;
    viewer->setFields(c);
    viewer->load(viewer->fields());
  } else if (int key = findOdbcRecentTable(recentListName, wanted); key != 0) {
    viewer->setFields(odbcRecentConnection(recentListName, key));
    viewer->load(viewer->fields());
  } else {
    OdbcViewerConnection c;
    c.table = wanted;
    viewer->setFields(c);
  }
  return viewer;
}

void showOdbcViewer(const std::string& recentListName, const std::string& table, const std::string& driver,
                    const std::string& server, const std::string& user, const std::string& password,
                    const std::string& dsn, const std::string& options) {
  auto viewer = openOdbcViewer(recentListName, table, {driver, server, user, password, dsn, table, options});
  viewer->runModal();
  closeAllTables();
}

}  // namespace qv
