/*
 * Reads user-defined export fields from the [X12UDF] section of a settings file and looks up their
 * values in a segment table. Each UDF= line opens a new row, and the SEGMENT=, QUALIFIER=, LOOP=
 * and RETURN= lines after it fill that row until another section header. userFieldGroupOf sorts a
 * name by its field's loop. Header fields are read by scanning the whole table, and claim fields
 * by searching from each subscriber HL of one claim.
 */
#include "claims/user_fields.h"

#include <system_error>

#include "base/settings.h"
#include "claims/claim_field_dictionary.h"
#include "claims/claim_scan.h"
#include "platform/files/files.h"

namespace qv::claims {
namespace {

constexpr std::string_view kSection = "[X12UDF]";
constexpr std::string_view kSettingsFile = "v7.ini";

bool beginsIgnoringCase(std::string_view text, std::string_view key) {
  return text.size() >= key.size() && equalsIgnoreCase(text.substr(0, key.size()), key);
}

// An empty field name would fit every name, so it fits none. Matching is by beginning and ignores
// case, so UDF=MYREF also answers MYREF1.
bool fieldMatches(const UserField& field, const std::string& upperName) {
  return !field.name.empty() && upperName.starts_with(toUpper(field.name));
}

bool livesInClaimLoop(const UserField& field) { return field.loop.starts_with("23") || field.loop.starts_with("24"); }

// RETURN counts the segment id as field 1, while elementValue counts the first element as 1, so
// RETURN=3 reads element 2.
int returnElement(const UserField& field) { return static_cast<int>(leadingNumber(field.returnField)) - 1; }

}  // namespace

UserExportFields parseUserExportFields(std::string_view settingsText) {
  UserExportFields fields;
  // Drops the default placeholder row so that only parsed fields are collected.
  fields.rows.clear();
  bool inSection = false;
  // Lines end at CR or LF; a last line without a line end counts too.
  std::size_t start = 0;
  // Using <= means a text ending in a line end gets one more pass over an empty line, which
  // matches nothing.
  while (start <= settingsText.size()) {
    std::size_t end = settingsText.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = settingsText.size();
    const std::string_view line = trimBlanks(settingsText.substr(start, end - start));
    start = end + 1;
    if (line.starts_with('[')) {
      inSection = beginsIgnoringCase(line, kSection);
      continue;
    }
    if (!inSection) continue;
    if (beginsIgnoringCase(line, "UDF=")) {
      fields.rows.push_back(UserField{std::string(line.substr(4)), {}, {}, {}, {}});
      continue;
    }
    if (fields.rows.empty()) continue;  // a setting before the first UDF= has no field to belong to
    UserField& current = fields.rows.back();
    const struct {
      std::string_view key;
      std::string* value;
    } keys[] = {{"SEGMENT=", &current.segment},
                {"QUALIFIER=", &current.qualifier},
                {"LOOP=", &current.loop},
                {"RETURN=", &current.returnField}};
    // Keys are compared ignoring case; a repeated key overwrites the earlier value of the same
    // field.
    for (const auto& k : keys)
      if (beginsIgnoringCase(line, k.key)) *k.value = std::string(line.substr(k.key.size()));
  }
  // Restores the one-row placeholder when the section holds no UDF= line.
  if (fields.rows.empty()) fields.rows.push_back(UserField{});
  return fields;
}

UserExportFields readUserExportFields(const std::filesystem::path& folder) {
  std::string text;
  std::error_code ec;
  const std::filesystem::path file = findIgnoringCase(folder, std::string(kSettingsFile));
  // An oversized or unreadable file yields the default: one empty row.
  if (refuseOversizedSettingsFile(file)) return {};
  if (!readWholeFile(file, text, ec)) return {};
  return parseUserExportFields(text);
}

ClaimFieldGroup userFieldGroupOf(std::string_view name, const UserExportFields& fields) {
  const std::string upperName = toUpper(name);
  for (const UserField& f : fields.rows)
    if (fieldMatches(f, upperName) && livesInClaimLoop(f)) return ClaimFieldGroup::UserClaimField;
  return ClaimFieldGroup::Unknown;
}

std::string headerUserFieldValue(const SegmentTable& table, std::string_view name, const UserExportFields& fields) {
  const std::string upperName = toUpper(name);
  const RowRange rows = wholeTable(table);
  for (const UserField& f : fields.rows) {
    if (!fieldMatches(f, upperName)) continue;
    for (std::size_t k = rows.first; k < rows.end; ++k) {
      // HL rows are never read, even for a field naming HL. The qualifier only has to be a prefix
      // of element 1, so an empty qualifier fits every row.
      if (table.id(k) == "HL" || table.id(k) != f.segment) continue;
      if (!elementValue(table, k, 1).starts_with(f.qualifier)) continue;
      const std::string_view value = elementValue(table, k, returnElement(f));
      if (!value.empty()) return std::string(value);
      break;  // the first fitting row answers; an empty one passes to the next field
    }
  }
  return {};
}

std::string claimUserFieldValue(const SegmentTable& table, const ClaimStartIndex& starts, int claim, int occurrence,
                                std::string_view name, const UserExportFields& fields) {
  const std::string upperName = toUpper(name);
  const RowRange claimRange = claimRows(table, starts, claim);
  for (const UserField& f : fields.rows) {
    if (!fieldMatches(f, upperName)) continue;
    // A user names any segment and may give a partial qualifier: compare by
    // beginning. The occurrence picks the k-th CLM's loop.
    const SegmentQuery query(Step(f.segment, f.qualifier, 1, QualifierMatch::Prefix), StopRule::RangeEnd,
                             ClaimPart::SharedAndClm);
    for (std::size_t k = claimRange.first; k < claimRange.end; ++k) {
      // Each subscriber HL (HL03 22) starts a search that runs to the claim's end; an empty result
      // tries the next HL, then the next field.
      if (table.id(k) != "HL" || elementValue(table, k, 3) != "22") continue;
      const std::string value = lookupValue(table, {k, claimRange.end}, occurrence, query, returnElement(f));
      if (!value.empty()) return value;
    }
  }
  return {};
}

}  // namespace qv::claims
