/*
 * Tests the settings file functions: finding v7.ini in a folder, reading it as editor text and
 * saving editor text back. A saved file has CR LF line ends, Windows-1252 bytes and a trailing
 * 0x1A byte. Reading drops that byte and the CR LF ends, so text that is not edited saves back to
 * the same bytes. Refused and failed saves raise one alert each and leave the file as it was. The
 * replace flow of CTLD66100A and the V7DEMO entry points are covered as well. The fixture resets
 * exitStatus after each test and records every prompt through the scripted UI.
 */
#include "tools/settings_editor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include "base/state.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "tools/entry_points.h"

namespace fs = std::filesystem;

namespace {

class SettingsEditor : public ::testing::Test {
 protected:
  // Reset so that an exit status set during one test does not carry into the next.
  void TearDown() override { qv::state().exitStatus = 0; }
  qvtest::TempDir dir_;
  qv::ScriptedUi ui_;
  qv::UiScope scope_{ui_};
};

TEST_F(SettingsEditor, MissingFileGivesAnEmptyTextAndSaveWritesLinesWithCrLfAndEof) {
  const fs::path file = qv::settingsFileIn(dir_.path());
  EXPECT_EQ(file, dir_ / "v7.ini");
  // A missing file reads as empty text rather than failing.
  EXPECT_EQ(qv::settingsFileEditorText(file), "");

  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"[SYSTEM]\nOPTION=DME", "[SYSTEM]\r\nOPTION=DME\r\n\x1A"},
      {"[SYSTEM]\n\nOPTION=DME\n", "[SYSTEM]\r\n\r\nOPTION=DME\r\n\r\n\x1A"},  // blank lines kept
      {"", "\x1A"},
      {"Caf\xC3\xA9 \xE2\x80\x99", "Caf\xE9 \x92\r\n\x1A"},  // Windows-1252, not UTF-8
  };
  for (const Case& c : cases) {
    // ASSERT stops the loop at the first failing case, because the later byte checks would be
    // meaningless.
    ASSERT_TRUE(qv::saveSettingsFileText(file, c.text)) << c.text;
    EXPECT_EQ(qvtest::readFile(file), c.bytes) << c.text;
  }
  EXPECT_TRUE(ui_.prompts().empty());
}

TEST_F(SettingsEditor, AnUntouchedFileSavesWithItsOwnBytes) {
  // Every section the program reads, Windows-1252 letters (0xE9, 0x92), a
  // TAB and a no-break space, CR LF lines and the final 0x1A.
  const std::string original = qvtest::readFile(qvtest::fixture("tools/v7.ini"));
  ASSERT_FALSE(original.empty());
  const fs::path file = dir_ / "v7.ini";
  qvtest::writeFile(file, original);
  const std::string text = qv::settingsFileEditorText(file);
  // The editor text is UTF-8 with LF line ends.
  EXPECT_NE(text.find("UDF1=Caf\xC3\xA9 Ren\xC3\xA9\xE2\x80\x99s clinic\n"), std::string::npos);
  ASSERT_TRUE(qv::saveSettingsFileText(file, text));
  EXPECT_EQ(qvtest::readFile(file), original);

  // Other line ends and no final 0x1A: the same text, saved with CR LF.
  qvtest::writeFile(file, "[X12]\nNPI=ON\rSORT=INVOICE");
  ASSERT_TRUE(qv::saveSettingsFileText(file, qv::settingsFileEditorText(file)));
  EXPECT_EQ(qvtest::readFile(file), "[X12]\r\nNPI=ON\r\nSORT=INVOICE\r\n\x1A");
}

