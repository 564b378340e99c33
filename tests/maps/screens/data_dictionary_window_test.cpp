// The "Data Dictionary" window and its dialogs, opened through the maps
// core's entry as the menu opens them.
#include "maps/entry_points.h"  // before Qt: its "slots" macro clashes with a member name
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>

#include "maps/data_dictionary.h"
#include "maps/screens/data_dictionary_window.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs fn on the next modal dialog once it is shown.
void onNextModal(std::function<void(QWidget*)> fn) {
  // The zero-delay timer runs fn only when an event loop next turns, which for the calls below is
  // the loop the modal dialog runs while shown, so the dialog is already active when fn looks for
  // it.
  QTimer::singleShot(0, [fn] {
    QWidget* w = QApplication::activeModalWidget();
    // ASSERT_NE inside this void lambda returns from the lambda only, so fn is skipped rather than
    // handed a null widget.
    ASSERT_NE(w, nullptr);
    fn(w);
  });
}

template <typename T>
T* control(QWidget* w, const char* name) {
  // findChild searches all descendants by object name; the failure message carries that name so a
  // missing control can be told apart from the others.
  T* c = w->findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

void setText(QWidget* w, const char* name, const std::string& text) {
  control<QLineEdit>(w, name)->setText(QString::fromStdString(text));
}
std::string textOf(QWidget* w, const char* name) {
  // A line edit is tried first and a label second, because one object name can be an editable
  // field in create mode and a plain label in edit mode, as with oTableName in the update test.
  if (auto* e = w->findChild<QLineEdit*>(name)) return e->text().toStdString();
  return control<QLabel>(w, name)->text().toStdString();
}
void click(QWidget* w, const char* name) { control<QPushButton>(w, name)->click(); }

// A tree's nodes as an outline.
std::string outline(const QTreeWidgetItem* item, int depth = 0) {
  // Each level is indented two more spaces and every node ends with a newline; a root "Primary
  // Table" with the child "Options" gives "Primary Table\n  Options\n".
  std::string out = std::string(static_cast<std::size_t>(depth) * 2, ' ') + item->text(0).toStdString() + "\n";
  for (int i = 0; i < item->childCount(); ++i) out += outline(item->child(i), depth + 1);
  return out;
}
std::string outline(QTreeWidget* tree) {
  std::string out;
  // Only top-level items start at depth 0; their children are reached through the recursive
  // overload.
  for (int i = 0; i < tree->topLevelItemCount(); ++i) out += outline(tree->topLevelItem(i));
  return out;
}
QTreeWidgetItem* find(QTreeWidget* tree, const std::string& text) {
  // The match is exact at any depth; the first hit in findItems order is returned, or null when
  // nothing matches.
  const auto found = tree->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

// Members are built in the order declared, so the temp dir exists before it becomes the current
// dir, and they are destroyed in reverse, so the old directory comes back before the temp dir goes
// away; relative files such as test1.ini therefore land inside the temp dir.
struct DataDictionaryWindowTest : ::testing::Test {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};

  void SetUp() override {
    // Pointing XDG_CONFIG_HOME into the temp dir keeps any configuration written during a test
    // inside it; the 1 overwrites an existing value.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    qv::installDataDictionaryWindow();
  }
  void TearDown() override {
    // Each test deletes every top-level widget named CTLD63500, the name open() searches for, so
    // no window from one test is still around in the next; the screens setting is then reset to an
    // empty value and the config variable removed.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "CTLD63500") delete w;
    qv::setDataDictionaryScreens({});
    unsetenv("XDG_CONFIG_HOME");
  }

  qv::DataDictionaryWindow* open() {
    // The window is opened through the same entry the menu calls and then found among the visible
    // top-level widgets; dynamic_cast gives null for a widget of another type, and null is also
    // returned when none is visible.
    qv::CTLD63500();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "CTLD63500" && w->isVisible()) return dynamic_cast<qv::DataDictionaryWindow*>(w);
    return nullptr;
  }
  static QTreeWidget* tables(QWidget* w) { return control<QTreeWidget>(w, "oTables"); }
  static QTreeWidget* detail(QWidget* w) { return control<QTreeWidget>(w, "oDetail"); }
};

