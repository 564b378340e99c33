/*
 * Tests the schema generator, the schema editor, the table dialog and the numbered table-list
 * helpers. The fixture copies the 837P map and the claims schema into a temporary working folder.
 * It points XDG_CONFIG_HOME at a second temporary folder, so code that follows that variable uses
 * a folder of its own per test. Flag, map and caption arrays are indexed by position in
 * kSchemaTypes. Nested choosers are driven by onNextModal, whose callback can queue the next modal
 * before clicking the button that opens it.
 */
#include "parse/entry_points.h"  // before Qt: its "slots" macro clashes with a member name
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>

#include "parse/screens/entry_points.h"
#include "parse/screens/schema_dialogs.h"
#include "platform/kit/launcher.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/scripted_ui.h"
#include "platform/odbc/secret.h"
#include "test_support.h"

namespace {

// Records the mask of every file picker as well.
struct MaskUi : qv::ScriptedUi {
  // One mask per open-file prompt, in call order.
  std::vector<std::string> masks;
  std::string pickOpenFile(const std::string& title, const std::string& start, const std::string& mask) override {
    masks.push_back(mask);
    // Returns the scripted answer, so only the mask is extra.
    return qv::ScriptedUi::pickOpenFile(title, start, mask);
  }
};

// Runs f on the next modal dialog once it is shown.
void onNextModal(std::function<void(QWidget*)> f) {
  // The zero-delay timer fires once the modal dialog's event loop runs. An ASSERT inside the
  // lambda returns from the lambda only.
  QTimer::singleShot(0, [f] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    f(w);
  });
}

void click(QWidget* w, const char* name) {
  auto* b = w->findChild<QPushButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  b->click();
}

std::vector<std::string> gridLines(QWidget* w, const char* name) {
  std::vector<std::string> out;
  auto* view = w->findChild<QTableView*>(name);
  EXPECT_NE(view, nullptr) << name;
  // The cast is static, so the view's model must be an ArrayGridModel; only column 0 of each row
  // is kept.
  for (const auto& row : static_cast<qv::kit::ArrayGridModel*>(view->model())->rows()) out.push_back(row.at(0));
  return out;
}

struct SchemaScreens : ::testing::Test {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  qvtest::TempDir config;
  MaskUi ui;
  qv::UiScope scope{ui};

  void SetUp() override {
    // Overwrites any existing value; nothing here restores it after the test.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    for (const char* f : {"837p.cfg", "claims.dbs"})
      qvtest::writeFile(dir / f, qvtest::readFile(qvtest::fixture(std::string("screens/") + f)));
  }
  // Both types are on, but maps837P() gives a map only to 837P, so 835 is on without one.
  qv::SchemaFlags flags837P() {
    qv::SchemaFlags f{};
    f[1] = true;  // 837P
    f[3] = true;  // 835
    return f;
  }
  qv::SchemaMaps maps837P() {
    qv::SchemaMaps m;
    m[1] = "837p.cfg";
    return m;
  }
  qv::SchemaCaptions captions() {
    qv::SchemaCaptions c;
    // Fills every slot from kSchemaTypes, so the table dialog gets all captions.
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = qv::kSchemaTypes[i].caption;
    return c;
  }
};

}  // namespace

