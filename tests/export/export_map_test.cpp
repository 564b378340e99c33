/*
 * These tests cover export field maps end to end. They parse the CSV and XML forms of a map,
 * derive the map file names from the set type, claim type and map option, and load a map by
 * falling back from the CSV file to the XML file to defaults. They also check the log that loading
 * appends to, and saving and erasing the XML form. Each loading and saving test works in its own
 * TempDir, so file lookups and the v7map.log check see only the files the case writes.
 */
#include "export/fields/export_map.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kit/scripted_ui.h"
#include "print/print_test_support.h"
#include "test_support.h"

namespace qv::exporting {
namespace {

using qvtest::readFile;
using qvtest::TempDir;
using qvtest::writeFile;

// The declaration line has two blanks before encoding. Expected outputs are compared byte for
// byte, so this spacing must match what the code under test writes.
const std::string kXmlHead = "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<CONFIGURATION>\r\n";
const std::string kXmlTail = "</CONFIGURATION>\r\n\x1a";

// Wraps field lines in the full XML frame. xmlOf("") is therefore the whole file a map with no
// fields produces.
std::string xmlOf(const std::string& fields) { return kXmlHead + fields + kXmlTail; }

// 09:05:07 on March 4th, 2026.
std::tm fixedTime() { return qvtest::fixedPrintTime(); }

// A CSV or XML map that is empty, broken or never closed still yields one empty name, not an empty
// map, as the "empty csv", "no field lines" and "a field never closed" cases show.
TEST(ExportMapForms, CsvAndXmlReadAsWritten) {
  struct Case {
    const char* what;
    bool xml;
    std::string text;
    ExportMap expected;
  } cases[] = {
      {"trailing comma", false, "SUBFNAME,SUBLNAME,", {"SUBFNAME", "SUBLNAME"}},
      {"two commas", false, "SUBFNAME,,SUBLNAME", {"SUBFNAME", "", "SUBLNAME"}},
      {"CR and VT dropped, LF kept", false, "A\r\x0b,B\r\n", {"A", "B\n"}},
      {"empty csv", false, "", {""}},
      {"lower-case tags, blanks kept", true, xmlOf("<field> Sub Name </field>\r\n<Field>DX1</FIELD>\r\n"),
       {" Sub Name ", "DX1"}},
      {"no field lines", true, xmlOf(""), {""}},
      {"empty field kept", true, "<FIELD></FIELD><FIELD>X</FIELD>junk", {"", "X"}},
      {"CR and VT inside a name", false, "SU\rB\x0b" "C,X", {"SUBC", "X"}},
      {"last name without a comma", false, "A,B", {"A", "B"}},
      {"a < that begins no tag is part of the name", true, "<FIELD>A<B</FIELD>", {"A<B"}},
      {"a field never closed", true, "<FIELD>A</FIEL", {""}},
      {"a second opening starts the name again", true, "<FIELD>A<FIELD>B</FIELD>", {"B"}},
  };
  for (const Case& c : cases) {
    // Each case picks its parser by the xml flag. The case's label is streamed into the failure
    // message, so a failing row names itself.
    EXPECT_EQ(c.xml ? readXmlMap(c.text) : readCsvMap(c.text), c.expected) << c.what;
  }
}

// The option is trimmed. It replaces the CSV or XML name by its extension, ignoring case, and only
// when longer than four characters. For 277 it is ignored: "x.xml" still gives v7277.xml. An empty
// name means no file of that form exists for the combination.
TEST(ExportMapFiles, NamesByTypeAndMapOption) {
  struct Case {
    const char* setType;
    const char* claimType;
    const char* option;
    const char* csv;
    const char* xml;
  } cases[] = {
      {"837", "INSTITUTIONAL", "", "V7837i.csv", "v7837i.xml"},
      {"837", "PROFESSIONAL", "", "V7837p.csv", "v7837p.xml"},
      {"837", "DENTAL", "", "V7837d.csv", "v7837d.xml"},
      {"837", "VISION", "", "", ""},
      {"835", "", "", "V7835.csv", "v7835.xml"},
      {"835", "", " mine.csv ", "mine.csv", "v7835.xml"},
      {"837", "DENTAL", "m.XmL", "V7837d.csv", "m.XmL"},
      {"835", "", ".xml", "V7835.csv", "v7835.xml"},  // not longer than 4
      {"277", "", "x.xml", "", "v7277.xml"},
      {"271", "", "", "", "v7271.xml"},
  };
  for (const Case& c : cases) {
    const ExportMapFiles files = exportMapFiles(c.setType, c.claimType, c.option);
    EXPECT_EQ(files.csv, c.csv) << c.setType << c.claimType << c.option;
    EXPECT_EQ(files.xml, c.xml) << c.setType << c.claimType << c.option;
  }
}

TEST(ExportMapLoad, FilesDefaultsAndTheirOrder) {
  // When no file applies, the default map is these catalogue names in catalogue order.
  const FieldCatalogue catalogue = {{"CLAIMPATCTL", "Claim Patient Control Number", 20}, {"SUBFNAME", "S", 35}};
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* setType;
    const char* claimType;
    bool forceDefault;
    const char* option;
    ExportMap expected;
  } cases[] = {
      {"CSV beats XML", {{"V7837p.csv", "A,B"}, {"v7837p.xml", xmlOf("<FIELD>X</FIELD>")}}, "837", "PROFESSIONAL",
       false, "", {"A", "B"}},
      {"found ignoring case", {{"V7837P.XML", xmlOf("<FIELD>X</FIELD>")}}, "837", "PROFESSIONAL", false, "", {"X"}},
      {"nothing: the catalogue", {}, "837", "DENTAL", false, "", {"CLAIMPATCTL", "SUBFNAME"}},
      {"unknown claim type", {{"v7837p.xml", xmlOf("<FIELD>X</FIELD>")}}, "837", "VISION", false, "",
       {"CLAIMPATCTL", "SUBFNAME"}},
      {"835 CSV kept with the flag", {{"V7835.csv", "P,Q"}}, "835", "", true, "", {"P", "Q"}},
      {"835 XML gives way to the flag", {{"v7835.xml", xmlOf("<FIELD>X</FIELD>")}}, "835", "", true, "",
       {"CLAIMPATCTL", "SUBFNAME"}},
      {"835 map option", {{"V7835.csv", "P"}, {"sub/Mine.XML", xmlOf("<FIELD>M</FIELD>")}}, "835", "", false,
       "sub\\mine.xml", {"P"}},
      {"835 map option csv", {{"V7835.csv", "P"}, {"mine.csv", "M"}}, "835", "", false, "mine.csv", {"M"}},
      {"277 file", {{"v7277.xml", xmlOf("<FIELD>TRACEID</FIELD>")}}, "277", "", false, "", {"TRACEID"}},
      {"277 flag", {{"v7277.xml", xmlOf("<FIELD>TRACEID</FIELD>")}}, "277", "", true, "",
       {"CLAIMPATCTL", "SUBFNAME"}},
      {"271 nothing", {}, "271", "", false, "", {"CLAIMPATCTL", "SUBFNAME"}},
      {"other type", {}, "999", "", false, "", {""}},
  };
  // The search order shown is CSV first, then XML, then the catalogue. The flag skips an XML file
  // but not an 835 CSV, and the option file replaces the default name. An unknown set type yields
  // one empty name.
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& [name, text] : c.files) writeFile(dir / name, text);
    const ExportMap map =
        loadExportMap({c.setType, c.claimType, c.forceDefault, &catalogue, c.option, dir.path(), fixedTime()});
    EXPECT_EQ(map, c.expected) << c.what;
    // None of these loads creates a log. Logging only extends a v7map.log that is already there,
    // as AnExistingLogIsExtended shows.
    EXPECT_FALSE(std::filesystem::exists(dir / "v7map.log")) << c.what;
  }
}

