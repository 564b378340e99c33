// User-defined 837 fields: section [X12UDF] of v7.ini.
//
//   [X12UDF]
//   UDF=MYREF
//   SEGMENT=REF
//   QUALIFIER=EA
//   LOOP=2300
//   RETURN=3
//
// RETURN counts the segment id as field 1 (REF02 above). A field whose loop
// begins with 23 or 24 belongs to a claim; any other is read from the file
// header.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv {
class SegmentTable;
struct ClaimStartIndex;
}  // namespace qv

namespace qv::claims {

enum class ClaimFieldGroup : int;

struct UserField {
  std::string name;
  std::string segment;
  std::string qualifier;
  std::string loop;
  std::string returnField;  // field number as written (segment id = 1)

  bool operator==(const UserField&) const = default;
};

// The fields of the section; one row of empty strings when there is none,
// so that callers always have a row to look at.
struct UserExportFields {
  std::vector<UserField> rows{UserField{}};
};

// Reads [X12UDF] from the text of a settings file. The section runs to the
// next section header; a last line without a line end counts.
UserExportFields parseUserExportFields(std::string_view settingsText);
// Reads v7.ini of the folder (its name found ignoring case).
UserExportFields readUserExportFields(const std::filesystem::path& folder);

// UserClaimField when a field of that name lives in a claim loop, else
// Unknown.
ClaimFieldGroup userFieldGroupOf(std::string_view name, const UserExportFields& fields);

// The value of a header user field: RETURN of the first row of the table
// (HL rows left out) with the segment id and qualifier.
std::string headerUserFieldValue(const SegmentTable& table, std::string_view name, const UserExportFields& fields);

// The value of a claim user field for the k-th CLM of the claim.
std::string claimUserFieldValue(const SegmentTable& table, const ClaimStartIndex& starts, int claim, int occurrence,
                                std::string_view name, const UserExportFields& fields);

}  // namespace qv::claims
