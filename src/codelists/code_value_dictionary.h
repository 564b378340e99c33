// The code-value dictionary: the program's table of X12 code values and their
// texts, by set, segment row, element slot and component slot (see
// code_value_tables.h for the layout).
//
// Sets: 1 empty; 2 837 claim; 3 835 remittance; 4 837 header; 5 271
// eligibility; 6 empty; 7 277 claim status. Row and element numbers are
// slot numbers of the table, not X12 positions: for example the 271 EB03
// list is row 24, slot 3, but EB06 is slot 7 and AAA03 slot 12.
//
// Texts are Windows-1252 bytes; convert with cp1252ToUtf8 for display.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

struct CodeValue {
  std::string code;
  std::string text;  // empty for a plain code list and for a code without a text

  bool operator==(const CodeValue&) const = default;
};
using CodeValueList = std::vector<CodeValue>;

// The query kinds of V7X12.
enum class CodeValueQuery : int {
  Kind = 1,       // element/component: 1 for an element node, else 0; row/set: its slot count
  CodeCount = 2,  // element node: the number of its codes
  Codes = 3,      // element node: its code array
};

// The answer of one query: nothing, a number or a code array. "Nothing" and
// 0 differ: an empty slot answers 0 to query 1 and nothing to the others.
struct CodeValueAnswer {
  std::variant<std::monostate, int, CodeValueList> value;

  bool isNothing() const { return std::holds_alternative<std::monostate>(value); }
  std::optional<int> number() const;
  const CodeValueList* codes() const { return std::get_if<CodeValueList>(&value); }
};

// One code list of the dictionary; component 0 names the element slot itself.
struct CodeListRef {
  int set = 0;
  int row = 0;
  int element = 0;
  int component = 0;
};

// The lists the screens read, under the names of the elements they explain.
namespace codelist {
inline constexpr CodeListRef kBillingProviderIdQualifier{2, 13, 8};   // NM108
inline constexpr CodeListRef kPayerResponsibility{2, 25, 1};          // SBR01
inline constexpr CodeListRef kSubscriberRelationship{2, 25, 2};       // SBR02
inline constexpr CodeListRef kSubscriberClaimFiling{2, 25, 9};        // SBR09
inline constexpr CodeListRef kPatientRelationship{2, 47, 1};          // PAT01
inline constexpr CodeListRef kFacilityCode{2, 55, 5, 1};              // CLM05-1
inline constexpr CodeListRef kSecondaryIdQualifier{2, 111, 2};        // REF01 (provider secondary IDs)
inline constexpr CodeListRef kTransactionHandling{3, 2, 1};           // BPR01
inline constexpr CodeListRef kShortClaimStatus{3, 2, 2};              // short CLP02 list
inline constexpr CodeListRef kCreditDebitFlag{3, 2, 4};               // BPR03
inline constexpr CodeListRef kPaymentMethod{3, 2, 5};                 // BPR04
inline constexpr CodeListRef kPayeeIdQualifier{3, 13, 3};             // N103
inline constexpr CodeListRef kPayeeReferenceQualifier{3, 16, 1};      // REF01
inline constexpr CodeListRef kClaimSubmitterId{3, 20, 1};             // CLP01, no codes
inline constexpr CodeListRef kClaimStatus{3, 20, 2};                  // CLP02
inline constexpr CodeListRef kRemittanceClaimFiling{3, 20, 6};        // CLP06
inline constexpr CodeListRef kAdjustmentGroup{3, 21, 1};              // CAS01
inline constexpr CodeListRef kSubscriberIdQualifier{3, 22, 8};        // NM108
inline constexpr CodeListRef kServiceProviderIdQualifier{3, 24, 8};   // NM108
inline constexpr CodeListRef kEligibilityBenefit{5, 24, 1};           // EB01
inline constexpr CodeListRef kCoverageLevel{5, 24, 2};                // EB02
inline constexpr CodeListRef kServiceType{5, 24, 3};                  // EB03
inline constexpr CodeListRef kInsuranceType{5, 24, 4};                // EB04
inline constexpr CodeListRef kTimePeriod{5, 24, 7};                   // EB06
inline constexpr CodeListRef kQuantityQualifier{5, 24, 10};           // EB09
inline constexpr CodeListRef kEligibilityReferenceQualifier{5, 24, 11};  // REF01 of the 271
inline constexpr CodeListRef kRejectReason{5, 24, 12};                // AAA03
inline constexpr CodeListRef kStatusEntity{7, 14, 1, 3};              // STC01-3
}  // namespace codelist

class CodeValueDictionary {
 public:
  // Selects a node and answers a query about it:
  //  - the node is the component when row, element and component are above
  //    0; the element slot when row and element are; the row when only row
  //    is; the set otherwise;
  //  - element node: Kind 1, CodeCount its number of codes, Codes its code
  //    array (empty for an element described without codes);
  //  - composite: Kind 0, nothing else;
  //  - row: Kind its number of element slots; set: Kind its number of row
  //    slots; nothing else;
  //  - an empty slot, a set outside 1-7, a slot number beyond its array and
  //    a component of a slot that is not a composite: Kind 0, nothing else.
  static CodeValueAnswer ask(int set, int row, int element, int component, CodeValueQuery query);

  // The code array of an element node with its texts, or nullptr when the
  // list names no element node. Texts of the program's own come first;
  // codes without one take the published text of their list, if any.
  static std::shared_ptr<const CodeValueList> codes(CodeListRef list);

  // The text of the first code of the list equal to value (exact match); ""
  // for an empty value, an unlisted value or a code without a text.
  static std::string textOf(CodeListRef list, std::string_view value);

  // As textOf, but value and codes are compared after trimming blanks.
  static std::string textOfTrimmed(CodeListRef list, std::string_view value);
};

}  // namespace qv
