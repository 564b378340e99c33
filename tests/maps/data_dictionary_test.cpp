// The data dictionary core: test1.ini, the tables tree and the detail tree,
// node choices, building tables, field records and importing maps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "maps/data_dictionary.h"
#include "maps/entry_points.h"
#include "platform/dbf/dbf_checks.h"
#include "platform/dbf/dbf_table.h"
#include "platform/ini/profile.h"
#include "platform/odbc/secret.h"
#include "platform/kit/scripted_ui.h"
#include "generated_maps.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using qv::DictionaryField;
using qv::DictionaryNode;

// Children texts of a node, in order.
std::vector<std::string> texts(const DictionaryNode& node) {
  std::vector<std::string> out;
  for (const auto& c : node.children) out.push_back(c.text);
  return out;
}

// A node and everything under it, one line per node, indented by depth.
std::string outline(const DictionaryNode& node, int depth = 0) {
  // Each level adds two spaces. A root with empty text still prints its newline, which is why an
  // empty detail tree compares equal to "\n".
  std::string out = std::string(static_cast<std::size_t>(depth) * 2, ' ') + node.text + "\n";
  for (const auto& c : node.children) out += outline(c, depth + 1);
  return out;
}

// Only the name and description are set and every other member keeps its default, so the equality
// checks below expect those members empty.
DictionaryField named(const std::string& name, const std::string& description = "") {
  DictionaryField f;
  f.fieldName = name;
  f.description = description;
  return f;
}

// Each test gets a fresh temporary folder for test1.ini and its DBF files. It also gets a scripted
// UI whose queued answers reply to the dialogs and whose recorded prompts the tests inspect.
// Members are destroyed in reverse order, so scope goes before ui.
struct DataDictionaryTest : ::testing::Test {
  qvtest::TempDir dir;
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  std::string savedConfig;
  bool hadConfig = false;

  // The encryption key of stored passwords goes to the test's own folder.
  void SetUp() override {
    // The previous XDG_CONFIG_HOME is remembered so that TearDown can restore it, or unset it if
    // there was none.
    if (const char* c = std::getenv("XDG_CONFIG_HOME")) {
      hadConfig = true;
      savedConfig = c;
    }
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // Clearing the registered screens stops one test's callbacks, which capture its locals, from
    // running in the next test.
    qv::setDataDictionaryScreens({});
  }
  void TearDown() override {
    if (hadConfig)
      setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    // Cleared again because ChoicesOpenTheRegisteredDialogs registers lambdas that capture its
    // local vector by reference.
    qv::setDataDictionaryScreens({});
  }

  fs::path ini() const { return dir / "test1.ini"; }
  // Lists a table and builds its DBF with the given field names.
  void table(const std::string& name, const std::vector<std::string>& fields) {
    // ASSERT_TRUE in a void helper returns from the helper only. The failure is recorded, but the
    // calling test keeps running.
    ASSERT_TRUE(qv::enterDictionaryTable(ini(), name));
    ASSERT_TRUE(qv::buildDictionaryTable(dir.path(), name));
    // Record number 0 appends, so the fields become records 1, 2 and so on in the order given.
    // Each description is the name plus " text".
    for (const auto& f : fields) ASSERT_TRUE(qv::writeDictionaryField(dir / (name + ".dbf"), named(f, f + " text"), 0));
  }
};

TEST_F(DataDictionaryTest, TreesShowTablesFieldsAndTheChosenRecord) {
  // A and B with three and two fields, C listed without a table.
  table("A", {"CLAIMID", "SUBID", "PAYER"});
  table("B", {"DX1", "DX2"});
  ASSERT_TRUE(qv::enterDictionaryTable(ini(), "C"));
  // Each listed table with a DBF shows its record count, then one node per record as
  // (record-table) name numbered from 1, then its Add Field node. C has no DBF, so it offers only
  // Build Table.
  EXPECT_EQ(outline(qv::dictionaryTree(dir.path())),
            "Primary Table\n"
            "  A\n"
            "    Available Fields (3)\n"
            "      (1-A) CLAIMID\n"
            "      (2-A) SUBID\n"
            "      (3-A) PAYER\n"
            "    Add Field to A\n"
            "  B\n"
            "    Available Fields (2)\n"
            "      (1-B) DX1\n"
            "      (2-B) DX2\n"
            "    Add Field to B\n"
            "  C\n"
            "    Build Table for C\n"
            "  Options\n");

  // Choosing "(2-B) DX2" shows the second record of B.dbf.
  EXPECT_EQ(qv::chooseDictionaryNode(dir.path(), "(2-B) DX2", qv::DictionaryTree::Tables), "(2-B) DX2");
  // A field node names both a record and a field. The detail tree shows that record's values only
  // while its name still matches, as the next check shows for record 1 of B, which holds DX1.
  EXPECT_EQ(outline(qv::fieldDetailTree(dir.path(), "(2-B) DX2")),
            "(2-B) DX2\n  Field Name\n    DX2\n  Field Description\n    DX2 text\n");
  // A node whose record no longer holds that field shows its text alone.
  EXPECT_EQ(outline(qv::fieldDetailTree(dir.path(), "(1-B) DX2")), "(1-B) DX2\n");
  // Any other node gives an empty root.
  EXPECT_EQ(outline(qv::fieldDetailTree(dir.path(), "Add Field to B")), "\n");

  // Building C turns its node into an empty field list at once.
  EXPECT_TRUE(qv::chooseDictionaryNode(dir.path(), "Build Table for C", qv::DictionaryTree::Tables).empty());
  // children[2] is C, after A and B. The build returned an empty string, C now lists zero records,
  // and no prompt was raised because there were no records to lose.
  EXPECT_EQ(texts(qv::dictionaryTree(dir.path()).children[2]),
            (std::vector<std::string>{"Available Fields (0)", "Add Field to C"}));
  EXPECT_TRUE(ui.prompts().empty());
}