TEST_F(DataDictionaryWindowTest, CreateBuildAddAndEditShowAtOnce) {
  qv::DataDictionaryWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Data Dictionary");
  EXPECT_FALSE(w->isModal());
  // The window starts at a fixed size, but a maximum width above 998 means it can still be
  // widened.
  EXPECT_EQ(w->size(), QSize(998, 464));
  EXPECT_GT(w->maximumWidth(), 998);
  EXPECT_EQ(outline(tables(w)), "Primary Table\n  Create a Primary Table\n  Options\n");
  // The detail tree starts with a single top-level item whose text is empty, which is why its
  // outline is just "\n".
  EXPECT_EQ(outline(detail(w)), "\n");

  // Create: the dialog proposes Data_Dictionary; the password is stored
  // encrypted.
  onNextModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Create a Primary Table");
    EXPECT_EQ(textOf(d, "oTableName"), "Data_Dictionary");
    EXPECT_EQ(textOf(d, "oFile"), "Data_Dictionary");
    EXPECT_EQ(textOf(d, "oFolder"), "\\dd");
    EXPECT_EQ(textOf(d, "oInformation"), "Create a Primary Table A");
    EXPECT_EQ(control<QLineEdit>(d, "oPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(control<QComboBox>(d, "oDatabaseType")->currentText(), "DBF");
    setText(d, "oUser", "ann");
    setText(d, "oPassword", "pa55word");
    click(d, "oCreateTable");
  });
  // The callback is queued before choose, because choose only returns once the modal dialog has
  // closed.
  w->choose("Create a Primary Table", qv::DictionaryTree::Tables);
  EXPECT_EQ(outline(tables(w)), "Primary Table\n  Data_Dictionary\n    Build Table for Data_Dictionary\n  Options\n");
  // The plaintext password must not appear anywhere in test1.ini.
  EXPECT_EQ(qvtest::readFile(dir / "test1.ini").find("pa55word"), std::string::npos);

  // Build: the tree shows the empty table at once.
  w->choose("Build Table for Data_Dictionary", qv::DictionaryTree::Tables);
  EXPECT_EQ(outline(tables(w)),
            "Primary Table\n  Data_Dictionary\n    Available Fields (0)\n    Add Field to Data_Dictionary\n  Options\n");

  // Add a field: it shows at once.
  onNextModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Add Field");
    setText(d, "oFieldName", "SUBID");
    setText(d, "oWidth", "16");
    setText(d, "oSegment", "NM1");
    setText(d, "oQualifier", "IL");
    setText(d, "oPreviousSegment", "HL");
    setText(d, "oServiceLineNumber", "2");
    click(d, "oAdd");
  });
  w->choose("Add Field to Data_Dictionary", qv::DictionaryTree::Tables);
  // Field labels take the form "(position-table) name"; the first field of Data_Dictionary is
  // therefore "(1-Data_Dictionary) SUBID".
  ASSERT_NE(find(tables(w), "(1-Data_Dictionary) SUBID"), nullptr);
  EXPECT_NE(find(tables(w), "Available Fields (1)"), nullptr);

  // Choosing the field shows its details.
  w->choose("(1-Data_Dictionary) SUBID", qv::DictionaryTree::Tables);
  // Below the field label, each property is a child node and its value is a grandchild.
  EXPECT_EQ(outline(detail(w)),
            "(1-Data_Dictionary) SUBID\n  Field Name\n    SUBID\n  Field Width\n    16\n  Segment\n    NM1\n"
            "  Segment Qualifier\n    IL\n  Previous Segment\n    HL\n  Line Number\n    2\n");

  // The detail root opens the field for editing; Update rewrites it.
  onNextModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Edit Field in Data_Dictionary");
    EXPECT_EQ(textOf(d, "oSegment"), "NM1");
    EXPECT_EQ(textOf(d, "oServiceLineNumber"), "2");
    setText(d, "oDescription", "Subscriber id");
    click(d, "oUpdate");
  });
  w->choose("(1-Data_Dictionary) SUBID", qv::DictionaryTree::Detail);
  // Reading the .dbf back confirms that Update stored the new description and kept the previous
  // segment entered when the field was added.
  const auto fields = qv::readDictionaryFields(dir / "Data_Dictionary.dbf");
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].description, "Subscriber id");
  EXPECT_EQ(fields[0].previousSegment, "HL");
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

