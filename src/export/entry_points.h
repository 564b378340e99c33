// Index from the names that issues and older callers use for the export
// field catalogues, maps, field selection, print layout and map generator
// to the code. Each is a one-line forward; the code outside this file calls
// the readable names. Catalogue and map files are read and written in the
// current folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/export_map.h"
#include "export/field_catalogue.h"

namespace qv::exporting {

// CTL70204C: the full catalogue of the set type (fullCatalogue); the claim
// type is read from the first claim.
FieldCatalogue CTL70204C(const SegmentTable& table, const ClaimStartIndex& starts, const std::string& setType,
                         bool shortFlag);
// CTL70204AC: the one-row catalogue of the dialog (reducedCatalogue).
FieldCatalogue CTL70204AC(const SegmentTable& table, const ClaimStartIndex& starts, const std::string& setType);
// CTL70204U: the rows of the selected names (rowsOfSelection).
FieldCatalogue CTL70204U(const std::vector<std::string>& names, const FieldCatalogue& catalogue);
// CTL70204AB: the row of one name (rowOfName).
ExportFieldDefinition CTL70204AB(std::string_view name, const FieldCatalogue& catalogue);
// CTL70204W: the definition chain (definitionChain).
FieldCatalogue CTL70204W(const std::vector<std::string>& names);
// CTL70204X: the names of a catalogue (namesOf).
std::vector<std::string> CTL70204X(const FieldCatalogue& catalogue);

// CTL70204J: the map of the type (loadExportMap); the current map is replaced.
ExportMap CTL70204J(const std::string& setType, const ExportMap& currentMap, bool defaultFlag,
                    const std::string& claimType, const FieldCatalogue& catalogue, const std::string& mapFile);
// CTL70204K: saves the map as the type's XML map (saveExportMap).
void CTL70204K(const std::string& setType, const ExportMap& map, const std::string& claimType);
// CTL70204I: gathers the descriptions of the names; the text unchanged (gatherDescriptions).
std::string CTL70204I(const std::string& text, const FieldCatalogue& catalogue, const ExportMap& names);
// CTL70204L: erases the XML map of an 837 claim type or of 835 (eraseExportMap).
void CTL70204L(const std::string& setType, const std::string& claimType);

}  // namespace qv::exporting
