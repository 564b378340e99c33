// Writing schemas: the file layout, protected passwords and the editor's
// table list.
#include <gtest/gtest.h>

#include "../tables/tables_helpers.h"
#include "parse/entry_points.h"
#include "parse/schema/schema_write.h"
#include "parse/schema/table_options.h"
#include "platform/kit/scripted_ui.h"
#include "platform/odbc/secret.h"

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

std::vector<qv::SchemaTable> sampleTables() {
  qv::SchemaTable claims;
  claims.table = "CLAIMS";
  claims.transactionType = "837P,837D";
  claims.driver = "DBFNTX";
  claims.dataSetName = "/data";
  claims.fields = {"CLAIMID", "SUBID"};
  claims.keyField = "CLAIMID";  // not written: the editor keeps eight slots
  qv::SchemaTable remits;
  remits.table = "REMITS";
  remits.transactionType = "835";
  remits.driver = "SQL Server";
  remits.dataSetName = "remitdb";
  remits.server = "dbhost";
  remits.user = "clerk";
  remits.password = "Secr3t!";
  remits.fields = {"CLPID"};
  return {claims, qv::SchemaTable{}, remits};
}

std::array<bool, qv::kSchemaTypeCount> chosen() {
  std::array<bool, qv::kSchemaTypeCount> flags{};
  flags[1] = flags[2] = flags[3] = true;  // 837P, 837D, 835
  return flags;
}

// Slot 0 gets a path even though its flag is off, so the golden file shows that only chosen slots
// write a map line.
std::array<std::string, qv::kSchemaTypeCount> maps() {
  std::array<std::string, qv::kSchemaTypeCount> files{};
  files[0] = "/maps/837i.cfg";  // not chosen: not written
  files[1] = "/maps/837p.cfg";
  files[2] = "/maps/837d.cfg";
  files[3] = "/maps/835.cfg";
  return files;
}

}  // namespace

// The golden file holds "<protected>" where the password goes, so the test compares everything
// around the stored value and checks the value itself separately.
TEST(SchemaWrite, MatchesTheGoldenFileAndThePasswordRoundTrips) {
  TablesFolder folder;
  // The target already exists with other content; the golden comparison shows the save replaces it
  // whole.
  writeFile(folder / "out.dbs", "old");
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  EXPECT_EQ(qv::CTLD63200G("out.dbs", chosen(), maps(), sampleTables()), "out.dbs");
  std::string written = folder.read("out.dbs");
  const std::string marker = "PASSWORD=";
  const std::size_t at = written.find(marker);
  ASSERT_NE(at, std::string::npos);
  // The value runs from after the marker to the line's CRLF. For example, with the marker at 100
  // and a 20-character value, the CRLF is at 129 and the length is 129 - 100 - 9 = 20.
  const std::size_t end = written.find("\r\n", at);
  const std::string stored = written.substr(at + marker.size(), end - at - marker.size());
  EXPECT_TRUE(qv::isEncryptedSecret(stored)) << stored;
  // The typed password must not appear anywhere in the file, not just on the PASSWORD line.
  EXPECT_FALSE(contains(written, "Secr3t!"));
  written.replace(at + marker.size(), stored.size(), "<protected>");
  EXPECT_EQ(written, folder.read("written.dbs.golden"));

  // Reading the file back gives CLAIMS and REMITS; index 1 is REMITS, the only table with a
  // password.
  auto tables = qv::CTLD61100AD("out.dbs");
  ASSERT_TRUE(tables);
  ASSERT_EQ(tables->size(), 2u);
  std::string error;
  // tablePassword turns the stored value back into the typed one. On failure it fills error and
  // returns nothing, which value_or turns into "?".
  EXPECT_EQ(qv::tablePassword((*tables)[1], error).value_or("?"), "Secr3t!") << error;
  // The save reports itself once, with the file name it wrote.
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].text, "Schema Saved:\r\nout.dbs");

  // Saving again keeps the protected value as it is.
  EXPECT_EQ(qv::CTLD63200G("out.dbs", chosen(), maps(), *tables), "out.dbs");
  // The reloaded tables carry the already-protected value, and the second save must write it
  // unchanged rather than protect it a second time.
  EXPECT_TRUE(contains(folder.read("out.dbs"), "PASSWORD=" + stored + "\r\n"));
}