TEST_F(SchemaScreens, GeneratorShowsTwelveBoxesInOrderAndAsksForMaps) {
  qv::SchemaGeneratorDialog g(nullptr, "claims.dbs", "/data");
  EXPECT_EQ(g.windowTitle(), "Schema Generator");
  std::vector<std::string> captions;
  // findChildren returns the boxes in the order checked against the expected captions; the 837P
  // caption carries its map.
  for (auto* box : g.findChildren<QCheckBox*>()) captions.push_back(box->text().toStdString());
  const std::vector<std::string> expected = {
      "837I Institutional Claims", "837P Professional Claims : Map=837p.cfg", "837D Dental Claims",
      "835 Remittance", "276 Claim Status Inquiry", "277 Claim Status Response", "270 Eligibility Inquiry",
      "271 Eligibility Response", "278 Review Request", "278 Review Response", "834 Enrolment",
      "820 Payment Order"};
  EXPECT_EQ(captions, expected);
  // Chosen only where the listed map exists.
  EXPECT_TRUE(g.flags()[1]);
  EXPECT_FALSE(g.flags()[3]);
  // The info text reports the schema as loaded when the file exists.
  EXPECT_NE(g.findChild<QLabel*>("oInfo")->text().indexOf("Schema Loaded."), -1);

  // Checking asks for the map: the current one as mask when it exists.
  auto* box837P = g.findChild<QCheckBox*>("oCheck837P");
  auto* box835 = g.findChild<QCheckBox*>("oCheck835");
  // The whole caption stays readable in the tip when the box cuts it.
  EXPECT_EQ(box837P->toolTip(), QString("837P Professional Claims : Map=837p.cfg"));
  // Unchecking asks nothing and keeps the map.
  box837P->click();  // unchecked: the map stays
  EXPECT_EQ(g.maps()[1], "837p.cfg");
  ui.answerText("837p.cfg");
  box837P->click();
  ui.answerCancel();
  box835->click();
  ASSERT_EQ(ui.promptsOf("open").size(), 2u);
  EXPECT_EQ(ui.promptsOf("open")[0].title, "Select Map File");
  // The re-check of 837P offers its current map as the mask. 835 has none and gets "*.cfg".
  EXPECT_EQ(ui.masks, (std::vector<std::string>{"837p.cfg", "*.cfg"}));
  // A cancelled pick leaves 835 checked with an empty map and its caption unchanged.
  EXPECT_TRUE(g.flags()[3]);
  EXPECT_EQ(g.maps()[3], "");
  EXPECT_EQ(box835->text(), "835 Remittance");

  // Captures launches instead of running them. The last argument is the schema's absolute path.
  qv::LaunchRecorder launches;
  click(&g, "oTextEdit");
  ASSERT_EQ(launches.launches().size(), 1u);
  EXPECT_EQ(launches.launches()[0].back(), (dir / "claims.dbs").string());
}

TEST_F(SchemaScreens, GeneratorWithoutSchemaAsksToSelect) {
  qv::SchemaGeneratorDialog g(nullptr, "none.dbs", "/data");
  const std::string info = g.findChild<QLabel*>("oInfo")->text().toStdString();
  // Starts with the instruction when the schema file is missing. The data directory follows, and
  // the missing file's name is left out.
  EXPECT_EQ(info.rfind("Select the X12 transactions that\nyou would like to have included\nin your database schema.", 0),
            0u)
      << info;
  EXPECT_NE(info.find("Data Directory : \n/data"), std::string::npos);
  EXPECT_EQ(info.find("none.dbs"), std::string::npos);
}

TEST_F(SchemaScreens, EditorSavesKeepingKeyFieldAndOptionsAndProtectsPasswords) {
  qv::SchemaEditorDialog e(nullptr, "claims.dbs", flags837P(), maps837P(), captions());
  // Rows show table names as the schema spells them.
  EXPECT_EQ(gridLines(&e, "oTables"), (std::vector<std::string>{"CLAIMS", "Lines"}));
  EXPECT_EQ(e.tables()[1].password, "plainpw");
  click(&e, "oSaveSchema");
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].text, "Schema Saved:\r\nclaims.dbs");
  const std::string text = qvtest::readFile(dir / "claims.dbs");
  // Lines end in CRLF, and 835 is written with an empty map. Each table block keeps its key field
  // and options.
  EXPECT_NE(text.find("\r\n837P=837p.cfg\r\n835=\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("DIRECTORY=data\r\nDRIVE=\r\nKEYFIELD=CLAIMID\r\nOPTIONS=LOOKUP\r\nFIELD=CLAIMID\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("plainpw"), std::string::npos);
  // The saved file holds no plaintext password and ends with '\x1a'.
  EXPECT_EQ(text.back(), '\x1a');
  auto reread = qv::CTLD61100AD(dir / "claims.dbs");
  ASSERT_TRUE(reread);
  // Reading the file back and decrypting gives the original password, so the stored form
  // round-trips.
  EXPECT_EQ(qv::decryptSecret((*reread)[1].password), "plainpw");
  EXPECT_EQ((*reread)[0].keyField, "CLAIMID");
}