// With no test1.ini, the tree offers only creating a primary table and the options.
TEST_F(DataDictionaryTest, WithoutSettingsOnlyCreateAndOptionsAreOffered) {
  EXPECT_EQ(outline(qv::dictionaryTree(dir.path())), "Primary Table\n  Create a Primary Table\n  Options\n");
}

TEST_F(DataDictionaryTest, EveryDetailValueIsShownUnderItsLabelInOrder) {
  table("T", {});
  DictionaryField f;
  int n = 0;
  // dictionaryColumns yields member pointers in DBF field order, so v1 to v19 number the columns
  // in that order and fill every column of one record.
  for (const auto& column : qv::dictionaryColumns()) f.*column.member = "v" + std::to_string(++n);
  ASSERT_TRUE(qv::writeDictionaryField(dir / "T.dbf", f, 0));
  // The record's field name is v1, so its node text is "(1-T) v1".
  const DictionaryNode detail = qv::fieldDetailTree(dir.path(), "(1-T) v1");
  EXPECT_EQ(texts(detail),
            (std::vector<std::string>{"Field Name", "Field Description", "X12 Transaction", "Field Width", "Segment",
                                      "Segment Qualifier", "Segment Qulaifier Position", "Previous Segment",
                                      "Previous Segment Qualifier", "Previous Segment Qulaifier Position",
                                      "Element Position", "Sub-Element Position", "Conditional Field",
                                      "Toggle Field", "Occurrence", "Level", "Line Number",
                                      "Data Starting Position", "Function"}));
  // Values by DBF field: FIELDNAME v1, DESC v2, TRANS v3, WIDTH v4, ... TFIELD v19.
  std::vector<std::string> values;
  // at(0) makes a label without a value child end the test with an exception instead of reading
  // past the children.
  for (const auto& c : detail.children) values.push_back(c.children.at(0).text);
  // The labels are not in DBF order. PREVSEG, PREVSEGQ and PREVSEGQP (v16 to v18) follow the
  // segment qualifier position, and TFIELD (v19) follows the conditional field.
  EXPECT_EQ(values, (std::vector<std::string>{"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v16", "v17", "v18", "v8",
                                              "v9", "v10", "v19", "v11", "v12", "v13", "v14", "v15"}));
}

TEST_F(DataDictionaryTest, NodeChoicesInBothTrees) {
  struct Case {
    const char* text;
    qv::DictionaryTree tree;
    qv::NodeAction action;
    const char* argument;
  } cases[] = {
      {"", qv::DictionaryTree::Tables, qv::NodeAction::None, ""},
      {"Options", qv::DictionaryTree::Tables, qv::NodeAction::Options, ""},
      {"Create a Primary Table", qv::DictionaryTree::Tables, qv::NodeAction::CreateTable, ""},
      {"Build Table for Claims", qv::DictionaryTree::Tables, qv::NodeAction::BuildTable, "Claims"},
      {"Add Field to Claims", qv::DictionaryTree::Tables, qv::NodeAction::AddField, "Claims"},
      {"(3-Claims) SUBID", qv::DictionaryTree::Tables, qv::NodeAction::ShowField, "(3-Claims) SUBID"},
      {"Primary Table", qv::DictionaryTree::Tables, qv::NodeAction::None, ""},
      {"Available Fields (3)", qv::DictionaryTree::Tables, qv::NodeAction::None, ""},
      {"Claims", qv::DictionaryTree::Tables, qv::NodeAction::EditTable, "Claims"},
      // In the detail tree only the root acts; labels and values never do.
      {"(3-Claims) SUBID", qv::DictionaryTree::Detail, qv::NodeAction::EditField, "(3-Claims) SUBID"},
      {"Build Table for A", qv::DictionaryTree::Detail, qv::NodeAction::None, ""},
      {"Options", qv::DictionaryTree::Detail, qv::NodeAction::None, ""},
      {"Field Name", qv::DictionaryTree::Detail, qv::NodeAction::None, ""},
      {"Claims", qv::DictionaryTree::Detail, qv::NodeAction::None, ""},
  };
  for (const auto& c : cases) {
    // Classification depends only on the text and the tree and reads no files. The argument is the
    // table name for table actions and the whole node text for field actions.
    const qv::NodeChoice choice = qv::classifyDictionaryNode(c.text, c.tree);
    EXPECT_EQ(choice.action, c.action) << c.text;
    EXPECT_EQ(choice.argument, c.argument) << c.text;
  }
}

