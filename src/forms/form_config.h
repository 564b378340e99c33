// form.cfg: the printer alignment of the claim forms, one line of four tag
// pairs kept by the "Form Alignment Offset" dialog:
//
//   <ARTSWITCH>ON</ARTSWITCH><FORMREVISION>0805</FORMREVISION><VERTICAL>  0</VERTICAL><HORIZONTAL>  0</HORIZONTAL>
//
// ARTSWITCH "ON" prints the form picture under the text ("OFF": preprinted
// forms); the revision is passed on unchanged; the offsets are three-character
// entries counted in 1/300 inch on every device (printer, preview, PDF), so
// one alignment serves them all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::forms {

inline constexpr const char* kFormConfigName = "form.cfg";

struct FormConfig {
  std::string artSwitch = "ON";
  std::string revision = "0212";
  std::string vertical = "  0";
  std::string horizontal = "  0";

  bool printsPicture() const { return artSwitch.starts_with("ON"); }
  // The leading numbers of the offsets (blanks before them skipped).
  int verticalOffset() const;
  int horizontalOffset() const;
};

// The leading number of a text (" 12abc" 12, "-3" -3, "x" 0).
int leadingNumber(std::string_view text);

// The file of a folder (found ignoring case).
std::filesystem::path formConfigFile(const std::filesystem::path& folder);
// form.cfg of the folder; nullopt when there is none.
std::optional<FormConfig> readFormConfig(const std::filesystem::path& folder);
// What the printer outputs use: the folder's file, or the defaults (ON,
// revision 0212, offsets 0).
FormConfig formConfigOrDefaults(const std::filesystem::path& folder);

// The file's content for these values (tags upper-case, in the order
// ARTSWITCH, FORMREVISION, VERTICAL, HORIZONTAL).
std::string formConfigText(std::string_view vertical, std::string_view horizontal, std::string_view artSwitch,
                           std::string_view revision);
// Writes the text as the whole file (with the closing 0x1A byte of files
// written whole); false with the reason when it cannot.
bool writeFormConfig(const std::filesystem::path& file, const FormConfig& config, std::string& error);

// A number entered in the offset dialog as its three-character entry ("  5").
std::string offsetEntry(int value);

}  // namespace qv::forms