TEST_F(DataDictionaryWindowTest, UpdateTableStoresEverythingAndKeepsThePassword) {
  ASSERT_TRUE(qv::storeDictionaryTable(dir / "test1.ini",
                                       {"Claims", "claims.dbf", "drv", "srv", "dsn", "ann", "pw1", "", "/data"},
                                       false));
  // The stored password is kept to check below that an update with a blank password field leaves
  // it unchanged.
  const std::string stored = qv::readDictionarySetting(dir / "test1.ini", "Claims", "Password");
  qv::DataDictionaryWindow* w = open();
  ASSERT_NE(w, nullptr);
  onNextModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Claims");
    EXPECT_EQ(d->findChild<QLineEdit*>("oTableName"), nullptr);
    EXPECT_EQ(textOf(d, "oTableName"), "Claims");  // a label in edit mode
    EXPECT_EQ(textOf(d, "oFile"), "claims.dbf");
    EXPECT_EQ(textOf(d, "oServer"), "srv");
    EXPECT_EQ(textOf(d, "oFolder"), "/data");
    EXPECT_EQ(textOf(d, "oPassword"), "");
    setText(d, "oServer", "srv2");
    click(d, "oUpdateTable");
  });
  w->choose("Claims", qv::DictionaryTree::Tables);
  EXPECT_EQ(qv::readDictionarySetting(dir / "test1.ini", "Claims", "Server"), "srv2");
  EXPECT_EQ(qv::readDictionarySetting(dir / "test1.ini", "Claims", "Password"), stored);
}

TEST_F(DataDictionaryWindowTest, ImportFromTheTableDialogShowsOnTheTreeAtOnce) {
  ASSERT_TRUE(qv::enterDictionaryTable(dir / "test1.ini", "Claims"));
  ASSERT_TRUE(qv::buildDictionaryTable(dir.path(), "Claims"));
  qvtest::writeFile(dir / "claims.cfg", "FIELD=CLAIMID,20,CLM,,,1\nFIELD=SUBID,16,NM1,IL,2,9");
  qv::DataDictionaryWindow* w = open();
  ASSERT_NE(w, nullptr);
  // The scripted answers are queued ahead of time: yes to the import question, then the map file
  // path for the text prompt.
  ui.answerYes();
  ui.answerText((dir / "claims.cfg").string());
  onNextModal([](QWidget* d) {
    auto* functions = control<QTreeWidget>(d, "oAdditionalFunctions");
    QTreeWidgetItem* item = find(functions, "Import Map");
    ASSERT_NE(item, nullptr);
    // Emitting itemClicked directly triggers the dialog's handler for "Import Map" as a user click
    // would.
    emit functions->itemClicked(item, 0);
    // Passing d as the timer's context drops the exit click if d is destroyed first; the click
    // runs only after the import handler has returned.
    QTimer::singleShot(0, d, [d] { click(d, "oExit"); });
  });
  w->choose("Claims", qv::DictionaryTree::Tables);
  EXPECT_EQ(ui.promptsOf("yesno").at(0).title, "Import Map?");
  EXPECT_NE(find(tables(w), "(2-Claims) SUBID"), nullptr) << outline(tables(w));
  EXPECT_NE(find(tables(w), "Available Fields (2)"), nullptr);
}

