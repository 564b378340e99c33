// "Select DSN": the data source and table an interactive ODBC export
// writes to. "Select Table" connects to the chosen data source (by its
// name only, so no password is shown) and offers its tables.
#include <QComboBox>
#include <QLineEdit>

#include "export/writers/odbc_destination.h"
#include "export/screens/export_screens.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/sql_driver.h"

namespace qv::exporting {
namespace {

std::vector<std::string> dataSourceNames() {
  std::vector<std::string> names;
  for (const SqlDataSource& source : sqlDataSources()) names.push_back(source.name);
  return names;
}

// The tables of a data source, one chosen; "" when none is.
std::string chooseTableOf(const std::string& dataSource) {
  ConnectionParts parts;
  parts.dsn = dataSource;
  SqlError error;
  std::unique_ptr<SqlConnection> connection = SqlConnection::open(buildConnectionString(ConnectionForm::Conn1, parts), error);
  if (!connection) {
    ui().alert("session not successfully initialized", "ODBC Error");
    return {};
  }
  const std::optional<std::vector<std::string>> tables = connection->tables();
  if (!tables || tables->empty()) {
    ui().alert("Table Error", "Select Table");
    return {};
  }
  const int chosen = ui().choose("Select Table", "Select Table", *tables, 0);
  return chosen < 0 ? std::string() : (*tables)[static_cast<std::size_t>(chosen)];
}

}  // namespace

std::string runOdbcDestinationDialog() {
  auto* dialog = kit::KitDialog::sized(kit::dialogParent(), "odlg", kSelectDsnTitle, 2.2, 1.3);
  kit::addLabel(dialog, "oTableLabel", "Table : ", {1, 1, 7, 1.5, 1});
  QLineEdit* table = kit::addEdit(dialog, "oTable", "", {1, 9, 20, 1.5, 1});
  kit::addLabel(dialog, "oDsnLabel", "DSN : ", {3.5, 1, 7, 1.5, 1});
  QComboBox* dsn = kit::addCombo(dialog, "oDsn", dataSourceNames(), {3.5, 9, 20, 1.5, 1});
  bool go = false;
  kit::addButton(dialog, "oSelectTable", "Select Table", {7, 1, 9, 2.0, 1}, [dsn, table] {
    const std::string chosen = chooseTableOf(kit::fromQt(dsn->currentText()));
    if (!chosen.empty()) table->setText(kit::toQt(chosen));
  });
  kit::addButton(dialog, "oCancel", "Cancel", {7, 16, 7, 2.0, 1}, [dialog] { dialog->reject(); });
  kit::addButton(dialog, "oContinue", "Continue", {7, 28, 8, 2.0, 1}, [dialog, &go] {
    go = true;
    dialog->accept();
  });
  table->setFocus();
  dialog->runModal();
  const std::string answer = go ? odbcDestinationText(kit::fromQt(dsn->currentText()), kit::fromQt(table->text())) : "";
  delete dialog;
  return answer;
}

}  // namespace qv::exporting
