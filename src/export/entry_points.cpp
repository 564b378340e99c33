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

}  // namespace qv::exporting
