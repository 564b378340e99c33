/*
 * Checks the built-in code-value dictionary through V7X12 and through CodeValueDictionary's
 * textOf, textOfTrimmed and codes. V7X12 takes a row, element, component, set and query kind, and
 * answers a number, a code list or nothing. A hand-typed table of every list is compared with the
 * stored sets, so a list added to or removed from the tables fails a test. Texts come first from
 * the built-in tables and then from published files in the code-list folder. That folder is global
 * state, so each test that reads texts first sets it to nothing, to the shared lists or to a
 * fixture.
 */
#include "codelists/code_value_dictionary.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "code_list_folder.h"
#include "codelists/code_value_tables.h"
#include "codelists/entry_points.h"

namespace {

using qv::CodeListRef;
using qv::CodeValueDictionary;
using qv::V7X12;

// One code list: its address as set, row, element slot and component (0 for the element itself),
// and how many codes it holds. It also gives the first and last code in stored order, and one code
// with its built-in text, empty where the table has none.
struct ListCase {
  int set, row, element, component;
  int count;
  const char* first;
  const char* last;
  const char* sampleCode;
  const char* sampleText;
};

// Typed by hand from the code lists of the dictionary, one row per list.
const ListCase kLists[] = {
    {2, 1, 1, 0, 1, "837", "837", "837", ""},
    {2, 13, 8, 0, 3, "24", "XX", "34", "Social Security"},
    {2, 25, 1, 0, 3, "P", "T", "S", "Secondary"},
    {2, 25, 2, 0, 1, "18", "18", "18", "Self"},
    {2, 25, 9, 0, 23, "09", "ZZ", "LM", "Liability Medical"},
    {2, 47, 1, 0, 25, "01", "G8", "24", "Depndent of a Minor Dependent"},
    {2, 55, 5, 1, 4, "11", "22", "21", "Inpatient"},
    {2, 111, 2, 0, 18, "0B", "X5", "U3", "Unique Suppier Identification Number"},
    {3, 2, 1, 0, 7, "C", "X", "X", "Handling Party\x92s Option to Split Payment and Remittance"},
    {3, 2, 2, 0, 9, "1", "16", "10", "Received, but not in process"},
    {3, 2, 4, 0, 2, "C", "D", "D", "Debit"},
    {3, 2, 5, 0, 7, "ACH", "CTX", "FWT", "Federal Reserve Funds/Wire Transfer"},
    {3, 13, 3, 0, 2, "FI", "XX", "FI", "Federal Taxpayer\x92s Identification Number"},
    {3, 16, 1, 0, 14, "0B", "TJ", "TJ", "Federal Taxpayer\x92s Identification Number"},
    {3, 20, 2, 0, 17, "1", "27", "20", "Processed as Secondary, Forwarded to Additional Payers(s)"},
    {3, 20, 6, 0, 17, "12", "WC", "WC", "Workers\x92 Compensation Health Claim"},
    {3, 21, 1, 0, 5, "CO", "PR", "OA", "Other adjustments"},
    {3, 22, 8, 0, 5, "34", "MR", "HN", "Health Insurance Claim (HIC) Number"},
    {3, 24, 8, 0, 8, "BD", "XX", "UP", "Unique Physician Identification Number (UPIN)"},
    {4, 1, 1, 0, 1, "837", "837", "837", ""},
    {5, 1, 1, 0, 1, "271", "271", "271", ""},
    {5, 24, 1, 0, 35, "1", "Y", "C", "Deductable"},
    {5, 24, 2, 0, 9, "CHD", "SPO", "ESP", "Employee and Spouse"},
    {5, 24, 3, 0, 141, "1", "BS", "98", "Professional Physician Visit Office"},
    {5, 24, 4, 0, 45, "12", "WU", "47", "Medicare Secondary Other Liability Insurance is Primary"},
    {5, 24, 7, 0, 19, "6", "36", "13", "24 Hours"},
    {5, 24, 10, 0, 15, "99", "YY", "DB", "Deductable Blood Units"},
    {5, 24, 11, 0, 16, "18", "SY", "1W", "Member Identification Number"},
    {5, 24, 12, 0, 19, "04", "T4", "57", "Invalid Missing Date of Service"},
    {7, 1, 1, 0, 1, "837", "837", "837", ""},
    {7, 14, 1, 3, 218, "13", "ZZ", "17", "Consultant's Office"},
};

// Builds the trace label from a list's address so a failing row of kLists can be found.
std::string describe(const ListCase& c) {
  return "set " + std::to_string(c.set) + " row " + std::to_string(c.row) + " slot " +
         std::to_string(c.element) + " component " + std::to_string(c.component);
}

// For each list, query Kind answers 1 and CodeCount answers its count. Codes answers a list that
// is not null and whose size and ends match.
TEST(CodeValueDictionary, EveryListAnswersItsCodes) {
  qvtest::useNoCodeLists();  // the texts of the table alone
  for (const auto& c : kLists) {
    SCOPED_TRACE(describe(c));
    EXPECT_EQ(V7X12(c.row, c.element, c.component, c.set, qv::CodeValueQuery::Kind).number(), 1);
    EXPECT_EQ(V7X12(c.row, c.element, c.component, c.set, qv::CodeValueQuery::CodeCount).number(), c.count);
    const auto answer = V7X12(c.row, c.element, c.component, c.set, qv::CodeValueQuery::Codes);
    const auto* codes = answer.codes();
    ASSERT_NE(codes, nullptr);
    ASSERT_EQ(static_cast<int>(codes->size()), c.count);
    EXPECT_EQ(codes->front().code, c.first);
    EXPECT_EQ(codes->back().code, c.last);
    // textOf takes the address in set, row, element, component order, while V7X12 above takes the
    // set fourth.
    EXPECT_EQ(CodeValueDictionary::textOf({c.set, c.row, c.element, c.component}, c.sampleCode), c.sampleText);
    std::set<std::string> distinct;
    // The set of distinct codes catches a code listed twice, which the size check alone would not.
    for (const auto& v : *codes) distinct.insert(v.code);
    EXPECT_EQ(static_cast<int>(distinct.size()), c.count) << "codes repeat";
  }
}

// The hand table names every list the dictionary holds, and no other.
TEST(CodeValueDictionary, TheTableAboveCoversEveryList) {
  std::set<std::tuple<int, int, int, int>> stored;
  // Walks every stored set, row and slot and records the address of each list found.
  for (const auto& set : qv::codevalues::codeSets())
    for (const auto& row : set.rows)
      for (const auto& slot : row.slots) {
        // An element with an empty code array is left out, so such an element, like CLP01 of set
        // 3, needs no row in kLists.
        if (slot.element && !slot.element->codes.empty()) stored.insert({set.number, row.number, slot.number, 0});
        // components[k] holds component k+1, so components are recorded from 1 as kLists numbers
        // them, and an empty entry is a component not stored.
        for (size_t k = 0; k < slot.components.size(); ++k)
          if (slot.components[k]) stored.insert({set.number, row.number, slot.number, static_cast<int>(k + 1)});
      }
  std::set<std::tuple<int, int, int, int>> typed;
  for (const auto& c : kLists) typed.insert({c.set, c.row, c.element, c.component});
  // Both sides are sets of addresses, so a list missing from either side fails here.
  EXPECT_EQ(stored, typed);
}

// One V7X12 call written as plain integers, with the query kind given by its number. number is the
// expected numeric answer, or nullopt when the answer must be nothing.
struct QueryCase {
  const char* what;
  int r, e, c, s, q;
  std::optional<int> number;  // nullopt: nothing
};

TEST(CodeValueDictionary, SelectsNodesAndAnswersEachQueryKind) {
  // A zero or negative row selects the set, a zero or negative element the row, and a zero or
  // negative component the element. Query 1 gives the slot count of a set or row (for example 9
  // for NM1, row 13 of set 2). It gives 1 for an element and 0 for a composite or for an empty or
  // out-of-range node. Query 2 gives a code count only on an element; elsewhere it answers
  // nothing, except on an out-of-range set.
  const QueryCase cases[] = {
      {"set 2 row slots", 0, 0, 0, 2, 1, 120},
      {"set 3 row slots", 0, 0, 0, 3, 1, 25},
      {"set 4 row slots", 0, 0, 0, 4, 1, 20},
      {"set 5 row slots", 0, 0, 0, 5, 1, 63},
      {"set 7 row slots", 0, 0, 0, 7, 1, 200},
      {"set 1 row slots", 0, 0, 0, 1, 1, 1},
      {"set 1 row 1 is empty", 1, 0, 0, 1, 1, 0},
      {"set 6 row slots", 0, 0, 0, 6, 1, 20},
      {"set 6 rows are empty", 5, 0, 0, 6, 1, 0},
      {"set 6 query 2", 0, 0, 0, 6, 2, std::nullopt},
      {"set query 3", 0, 0, 0, 2, 3, std::nullopt},
      {"negative row selects the set", -3, 8, 0, 2, 1, 120},
      {"CLM element slots", 55, 0, 0, 2, 1, 20},
      {"BPR element slots", 2, 0, 0, 3, 1, 100},
      {"EB element slots", 24, 0, 0, 5, 1, 12},
      {"negative element selects the row", 13, -1, 0, 2, 1, 9},
      {"row query 2", 13, 0, 0, 2, 2, std::nullopt},
      {"empty row slot", 6, 0, 0, 2, 1, 0},
      {"empty row slot, query 2", 6, 0, 0, 2, 2, std::nullopt},
      {"last row slot of set 2, empty", 120, 0, 0, 2, 1, 0},
      {"row beyond set 2", 121, 0, 0, 2, 1, 0},
      {"row beyond set 2, element", 121, 8, 0, 2, 1, 0},
      {"set 0", 0, 0, 0, 0, 1, 0},
      {"set 8", 0, 0, 0, 8, 1, 0},
      {"set 8, query 2", 13, 8, 0, 8, 2, std::nullopt},
      {"negative set", 13, 8, 0, -1, 1, 0},
      {"NM108 is an element", 13, 8, 0, 2, 1, 1},
      {"NM108 codes", 13, 8, 0, 2, 2, 3},
      {"negative component selects the element", 13, 8, -5, 2, 2, 3},
      {"component of an element node", 13, 8, 1, 2, 1, 0},
      {"component of an element node, query 2", 13, 8, 1, 2, 2, std::nullopt},
      {"BHT01 is empty", 1, 2, 0, 2, 1, 0},
      {"BHT01 query 2", 1, 2, 0, 2, 2, std::nullopt},
      {"BHT01 query 3", 1, 2, 0, 2, 3, std::nullopt},
      {"empty slot within NM1", 13, 9, 0, 2, 1, 0},
      {"slot beyond NM1", 13, 10, 0, 2, 1, 0},
      {"last BPR slot", 2, 100, 0, 3, 1, 0},
      {"slot beyond BPR", 2, 101, 0, 3, 1, 0},
      {"CLM05 is a composite", 55, 5, 0, 2, 1, 0},
      {"CLM05 query 2", 55, 5, 0, 2, 2, std::nullopt},
      {"CLM05 query 3", 55, 5, 0, 2, 3, std::nullopt},
      {"CLM05-1", 55, 5, 1, 2, 2, 4},
      {"CLM05-2 is empty", 55, 5, 2, 2, 1, 0},
      {"CLM05-4 is beyond", 55, 5, 4, 2, 1, 0},
      {"STC01-3 codes", 14, 1, 3, 7, 2, 218},
      {"STC01-3 is an element", 14, 1, 3, 7, 1, 1},
      {"STC01-1 is empty", 14, 1, 1, 7, 1, 0},
      {"set 4 ST02 composite", 1, 2, 0, 4, 1, 0},
      {"set 4 ST02-1 empty", 1, 2, 1, 4, 1, 0},
      {"set 2 ST02 is empty", 1, 2, 0, 2, 1, 0},
      {"ST elements of set 5", 1, 0, 0, 5, 1, 2},
      {"CLP01 described", 20, 1, 0, 3, 1, 1},
      {"CLP01 without codes", 20, 1, 0, 3, 2, 0},
      {"EB05 is empty", 24, 5, 0, 5, 1, 0},
      {"query 0", 13, 8, 0, 2, 0, std::nullopt},
      {"query 4", 13, 8, 0, 2, 4, std::nullopt},
      {"query 4 on a set", 0, 0, 0, 2, 4, std::nullopt},
  };
  for (const auto& c : cases) {
    // The integer query is cast to CodeValueQuery so the out-of-range kinds 0 and 4 can be tried
    // as well.
    const auto answer = V7X12(c.r, c.e, c.c, c.s, static_cast<qv::CodeValueQuery>(c.q));
    if (c.number) {
      EXPECT_EQ(answer.number(), c.number) << c.what;
    } else {
      // Nothing is distinct from a zero number: an empty slot answers 0 to query 1 but nothing to
      // query 2.
      EXPECT_TRUE(answer.isNothing()) << c.what;
    }
  }
}

TEST(CodeValueDictionary, CodeArraysOfSmallLists) {
  qvtest::useNoCodeLists();
  // Whole lists, codes and texts, are compared for two small lists. The ST01 list of set 5 holds
  // its one code with an empty text.
  const qv::CodeValueList nm108 = {
      {"24", "Employers ID"}, {"34", "Social Security"}, {"XX", "National Provider ID"}};
  EXPECT_EQ(*V7X12(13, 8, 0, 2, qv::CodeValueQuery::Codes).codes(), nm108);

  // An element without codes answers an empty array, which is not nothing.
  const auto clp01 = V7X12(20, 1, 0, 3, qv::CodeValueQuery::Codes);
  ASSERT_NE(clp01.codes(), nullptr);
  EXPECT_TRUE(clp01.codes()->empty());

  const qv::CodeValueList st271 = {{"271", ""}};
  EXPECT_EQ(*V7X12(1, 1, 0, 5, qv::CodeValueQuery::Codes).codes(), st271);
  EXPECT_EQ(CodeValueDictionary::codes({2, 55, 5}), nullptr);  // a composite has no codes
}

// textOf matches the value exactly and case-sensitively. textOfTrimmed trims blanks first, so XX
// with a trailing blank and IND with blanks around it both answer, while a value of blanks only
// stays empty. A code with no built-in text, and an address not in the dictionary such as set 9 or
// the CLM05 composite, answer empty in both.
TEST(CodeValueDictionary, TextsMatchExactlyOrTrimmed) {
  qvtest::useNoCodeLists();
  namespace cl = qv::codelist;
  struct TextCase {
    CodeListRef list;
    const char* value;
    const char* exact;
    const char* trimmed;
  };
  const TextCase cases[] = {
      {cl::kBillingProviderIdQualifier, "XX", "National Provider ID", "National Provider ID"},
      {cl::kBillingProviderIdQualifier, "xx", "", ""},
      {cl::kBillingProviderIdQualifier, "X", "", ""},
      {cl::kBillingProviderIdQualifier, "XX ", "", "National Provider ID"},
      {cl::kBillingProviderIdQualifier, "", "", ""},
      {cl::kBillingProviderIdQualifier, "  ", "", ""},
      {cl::kClaimStatus, "1", "Processed as Primary", "Processed as Primary"},
      {cl::kClaimStatus, "19", "Processed as Primary, Forwarded to Additional Payer(s)",
       "Processed as Primary, Forwarded to Additional Payer(s)"},
      {cl::kClaimStatus, "18", "", ""},
      {cl::kShortClaimStatus, "17", "", ""},
      {cl::kCoverageLevel, " IND ", "", "Individual"},
      {cl::kTimePeriod, "13", "24 Hours", "24 Hours"},
      {cl::kRejectReason, "4", "", ""},
      {cl::kClaimSubmitterId, "1", "", ""},
      {cl::kFacilityCode, "11", "Office", "Office"},
      {cl::kStatusEntity, "QC", "Patient", "Patient"},
      {cl::kStatusEntity, "1E", "", ""},  // listed, but its text is a published one
      {CodeListRef{2, 55, 5}, "11", "", ""},
      {CodeListRef{9, 1, 1}, "11", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeValueDictionary::textOf(c.list, c.value), c.exact) << "'" << c.value << "'";
    EXPECT_EQ(CodeValueDictionary::textOfTrimmed(c.list, c.value), c.trimmed) << "'" << c.value << "'";
  }
}

// The ten texts the program carries for service and insurance types, and
// the nine of the entity identifiers, are there without any folder.
TEST(CodeValueDictionary, OwnTextsOfThePublishedLists) {
  // With no folder only built-in texts exist. Codes of these lists that have none, such as service
  // type 3 and insurance type 13, answer empty.
  qvtest::useNoCodeLists();
  namespace cl = qv::codelist;
  const std::tuple<CodeListRef, const char*, const char*> cases[] = {
      {cl::kServiceType, "1", "Medical Care"},
      {cl::kServiceType, "2", "Surgical"},
      {cl::kServiceType, "30", "Health Benefit Plan Coverage"},
      {cl::kServiceType, "35", "Dental Care"},
      {cl::kServiceType, "47", "Hospital"},
      {cl::kServiceType, "88", "Pharmacy"},
      {cl::kServiceType, "98", "Professional Physician Visit Office"},
      {cl::kServiceType, "A7", "Psychiatric Inpatient"},
      {cl::kServiceType, "AL", "Vision Optometry"},
      {cl::kServiceType, "BS", "Invasive Procedures"},
      {cl::kServiceType, "3", ""},
      {cl::kInsuranceType, "12", "Medicare Secondary Working Aged Beneficiary or Spouse with Employer Group Health Plan"},
      {cl::kInsuranceType, "41", "Medicare Secondary Black Lung"},
      {cl::kInsuranceType, "47", "Medicare Secondary Other Liability Insurance is Primary"},
      {cl::kInsuranceType, "C1", "Commercial"},
      {cl::kInsuranceType, "HM", "Health Maintenance Organization"},
      {cl::kInsuranceType, "MA", "Medicare Part A"},
      {cl::kInsuranceType, "MB", "Medicare Part B"},
      {cl::kInsuranceType, "MC", "Medicaid"},
      {cl::kInsuranceType, "PS", "Point of Service"},
      {cl::kInsuranceType, "WU", "Wrap Up Policy"},
      {cl::kInsuranceType, "13", ""},
      {cl::kStatusEntity, "13", "Contracted Service Provider"},
      {cl::kStatusEntity, "17", "Consultant's Office"},
      {cl::kStatusEntity, "1P", "Provider"},
      {cl::kStatusEntity, "40", "Receiver"},
      {cl::kStatusEntity, "77", "Service Location"},
      {cl::kStatusEntity, "85", "Billing Provider"},
      {cl::kStatusEntity, "IL", "Insured or Subscriber"},
      {cl::kStatusEntity, "QC", "Patient"},
      {cl::kStatusEntity, "ZZ", "Mutually Defined"},
  };
  for (const auto& [list, code, text] : cases)
    EXPECT_EQ(CodeValueDictionary::textOf(list, code), text) << code;
  // The service-type list still counts all 141 codes even though most of them have no built-in
  // text.
  EXPECT_EQ(V7X12(24, 3, 0, 5, qv::CodeValueQuery::CodeCount).number(), 141);
}

TEST(CodeValueDictionary, PublishedTextsFillTheRest) {
  // With the shared lists, published texts fill codes the tables leave blank, and built-in wording
  // is kept where it exists. A published code outside the dictionary's list stays unanswered. The
  // code counts stay 141 and 45, so here the files add texts, not codes.
  QV_REQUIRE_SHARED_CODE_LISTS();
  namespace cl = qv::codelist;
  EXPECT_EQ(CodeValueDictionary::textOf(cl::kServiceType, "3"), "Consultation");
  EXPECT_EQ(CodeValueDictionary::textOf(cl::kInsuranceType, "14"),
            "Medicare Secondary, No-fault Insurance including Auto is Primary");
  // The program's own wording stays where it has one.
  EXPECT_EQ(CodeValueDictionary::textOf(cl::kServiceType, "98"), "Professional Physician Visit Office");
  EXPECT_EQ(CodeValueDictionary::textOf(cl::kInsuranceType, "HM"), "Health Maintenance Organization");
  // Codes of the published list that the dictionary does not hold stay out.
  EXPECT_EQ(CodeValueDictionary::textOf(cl::kServiceType, "6"), "");
  EXPECT_EQ(V7X12(24, 3, 0, 5, qv::CodeValueQuery::CodeCount).number(), 141);
  EXPECT_EQ(V7X12(24, 4, 0, 5, qv::CodeValueQuery::CodeCount).number(), 45);
  // Once the published texts fill the gaps, every code of the service-type and insurance-type
  // lists has a non-empty text.
  for (const auto& answer : {V7X12(24, 3, 0, 5, qv::CodeValueQuery::Codes), V7X12(24, 4, 0, 5, qv::CodeValueQuery::Codes)}) {
    ASSERT_NE(answer.codes(), nullptr);
    for (const auto& v : *answer.codes()) EXPECT_FALSE(v.text.empty()) << v.code;
  }
}

TEST(CodeValueDictionary, ReadsTheEntityListWhenThereIsOne) {
  // The fixture folder supplies a published entity list, the only source of a text for 1E.
  qv::setCodeListFolder(qvtest::fixture("codelists/published"));
  namespace cl = qv::codelist;
  EXPECT_EQ(CodeValueDictionary::textOf(cl::kStatusEntity, "1E"), "Entity one E (test text)");
  EXPECT_EQ(CodeValueDictionary::textOf(cl::kStatusEntity, "1P"), "Provider");  // own text wins
  EXPECT_EQ(CodeValueDictionary::textOf(cl::kStatusEntity, "XX"), "");          // not in the list
  // Changing the folder drops what was read.
  qvtest::useNoCodeLists();
  // 1E has no built-in text, so with no folder set it answers empty again.
  EXPECT_EQ(CodeValueDictionary::textOf(cl::kStatusEntity, "1E"), "");
}

}  // namespace
