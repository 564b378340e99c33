// Export maps: the ordered field names an export writes, one list per set
// type (and, for 837, per claim type), kept as a file in the current
// folder.
//
//   MapLoad load{"837", "PROFESSIONAL", false, &catalogue, "", folder};
//   ExportMap names = loadExportMap(load);   // V7837p.csv, else v7837p.xml, else the default
//   saveExportMap("837", names, "PROFESSIONAL", folder);  // writes v7837p.xml, asking first
//
// A map file is found ignoring case; one that is written gets the spelling
// of the table below and replaces the old file through a temporary name.
// The CSV form is only read; the XML form is read and written. A missing
// file is no error: the type's default map takes its place. An empty map
// is one empty entry.
//
// Loading appends lines to v7map.log only when that log exists already
// (a catalogue build starts it).
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/fields/field_catalogue.h"

namespace qv::exporting {

using ExportMap = std::vector<std::string>;

// The two file names of a type's map in the current folder ("" where a
// form does not exist): 837 by claim type (V7837i.csv / v7837i.xml, p, d),
// 835 V7835.csv / v7835.xml, 277 and 271 only v7277.xml / v7271.xml. A MAP=
// option file (837 and 835) longer than 4 characters takes the place of
// the form its last three characters name (CSV or XML).
struct ExportMapFiles {
  std::string csv;
  std::string xml;
};
ExportMapFiles exportMapFiles(std::string_view setType, std::string_view claimType,
                              std::string_view mapFileOption = {});

// What a load reads.
struct MapLoad {
  std::string setType;      // "837", "835", "277", "271"
  std::string claimType;    // 837: CLAIMTYPE of the first claim
  bool forceDefault = false;  // take the default map even when a file exists
  const FieldCatalogue* catalogue = nullptr;  // the default map of most types
  std::string mapFileOption;  // MAP= of the export options (may be empty)
  std::filesystem::path folder;  // where the map files and v7map.log are
  std::optional<std::tm> loggedAt;  // the time in the log line; the clock's when empty
};
ExportMap loadExportMap(const MapLoad& load);

// Writes the map's non-empty names as the XML form of the type's map; when
// the file exists the user is asked first (" WARNING."). An 837 of another
// claim type has no map file and nothing is written. Returns true when the
// file was written.
bool saveExportMap(std::string_view setType, const ExportMap& map, std::string_view claimType,
                   const std::filesystem::path& folder);

// Erases the XML map of an 837 claim type or of 835.
void eraseExportMap(std::string_view setType, std::string_view claimType, const std::filesystem::path& folder);

// Collects the descriptions of the names (first row each name begins) and
// returns text unchanged.
std::string gatherDescriptions(const std::string& text, const FieldCatalogue& catalogue, const ExportMap& names);

// The forms of a map file.
// The first name of a map that cannot head a CSV column or name an XML
// element: a name is letters, digits, "_", "." and "-", beginning with a
// letter or "_". "" when every name can; absent (empty) entries are fine.
std::string unusableFieldName(const ExportMap& map);
// What the user is told when a map holds such a name.
std::string unusableFieldNameMessage(std::string_view name);

ExportMap readCsvMap(std::string_view text);
ExportMap readXmlMap(std::string_view text);
// The XML form's field line of one name (ended by CR LF).
std::string xmlFieldLine(std::string_view name);
// The whole XML form of the non-empty names (ended by the 0x1A byte).
std::string xmlMapText(const ExportMap& map);
// The XML form around already made field lines.
std::string xmlMapTextOfFieldLines(const std::string& fieldLines);

// The default map: 837 PROFESSIONAL the built-in list of 164 names; other
// 837 claim types, 835, 277 and 271 the catalogue's names; any other type
// one empty entry.
ExportMap defaultExportMap(std::string_view setType, std::string_view claimType, const FieldCatalogue* catalogue);
const ExportMap& professionalDefaultMap();
// The fields the remittance listing shows of a claim: its control number,
// the patient's name, the charge, the payment and the patient's part.
ExportMap remittanceListingFields();

// The texts of the run.
inline constexpr const char* kLoadingConfigurationText = "Loading Configuration ";
inline constexpr const char* kLoadingCaption = "Please Wait..";
inline constexpr const char* kOverwriteQuestion = " Already Exists. Overwrite it?";
inline constexpr const char* kOverwriteTitle = " WARNING.";

}  // namespace qv::exporting