// A field value whose text equals a command node's text must not run that command when it is
// chosen in the detail tree.
TEST_F(DataDictionaryTest, AValueReadingBuildTableLeavesTheTableAlone) {
  table("A", {"CLAIMID"});
  table("B", {});
  ASSERT_TRUE(qv::writeDictionaryField(dir / "B.dbf", named("X", "Build Table for A"), 0));
  const std::string before = qvtest::readFile(dir / "A.dbf");
  // The detail tree shows the value; choosing it does nothing.
  const DictionaryNode detail = qv::fieldDetailTree(dir.path(), "(1-B) X");
  ASSERT_EQ(detail.children.at(1).children.at(0).text, "Build Table for A");
  EXPECT_TRUE(qv::chooseDictionaryNode(dir.path(), "Build Table for A", qv::DictionaryTree::Detail).empty());
  // A.dbf is unchanged byte for byte and there was no prompt, so the build, which would have asked
  // before emptying A's record, never ran.
  EXPECT_EQ(qvtest::readFile(dir / "A.dbf"), before);
  EXPECT_TRUE(ui.prompts().empty());
}

TEST_F(DataDictionaryTest, ChoicesOpenTheRegisteredDialogs) {
  std::vector<std::string> opened;
  qv::DataDictionaryScreens screens;
  // Each callback records what it was asked to open, so the order and the mode passed can be
  // compared in a single vector.
  screens.options = [&] { opened.push_back("options"); };
  screens.table = [&](const fs::path&, const std::string& node, qv::TableDialogMode mode) {
    opened.push_back("table " + node + (mode == qv::TableDialogMode::Create ? " create" : " edit"));
  };
  screens.field = [&](const fs::path&, const std::string& target, qv::FieldDialogMode mode) {
    opened.push_back("field " + target + (mode == qv::FieldDialogMode::Add ? " add" : " edit"));
  };
  qv::setDataDictionaryScreens(screens);
  // "Field Name" in the detail tree is a label and opens nothing, so six choices give five
  // entries.
  for (auto [text, tree] : std::vector<std::pair<const char*, qv::DictionaryTree>>{
           {"Options", qv::DictionaryTree::Tables},
           {"Create a Primary Table", qv::DictionaryTree::Tables},
           {"Claims", qv::DictionaryTree::Tables},
           {"Add Field to Claims", qv::DictionaryTree::Tables},
           {"(2-Claims) SUBID", qv::DictionaryTree::Detail},
           {"Field Name", qv::DictionaryTree::Detail}})
    qv::chooseDictionaryNode(dir.path(), text, tree);
  // Create passes the node text itself as its argument, edit and add pass the table name, and the
  // detail root passes the full node text.
  EXPECT_EQ(opened, (std::vector<std::string>{"options", "table Create a Primary Table create", "table Claims edit",
                                              "field Claims add", "field (2-Claims) SUBID edit"}));
}

TEST_F(DataDictionaryTest, TableNamesAreListedOnceIgnoringCaseAndNeverByPrefix) {
  // "Claim" after "Claims" is a table of its own; "claims" is "Claims" again.
  ASSERT_TRUE(qv::storeDictionaryTable(ini(), {"Claims", "claims.dbf", "", "", "", "", "", "", "\\dd"}, false));
  ASSERT_TRUE(qv::storeDictionaryTable(ini(), {"Claim", "claim.dbf", "", "", "", "", "", "", ""}, false));
  ASSERT_TRUE(qv::storeDictionaryTable(ini(), {"claims", "again.dbf", "drv", "", "", "", "", "", ""}, false));
  // "claims" matched "Claims" regardless of case, and the first spelling was kept. "Claim" was not
  // matched as a prefix of it.
  EXPECT_EQ(qv::listedDictionaryTables(ini()), (std::vector<std::string>{"Claims", "Claim"}));
  // The re-stored name rewrote its section.
  EXPECT_EQ(qv::readDictionarySetting(ini(), "Claims", "File Name"), "again.dbf");
  EXPECT_EQ(qv::readDictionarySetting(ini(), "Claims", "Driver"), "drv");

  // All 21 keys taken: nothing more is listed, and nothing breaks.
  for (int i = 3; i <= 21; ++i) ASSERT_TRUE(qv::enterDictionaryTable(ini(), "T" + std::to_string(i)));
  ASSERT_TRUE(qv::enterDictionaryTable(ini(), "Extra"));
  const auto listed = qv::listedDictionaryTables(ini());
  EXPECT_EQ(listed.size(), 21u);
  EXPECT_EQ(listed.back(), "T21");
}