// Text without the marker is returned as it stands. Text that starts with the marker is treated as
// protected, and this body is refused with a message that does not repeat it.
TEST(SchemaWrite, ClearPasswordsAreReadAsTheyStandAndBadOnesAreRefused) {
  TablesFolder folder;
  qv::SchemaTable t;
  t.password = "typed by hand";
  std::string error;
  EXPECT_EQ(qv::tablePassword(t, error).value_or("?"), "typed by hand");
  t.password = std::string(qv::kSecretMarker) + "bm90IGEgYm94";
  EXPECT_FALSE(qv::tablePassword(t, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(contains(error, "bm90IGEgYm94"));
}

// Both an empty name and a name that does not exist open the "Enter File Name" prompt. With no
// scripted answer the first call returns "". The second call writes to the answered path and never
// creates the missing name.
TEST(SchemaWrite, WithoutAFileTheUserNamesOneOrNothingIsWritten) {
  TablesFolder folder;
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  EXPECT_EQ(qv::CTLD63200G("", chosen(), maps(), sampleTables()), "");  // picker cancelled
  ASSERT_EQ(ui.promptsOf("save").size(), 1u);
  EXPECT_EQ(ui.promptsOf("save")[0].title, "Enter File Name");
  ui.answerText((folder / "named.dbs").string());
  EXPECT_EQ(qv::CTLD63200G("missing.dbs", chosen(), maps(), sampleTables()), (folder / "named.dbs").string());
  EXPECT_FALSE(fs::exists(folder / "missing.dbs"));
  EXPECT_TRUE(fs::exists(folder / "named.dbs"));
}

// CTLD63200K's first argument is the table index that Remove acts on. Each call returns the new
// list, which the test feeds back in.
TEST(SchemaWrite, EditorListAndMapFieldNames) {
  TablesFolder folder;
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  // Loading keeps KEYFIELD and OPTIONS, so saving from the editor does not
  // lose them; adding and deleting tables.
  auto list = qv::CTLD63200K(0, {}, "claims.dbs", qv::TableListEdit::Load);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].keyField, "CLAIMID");
  EXPECT_EQ(list[0].options, "LOOKUP,INDEXNTX");
  EXPECT_EQ(list[0].fields.size(), 6u);
  list = qv::CTLD63200K(0, list, "", qv::TableListEdit::Append, "NEWT", "835", "DBFNTX", "dir", "", "", "");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[2].fields.empty());
  // Deleting reports the table by name in an alert.
  list = qv::CTLD63200K(1, list, "", qv::TableListEdit::Remove);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(ui.promptsOf("alert").back().text, "ICLAIMS Table Deleted");
  // Two more deletions at index 1 leave one blank table, not an empty list.
  list = qv::CTLD63200K(1, qv::CTLD63200K(1, list, "", qv::TableListEdit::Remove), "", qv::TableListEdit::Remove);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], qv::SchemaTable{});

  // CTLD63200O gives the field names of the map in the slot for that type. Here that is slot 0 for
  // 837I and slot 3 for 835.
  std::array<std::string, qv::kSchemaTypeCount> files{};
  files[0] = "837i.cfg";
  // A FIELD line gives the text before its comma, or the whole value when there is none. The
  // lowercase "field=" line is not read, so the result is WHOLENAME and A.
  writeFile(folder / "nocomma.cfg", "FIELD=WHOLENAME\r\nfield=lower,1\r\nFIELD=A,1\r\n");
  files[3] = "nocomma.cfg";
  EXPECT_EQ(qv::CTLD63200O("837I", files).front(), "CLAIMID");
  EXPECT_EQ(qv::CTLD63200O("837I", files).size(), 10u);
  EXPECT_EQ(qv::CTLD63200O("835", files), (std::vector<std::string>{"WHOLENAME", "A"}));
  // 270 has no slot here, so the result is empty rather than an error.
  EXPECT_TRUE(qv::CTLD63200O("270", files).empty());
  EXPECT_EQ(qv::CTLD63200B(chosen()), "837P,837D,835");
}
