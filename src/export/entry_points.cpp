#include "export/entry_points.h"

#include <filesystem>

namespace qv::exporting {

FieldCatalogue CTL70204C(const SegmentTable& table, const ClaimStartIndex& starts, const std::string& setType,
                         bool shortFlag) {
  const std::string claimType = setType == "837" ? claimTypeOfFirstClaim(table, starts) : std::string();
  return fullCatalogue({setType, claimType, shortFlag, std::filesystem::current_path()});
}
FieldCatalogue CTL70204AC(const SegmentTable&, const ClaimStartIndex&, const std::string& setType) {
  return reducedCatalogue({setType, "", false, std::filesystem::current_path()});
}
FieldCatalogue CTL70204U(const std::vector<std::string>& names, const FieldCatalogue& catalogue) {
  return rowsOfSelection(names, catalogue);
}
ExportFieldDefinition CTL70204AB(std::string_view name, const FieldCatalogue& catalogue) {
  return rowOfName(name, catalogue);
}
FieldCatalogue CTL70204W(const std::vector<std::string>& names) { return definitionChain(names); }
std::vector<std::string> CTL70204X(const FieldCatalogue& catalogue) { return namesOf(catalogue); }

ExportMap CTL70204J(const std::string& setType, const ExportMap&, bool defaultFlag, const std::string& claimType,
                    const FieldCatalogue& catalogue, const std::string& mapFile) {
  return loadExportMap({setType, claimType, defaultFlag, &catalogue, mapFile, std::filesystem::current_path(), {}});
}
void CTL70204K(const std::string& setType, const ExportMap& map, const std::string& claimType) {
  saveExportMap(setType, map, claimType, std::filesystem::current_path());
}
std::string CTL70204I(const std::string& text, const FieldCatalogue& catalogue, const ExportMap& names) {
  return gatherDescriptions(text, catalogue, names);
}
void CTL70204L(const std::string& setType, const std::string& claimType) {
  eraseExportMap(setType, claimType, std::filesystem::current_path());
}

}  // namespace qv::exporting
