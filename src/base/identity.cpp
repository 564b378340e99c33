/*
 * Builds the program's display texts from a product code and folder names: the window title from a
 * model-number table, the About box lines, and the status-bar notice with a year read from the
 * local clock.
 */
#include "base/identity.h"

#include <ctime>

namespace qv {

namespace {

struct TitleEntry {
  const char* model;
  const char* title;
};

// Model numbers of the products that share this code base; only this one
// belongs to this program.
constexpr TitleEntry kTitles[] = {
    {"612", "Quorvane"},
};

}  // namespace

std::string productTitle(const std::string& productCode) {
  // For "V7K2P612" the model is "612" and the title "Quorvane"; a code of five characters or fewer
  // gives an empty model, which matches no entry.
  const std::string model = productCode.size() > 5 ? productCode.substr(5, 3) : std::string();
  for (const auto& e : kTitles)
    if (model == e.model) return e.title;
  return "Product Error";
}

AboutBoxText aboutBoxText(const std::string& productCode, const std::string& version,
                          const std::string& baseFolder, const std::string& dataFolder,
                          const std::string& x12Folder) {
  AboutBoxText t;
  // Only the first title line is filled; the other two stay empty.
  t.titleLines[0] = productTitle(productCode);
  t.model = "     Model: " + productCode;
  t.version = "   Version:" + version;
  t.subversion = "Subversion:" + version;
  t.notice =
      "X12 healthcare EDI parser, viewer and toolkit.\n"
      "Parses X12 interchanges into tables and shows\n"
      "claims, remittances and acknowledgements.";
  t.baseFolder = "Base Directory : " + baseFolder;
  t.dataFolder = "Data Directory : " + dataFolder;
  t.x12Folder = " X12 Directory : " + x12Folder;
  return t;
}

int currentYear() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // localtime_r uses the local time zone, and tm_year counts years from 1900.
  localtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

std::string statusBarNotice(int year) {
  return "Quorvane - X12 Healthcare EDI Parser and Viewer - " + std::to_string(year);
}

}  // namespace qv
