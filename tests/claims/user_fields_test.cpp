/*
 * Checks how user export fields are read from the [X12UDF] section of a settings text or file, and
 * how the getters answer them by name against loaded claims. parseUserExportFields turns text into
 * rows. readUserExportFields finds the settings file in a folder, and claimFieldValue,
 * headerFieldValue and fieldGroupOf look names up in those rows. The last test makes its temporary
 * folder the current one, so the entry points, which take no folder, read the settings from there.
 */
#include <gtest/gtest.h>

#include <string>

#include "claim_fixture.h"
#include "claims/claim_fields.h"
#include "claims/entry_points.h"
#include "claims/user_fields.h"

namespace {

using qv::claims::parseUserExportFields;
using qv::claims::UserField;

// Each case compares the whole row list. When no UDF= line is found the result is one default
// UserField rather than an empty list, so a missing section and a section without fields give the
// same answer.
TEST(UserExportFields, ReadsTheSectionAndNothingElse) {
  const struct {
    const char* what;
    const char* text;
    std::vector<UserField> rows;
  } cases[] = {
      {"no section", "[OTHER]\nUDF=X\n", {UserField{}}},
      {"no UDF line", "[X12UDF]\nSEGMENT=REF\n", {UserField{}}},
      {"keys in any case, values as written",
       "[x12udf]\r\nudf=MyRef\r\nSegment=REF\r\nqualifier=EA\r\nLoop=2300\r\nreturn=3\r\n",
       {UserField{"MyRef", "REF", "EA", "2300", "3"}}},
      // The section ends at the next header (mend); settings before the
      // first UDF= have no field.
      {"ends at the next section",
       "[X12UDF]\nSEGMENT=NM1\nUDF=A\nSEGMENT=REF\n[X12]\nUDF=B\nSEGMENT=DTP\n",
       {UserField{"A", "REF", "", "", ""}}},
      // A last line without a line end counts (mend); CR alone ends lines.
      {"last line without a line end", "[X12UDF]\rUDF=A\rRETURN=4", {UserField{"A", "", "", "", "4"}}},
      {"blanks around lines", "  [X12UDF]  \n  UDF=A \n", {UserField{"A", "", "", "", ""}}},
  };
  // The case name is streamed into each failure so the broken row of the table can be told apart
  // inside the loop.
  for (const auto& c : cases) EXPECT_EQ(parseUserExportFields(c.text).rows, c.rows) << c.what;
}

// V7.INI is written in capitals so the lookup is shown not to depend on file-name case. A folder
// that does not exist yields the same single default row as text with no section.
TEST(UserExportFields, FindsTheSettingsFileIgnoringCase) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "V7.INI", "[X12UDF]\nUDF=MYREF\nSEGMENT=REF");
  const auto fields = qv::claims::readUserExportFields(dir.path());
  ASSERT_EQ(fields.rows.size(), 1u);
  EXPECT_EQ(fields.rows[0].segment, "REF");
  EXPECT_EQ(qv::claims::readUserExportFields(dir / "missing").rows, std::vector<UserField>{UserField{}});
}