// For 837 professional with the flag set, the built-in list wins over both the file and a null
// catalogue. Only a few positions are spot-checked.
TEST(ExportMapLoad, ProfessionalDefaultIsTheBuiltInListEvenWithAFile) {
  TempDir dir;
  writeFile(dir / "v7837p.xml", xmlOf("<FIELD>X</FIELD>"));
  const ExportMap map = loadExportMap({"837", "PROFESSIONAL", true, nullptr, "", dir.path(), fixedTime()});
  ASSERT_EQ(map.size(), 164u);
  EXPECT_EQ(map[12], "SUBSTATUS");
  EXPECT_EQ(map[43], "DX5");
  EXPECT_EQ(map[44], "PROC1");
  EXPECT_EQ(map[163], "ADJUDID10");
}

TEST(ExportMapLoad, AnExistingLogIsExtended) {
  TempDir dir;
  // The earlier lines must survive. New text is inserted before the trailing byte, and that byte
  // is written again at the end.
  const std::string start = "Maptype = Professional\r\nXOA = 1000000\r\nTXOA = 231\r\n";
  writeFile(dir / "v7map.log", start + "\x1a");
  writeFile(dir / "V7837p.csv", "A,B");
  loadExportMap({"837", "PROFESSIONAL", false, nullptr, "", dir.path(), fixedTime()});
  // fixedTime gives "03/04/26" and "09:05:07" run together with no separator, followed by the
  // source of the map, its file, the folder and the field count.
  EXPECT_EQ(readFile(dir / "v7map.log"), start + "03/04/2609:05:07 - Loading Configuration \r\n" +
                                             " CSV 837 Map File Present \r\nMap File : V7837p.csv\r\n" +
                                             "Current Directory =" + dir.path().string() + "\r\n" +
                                             " Field Count          2\r\n\x1a");

  // The log is emptied between runs. An empty file still counts as present, so each later run logs
  // into it from the start.
  writeFile(dir / "v7map.log", "");
  writeFile(dir / "v7835.xml", xmlOf("<FIELD>CLAIMPATCTL</FIELD><FIELD>PATFNAME</FIELD>"));
  loadExportMap({"835", "", false, nullptr, "v7835.xml", dir.path(), fixedTime()});
  // The XML path, unlike the CSV one above, lists each field numbered from 1. It adds an "Option
  // Map File" line because an option was given.
  EXPECT_EQ(readFile(dir / "v7map.log"), "03/04/2609:05:07 - Loading Configuration \r\n"
                                         "835 XML Map file \r\nMap File : v7835.xml\r\n"
                                         "Option Map File : v7835.xml\r\n"
                                         "Current Directory =" + dir.path().string() + "\r\n" +
                                         "1 Field = CLAIMPATCTL\r\n2 Field = PATFNAME\r\n"
                                         " Field Count          2\r\n\x1a");

  writeFile(dir / "v7map.log", "");
  const FieldCatalogue one = {{"CLAIMPATCTL", "C", 20}};
  std::filesystem::remove(dir / "v7835.xml");
  loadExportMap({"835", "", false, &one, "", dir.path(), fixedTime()});
  EXPECT_EQ(readFile(dir / "v7map.log"), "03/04/2609:05:07 - Loading Configuration \r\n"
                                         "No Map Found, Using Default 835 Mapping. \r\n"
                                         " Field Count          1\r\n\x1a");

  writeFile(dir / "v7map.log", "");
  // With no map file for 837, the log names the claim type and gives no field count.
  loadExportMap({"837", "DENTAL", false, &one, "", dir.path(), fixedTime()});
  EXPECT_EQ(readFile(dir / "v7map.log"), "03/04/2609:05:07 - Loading Configuration \r\n"
                                         "Mapping File Not Found. Using Default System Map DENTAL\r\n\x1a");
}

