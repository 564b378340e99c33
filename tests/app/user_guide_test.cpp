// The user guide that "Documentation" opens: every picture it shows is in
// the docs folder, and it covers the screens a user meets.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "test_support.h"

TEST(UserGuide, EveryPictureItShowsIsThereAndTheMainScreensAreCovered) {
  const std::filesystem::path docs = std::filesystem::path(QV_SOURCE_DIR) / "docs";
  const std::string guide = qvtest::readFile(docs / "v7k2p612.htm");
  const std::regex image("<img src=\"([^\"]+)\"");
  int pictures = 0;
  for (auto it = std::sregex_iterator(guide.begin(), guide.end(), image); it != std::sregex_iterator(); ++it) {
    ++pictures;
    EXPECT_TRUE(std::filesystem::is_regular_file(docs / (*it)[1].str())) << (*it)[1].str();
  }
  EXPECT_GE(pictures, 5);
  // Headings may carry an id for the contents line's links.
  for (const char* section : {"h2:The Database Parser", "h3:The Mapping Tool", "h2:Viewing X12 files",
                              "h2:Conversions", "h2:Export and printing", "h2:Tools"}) {
    const std::string text = section;
    const std::string level = text.substr(0, 2), title = text.substr(3);
    const std::regex heading("<" + level + "( [^>]*)?>" + title + "</" + level + ">");
    EXPECT_TRUE(std::regex_search(guide, heading)) << section;
  }
}
