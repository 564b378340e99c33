// The field catalogues of the export: every name an export map or a print
// layout may hold, with its description, width, kind and type.
//
//   CatalogueRequest request{"835", "", /*shortList=*/true, folder};
//   std::vector<ExportFieldDefinition> rows = fullCatalogue(request);  // 427 rows, writes v7map.log
//
// A catalogue is built on each call, in a fixed order, and owned by the
// caller. Building one overwrites "v7map.log" in the given folder (the map
// loader appends to it, the export log folds it in). Names are the
// vocabulary the claim and remittance dictionaries resolve, misspellings
// included (SUBNAMESUFIX, TOOTHSERFACE, DATERECEIVEIVED).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "x12/segment_table.h"

namespace qv::exporting {

// The kind of a field in a print layout; a change of kind starts a new line.
enum class FieldKind : char {
  Basic = 'H',     // printed once per claim
  Totalled = 'T',  // printed and totalled
  Line = 'L',      // a service-line field (no catalogue row carries it)
};

// How a value is written.
enum class FieldType : char {
  Text = 'C',
  Money = '$',  // two decimals
  Date = 'D',   // CCYYMMDD as MM/DD/CCYY
};

struct ExportFieldDefinition {
  std::string name;         // upper case
  std::string description;  // the name in words
  int width = 0;
  FieldKind kind = FieldKind::Basic;
  FieldType type = FieldType::Text;
  bool empty() const { return name.empty(); }
  bool operator==(const ExportFieldDefinition&) const = default;
};
using FieldCatalogue = std::vector<ExportFieldDefinition>;

// What a catalogue is built for.
struct CatalogueRequest {
  std::string setType;        // ST01: "837", "835", "277", "271"
  std::string claimType;      // 837: CLAIMTYPE of the first claim (upper case)
  bool shortList = false;     // 835: service lines 01 to 09 only
  std::filesystem::path logFolder;  // where v7map.log is written
};

// The whole catalogue of the set type; writes v7map.log (type line, the work
// table's size, the rows kept). An 837 whose claim type begins with none of
// DENTAL, PROFESSIONAL, INSTITUTIONAL gives the one "ERROR" row and no log;
// any other set type gives no rows and no log.
FieldCatalogue fullCatalogue(const CatalogueRequest& request);

// The one-row catalogue the field selection dialog opens with; writes
// v7map.log with the counts 1 and 1 (the type line only for 835, 277, 271).
FieldCatalogue reducedCatalogue(const CatalogueRequest& request);

// One row slot per selected name: each non-empty name takes the first of
// the first 254 rows whose name begins with it; names without a row leave
// none, so the empty rows gather at the end.
FieldCatalogue rowsOfSelection(const std::vector<std::string>& names, const FieldCatalogue& catalogue);

// The first row whose name the given name begins with; else a row of the
// name itself, width 12.
ExportFieldDefinition rowOfName(std::string_view name, const FieldCatalogue& catalogue);

// The column definitions of the names, one row each and in order, from a
// fixed chain of tests that knows every name of the 835 claim and 837
// catalogues; an unknown name gets a "Field Error" row numbered by a running
// count of this call.
FieldCatalogue definitionChain(const std::vector<std::string>& names);
// The number of tests in that chain (228).
std::size_t definitionTestCount();

// The names of a catalogue.
std::vector<std::string> namesOf(const FieldCatalogue& catalogue);

// The upper-cased CLAIMTYPE of claim 1 of an 837 table.
std::string claimTypeOfFirstClaim(const SegmentTable& table, const ClaimStartIndex& starts);

// The claim types an 837 catalogue and map are chosen by.
enum class ClaimKind { Dental, Professional, Institutional, Unknown };
// Tested in the order DENTAL, PROFESSIONAL, INSTITUTIONAL (begins with).
ClaimKind claimKindOf(std::string_view claimType);

inline constexpr const char* kMapLogFileName = "v7map.log";

}  // namespace qv::exporting
