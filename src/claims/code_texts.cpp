/*
 * Turns the code values of claim fields into display texts. Small constant tables map codes to
 * texts, and textByBeginning takes the first entry, in table order, whose code begins the value.
 * The yes/no, assignment, related-cause, tooth-surface and units lookups fall back to the code
 * itself. The admission lookups and the numeric patient-status lookup fall back to "Error = "
 * followed by the code. Revenue codes lose leading zeros and are tried against a built-in table
 * first, then through publishedCodeText on revenue.csv.
 */
#include "claims/code_texts.h"

#include <optional>

#include "codelists/code_text_files.h"
#include "platform/files/files.h"

namespace qv::claims {
namespace {

// A code and its display text, both views of string literals, so the tables last for the whole
// program and can be constexpr.
struct CodeText {
  std::string_view code;
  std::string_view text;
};

// The texts below are the ones our screens and forms have always shown,
// spelling included ("Referal", "transfered", "form a Hospital").
constexpr CodeText kYesNo[] = {{"Y", "Yes"}, {"N", "No"}};
constexpr CodeText kAssignment[] = {
    {"A", "Assigned"}, {"N", "Not Assigned"}, {"P", "Patient Refuses to Assign Benefits"}};
constexpr CodeText kRelatedCause[] = {
    {"AA", "Auto Accident"}, {"AB", "Auto Abuse"}, {"EM", "Employment"}, {"OA", "Other Accident"}};
constexpr CodeText kToothSurface[] = {{"B", "Buccal"},  {"D", "Distal"}, {"F", "Facial"},  {"I", "Incisal"},
                                      {"L", "Lingual"}, {"M", "Mesial"}, {"O", "Occlusal"}};
// Looked up without upper-casing, since unitsTypeText passes false, so "da" matches no entry and
// comes back as "da".
constexpr CodeText kUnitsType[] = {{"DA", "Days"}, {"UN", "Unit"}, {"F2", "International Unit"}};
// Single-digit codes matched by beginning: a value "12" begins with "1" and reads as Emergency,
// while "5" is in no entry and yields an error text.
constexpr CodeText kAdmissionType[] = {{"1", "Emergency"}, {"2", "Urgent"},         {"3", "Elective"},
                                       {"4", "Newborn"},   {"7", "Emergency Room"}, {"9", "Information Not Available"}};
constexpr CodeText kAdmissionSource[] = {
    {"1", "Physician Referal"},
    {"2", "Clinic Referal"},
    {"3", "HMO Referal"},
    {"4", "Transfer form a Hospital"},
    {"5", "Transfer form SNF"},
    {"6", "Transfer form Another care Facility"},
    {"7", "Emergency Room"},
    {"8", "Court/Law Enforcement"},
    {"9", "Information Not Available"},
    {"A", "Transfer form a Rural Primary Care Hospital"}};

// Patient-status codes are keyed by number rather than text, so "01" and "1" find the same entry.
struct NumberText {
  long code;
  std::string_view text;
};
constexpr NumberText kPatientStatus[] = {
    {1, "Discharged to home or self care (routine discharge)"},
    {2, "Discharged/transfered to another short-term general hospital"},
    {3, "Discharged/transfered to SNF"},
    {4, "Discharged/transfered to an ICF"},
    {5, "Discharged/transfered to another type of institution"},
    {6, "Discharged/transfered to home under care of Home Health Service "},
    {7, "Left against advice or dicontinued care"},
    {8, "Discharged/transfered to home under care of IV drug therapy provider"},
    {9, "Admitted as an inpatient to this hospital"},
    {20, "Expired (Christian Science Patient"},
    {30, "Still patient or or expected to return to outpatient services"},
    {40, "Expired at home (Hospice Only)"},
    {41, "Expired in medical facility"},
    {42, "Expired place unknown (Hospice Only)"},
    {50, "Hospice - home"},
    {51, "Hospice - medical facility"}};

constexpr std::string_view kErrorPrefix = "Error = ";

template <std::size_t N>
std::optional<std::string_view> textByBeginning(const CodeText (&table)[N], std::string_view code, bool upperCase) {
  const std::string value = upperCase ? toUpper(code) : std::string(code);
  for (const CodeText& entry : table)
    if (value.starts_with(entry.code)) return entry.text;
  return std::nullopt;
}

template <std::size_t N>
std::string textOrCode(const CodeText (&table)[N], std::string_view code, bool upperCase) {
  // On no match the caller's code comes back unchanged, not the upper-cased copy: "x" yields "x".
  return std::string(textByBeginning(table, code, upperCase).value_or(code));
}

template <std::size_t N>
std::string textOrError(const CodeText (&table)[N], std::string_view code) {
  // Case-sensitive: "a" does not match the admission-source code "A".
  if (const auto text = textByBeginning(table, code, false)) return std::string(*text);
  // An unmatched "Z", for example, gives "Error = Z".
  return std::string(kErrorPrefix) + std::string(code);
}

// Name of the code-list file handed to publishedCodeText for revenue codes that are not in the
// table below.
constexpr std::string_view kRevenueCodeFile = "revenue.csv";

// Descriptions of our own for the most common revenue codes; every other
// description comes from revenue.csv.
constexpr CodeText kRevenueCodes[] = {{"100", "All Inclusive Rate"},
                                      {"110", "Room/Board Private"},
                                      {"120", "Room/Board Semi-Private 2 Bed"},
                                      {"250", "Pharmacy"},
                                      {"300", "Lab Clinical Diagnostic"},
                                      {"450", "EMERGENCY ROOM"},
                                      {"960", "PROFESSIONAL FEES, GENERAL PRO FEE"}};

}  // namespace

std::string yesNoText(std::string_view code) { return textOrCode(kYesNo, code, true); }
std::string assignmentText(std::string_view code) { return textOrCode(kAssignment, code, true); }
std::string relatedCauseText(std::string_view code) { return textOrCode(kRelatedCause, code, true); }
std::string toothSurfaceText(std::string_view code) { return textOrCode(kToothSurface, code, true); }
std::string unitsTypeText(std::string_view code) { return textOrCode(kUnitsType, code, false); }

// Both admission lookups match by beginning like the others, but report a miss as an error text
// instead of returning the code.
std::string admissionTypeText(std::string_view code) { return textOrError(kAdmissionType, code); }
std::string admissionSourceText(std::string_view code) { return textOrError(kAdmissionSource, code); }

std::string patientStatusText(std::string_view code) {
  // An empty or non-numeric value reads as 0, which no status has.
  const std::string_view trimmed = trimBlanks(code);
  long number = 0;
  bool digits = !trimmed.empty();
  for (const char c : trimmed) {
    // Stopping once the number passes 1000 keeps the running value at most 10009, well inside
    // long, and turns every such value into an error, since no status is that large.
    if (c < '0' || c > '9' || number > 1000) {
      digits = false;
      break;
    }
    number = number * 10 + (c - '0');
  }
  // A blank value leaves digits false and goes straight to the error text; " 07 " trims to "07",
  // reads as 7 and gives the left-against-advice text.
  if (digits)
    for (const NumberText& entry : kPatientStatus)
      if (entry.code == number) return std::string(entry.text);
  // The error carries the caller's value as given, blanks included, not the trimmed one.
  return std::string(kErrorPrefix) + std::string(code);
}

std::string revenueCodeText(std::string_view code) {
  std::string_view key = code;
  // At most four zeros are dropped: "0450" becomes "450", and "00000" becomes "0".
  for (int dropped = 0; dropped < 4 && key.starts_with('0'); ++dropped) key.remove_prefix(1);
  // A value of up to four zeros, or an empty one, leaves nothing to look up and gives an empty
  // text.
  if (key.empty()) return {};
  // The built-in descriptions are compared exactly and win over revenue.csv.
  for (const CodeText& entry : kRevenueCodes)
    if (entry.code == key) return std::string(entry.text);
  // publishedCodeText gets the zero-stripped key; when it has no text the answer is empty.
  return publishedCodeText(kRevenueCodeFile, key).value_or(std::string());
}

}  // namespace qv::claims
