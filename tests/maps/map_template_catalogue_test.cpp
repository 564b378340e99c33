/*
 * Tests the map template catalogue, which turns a transaction, a version option and a set of
 * answers into the lines of a parser map. Each case builds answers with answersFor and expands
 * them both as whole text and as a line list, and the helpers require the two routes to agree byte
 * for byte. Whole expansions are compared with hand-expanded golden files through expectSameMap,
 * which reports the first differing line. Other tests check single lines, counts and numbering,
 * run every body through parseMap to see that the reader keeps every FIELD and SEGMENT line, and
 * cover the supply chain body and a transaction with no body.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "maps/map_templates.h"
#include "maps/parser_map.h"
#include "test_support.h"

// The golden maps under fixtures/maps/templates were expanded by hand from
// the bodies' listings, never captured from this code.

namespace {

using qv::TransactionIndex;
using qv::VersionOption;

// Only transaction and version are set here, so every other answer keeps the default that
// MapGenerationAnswers gives it; each test then changes just the answers it is about.
qv::MapGenerationAnswers answersFor(TransactionIndex t, VersionOption v) {
  qv::MapGenerationAnswers a;
  a.transaction = t;
  a.version = v;
  return a;
}

// The map's text as the generator writes it; the lines joined must give
// the same bytes.
std::string expandedText(const qv::MapGenerationAnswers& a) {
  // expandText and expand are two routes to the same map; checking both on every call means a
  // golden match proves the line list too.
  qv::MapTemplateText t = qv::MapTemplateCatalogue::expandText(a);
  EXPECT_TRUE(t.ok()) << t.error;
  qv::MapTemplateExpansion e = qv::MapTemplateCatalogue::expand(a);
  // mapTemplateText joins the expanded lines, and its result has to equal expandText's bytes
  // exactly, line endings included.
  EXPECT_EQ(t.text, qv::mapTemplateText(e.lines));
  return t.text;
}

// EXPECT_TRUE does not stop the test, so on failure the caller still gets whatever lines the
// expansion returned and its own checks fail after this one.
std::vector<std::string> expandedLines(const qv::MapGenerationAnswers& a) {
  qv::MapTemplateExpansion e = qv::MapTemplateCatalogue::expand(a);
  EXPECT_TRUE(e.ok()) << e.error;
  return e.lines;
}

// Matches a whole line exactly, never a prefix, so a line with an extra column does not count.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Reports the first differing line, which says far more than a byte diff.
void expectSameMap(const std::string& actual, const std::string& golden) {
  // An empty golden fails at once, so an empty expansion cannot pass by matching it; the ASSERT
  // returns from this helper only.
  ASSERT_FALSE(golden.empty());
  std::size_t line = 1, i = 0;
  while (i < actual.size() && i < golden.size() && actual[i] == golden[i]) {
    if (actual[i] == '\n') ++line;
    ++i;
  }
  // Both strings must be used up together; if one is a prefix of the other, the loop stops at the
  // shorter one's end and a difference is still reported.
  if (i == actual.size() && i == golden.size()) return;
  auto lineAt = [](const std::string& s, std::size_t at) {
    // Searching back from at - 1 means a mismatch on the first byte of a line shows that line, not
    // the one before. For "A\r\nC" and at = 3, rfind finds '\n' at 2, b becomes 3, and the text up
    // to the next '\r' is "C"; with no '\r' left, the substring runs to the end of the string.
    std::size_t b = s.rfind('\n', at == 0 ? 0 : at - 1);
    b = b == std::string::npos ? 0 : b + 1;
    return s.substr(b, s.find('\r', b) - b);
  };
  // ADD_FAILURE is non-fatal, so the remaining golden cases in the loop still run and report.
  ADD_FAILURE() << "first difference on line " << line << "\n  written: " << lineAt(actual, i)
                << "\n  golden:  " << lineAt(golden, i);
}

}  // namespace

// ---------------------------------------------------------------------------
// Whole maps against hand-expanded golden files

TEST(MapTemplateCatalogue, BodiesMatchTheirGoldenMaps) {
  // Starts from answersFor's defaults and lets the set callback change only the fields a case is
  // about, so each case lists just what differs from the defaults.
  auto answers = [](TransactionIndex t, VersionOption v, auto&& set) {
    qv::MapGenerationAnswers a = answersFor(t, v);
    set(a);
    return a;
  };
  auto defaults = [](qv::MapGenerationAnswers&) {};
  // Turns on subscriber, patient and coverage and asks for two service lines; several cases share
  // this set of answers.
  auto everyInclude = [](qv::MapGenerationAnswers& a) {
    a.includeSubscriber = a.includePatient = a.includeCoverage = true;
    a.serviceLineCount = 2;
  };
  // Both 278 transactions point at the same golden file, so their bodies must expand to the same
  // bytes for these answers.
  struct Case {
    const char* golden;
    qv::MapGenerationAnswers answers;
  } cases[] = {
      {"837i_4010_defaults.cfg", answers(TransactionIndex::Institutional837, VersionOption::Version4010, defaults)},
      {"837i_5010_counts.cfg", answers(TransactionIndex::Institutional837, VersionOption::Version5010,
                                       [](qv::MapGenerationAnswers& a) {
                                         a.includeBillingProvider = true;  // not at batch level: ID and name only
                                         a.includeSubscriber = a.includePatient = a.includeCoverage = true;
                                         a.otherDiagnosisCount = 3;
                                         a.otherProcedureCount = 0;
                                         a.occurrenceSpanCount = 2;
                                         a.valueCodeCount = 3;
                                         a.admittingDiagnosisCount = 2;
                                         a.serviceLineCount = 2;
                                       })},
      {"837i_transaction_families.cfg", answers(TransactionIndex::Institutional837, VersionOption::TransactionBased,
                                                [](qv::MapGenerationAnswers& a) {
                                                  // Billing provider at batch level is the variant
                                                  // that adds the provider's address lines, as the
                                                  // next test shows line by line.
                                                  a.includeBillingProvider = a.billingProviderAtBatchLevel = true;
                                                  a.otherDiagnosisCount = 0;
                                                  a.otherProcedureCount = a.occurrenceCodeCount = 2;
                                                  a.conditionCodeCount = a.treatmentCodeCount = 2;
                                                  a.visitReasonCount = 2;
                                                  a.serviceLineCount = 0;
                                                })},
      {"837p_4010_defaults.cfg", answers(TransactionIndex::Professional837, VersionOption::Version4010, defaults)},
      {"837p_transaction_includes.cfg",
       answers(TransactionIndex::Professional837, VersionOption::TransactionBased, everyInclude)},
      {"837d_5010_includes.cfg", answers(TransactionIndex::Dental837, VersionOption::Version5010, everyInclude)},
      {"837d_transaction_one_line.cfg", answers(TransactionIndex::Dental837, VersionOption::TransactionBased,
                                                [](qv::MapGenerationAnswers& a) { a.serviceLineCount = 1; })},
      {"835_4010_defaults.cfg", answers(TransactionIndex::Remittance835, VersionOption::Version4010, defaults)},
      {"835_5010_includes.cfg", answers(TransactionIndex::Remittance835, VersionOption::Version5010,
                                        [](qv::MapGenerationAnswers& a) {
                                          a.includeSubscriber = a.includePatient = a.includeServiceProvider = true;
                                          a.includeProviderAdjustments = true;
                                          a.providerAdjustmentCount = 2;
                                          a.serviceLineCount = 2;
                                        })},
      // The answers other bodies read change nothing here.
      {"276_transaction.cfg", answers(TransactionIndex::ClaimStatusInquiry276, VersionOption::TransactionBased,
                                      [](qv::MapGenerationAnswers& a) {
                                        a.includeSubscriber = a.includePatient = true;
                                        a.serviceLineCount = 5;
                                      })},
      {"277_5010_three_lines.cfg", answers(TransactionIndex::ClaimStatusResponse277, VersionOption::Version5010,
                                           [](qv::MapGenerationAnswers& a) { a.serviceLineCount = 3; })},
      {"820_transaction_two_lines.cfg", answers(TransactionIndex::PaymentOrder820, VersionOption::TransactionBased,
                                                [](qv::MapGenerationAnswers& a) { a.serviceLineCount = 2; })},
      {"270_5010_two_lines.cfg", answers(TransactionIndex::EligibilityInquiry270, VersionOption::Version5010,
                                         [](qv::MapGenerationAnswers& a) { a.serviceLineCount = 2; })},
      {"271_4010_include_text.cfg", answers(TransactionIndex::EligibilityResponse271, VersionOption::Version4010,
                                            [](qv::MapGenerationAnswers& a) {
                                              a.messageCount = 2;
                                              a.serviceLineCount = 2;
                                              a.includeText = "REF,&";
                                            })},
      {"278_transaction_three_lines.cfg", answers(TransactionIndex::ReviewRequest278, VersionOption::TransactionBased,
                                                  [](qv::MapGenerationAnswers& a) { a.serviceLineCount = 3; })},
      {"278_transaction_three_lines.cfg", answers(TransactionIndex::ReviewResponse278, VersionOption::TransactionBased,
                                                  [](qv::MapGenerationAnswers& a) { a.serviceLineCount = 3; })},
      {"834_5010_two_lines.cfg", answers(TransactionIndex::Enrollment834, VersionOption::Version5010,
                                         [](qv::MapGenerationAnswers& a) { a.serviceLineCount = 2; })},
      {"820_4010_includes_counts.cfg", answers(TransactionIndex::PaymentOrder820, VersionOption::Version4010,
                                               [](qv::MapGenerationAnswers& a) {
                                                 a.includeBillingProvider = true;
                                                 a.includeSubscriber = a.includePatient = a.includeCoverage = true;
                                                 a.otherDiagnosisCount = a.otherProcedureCount = 2;
                                                 a.occurrenceSpanCount = a.occurrenceCodeCount = 2;
                                                 a.valueCodeCount = a.conditionCodeCount = a.treatmentCodeCount = 2;
                                                 a.admittingDiagnosisCount = a.visitReasonCount = 2;
                                                 a.serviceLineCount = 0;
                                               })},
      {"820_5010_one_line.cfg", answers(TransactionIndex::PaymentOrder820, VersionOption::Version5010,
                                        [](qv::MapGenerationAnswers& a) { a.serviceLineCount = 1; })},
  };
  // SCOPED_TRACE adds the golden file's name to every failure raised during this iteration.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    expectSameMap(expandedText(c.answers), qvtest::readFile(qvtest::fixture(std::string("maps/templates/") + c.golden)));
  }
}

// ---------------------------------------------------------------------------
// 837 institutional

TEST(MapTemplate837I, BillingProviderAtBatchLevelWritesTheAddress) {
  // With the billing provider at batch level, the eight lines after SUBID must be the provider's
  // ID, name, two address lines, city, state and ZIP, and then the pay-to provider, in that order.
  qv::MapGenerationAnswers a = answersFor(TransactionIndex::Institutional837, VersionOption::Version4010);
  a.includeBillingProvider = true;
  a.billingProviderAtBatchLevel = true;
  std::vector<std::string> lines = expandedLines(a);
  auto at = std::find(lines.begin(), lines.end(), "FIELD=SUBID,16,NM1,IL,2,9");
  ASSERT_NE(at, lines.end());
  // Copies the eight lines that follow SUBID and compares them in order.
  std::vector<std::string> next(at + 1, at + 9);
  EXPECT_EQ(next, (std::vector<std::string>{
                      "FIELD=BILLINGPROVIDERID,16,NM1,85,2,9,,,,2",
                      "FIELD=BILLINGPROVIDERNAME,32,NM1,85,2,3,,,,2",
                      "FIELD=BILLINGPROVIDERADDR1,30,N3,,,1,,BILLINGPROVIDERNAME,,2,,,,,,NM1,85,2",
                      "FIELD=BILLINGPROVIDERADDR2,30,N3,,,2,,BILLINGPROVIDERNAME,,2,,,,,,NM1,85,2",
                      "FIELD=BILLINGPROVIDERCITY,30,N4,,,1,,BILLINGPROVIDERNAME,,2",
                      "FIELD=BILLINGPROVIDERST,2,N4,,,2,,BILLINGPROVIDERNAME,,2",
                      "FIELD=BILLINGPROVIDERZIP,10,N4,,,3,,BILLINGPROVIDERNAME,,2",
                      "FIELD=PAYTOPROVIDERID,16,NM1,87,2,9,,,,2",
                  }));
}

// TransactionBased mixes the two versions: it writes no VERSION= line, takes the 5010 providers
// and pay-to plan, and takes the 4010 qualifiers where the versions differ.
TEST(MapTemplate837I, OptionsThreeAndNone) {
  // Option 3: no VERSION= line, the 5010 providers and pay-to plan, and the
  // 4010 qualifiers where the two versions differ.
  std::vector<std::string> t = expandedLines(answersFor(TransactionIndex::Institutional837, VersionOption::TransactionBased));
  // Index 1 holds the transaction type and index 2 the key header line, as in every body.
  EXPECT_EQ(t[1], "X12TRANSACTIONTYPE=837I");
  EXPECT_EQ(t[2], "KEYHEADERFIELD=HL,,,20");
  EXPECT_TRUE(has(t, "FIELD=DISCHARGEDATE,10,CR6,,,5,,SUBID"));
  EXPECT_TRUE(has(t, "FIELD=PPOAIND,1,HI,ABK:BK,2,1,9,SUBID"));
  EXPECT_TRUE(has(t, "FIELD=REFERRINGID,16,NM1,DN,2,9,,SUBID"));
  EXPECT_TRUE(has(t, "FIELD=SERVICEFACILIYID,16,NM1,77,2,9,,SUBID"));
  EXPECT_TRUE(has(t, "FIELD=OTHERDX01,7,HI,ABF:BF,2,1,2,SUBID"));
  EXPECT_TRUE(has(t, "FIELD=PRINCIPLEPROCICD9,7,HI,BR,2,1,2,SUBID"));
  EXPECT_TRUE(has(t, "FIELD=OTHERPROC12,7,HI,BBQ:BQ:BO,2,12,2,SUBID"));
  EXPECT_TRUE(has(t, "FIELD=OCCURRENCECODE01,12,HI,BH,2,1,2,SUBID"));
  EXPECT_TRUE(has(t, "FIELD=ADMITTINGDX01,7,HI,BJ,2,1,2,SUBID"));
  EXPECT_TRUE(has(t, "FIELD=VISITREASONDX12,7,HI,PR,2,12,2,SUBID"));
  EXPECT_TRUE(has(t, "FIELD=PAYTOPLAZIP,10,N4,,,3,,PAYTOPLANAME,,2"));
  EXPECT_TRUE(has(t, "FIELD=IREVCODE10,10,SV2,,,1,,SUBID,,,10"));
  // With the default answers the revenue code lines stop at 10, so an eleventh line must not
  // appear.
  EXPECT_FALSE(has(t, "FIELD=IREVCODE11,10,SV2,,,1,,SUBID,,,11"));

  // Option 0: only the lines not bound to a numbered option; every {q} the
  // options set stays empty since nothing set it.
  std::vector<std::string> none = expandedLines(answersFor(TransactionIndex::Institutional837, VersionOption::None));
  // Even with no numbered option, the key header line stays at index 2.
  EXPECT_EQ(none[2], "KEYHEADERFIELD=HL,,,20");
  EXPECT_FALSE(has(none, "FIELD=DISCHARGEDATE,10,CR6,,,5,,SUBID"));
  EXPECT_TRUE(has(none, "FIELD=PRINCIPALDX,7,HI,ABK:BK,2,1,2,SUBID"));
  EXPECT_FALSE(has(none, "FIELD=REFERRINGID,16,NM1,DN,2,9,,SUBID"));
  EXPECT_FALSE(has(none, "FIELD=SERVICEFACILIYID,16,NM1,77,2,9,,SUBID"));
  EXPECT_FALSE(has(none, "FIELD=SERVICEFACILIYID,16,NM1,FA,2,9,,SUBID"));
  // An option-set qualifier left unset leaves the HI qualifier column empty, which is why ",,"
  // shows where TransactionBased writes ABF:BF.
  EXPECT_TRUE(has(none, "FIELD=OTHERDX01,7,HI,,2,1,2,SUBID"));
  EXPECT_TRUE(has(none, "FIELD=TREATMENTCODE12,12,HI,,2,12,2,SUBID"));
  EXPECT_FALSE(has(none, "FIELD=PAYTOPLAID,16,NM1,PE,2,9,,,,2"));
}

// Service line numbers are padded to two digits below 100, with the plain number in the last
// column (09 and 9), and at 100 all three digits are written.
TEST(MapTemplate837I, ServiceLinesPastNinetyNineKeepAllDigits) {
  qv::MapGenerationAnswers a = answersFor(TransactionIndex::Institutional837, VersionOption::Version5010);
  a.serviceLineCount = 100;
  std::vector<std::string> lines = expandedLines(a);
  EXPECT_TRUE(has(lines, "FIELD=IREVCODE09,10,SV2,,,1,,SUBID,,,9"));
  EXPECT_TRUE(has(lines, "FIELD=IADJQTY100,10,CAS,,,4,,SUBID,,,100"));
  // Exactly one IREVCODE line per service line, so 100 lines give 100.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("FIELD=IREVCODE", 0) == 0; }),
            100);
}

// Runs every transaction index from 1 to 12 with each version option and skips those whose body is
// empty.
TEST(MapTemplateCatalogue, TheMapReaderTakesEveryLineOfEveryBody) {
  for (int t = 1; t <= 12; ++t)
  for (VersionOption v : {VersionOption::Version4010, VersionOption::Version5010, VersionOption::TransactionBased,
                          VersionOption::None}) {
    auto transaction = static_cast<TransactionIndex>(t);
    if (qv::MapTemplateCatalogue::body(transaction).empty()) continue;
    SCOPED_TRACE(t);
    qv::MapGenerationAnswers a = answersFor(transaction, v);
    // Every include is turned on so the optional lines are parsed too, not only the default ones.
    a.includeBillingProvider = a.billingProviderAtBatchLevel = a.includeSubscriber = a.includePatient =
        a.includeCoverage = true;
    // The include text carries '&' placeholders, so included text goes through the same reader
    // check as the body.
    a.includeText = "FIELD=INC&,2,REF,&&";
    std::vector<std::string> lines = expandedLines(a);
    qv::ParserMapResult r = qv::parseMap(expandedText(a), "generated.cfg");
    ASSERT_TRUE(r.ok()) << r.error;
    std::size_t fieldLines = 0, segmentLines = 0;
    for (const auto& l : lines) {
      fieldLines += l.rfind("FIELD=", 0) == 0;
      segmentLines += l.rfind("SEGMENT=", 0) == 0;
    }
    // The reader must keep every FIELD= and SEGMENT= line, so its counts equal the counts of those
    // prefixes in the expansion.
    EXPECT_EQ(r.map.fields.size(), fieldLines);
    EXPECT_EQ(r.map.segments.size(), segmentLines);
    EXPECT_EQ("X12TRANSACTIONTYPE=" + r.map.transactionType, lines[1]);
    std::string version;  // the reader keeps the value upper-cased
    for (const auto& l : lines)
      if (l.rfind("VERSION=", 0) == 0)
        for (char c : l.substr(8)) version += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(r.map.version, version);
    // A version is written for 4010 and 5010 everywhere, and for TransactionBased only when the
    // transaction index is 12.
    EXPECT_EQ(version.empty(), v == VersionOption::None || (v == VersionOption::TransactionBased && t != 12));
    std::vector<std::string> names, read;
    for (const auto& l : lines)
      if (l.rfind("FIELD=", 0) == 0) names.push_back(l.substr(6, l.find(',') - 6));
    for (const auto& f : r.map.fields) read.emplace_back(f.fieldName());
    EXPECT_EQ(read, names);
    // Every body, whatever the options, must give the key field the reader needs.
    EXPECT_TRUE(r.map.keyField.given);
  }
}

// The supply chain body is the same whatever the answers: the version option and the service line
// count change nothing against the fixed 832 golden file.
TEST(MapTemplateCatalogue, SupplyChainBodyIsTheSameForEveryAnswer) {
  std::string golden = qvtest::readFile(qvtest::fixture("maps/templates/832.cfg"));
  for (VersionOption v : {VersionOption::None, VersionOption::Version4010, VersionOption::TransactionBased}) {
    // The body is passed in directly through expandMapTemplate, so the Exit index here does not
    // choose it.
    qv::MapGenerationAnswers a = answersFor(TransactionIndex::Exit, v);
    a.serviceLineCount = 3;
    qv::MapTemplateExpansion e = qv::expandMapTemplate(qv::MapTemplateCatalogue::supplyChainBody(), a);
    ASSERT_TRUE(e.ok()) << e.error;
    expectSameMap(qv::mapTemplateText(e.lines), golden);
    EXPECT_TRUE(qv::parseMap(qv::mapTemplateText(e.lines), "832.cfg").ok());
  }
}

// Exit has no body in the catalogue, so expand must fail with no lines and expandText must fail
// with the same error and empty text.
TEST(MapTemplateCatalogue, ATransactionWithoutABodyIsAnError) {
  qv::MapTemplateExpansion e = qv::MapTemplateCatalogue::expand(answersFor(TransactionIndex::Exit, VersionOption::Version5010));
  EXPECT_FALSE(e.ok());
  EXPECT_TRUE(e.lines.empty());
  qv::MapTemplateText t = qv::MapTemplateCatalogue::expandText(answersFor(TransactionIndex::Exit, VersionOption::Version5010));
  EXPECT_EQ(t.error, e.error);
  EXPECT_TRUE(t.text.empty());
}

// ---------------------------------------------------------------------------
// 835

TEST(MapTemplate835, ProviderAdjustmentsWithACountOfZeroWriteNoFieldButKeepThePlbLine) {
  // Provider adjustments are turned on but with a count of zero, so no adjustment fields are
  // numbered while the PLB segment line is still written.
  qv::MapGenerationAnswers a = answersFor(TransactionIndex::Remittance835, VersionOption::Version5010);
  a.includeProviderAdjustments = true;
  a.providerAdjustmentCount = 0;
  std::vector<std::string> lines = expandedLines(a);
  // Counts lines starting with "FIELD=PROVADJ"; zero adjustments must write none of them.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("FIELD=PROVADJ", 0) == 0; }),
            0);
  // PLB01 is the provider, PLB02 the fiscal period; each reason and its
  // reference are one composite.
  EXPECT_EQ(lines.back().rfind(
                "SEGMENT=4,PLB:PROVADJREFID,$PROVADJREFID,$PROVADJPERIOD,%$PROVADJREASONCODEA;$PROVADJREASONIDA,"
                "$PROVADJAMTA,",
                0),
            0u);
}
