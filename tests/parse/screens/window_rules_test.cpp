// The window rules on the five Database Parser screens: each opens at its
// starting size, can be widened, and no visible control lies over another,
// at the starting size and widened.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QString>
#include <functional>
#include <memory>

#include "parse/screens/odbc_viewer_dialog.h"
#include "parse/screens/parser_dialog.h"
#include "parse/screens/schema_dialogs.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "window_checks.h"

namespace {

// Each entry gives a trace label, the size the window must have once shown, and a factory that
// builds the window for the given folder path.
struct Screen {
  const char* name;
  QSize startingSize;
  std::function<std::unique_ptr<QWidget>(const std::string& folder)> open;
};

// Order matters: FieldsAndGridsGrowWithTheWindow looks these up by position, 0 parser through 4
// odbc viewer.
std::vector<Screen> screens() {
  return {
      {"parser", {427, 343},
       [](const std::string& folder) -> std::unique_ptr<QWidget> {
         return std::make_unique<qv::ParserDialog>(nullptr, "/start", folder,
                                                   qv::ParseRequest{"", "in/claims.x12", "", "MAPLOG", "", ""},
                                                   "claims.dbs", "V7K2P612");
       }},
      {"generator", {640, 400},
       [](const std::string& folder) -> std::unique_ptr<QWidget> {
         return std::make_unique<qv::SchemaGeneratorDialog>(nullptr, "claims.dbs", folder);
       }},
      {"editor", {427, 343},
       [](const std::string&) -> std::unique_ptr<QWidget> {
         return std::make_unique<qv::SchemaEditorDialog>(nullptr, "claims.dbs", qvtest::editorFlags(),
                                                         qvtest::editorMaps(), qvtest::editorCaptions());
       }},
      {"table", {640, 480},
       [](const std::string&) -> std::unique_ptr<QWidget> {
         return std::make_unique<qv::TableDialog>(nullptr, "837P,835", 1, qv::TableDialogKind::Edit, "claims.dbs",
                                                  qv::loadEditorTables("claims.dbs"), qvtest::editorFlags(),
                                                  qvtest::editorMaps(), qvtest::editorCaptions());
       }},
      {"odbc viewer", {640, 384},
       [](const std::string&) -> std::unique_ptr<QWidget> {
         // The viewer opens with no fields filled; setFields then puts text into all seven, so the
         // growth test measures controls that carry values.
         auto viewer = qv::openOdbcViewer("V7K2P612", "", {});
         viewer->setFields({"SQLite3", "/data/claims.db", "ann", "secret", "claims", "CLAIMS", "CONN2"});
         return viewer;
       }},
  };
}

// Members are built in declaration order: dir before cd, which makes dir current, and ui before
// scope, which takes ui.
struct WindowRulesTest : ::testing::Test {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  void SetUp() override {
    // SetUp copies the two fixtures into the current folder before each test, so every factory's
    // relative "claims.dbs" loads.
    for (const char* f : {"837p.cfg", "claims.dbs"})
      qvtest::writeFile(dir / f, qvtest::readFile(qvtest::fixture(std::string("screens/") + f)));
  }
};

}  // namespace

// The two choosers of Add Field; the field list holds names longer than
// the buttons beside it once left room for.
std::vector<Screen> chooserScreens() {
  // The choosers are kept out of screens() so the index-based list in the growth test stays valid;
  // only the first test appends them.
  return {
      {"transaction type", {256, 240},
       [](const std::string&) -> std::unique_ptr<QWidget> {
         return std::make_unique<qv::TypeChooserDialog>(nullptr, "837P,835");
       }},
      {"add field", {356, 400},
       [](const std::string&) -> std::unique_ptr<QWidget> {
         return std::make_unique<qv::AddFieldDialog>(
             nullptr, std::vector<std::string>{"CLAIMID", "SUBSCRIBERLASTNAME", "BILLINGPROVIDERADDRESSLINE2"});
       }},
  };
}

TEST_F(WindowRulesTest, ScreensAreResizableAndNothingOverlaps) {
  std::vector<Screen> all = screens();
  for (Screen& chooser : chooserScreens()) all.push_back(std::move(chooser));
  for (const Screen& screen : all) {
    SCOPED_TRACE(screen.name);
    std::unique_ptr<QWidget> window = screen.open(dir.path().string());
    window->show();
    EXPECT_EQ(window->size(), screen.startingSize);
    // Equal minimum and maximum sizes would mean the window cannot be resized at all.
    EXPECT_NE(window->minimumSize(), window->maximumSize()) << "the window has a fixed size";
    // Comparing against an empty vector makes a failure print each overlapping pair as described
    // by describe.
    EXPECT_EQ(qvtest::overlappingChildren(*window), std::vector<std::string>{});

    // The parser's 427x343, for instance, must become exactly 827x593; a maximum size below that
    // fails the next check.
    const QSize wide = screen.startingSize + QSize(400, 250);
    window->resize(wide);
    EXPECT_EQ(window->size(), wide);
    EXPECT_EQ(qvtest::overlappingChildren(*window), std::vector<std::string>{});
    EXPECT_EQ(qvtest::childrenOutside(*window), std::vector<std::string>{});
  }
}

// The controls that carry values follow the window: widened, they are wider.
TEST_F(WindowRulesTest, FieldsAndGridsGrowWithTheWindow) {
  // Each pair is an index into screens() and the object names of the controls on that screen that
  // must widen.
  const std::vector<std::pair<int, std::vector<const char*>>> growing = {
      {0, {"oSource", "oOptions", "oSchemaTree", "oStatusArea"}},
      {1, {"oInfo"}},
      {2, {"oTables"}},
      {3, {"oFields", "oTableName"}},
      {4, {"oGrid", "oServer", "oDsn"}},
  };
  const std::vector<Screen> all = screens();
  for (const auto& [index, names] : growing) {
    SCOPED_TRACE(all[static_cast<std::size_t>(index)].name);
    std::unique_ptr<QWidget> window = all[static_cast<std::size_t>(index)].open(dir.path().string());
    window->show();
    std::vector<int> before;
    for (const char* name : names) {
      QWidget* w = window->findChild<QWidget*>(name);
      // ASSERT ends the test at the first missing name, so the findChild calls after the resize
      // never return null.
      ASSERT_NE(w, nullptr) << name;
      before.push_back(w->width());
    }
    // Widening by 300x200 must make every listed control strictly wider than before.
    window->resize(window->size() + QSize(300, 200));
    for (std::size_t i = 0; i < names.size(); ++i)
      EXPECT_GT(window->findChild<QWidget*>(names[i])->width(), before[i]) << names[i];
  }
}
