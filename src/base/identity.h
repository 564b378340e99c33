// The program's identity values and its program-wide state.
#pragma once

#include <string>

namespace qv {

// The product code: it names the recent-file list ("V7K2P612.mru") and the
// documentation page; its characters 6 to 8 are the model number.
inline constexpr const char* kProductCode = "V7K2P612";
// The version, shown with its leading blank as version and sub version.
inline constexpr const char* kVersion = " 1.25C-31";

// The window title for a product code: the title table is keyed by the
// model number at characters 6 to 8; an unknown model gives "Product Error".
std::string productTitle(const std::string& productCode);

// The lines of the About box, in the order shown.
struct AboutBoxText {
  std::string titleLines[3];  // up to three title lines (font 1)
  std::string model;          // "     Model: " + product code
  std::string version;        // "   Version:" + version
  std::string subversion;     // "Subversion:" + version
  std::string notice;         // product notice block (font 3)
  std::string baseFolder;     // "Base Directory : " + base folder
  std::string dataFolder;     // "Data Directory : " + data folder
  std::string x12Folder;      // " X12 Directory : " + X12 folder
};
AboutBoxText aboutBoxText(const std::string& productCode, const std::string& version,
                          const std::string& baseFolder, const std::string& dataFolder,
                          const std::string& x12Folder);

// The one-line product notice of the main window's status bar, with the
// given year.
std::string statusBarNotice(int year);
int currentYear();

}  // namespace qv
