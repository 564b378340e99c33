// Default maps: which name stands for which map, where it is found and
// written, and what a created map holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "maps/entry_points.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(DefaultMap, FindTakesTheMapOfTheSameGuide) {
  struct Case {
    const char* present;  // the one map in the folder
    const char* asked;
    const char* found;
  } cases[] = {
      {"005010X222A2.cfg", "005010X222A1.cfg", "005010X222A2.cfg"},  // other addenda
      {"005010X222A2.cfg", "837p.cfg", "005010X222A2.cfg"},          // the engine's transaction name
      {"004010X098A1.cfg", "837P.cfg", "004010X098A1.cfg"},          // ... or its 4010 map
      {"005010X212A.cfg", "005010X212A.cfg", "005010X212A.cfg"},
      {"005010X212A.cfg", "005010X212B.cfg", ""},                    // a 277 never takes the 276 map
      {"004010X093A1A.cfg", "004010X093A1B.cfg", ""},
      {"005010X279A.cfg", "005010X279A1.cfg", "005010X279A.cfg"},    // no pair letter: the first of the pair
      {"005010X224A2.cfg", "005010X224A2.cfg", ""},                  // dental has no default map
      {"005010X224A2.cfg", "837d.cfg", ""},
      {"005010X221.cfg", "005010X.cfg", ""},                         // too short to name a guide
      {"005010X221.cfg", "004010X091A1.cfg", ""},                    // the other version is not taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.present) + " / " + c.asked);
    qvtest::TempDir dir;
    qvtest::CurrentDir cwd(dir.path());
    qvtest::writeFile(dir / c.present, "X12TRANSACTIONTYPE=837\r\n");
    EXPECT_EQ(qv::CTLD61300Q(c.asked, qv::DefaultMapMode::Find), c.found);
  }
}

TEST(DefaultMap, CreateWritesTheBodyWithEverythingIncludedAndTenLines) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  EXPECT_EQ(qv::CTLD61300Q("005010X222A1.cfg", qv::DefaultMapMode::Create), "005010X222A2.cfg");
  const std::string map = qvtest::readFile(dir / "005010X222A2.cfg");
  // No comment header: the body's empty first line comes first.
  EXPECT_EQ(map.rfind("\r\nX12TRANSACTIONTYPE=837P\r\nVERSION=5010\r\n", 0), 0u);
  EXPECT_FALSE(contains(map, "\r\n*"));
  EXPECT_EQ(map.back(), '\x1A');
  EXPECT_TRUE(contains(map, "\r\nFIELD=SUBID,"));    // subscriber
  EXPECT_TRUE(contains(map, "\r\nFIELD=PROC10,"));   // ten service lines
  EXPECT_FALSE(contains(map, "\r\nFIELD=PROC11,"));
  EXPECT_TRUE(ui.prompts().empty());
  // Once written, the same name finds it.
  EXPECT_EQ(qv::CTLD61300Q("005010X222A1.cfg", qv::DefaultMapMode::Find), "005010X222A2.cfg");
}

TEST(DefaultMap, RemittanceIncludesProviderAdjustmentsWithoutAdjustmentFields) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  EXPECT_EQ(qv::CTLD61300Q("004010X091A1.cfg", qv::DefaultMapMode::Create), "004010X091A1.cfg");
  const std::string map = qvtest::readFile(dir / "004010X091A1.cfg");
  EXPECT_TRUE(contains(map, "\r\nX12TRANSACTIONTYPE=835\r\nVERSION=4010\r\n"));
  EXPECT_TRUE(contains(map, "\r\nSEGMENT=4,PLB,"));
  EXPECT_FALSE(contains(map, "FIELD=PROVADJ"));
  EXPECT_TRUE(contains(map, "\r\nFIELD=SUBID"));
}

TEST(DefaultMap, TransactionNamesCreateTheir5010MapBesideTheNameAsked) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  fs::create_directory(dir / "maps");
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  EXPECT_EQ(qv::CTLD61300Q("maps/835.cfg", qv::DefaultMapMode::Create), "maps/005010X221.cfg");
  EXPECT_TRUE(fs::exists(dir / "maps" / "005010X221.cfg"));
  EXPECT_EQ(qv::CTLD61300Q("maps/835.cfg", qv::DefaultMapMode::Find), "maps/005010X221.cfg");
  EXPECT_EQ(qv::CTLD61300Q("835.cfg", qv::DefaultMapMode::Find), "");
}

TEST(DefaultMap, NamesWithoutADefaultMapAndFailedWritesGiveNoName) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  for (const char* name : {"005010X224A2.cfg", "837d.cfg", "820.cfg", "mine.cfg", ""})
    EXPECT_EQ(qv::CTLD61300Q(name, qv::DefaultMapMode::Create), "") << name;
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_EQ(qv::CTLD61300Q("absent/835.cfg", qv::DefaultMapMode::Create), "");
  EXPECT_EQ(ui.promptsOf("alert").size(), 1u);
}