// The MYREF example: REF02 of the claim's REF*EA for a claim loop; of the
// table's first REF*G2 for a header loop.
TEST(UserExportFields, AnswerThroughTheGetters) {
  const qvtest::LoadedClaims p("837p_5010.x12");
  // Two fields sit in loop 2300 and one in 1000A. Two further rows share the name EMPTYFIRST, so
  // the fallback from the first row of a name to the next can be checked.
  const auto claimLoop = parseUserExportFields(
      "[X12UDF]\nUDF=MYREF\nSEGMENT=REF\nQUALIFIER=EA\nLOOP=2300\nRETURN=3\n"
      "UDF=MYF8\nSEGMENT=REF\nQUALIFIER=F8\nLOOP=2300\nRETURN=3\n"
      "UDF=MYG2\nSEGMENT=REF\nQUALIFIER=G2\nLOOP=1000A\nRETURN=3\n"
      "UDF=EMPTYFIRST\nSEGMENT=REF\nQUALIFIER=ZZ\nLOOP=1000A\nRETURN=3\n"
      "UDF=EMPTYFIRST\nSEGMENT=N4\nQUALIFIER=\nLOOP=1000A\nRETURN=2\n");
  // Field names match without regard to case: MYREF and myref give the same value for claim 1.
  EXPECT_EQ(qv::claims::claimFieldValue(p.claim(1), "MYREF", claimLoop), "MRN42");
  EXPECT_EQ(qv::claims::claimFieldValue(p.claim(1), "myref", claimLoop), "MRN42");
  // An empty string is the answer when the field has no value for that claim.
  EXPECT_EQ(qv::claims::claimFieldValue(p.claim(3), "MYREF", claimLoop), "");
  // The occurrence picks the CLM's loop (mend).
  EXPECT_EQ(qv::claims::claimFieldValue(p.claim(2, 1), "MYF8", claimLoop), "");
  // Only the second occurrence of claim 2 carries the REF*F8 in its CLM loop, so the first
  // occurrence answers empty.
  EXPECT_EQ(qv::claims::claimFieldValue(p.claim(2, 2), "MYF8", claimLoop), "ORIG0001");
  EXPECT_EQ(qv::claims::headerFieldValue(p.claim(3), "MYG2", claimLoop), "PROV123");
  // headerFieldValue answers fields defined on a header loop such as 1000A. Asked for MYREF,
  // defined on 2300, it answers empty.
  EXPECT_EQ(qv::claims::headerFieldValue(p.claim(1), "MYREF", claimLoop), "");
  // The next field of the same name answers when the first finds nothing.
  EXPECT_EQ(qv::claims::headerFieldValue(p.claim(1), "EMPTYFIRST", claimLoop), "SPRINGFIELD");

  // The same name defined on loop 1000A instead of 2300 is no longer a claim field, so
  // fieldGroupOf gives Unknown and the header getter answers it instead.
  const auto headerLoop =
      parseUserExportFields("[X12UDF]\nUDF=MYREF\nSEGMENT=REF\nQUALIFIER=EA\nLOOP=1000A\nRETURN=3\n");
  EXPECT_EQ(qv::claims::fieldGroupOf("MYREF", headerLoop), qv::claims::ClaimFieldGroup::Unknown);
  EXPECT_EQ(qv::claims::headerFieldValue(p.claim(3), "MYREF", headerLoop), "MRN42");
}

TEST(UserExportFields, EntryPointsReadTheCurrentFolder) {
  const qvtest::LoadedClaims p("837p_5010.x12");
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "v7.ini", "[X12UDF]\nUDF=MYREF\nSEGMENT=REF\nQUALIFIER=EA\nLOOP=2300\nRETURN=3\n");
  // From here the process runs inside dir, so the lower-case v7.ini written above is the settings
  // file the entry points find.
  const qvtest::CurrentDir inside(dir.path());
  EXPECT_EQ(qv::claims::CTL70204V().rows.size(), 1u);
  // Both classifiers put MYREF in the user claim group, and the three value getters below all
  // answer its value for claim 1. SUBMITTERNAME is not defined in the file and still answers,
  // through CTL70206AA.
  EXPECT_EQ(qv::claims::CTL70206AJ("MYREF"), qv::claims::ClaimFieldGroup::UserClaimField);
  EXPECT_EQ(qv::claims::CTL70206CZ("MYREF"), qv::claims::ClaimFieldGroup::UserClaimField);
  EXPECT_EQ(qv::claims::CTL70206AB(p.claim(1), "MYREF"), "MRN42");
  EXPECT_EQ(qv::claims::CTL70206DA(p.claim(1), "MYREF"), "MRN42");
  EXPECT_EQ(qv::claims::CTL70206CY(p.claim(1), "MYREF"), "MRN42");
  EXPECT_EQ(qv::claims::CTL70206AA(p.claim(1), "SUBMITTERNAME"), "EXAMPLE BILLING SERVICE");
}

}  // namespace