TEST_F(SchemaScreens, EditorWithoutFileAsksForAName) {
  qv::SchemaEditorDialog e(nullptr, "", flags837P(), maps837P(), captions());
  // The save picker is cancelled, so nothing is written and no "Schema Saved" alert appears.
  ui.answerCancel();
  click(&e, "oSaveSchema");
  EXPECT_EQ(ui.promptsOf("save")[0].title, "Enter File Name");
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

TEST_F(SchemaScreens, AddTableFillsItsOwnTableThroughTheChoosers) {
  auto tables = qv::loadEditorTables("claims.dbs");
  // Index 0 with the Add kind builds a new table from the type list "837P,835". Each type gets a
  // box, checked from the start.
  qv::TableDialog d(nullptr, "837P,835", 0, qv::TableDialogKind::Add, "claims.dbs", tables, flags837P(), maps837P(), captions());
  EXPECT_EQ(d.windowTitle(), "Add Table");
  std::vector<std::string> boxes;
  for (auto* b : d.findChildren<QCheckBox*>()) {
    boxes.push_back(b->text().toStdString());
    EXPECT_TRUE(b->isChecked());
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"837P Professional Claims", "835 Remittance"}));
  EXPECT_EQ(d.findChild<QLineEdit*>("oPassword")->echoMode(), QLineEdit::Password);

  // Add Field: choose 837P, then the map's fields in map order; take all.
  std::vector<std::string> offered;
  onNextModal([&](QWidget* chooser) {
    EXPECT_EQ(chooser->windowTitle(), "Select a Transaction Type");
    EXPECT_EQ(gridLines(chooser, "oTransaction"), (std::vector<std::string>{"837P", "835"}));
    // Queued before oSelect opens the field adder, so it runs inside the chooser's click.
    onNextModal([&](QWidget* adder) {
      EXPECT_EQ(adder->windowTitle(), "Add Field to Table");
      auto* list = adder->findChild<QListWidget*>("oFieldList");
      for (int i = 0; i < list->count(); ++i) offered.push_back(list->item(i)->text().toStdString());
      click(adder, "oSelectAll");
      click(adder, "oAddFields");
    });
    // The chooser lists the types, and Select with nothing changed takes 837P, whose map supplies
    // the offered fields.
    click(chooser, "oSelect");
  });
  click(&d, "oAddField");
  // The fields come in the order they appear in the map.
  EXPECT_EQ(offered, (std::vector<std::string>{"SUBID", "SUBIDQUAL", "CLAIMID", "NOCOMMA"}));
  EXPECT_EQ(d.findChild<QLabel*>("oFieldCount")->text(), "Total Number of Fields in Table : 4");

  // Delete Field removes that name only (SUBIDQUAL stays).
  auto* fields = d.findChild<QTableView*>("oFields");
  fields->setCurrentIndex(fields->model()->index(0, 0));
  // Removes "SUBID" by exact name; "SUBIDQUAL", which starts with it, stays.
  click(&d, "oDeleteField");
  EXPECT_EQ(d.table().fields, (std::vector<std::string>{"SUBIDQUAL", "CLAIMID", "NOCOMMA"}));

  d.findChild<QLineEdit*>("oTableName")->setText("NEWT");
  d.findChild<QLineEdit*>("oDriver")->setText("DBFNTX");
  d.findChild<QCheckBox*>("oType835")->setChecked(false);
  // The new table goes to the end, after the two already there; the earlier tables come back
  // unchanged.
  click(&d, "oContinue");
  ASSERT_EQ(d.result().size(), 3u);
  EXPECT_EQ(d.result()[0], tables[0]);  // table 1 untouched
  EXPECT_EQ(d.result()[2].table, "NEWT");
  // Only boxes left checked go into the type; 835 was unchecked just before.
  EXPECT_EQ(d.result()[2].transactionType, "837P");
  EXPECT_EQ(d.result()[2].fields, (std::vector<std::string>{"SUBIDQUAL", "CLAIMID", "NOCOMMA"}));
}

TEST_F(SchemaScreens, EditTableStartsWithTheTablesOwnTypesAndWritesTheBoxesLeftChecked) {
  auto tables = qv::loadEditorTables("claims.dbs");  // table 1 takes 837P only
  // Index 1 is the first table (result()[0]), whose own types, not the dialog's list, set the
  // boxes.
  qv::TableDialog d(nullptr, "837P,835", 1, qv::TableDialogKind::Edit, "claims.dbs", tables, flags837P(), maps837P(),
                    captions());
  EXPECT_TRUE(d.findChild<QCheckBox*>("oType837P")->isChecked());
  EXPECT_FALSE(d.findChild<QCheckBox*>("oType835")->isChecked());
  d.findChild<QCheckBox*>("oType835")->click();
  d.findChild<QCheckBox*>("oType837P")->click();
  click(&d, "oUpdate");
  // Turning 835 on and 837P off leaves "835" alone.
  EXPECT_EQ(d.result()[0].transactionType, "835");
}