TEST_F(DataDictionaryTest, PasswordIsStoredEncryptedAndKeptOnUpdate) {
  qv::DictionaryTableDefinition def{"Claims", "claims.dbf", "SQLite3", "srv", "dsn", "ann", "s3cret!", "ADD", "/data"};
  ASSERT_TRUE(qv::storeDictionaryTable(ini(), def, false));
  const std::string stored = qv::readDictionarySetting(ini(), "Claims", "Password");
  // rfind from position 0 checks that the stored value starts with the prefix.
  EXPECT_EQ(stored.rfind("QVENC1:", 0), 0u) << stored;
  // The password does not appear anywhere in the file in plain text.
  EXPECT_EQ(qvtest::readFile(ini()).find("s3cret"), std::string::npos);

  // Edit mode loads every value back but never the password.
  bool hasPassword = false;
  // The out-parameter reports that a password is stored, while the returned definition leaves it
  // blank.
  qv::DictionaryTableDefinition loaded = qv::loadDictionaryTable(ini(), "Claims", &hasPassword);
  EXPECT_TRUE(hasPassword);
  EXPECT_EQ(loaded.password, "");
  // Copying the password back lets the other members be compared one by one.
  loaded.password = def.password;
  EXPECT_EQ(loaded.fileName, def.fileName);
  EXPECT_EQ(loaded.user, def.user);
  EXPECT_EQ(loaded.options, def.options);
  EXPECT_EQ(loaded.folder, def.folder);

  // Update with an empty password keeps the stored one; a typed one replaces it.
  loaded.password.clear();
  loaded.user = "bob";
  ASSERT_TRUE(qv::storeDictionaryTable(ini(), loaded, true));
  // On update, an empty password leaves the stored text exactly as it was, without encrypting it
  // again.
  EXPECT_EQ(qv::readDictionarySetting(ini(), "Claims", "Password"), stored);
  EXPECT_EQ(qv::readDictionarySetting(ini(), "Claims", "User"), "bob");
  loaded.password = "other";
  ASSERT_TRUE(qv::storeDictionaryTable(ini(), loaded, true));
  const std::string replaced = qv::readDictionarySetting(ini(), "Claims", "Password");
  // The new stored text differs from the old one and decrypts, with the key kept under the
  // redirected config folder, to the typed password.
  EXPECT_NE(replaced, stored);
  std::string plain, error;
  ASSERT_TRUE(qv::decryptSecret(replaced, plain, error)) << error;
  EXPECT_EQ(plain, "other");
  EXPECT_EQ(qvtest::readFile(ini()).find("other"), std::string::npos);
}

