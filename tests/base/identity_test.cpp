/*
 * Checks the product identity texts: the title looked up by model code, the label lines of the
 * about box padded to line up, and a status bar notice that must contain the year it is given.
 */
#include <gtest/gtest.h>

#include "base/entry_points.h"
#include "base/identity.h"

TEST(Identity, TitleByModelNumber) {
  EXPECT_EQ(qv::V7TITLE("V7K2P612"), "Quorvane");
  EXPECT_EQ(qv::V7TITLE("V7K2P999"), "Product Error");
  // A code one character short is not matched as a prefix; like an unknown or empty code, it gets
  // the error title.
  EXPECT_EQ(qv::V7TITLE("V7K2P61"), "Product Error");
  EXPECT_EQ(qv::V7TITLE(""), "Product Error");
}

TEST(Identity, AboutBoxLines) {
  qv::AboutBoxText t = qv::aboutBoxText(qv::kProductCode, qv::kVersion, "/base", "/data", "");
  EXPECT_EQ(t.titleLines[0], "Quorvane");
  EXPECT_EQ(t.model, "     Model: V7K2P612");
  EXPECT_EQ(t.version, "   Version: 1.25C-31");
  EXPECT_EQ(t.subversion, "Subversion: 1.25C-31");
  EXPECT_EQ(t.baseFolder, "Base Directory : /base");
  EXPECT_EQ(t.dataFolder, "Data Directory : /data");
  EXPECT_EQ(t.x12Folder, " X12 Directory : ");
}

TEST(Identity, StatusBarNoticeCarriesTheYear) {
  EXPECT_NE(qv::statusBarNotice(2031).find("2031"), std::string::npos);
}