TEST_F(SchemaScreens, TableNamesThatAreNotPlainNamesAreRefused) {
  auto tables = qv::loadEditorTables("claims.dbs");
  for (const char* name : {"../x", "a\"b", "sub/dir"}) {
    qv::TableDialog d(nullptr, "837P,835", 1, qv::TableDialogKind::Edit, "claims.dbs", tables, flags837P(),
                      maps837P(), captions());
    d.findChild<QLineEdit*>("oTableName")->setText(name);
    click(&d, "oUpdate");
    // A refused name leaves the list equal to what was passed in, and an alert names it.
    EXPECT_EQ(d.result(), tables) << name;  // nothing stored
    ASSERT_FALSE(ui.promptsOf("alert").empty());
    EXPECT_EQ(ui.promptsOf("alert").back().text,
              std::string("Table name \"") + name + "\" refused: only letters, digits and underscores are allowed");
  }
}

TEST_F(SchemaScreens, EditTableUpdatesDeletesAndExitChangesNothing) {
  auto tables = qv::loadEditorTables("claims.dbs");
  {
    // Index 2 is "Lines", which lands at result()[1]; the index is 1-based.
    qv::TableDialog d(nullptr, "837P,835", 2, qv::TableDialogKind::Edit, "claims.dbs", tables, flags837P(), maps837P(), captions());
    EXPECT_EQ(d.windowTitle(), "Edit Table");
    EXPECT_EQ(d.findChild<QLineEdit*>("oTableName")->text(), "Lines");
    EXPECT_EQ(d.findChild<QLineEdit*>("oServer")->text(), "db.local");
    d.findChild<QLineEdit*>("oUser")->setText("bob");
    click(&d, "oUpdate");
    EXPECT_EQ(d.result()[1].user, "bob");
    // Boxes left alone keep the table's own list byte for byte.
    EXPECT_EQ(d.result()[1].transactionType, tables[1].transactionType);
    EXPECT_EQ(d.result()[1].fields, tables[1].fields);
    EXPECT_EQ(d.result()[0], tables[0]);
  }
  {
    qv::TableDialog d(nullptr, "837P", 1, qv::TableDialogKind::Edit, "claims.dbs", tables, flags837P(), maps837P(), captions());
    // Deleting the first table leaves one, "Lines", and the alert names the deleted table.
    click(&d, "oDelete");
    ASSERT_EQ(d.result().size(), 1u);
    EXPECT_EQ(d.result()[0].table, "Lines");
    EXPECT_EQ(ui.promptsOf("alert").back().text, "CLAIMS Table Deleted");
  }
  {
    qv::TableDialog d(nullptr, "837P", 1, qv::TableDialogKind::Edit, "claims.dbs", tables, flags837P(), maps837P(), captions());
    d.findChild<QLineEdit*>("oTableName")->setText("X");
    // Exit drops the edited name; the result equals the list passed in.
    click(&d, "oExit");
    EXPECT_EQ(d.result(), tables);
  }
}

TEST(SchemaTableList, HelpersWorkOnTheNumberedTable) {
  std::vector<qv::SchemaTable> one(1);
  // The helpers take 1-based table numbers. Removing from a list of one yields one empty table,
  // not an empty list.
  auto list = qv::CTLD63200K(1, one, "", qv::TableListEdit::Remove, "", "", "", "", "", "", "");
  EXPECT_EQ(list.size(), 1u);  // a list of one becomes one empty table
  // Appends "T2" with the given type, driver and connection values; the fourth value is kept as
  // dataSetName.
  list = qv::CTLD63200K(0, list, "", qv::TableListEdit::Append, "T2", "835", "DBFNTX", "d", "s", "u", "p");
  list = qv::CTLD63200J(list, {"A", "AB"}, 0);
  EXPECT_EQ(qv::CTLD63200N(list, 1), (std::vector<std::string>{"A", "AB"}));
  // One of the two names is removed, and table 0 then reads only "AB".
  list = qv::CTLD63200L(list, {"A", "AB"}, 1, 1);
  EXPECT_EQ(qv::CTLD63200N(list, 0), std::vector<std::string>{"AB"});
  // Sets options on table 2 (list[1]) and keeps its other values.
  list = qv::CTLD63200M(list, 2, 10, "LOOKUP");
  EXPECT_EQ(list[1].options, "LOOKUP");
  EXPECT_EQ(list[1].dataSetName, "d");
  qv::SchemaFlags f{};
  f[0] = f[8] = f[11] = true;
  // Joins the codes of the set flags with commas in kSchemaTypes order: indexes 0, 8 and 11 give
  // "837I,278A,820".
  EXPECT_EQ(qv::CTLD63200B(f), "837I,278A,820");
  // The lookup ignores case: "278a" finds index 8.
  EXPECT_EQ(qv::schemaTypeIndex("278a"), 8);
}