TEST_F(DataDictionaryTest, TableNamesThatWouldLeaveTheFolderAreRefused) {
  // A parent step, a separator, a space, a dot and an empty name are each refused. The store and
  // the build raise one alert each, and the first alert says "refused".
  for (const std::string name : {"../outside", "a/b", "Claims 2", "x.y", ""}) {
    ui.clear();
    EXPECT_FALSE(qv::storeDictionaryTable(ini(), {name, "", "", "", "", "", "", "", ""}, false)) << name;
    EXPECT_FALSE(qv::buildDictionaryTable(dir.path(), name)) << name;
    ASSERT_EQ(ui.promptsOf("alert").size(), 2u) << name;
    EXPECT_NE(ui.promptsOf("alert")[0].text.find("refused"), std::string::npos);
  }
  // Nothing was written anywhere: there is no ini, no DBF beside the temporary folder, and the
  // temporary folder itself is still empty.
  EXPECT_FALSE(fs::exists(ini()));
  EXPECT_FALSE(fs::exists(dir.path().parent_path() / "outside.dbf"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

TEST_F(DataDictionaryTest, AHandEditedNameNeverReachesOutsideTheFolder) {
  // The dictionary lives in inner/; a table beside it must stay untouched.
  const fs::path inner = dir / "inner";
  fs::create_directories(inner);
  // outside.dbf is built one level above inner, with one record, so that any write to it can be
  // detected.
  ASSERT_TRUE(qv::buildDictionaryTable(dir.path(), "outside"));
  ASSERT_TRUE(qv::writeDictionaryField(dir / "outside.dbf", named("KEEP"), 0));
  const std::string before = qvtest::readFile(dir / "outside.dbf");
  // The ini is written by hand, so the refused name reaches the tree without passing through
  // storeDictionaryTable.
  qvtest::writeFile(inner / "test1.ini", "[Tables]\r\n1=../outside\r\n");

  // The name is still listed, but its DBF is not read, so the node offers only Build Table.
  EXPECT_EQ(outline(qv::dictionaryTree(inner)), "Primary Table\n  ../outside\n    Build Table for ../outside\n  Options\n");
  EXPECT_EQ(outline(qv::fieldDetailTree(inner, "(1-../outside) KEEP")), "(1-../outside) KEEP\n");
  ui.clear();
  qv::chooseDictionaryNode(inner, "Build Table for ../outside", qv::DictionaryTree::Tables);
  DictionaryField f;
  EXPECT_FALSE(qv::loadDictionaryField(inner, "(1-../outside) KEEP", f));
  // These queue the answers for the import's yes/no question and its file picker, so the import
  // gets as far as checking the name.
  ui.answerYes();
  ui.answerText((dir / "m.cfg").string());
  qv::importMapWithQuestions(inner, "../outside", "");
  // There is one alert each from the build choice, the field load and the import, and all of them
  // say the name was refused.
  EXPECT_EQ(ui.promptsOf("alert").size(), 3u);
  for (const auto& alert : ui.promptsOf("alert")) EXPECT_NE(alert.text.find("refused"), std::string::npos) << alert.text;
  EXPECT_EQ(qvtest::readFile(dir / "outside.dbf"), before);

  // A record number too long for any table is no field node.
  qv::FieldNodeParts parts;
  // A 23-digit record number is not a field node, so the detail tree is the empty root.
  EXPECT_FALSE(qv::parseFieldNodeText("(99999999999999999999999-A) X", parts));
  EXPECT_EQ(outline(qv::fieldDetailTree(inner, "(99999999999999999999999-A) X")), "\n");
}

TEST_F(DataDictionaryTest, RebuildingATableWithRecordsAsksFirst) {
  table("A", {"CLAIMID", "SUBID"});
  // A has two records, so the build asks first. Answering No returns false and keeps both records.
  ui.answerNo();
  EXPECT_FALSE(qv::buildDictionaryTable(dir.path(), "A"));
  ASSERT_EQ(ui.promptsOf("yesno").size(), 1u);
  EXPECT_EQ(ui.promptsOf("yesno")[0].title, "Build Table for A");
  EXPECT_EQ(qv::readDictionaryFields(dir / "A.dbf").size(), 2u);
  ui.answerYes();
  EXPECT_TRUE(qv::buildDictionaryTable(dir.path(), "A"));
  EXPECT_TRUE(qv::readDictionaryFields(dir / "A.dbf").empty());
  // An empty table is built again without a question.
  EXPECT_TRUE(qv::buildDictionaryTable(dir.path(), "A"));
  // The third build found A empty and asked nothing, so the count stays at the two earlier
  // questions.
  EXPECT_EQ(ui.promptsOf("yesno").size(), 2u);
}

TEST_F(DataDictionaryTest, TheTableLayoutAsWritten) {
  ASSERT_TRUE(qv::buildDictionaryTable(dir.path(), "Layout"));
  // The checks read the DBF by offsets: a 32-byte header, then one 32-byte descriptor per field,
  // then a 0x0D terminator. Each descriptor holds a zero-terminated name at its start, its type at
  // byte 11 and its width at byte 16.
  const std::string bytes = qvtest::readFile(dir / "Layout.dbf");
  struct Expected {
    const char* name;
    int width;
  } expected[] = {{"FIELDNAME", 120}, {"DESC", 255},      {"TRANS", 255},    {"WIDTH", 255},     {"SEGMENT", 255},
                  {"SEGQUAL", 255},   {"SEGQUALPOS", 16}, {"ELEMENTPOS", 16}, {"SUBELPOS", 16},  {"CONDFIELD", 120},
                  {"OCCURRENCE", 16}, {"LEVEL", 5},       {"LINENO", 16},    {"DATASPOS", 16},   {"FUNCTION", 255},
                  {"PREVSEG", 16},    {"PREVSEGQ", 16},   {"PREVSEGQP", 16}, {"TFIELD", 120}};
  // The header, 19 descriptors and the terminator need at least 641 bytes before any offset is
  // read.
  ASSERT_GE(bytes.size(), 32u + 19u * 32u + 1u);
  std::string dump;
  // The count starts at 1 for the deletion flag that begins each record. The widths add up to
  // 2039, so the record length is 2040.
  int recordLength = 1;
  for (std::size_t i = 0; i < 19; ++i) {
    const std::string d = bytes.substr(32 + 32 * i, 32);
    // c_str() cuts the 32 bytes at the first zero, which leaves just the name.
    EXPECT_EQ(std::string(d.c_str()), expected[i].name);
    EXPECT_EQ(d[11], 'C') << expected[i].name;
    // Every width here is at most 255, so it fits the single unsigned byte.
    EXPECT_EQ(static_cast<unsigned char>(d[16]), expected[i].width) << expected[i].name;
    recordLength += expected[i].width;
    dump += std::string("FIELD ") + expected[i].name + " C " + std::to_string(expected[i].width) + " 0\n";
  }
  EXPECT_EQ(bytes[32 + 19 * 32], '\r');
  // Bytes 10 and 11 hold the record length, low byte first.
  EXPECT_EQ(static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8), recordLength);
  // GTEST_SKIP marks the test skipped after the byte checks above have already run. The dbfread
  // comparison only runs where that reader is installed.
  if (!dbftest::haveDbfread()) GTEST_SKIP() << "python3-dbfread not installed";
  EXPECT_EQ(dbftest::dbfreadDump(dir / "Layout.dbf"), dump);
}

// What a FIELD= line of the import fixture becomes.
std::vector<DictionaryField> importedFixtureRecords() {
  // Unset members stay empty, so the records compare equal only if the import leaves those columns
  // empty as well.
  DictionaryField claim;
  claim.fieldName = "CLAIMID";
  claim.width = "20";
  claim.segment = "CLM";
  DictionaryField sub;
  sub.fieldName = "SUBID";
  sub.width = "16";
  sub.segment = "NM1";
  sub.segmentQualifier = "IL";
  sub.segmentQualifierPosition = "2";
  sub.elementPosition = "9";
  sub.description = "Field subscriber id";
  DictionaryField payer;
  payer.fieldName = "PAYER";
  payer.width = "15";
  payer.segment = "NM1";
  payer.segmentQualifier = "PR";
  payer.segmentQualifierPosition = "2";
  payer.elementPosition = "3";
  payer.subElementPosition = "1";
  payer.conditionalField = "CLAIMID";
  payer.occurrence = "2";
  payer.level = "1";
  payer.lineNumber = "3";
  payer.description = "Payer name";
  payer.dataStartPosition = "4";
  payer.function = "lookup.scr";
  payer.previousSegment = "HL";
  payer.previousSegmentQualifier = "22";
  payer.previousSegmentQualifierPosition = "4";
  payer.toggleField = "TOGGLE";
  return {claim, sub, payer};
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains from is not
  // replaced again.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

TEST_F(DataDictionaryTest, ImportTakesFieldLinesWhateverTheLineEnds) {
  // Comments, KEYFIELD= and a keyword in lower case; a three-column line; a
  // description that begins with "Field"; a nineteen-column line whose
  // column 14 has no field.
  const std::string crlf = qvtest::readFile(qvtest::fixture("maps/dictionary/import_mixed.cfg"));
  // Dropping the last two bytes removes the fixture's final CR LF.
  std::string noFinalEnd = crlf;
  noFinalEnd.resize(noFinalEnd.size() - 2);
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"CR LF", crlf},
      {"LF", replaceAll(crlf, "\r\n", "\n")},
      {"CR", replaceAll(crlf, "\r\n", "\r")},
      {"no line end after the last line", noFinalEnd},
      {"LF and end-of-file byte", replaceAll(crlf, "\r\n", "\n") + "\x1A"},
  };
  for (const auto& c : cases) {
    // The DBF is removed first so the build starts empty and never asks about records left by the
    // previous case.
    fs::remove(dir / "Imported.dbf");
    ASSERT_TRUE(qv::buildDictionaryTable(dir.path(), "Imported"));
    qvtest::writeFile(dir / "map.cfg", c.text);
    // Starting at -1 proves the import wrote the count. An empty returned string means no error.
    long records = -1;
    EXPECT_EQ(qv::importMapFields(dir / "map.cfg", dir / "Imported.dbf", &records), "") << c.name;
    EXPECT_EQ(records, 3) << c.name;
    EXPECT_EQ(qv::readDictionaryFields(dir / "Imported.dbf"), importedFixtureRecords()) << c.name;
  }
}

TEST_F(DataDictionaryTest, MessagesOfMissingFilesAndBlankNames) {
  table("A", {"CLAIMID"});
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {"add to a missing table", [&] { qv::writeDictionaryField(dir / "Gone.dbf", named("X"), 0); },
       "Cant find " + (dir / "Gone.dbf").string()},
      {"blank field name", [&] { qv::writeDictionaryField(dir / "A.dbf", named("   ", "text"), 0); },
       "Can't add Blank Field Name"},
      {"edit a record that holds another field", [&] {
         // Record 1 of A holds CLAIMID, so loading it as SUBID fails the name check.
         DictionaryField f;
         qv::loadDictionaryField(dir.path(), "(1-A) SUBID", f);
       },
       "Error db#xfld"},
      {"edit a record past the end", [&] {
         // A has one record, so record 7 is past the end, and it gives the same message.
         DictionaryField f;
         qv::loadDictionaryField(dir.path(), "(7-A) CLAIMID", f);
       },
       "Error db#xfld"},
      {"edit in a missing table", [&] {
         // The node's table part names a DBF that does not exist.
         DictionaryField f;
         qv::loadDictionaryField(dir.path(), "(1-Gone) X", f);
       },
       "Error Can't find " + (dir / "Gone.dbf").string()},
      {"import into a table not built", [&] {
         // m.cfg is written here and left in place, and the CTL63500A check after the loop relies
         // on it existing.
         qvtest::writeFile(dir / "m.cfg", "FIELD=X,1\r\n");
         ui.answerYes();
         ui.answerText((dir / "m.cfg").string());
         qv::importMapWithQuestions(dir.path(), "Gone", "");
       },
       "dtable not there " + (dir / "Gone.dbf").string()},
      {"a picked map that is gone by the time it is read", [&] {
         // The picker's answer names a file that does not exist.
         ui.answerYes();
         ui.answerText((dir / "gone.cfg").string());
         qv::importMapWithQuestions(dir.path(), "A", "");
       },
       "Missing Map " + (dir / "gone.cfg").string()},
  };
  for (const auto& c : cases) {
    ui.clear();
    c.run();
    // Each case raises exactly one alert, and the list is cleared between cases.
    ASSERT_EQ(ui.promptsOf("alert").size(), 1u) << c.name;
    EXPECT_EQ(ui.promptsOf("alert")[0].text, c.message) << c.name;
  }
  // After all the cases, A still has its one record, and none of them created Gone.dbf.
  EXPECT_EQ(qv::readDictionaryFields(dir / "A.dbf").size(), 1u);
  EXPECT_FALSE(fs::exists(dir / "Gone.dbf"));
  // With the map missing, the message names the map. With m.cfg present from the case above and
  // the table missing, it names the table.
  EXPECT_EQ(qv::CTL63500A(dir / "none.cfg", dir / "A.dbf"), "Missing Map " + (dir / "none.cfg").string());
  EXPECT_EQ(qv::CTL63500A(dir / "m.cfg", dir / "Gone.dbf"), "Missing Table " + (dir / "Gone.dbf").string());
  // dictionaryCopyProblem reports a missing source or a missing destination, with its path.
  EXPECT_EQ(qv::dictionaryCopyProblem(dir / "none.dbf", dir / "A.dbf"),
            "Missing Source Table " + (dir / "none.dbf").string());
  EXPECT_EQ(qv::dictionaryCopyProblem(dir / "A.dbf", dir / "none.dbf"),
            "Missing Destination Table " + (dir / "none.dbf").string());
}

