// Index from the names that issues and older callers use for the export
// field catalogues, maps, field selection, print layout and map generator
// to the code. Each is a one-line forward; the code outside this file calls
// the readable names. Catalogue and map files are read and written in the
// current folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

}  // namespace qv::exporting