TEST_F(SettingsEditor, AnUpperCaseNameIsFoundAndKept) {
  // Only the upper-case name exists; it must be found, saved under the same name, and no
  // lower-case v7.ini may be created beside it.
  qvtest::writeFile(dir_ / "V7.INI", "[SYSTEM]\r\n\x1A");
  const fs::path file = qv::settingsFileIn(dir_.path());
  EXPECT_EQ(file.filename(), "V7.INI");
  EXPECT_EQ(qv::settingsFileEditorText(file), "[SYSTEM]");
  ASSERT_TRUE(qv::saveSettingsFileText(file, "[X12]"));
  EXPECT_EQ(qvtest::readFile(dir_ / "V7.INI"), "[X12]\r\n\x1A");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"V7.INI"});
}

TEST_F(SettingsEditor, ARefusedSaveLeavesTheOldFile) {
  const fs::path file = dir_ / "v7.ini";
  const std::string old = "[SYSTEM]\r\nOPTION=DME\r\n\x1A";
  qvtest::writeFile(file, old);

  // A character Windows-1252 has no byte for: told, nothing written.
  EXPECT_FALSE(qv::saveSettingsFileText(file, "[SYSTEM]\nOPTION=DME \xE2\x86\x92 AMBULANCE"));
  ASSERT_EQ(ui_.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui_.promptsOf("alert")[0].text,
            "Line 2 holds the character U+2192, which v7.ini (Windows-1252) cannot store. Nothing was saved.");
  EXPECT_EQ(qvtest::readFile(file), old);

  // A failed write: an unwritable folder (root writes anywhere, so as root
  // a file-size limit makes the write fail instead).
  ui_.clear();
  // 4096 bytes exceeds the 1024-byte file-size limit set in the root branch.
  const std::string longer(4096, 'X');
  if (::geteuid() != 0) {
    // With the write bit removed, nothing can be created or replaced in the folder. It is restored
    // right after so the folder can be cleaned up.
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(qv::saveSettingsFileText(file, longer));
    fs::permissions(dir_.path(), fs::perms::owner_all);
  } else {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Without ignoring SIGXFSZ, passing the limit would kill the process; ignored, the write fails
    // with an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Lowers only the soft limit and keeps the hard limit, so the saved limits can be set again
    // afterwards.
    rlimit limit{1024, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_FALSE(qv::saveSettingsFileText(file, longer));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
  }
  ASSERT_EQ(ui_.promptsOf("alert").size(), 1u);
  // rfind from position 0 returning 0 means the text starts with that prefix.
  EXPECT_EQ(ui_.promptsOf("alert")[0].text.rfind("v7.ini was not saved: ", 0), 0u) << ui_.promptsOf("alert")[0].text;
  EXPECT_EQ(qvtest::readFile(file), old);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
  // Only v7.ini may remain after the failed save.
  EXPECT_EQ(names, std::vector<std::string>{"v7.ini"}) << "no temporary file left";
}

// A v7.ini the user made read-only (0444) is kept, also when the program
// runs as the superuser, and the message names the file.
TEST_F(SettingsEditor, AReadOnlySettingsFileIsNotReplaced) {
  const fs::path file = dir_ / "v7.ini";
  const std::string old = "[SYSTEM]\r\nOPTION=DME\r\n\x1A";
  qvtest::writeFile(file, old);
  // Read-only for owner, group and others, that is 0444.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(qv::saveSettingsFileText(file, "[SYSTEM]\nOPTION=AMBULANCE"));
  ASSERT_EQ(ui_.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui_.promptsOf("alert")[0].text,
            "v7.ini was not saved: the file is read-only (" + file.string() + "). The file is unchanged.");
  EXPECT_EQ(qvtest::readFile(file), old);
  // Once owner write is restored, the same save succeeds.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(qv::saveSettingsFileText(file, "[SYSTEM]\nOPTION=AMBULANCE"));
}

TEST_F(SettingsEditor, ReplaceAsksAndTakesThePickedFile) {
  const fs::path other = dir_ / "office.ini";
  qvtest::writeFile(other, "[X12]\r\nNPI=OFF\r\n\x1A");
  struct Case {
    const char* what;
    bool yes;
    std::string picked;  // "" cancels the picker
    std::string result;
  } cases[] = {
      {"No", false, "", "current"},
      {"Yes and a file", true, other.string(), "[X12]\nNPI=OFF"},
      {"Yes and a missing file", true, (dir_ / "none.ini").string(), "current"},
      {"Yes and cancel", true, "", "current"},
  };
  for (const Case& c : cases) {
    ui_.clear();
    c.yes ? ui_.answerYes() : ui_.answerNo();
    // Answers are consumed in queue order: the yes/no answer first, then the picker's.
    if (c.yes) c.picked.empty() ? ui_.answerCancel() : ui_.answerText(c.picked);
    qvtest::CurrentDir here(dir_.path());
    // Only a picked file that exists replaces the text; No, a cancel or a missing file all return
    // the text passed in.
    EXPECT_EQ(qv::CTLD66100A("current"), c.result) << c.what;
    ASSERT_FALSE(ui_.promptsOf("yesno").empty());
    EXPECT_EQ(ui_.promptsOf("yesno")[0].title, "WARNING ");
    EXPECT_EQ(ui_.promptsOf("yesno")[0].text, "Replace current initialization file");
    EXPECT_EQ(ui_.promptsOf("open").size(), c.yes ? 1u : 0u) << c.what;
    if (c.yes) {
      EXPECT_EQ(ui_.promptsOf("open")[0].title, "Select initialization file to use.");
    }
    // Zero pending answers shows that each case consumed exactly what it queued; the No case never
    // opens the picker.
    EXPECT_EQ(ui_.pendingAnswers(), 0u) << c.what;
  }
}

// The examples installer of older builds is not in this one: every entry
// point says so and the folder it would have cleared is left as it was.
TEST_F(SettingsEditor, InstallerEntryPointsAreNotAvailableAndTouchNoFile) {
  const std::map<std::string, std::string> files = {
      {"map.cfg", "SEGMENT=NM1"}, {"v7.ini", "[SYSTEM]\r\n\x1A"}, {"parse.log", "run 1"},
      {"run.cmd", "path c:\\old"},  {"examples.xml", "<TITLE>One</TITLE>"}, {"example.zip", "PK"},
  };
  // Six files that the entry points below must leave untouched.
  for (const auto& [name, bytes] : files) qvtest::writeFile(dir_ / name, bytes);
  qvtest::CurrentDir here(dir_.path());
  const fs::path folder = dir_.path();
  EXPECT_EQ(qv::V7DEMOG("P", folder), "");
  EXPECT_EQ(qv::V7DEMOH({"One"}, 1), "");
  EXPECT_TRUE(qv::V7DEMOJ(folder / "examples.xml").empty());
  EXPECT_EQ(qv::V7DEMOK(folder / "examples.xml"), "");
  EXPECT_EQ(qv::V7DEMOL("P", folder, "One", folder / "example.zip", "/examples/qadbt1.zip"),
            "Not available in this build.");
  qv::V7DEMOM(folder, folder / "target");
  qv::V7DEMON("One", folder / "example.zip");
  qv::V7DEMOO("P");
  qv::V7DEMOP(folder / "run.cmd");
  qv::V7DEMOX("C", folder, "arg", "caption");
  qv::V7DEMOY(folder);
  const auto alerts = ui_.promptsOf("alert");
  // Eleven calls are made, and eleven alerts are expected, all with the same text and with no
  // yes/no question.
  ASSERT_EQ(alerts.size(), 11u);
  for (const auto& a : alerts) EXPECT_EQ(a.text, "Not available in this build.");
  EXPECT_TRUE(ui_.promptsOf("yesno").empty());
  std::map<std::string, std::string> after;
  for (const auto& e : fs::directory_iterator(folder))
    after[e.path().filename().string()] = qvtest::readFile(e.path());
  // The folder must still hold the same names with the same bytes, with nothing added or removed.
  EXPECT_EQ(after, files);
}

}  // namespace