TEST_F(DataDictionaryTest, EditRewritesTheNumberedRecordOnly) {
  table("A", {"CLAIMID", "SUBID", "PAYER"});
  DictionaryField f;
  // Loading record 2 checks that it still holds SUBID before filling f.
  ASSERT_TRUE(qv::loadDictionaryField(dir.path(), "(2-A) SUBID", f));
  EXPECT_EQ(f.description, "SUBID text");
  f.segment = "NM1";
  f.fieldName = "SUBSCRIBER";
  // Record number 2 rewrites that record in place instead of appending a new one.
  ASSERT_TRUE(qv::writeDictionaryField(dir / "A.dbf", f, 2));
  const auto fields = qv::readDictionaryFields(dir / "A.dbf");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0], named("CLAIMID", "CLAIMID text"));
  EXPECT_EQ(fields[1], f);
  EXPECT_EQ(fields[2], named("PAYER", "PAYER text"));
}

TEST_F(DataDictionaryTest, ImportWithQuestionsStartsInTheFolderFieldAndCanBeCancelled) {
  table("A", {});
  fs::create_directories(dir / "dd");
  // A one-line map under dd, the folder that the Folder value "\dd" points to.
  qvtest::writeFile(dir / "dd" / "m.cfg", "FIELD=X,1,CLM\r\n");
  // No to the question, then a cancelled picker: nothing imported, no message.
  ui.answerNo();
  // Answering No to the Import Map? question ends the import before any picker opens.
  qv::importMapWithQuestions(dir.path(), "A", "\\dd");
  ui.answerYes();
  ui.answerCancel();
  // Yes followed by a cancelled picker also ends the import, and raises no alert.
  qv::importMapWithQuestions(dir.path(), "A", "\\dd");
  EXPECT_TRUE(qv::readDictionaryFields(dir / "A.dbf").empty());
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  ASSERT_EQ(ui.promptsOf("yesno").size(), 2u);
  EXPECT_EQ(ui.promptsOf("yesno")[0].title, "Import Map?");
  EXPECT_EQ(ui.promptsOf("open").at(0).title, "Select a Map File");

  // The picker starts in the Folder field's folder when there is one.
  EXPECT_EQ(qv::pickerStartFolder(dir.path(), "\\dd"), dir / "dd");
  EXPECT_EQ(qv::pickerStartFolder(dir.path(), (dir / "dd").string()), dir / "dd");
  EXPECT_EQ(qv::pickerStartFolder(dir.path(), "\\nowhere"), dir.path());
  EXPECT_EQ(qv::pickerStartFolder(dir.path(), ""), dir.path());

  ui.answerYes();
  ui.answerText((dir / "dd" / "m.cfg").string());
  // Yes and a path through the picker import the map's one FIELD= line as one record.
  qv::importMapWithQuestions(dir.path(), "A", "\\dd");
  EXPECT_EQ(qv::readDictionaryFields(dir / "A.dbf").size(), 1u);
}

