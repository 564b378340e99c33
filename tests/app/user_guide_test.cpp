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
  for (const char* section : {"<h2>The Database Parser</h2>", "<h3>The Mapping Tool</h3>",
                              "<h2>Viewing X12 files</h2>", "<h2>Conversions</h2>", "<h2>Export and printing</h2>",
                              "<h2>Tools</h2>"})
    EXPECT_NE(guide.find(section), std::string::npos) << section;
}