TEST(ExportMapSave, WritesTheXmlFormAskingBeforeReplacing) {
  TempDir dir;
  ScriptedUi ui;
  UiScope scope(ui);
  // Empty names are skipped when saving. No prompt appears because no v7277.xml existed yet.
  EXPECT_TRUE(saveExportMap("277", {"", ""}, "", dir.path()));
  EXPECT_EQ(readFile(dir / "v7277.xml"), xmlOf(""));
  EXPECT_TRUE(ui.prompts().empty());

  ui.answerNo();
  // Answering No returns false and leaves the earlier file byte for byte.
  EXPECT_FALSE(saveExportMap("277", {"TRACEID"}, "", dir.path()));
  ASSERT_EQ(ui.prompts().size(), 1u);
  EXPECT_EQ(ui.prompts()[0].title, " WARNING.");
  EXPECT_EQ(ui.prompts()[0].text, "v7277.xml Already Exists. Overwrite it?");
  EXPECT_EQ(readFile(dir / "v7277.xml"), xmlOf(""));

  ui.answerYes();
  // The empty middle name is dropped, so only two FIELD lines are written.
  EXPECT_TRUE(saveExportMap("277", {"TRACEID", "", "CLAIMID"}, "", dir.path()));
  EXPECT_EQ(readFile(dir / "v7277.xml"), xmlOf("<FIELD>TRACEID</FIELD>\r\n<FIELD>CLAIMID</FIELD>\r\n"));

  // Another spelling on disk is asked about and replaced by the documented one.
  writeFile(dir / "V7837D.XML", "old");
  // An existing file with different casing counts as already there. After Yes, it is removed and
  // the lower-case name is written.
  ui.answerYes();
  EXPECT_TRUE(saveExportMap("837", {"DX1"}, "DENTAL", dir.path()));
  EXPECT_EQ(readFile(dir / "v7837d.xml"), xmlOf("<FIELD>DX1</FIELD>\r\n"));
  EXPECT_FALSE(std::filesystem::exists(dir / "V7837D.XML"));

  // VISION has no map file name, so nothing can be saved.
  EXPECT_FALSE(saveExportMap("837", {"DX1"}, "VISION", dir.path()));
  // An unlisted set type still saves, under v7 plus the type plus .xml.
  EXPECT_TRUE(saveExportMap("999", {"A"}, "", dir.path()));
  EXPECT_TRUE(std::filesystem::exists(dir / "v7999.xml"));
  // No temporary file is left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  // Three files remain: v7277.xml, v7837d.xml and v7999.xml. Any leftover temporary file would
  // raise the count.
  EXPECT_EQ(files, 3);
}

TEST(ExportMapSave, EraseRemovesOnlyTheXmlMapOfThe837ClaimTypeOr835) {
  TempDir dir;
  for (const char* name : {"v7837i.xml", "v7837p.xml", "v7837d.xml", "v7835.xml", "V7835.csv", "v7277.xml"})
    writeFile(dir / name, "x");
  // Erase removes the 837 claim type's XML file and the 835 XML file. It leaves other claim types,
  // the 835 CSV file and the 277 map untouched.
  eraseExportMap("837", "DENTAL", dir.path());
  eraseExportMap("835", "", dir.path());
  eraseExportMap("277", "", dir.path());
  for (const char* gone : {"v7837d.xml", "v7835.xml"}) EXPECT_FALSE(std::filesystem::exists(dir / gone)) << gone;
  for (const char* kept : {"v7837i.xml", "v7837p.xml", "V7835.csv", "v7277.xml"})
    EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
}

}  // namespace
}  // namespace qv::exporting