TEST_F(DataDictionaryWindowTest, OnlyTheDetailRootActs) {
  ASSERT_TRUE(qv::enterDictionaryTable(dir / "test1.ini", "A"));
  ASSERT_TRUE(qv::buildDictionaryTable(dir.path(), "A"));
  qv::DictionaryField f;
  f.fieldName = "X";
  // The description matches the Build label on purpose, so a click on this value would act as
  // Build if the detail tree's non-root items were handled like table-tree choices.
  f.description = "Build Table for A";
  ASSERT_TRUE(qv::writeDictionaryField(dir / "A.dbf", f, 0));
  const std::string before = qvtest::readFile(dir / "A.dbf");
  qv::DataDictionaryWindow* w = open();
  ASSERT_NE(w, nullptr);
  w->choose("(1-A) X", qv::DictionaryTree::Tables);
  QTreeWidgetItem* value = find(detail(w), "Build Table for A");
  ASSERT_NE(value, nullptr);
  // A click on the value goes through the window's own handler.
  emit detail(w)->itemClicked(value, 0);
  // Any queued reaction to the click runs here, before the file is compared with its earlier copy.
  QCoreApplication::processEvents();
  EXPECT_EQ(qvtest::readFile(dir / "A.dbf"), before);
  EXPECT_TRUE(ui.prompts().empty());
  EXPECT_NE(find(tables(w), "(1-A) X"), nullptr);

  // Options says what it is.
  onNextModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Options");
    EXPECT_EQ(textOf(d, "oNotAvailable"), "Not available in this build.");
    click(d, "oExit");
  });
  w->choose("Options", qv::DictionaryTree::Tables);

  QPointer<QWidget> alive(w);
  click(w, "oExit");
  // Sending posted DeferredDelete events carries out any pending deleteLater, so the QPointer
  // shows whether Exit really destroyed the window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST_F(DataDictionaryWindowTest, ChoosingAFieldKeepsThePlaceInALongTable) {
  ASSERT_TRUE(qv::enterDictionaryTable(dir / "test1.ini", "Big"));
  ASSERT_TRUE(qv::buildDictionaryTable(dir.path(), "Big"));
  std::string map;
  // Eighty CRLF-terminated map lines make the table tree long enough to need a vertical scroll
  // bar.
  for (int i = 1; i <= 80; ++i) map += "FIELD=F" + std::to_string(i) + ",10,CLM\r\n";
  qvtest::writeFile(dir / "big.cfg", map);
  // importMapFields returns an empty string on success.
  ASSERT_EQ(qv::importMapFields(dir / "big.cfg", dir / "Big.dbf"), "");
  qv::DataDictionaryWindow* w = open();
  ASSERT_NE(w, nullptr);
  QScrollBar* scroll = tables(w)->verticalScrollBar();
  ASSERT_GT(scroll->maximum(), 0);
  // The view is scrolled to its middle; choosing the 40th field must select it and fill the detail
  // tree without moving the scroll position.
  scroll->setValue(scroll->maximum() / 2);
  const int position = scroll->value();
  w->choose("(40-Big) F40", qv::DictionaryTree::Tables);
  EXPECT_EQ(scroll->value(), position);
  ASSERT_NE(tables(w)->currentItem(), nullptr);
  EXPECT_EQ(tables(w)->currentItem()->text(0).toStdString(), "(40-Big) F40");
  EXPECT_EQ(detail(w)->topLevelItem(0)->text(0).toStdString(), "(40-Big) F40");
}

TEST_F(DataDictionaryWindowTest, AddToAMissingTableSaysSoWithoutADialog) {
  // The dialog is requested directly for a table whose .dbf does not exist; exactly one alert
  // reading "Cant find" plus the path is expected, and no dialog.
  qv::showDictionaryFieldDialog(dir.path(), "Gone", qv::FieldDialogMode::Add);
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].text, "Cant find " + (dir / "Gone.dbf").string());
}

}  // namespace