TEST_F(DataDictionaryTest, AdditionalFunctionsWithoutAFunctionSaySo) {
  EXPECT_EQ(outline(qv::additionalFunctionsTree()),
            "Additional Functions\n  Import\n    Import Map\n    Import Table\n  Export\n    Export Map\n"
            "    Export Table\n");
  // Import Map is left out of the loop, and each of the other three leaves raises the same alert.
  for (const char* text : {"Import Table", "Export Map", "Export Table"}) {
    ui.clear();
    qv::chooseAdditionalFunction(dir.path(), text, "A", "");
    ASSERT_EQ(ui.promptsOf("alert").size(), 1u) << text;
    EXPECT_EQ(ui.promptsOf("alert")[0].text, "Not available in this build.");
  }
  ui.clear();
  // The group nodes do nothing and raise no prompt.
  for (const char* text : {"Additional Functions", "Import", "Export"}) qv::chooseAdditionalFunction(dir.path(), text, "A", "");
  EXPECT_TRUE(ui.prompts().empty());
}

TEST_F(DataDictionaryTest, RealMapsImportOneRecordPerFieldLine) {
  // The bundled sample maps and the generated 837I and 837D maps.
  std::vector<std::pair<std::string, std::string>> maps = {
      {"837p.cfg", qvtest::readFile(fs::path(QV_SOURCE_DIR) / "samples/837p.cfg")},
      {"835.cfg", qvtest::readFile(fs::path(QV_SOURCE_DIR) / "samples/835.cfg")}};
  // generatedClaimMaps adds name and text pairs, two of them here, for four maps in all.
  for (auto& generated : qvtest::generatedClaimMaps()) maps.push_back(std::move(generated));
  ASSERT_EQ(maps.size(), 4u);
  for (const auto& [name, text] : maps) {
    ASSERT_FALSE(text.empty()) << name;
    // The FIELD= lines by a reader of the test's own.
    std::vector<std::vector<std::string>> expected;
    // The test splits the text on LF, drops a CR before each LF and keeps only the FIELD= lines. A
    // trailing comma makes the last column split like the rest, empty columns are kept, and resize
    // pads or cuts each line to 19 columns.
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("FIELD=", 0) == 0) {
        std::vector<std::string> columns;
        std::string rest = line.substr(6) + ",";
        for (std::size_t c = 0, comma; (comma = rest.find(',', c)) != std::string::npos; c = comma + 1)
          columns.push_back(rest.substr(c, comma - c));
        columns.resize(19);
        expected.push_back(columns);
      }
      start = end + 1;
    }
    // The map must have more than five FIELD= lines, so a reader that finds none or only a few
    // fails here.
    ASSERT_GT(expected.size(), 5u) << name;
    fs::remove(dir / "Real.dbf");
    ASSERT_TRUE(qv::buildDictionaryTable(dir.path(), "Real"));
    qvtest::writeFile(dir / name, text);
    ASSERT_EQ(qv::importMapFields(dir / name, dir / "Real.dbf"), "") << name;
    const auto fields = qv::readDictionaryFields(dir / "Real.dbf");
    ASSERT_EQ(fields.size(), expected.size()) << name;
    for (std::size_t r = 0; r < fields.size(); ++r)
      for (int column = 1; column <= 19; ++column) {
        // Column 14 has no dictionary member, as in the import fixture, so it is skipped.
        if (column == 14) continue;
        // memberForMapColumn takes a 1-based map column, which matches expected's 0-based index of
        // column - 1.
        EXPECT_EQ(fields[r].*qv::memberForMapColumn(column), expected[r][static_cast<std::size_t>(column - 1)])
            << name << " line " << r << " column " << column;
      }
    if (!dbftest::haveDbfread()) continue;
    // dbfread reads the same names and columns back.
    const std::string dump = dbftest::runCommand(
        "/usr/bin/python3 -c '\n"
        "import dbfread,sys\n"
        "t=dbfread.DBF(sys.argv[1], encoding=\"cp1252\")\n"
        "print(\",\".join(t.field_names))\n"
        "for r in t: print(r[\"FIELDNAME\"], r[\"WIDTH\"], r[\"SEGMENT\"], r[\"DESC\"], sep=\"|\")\n"
        "' " + dbftest::quoted(dir / "Real.dbf") + " 2>&1");
    std::string want =
        "FIELDNAME,DESC,TRANS,WIDTH,SEGMENT,SEGQUAL,SEGQUALPOS,ELEMENTPOS,SUBELPOS,CONDFIELD,OCCURRENCE,LEVEL,LINENO,"
        "DATASPOS,FUNCTION,PREVSEG,PREVSEGQ,PREVSEGQP,TFIELD\n";
    auto rstrip = [](std::string s) {
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    };
    // Map columns 1, 2, 3 and 12 feed FIELDNAME, WIDTH, SEGMENT and DESC. Trailing spaces are
    // stripped so the expected text matches the values as the dump prints them.
    for (const auto& e : expected) want += rstrip(e[0]) + "|" + rstrip(e[1]) + "|" + rstrip(e[2]) + "|" + rstrip(e[11]) + "\n";
    EXPECT_EQ(dump, want) << name;
  }
}

}  // namespace
