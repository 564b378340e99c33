/*
 * Tests the claim field dictionary: its keys are counted and unique, and a field name maps to the
 * numeric group of the longest key it begins with. Names outside the dictionary become user claim
 * fields when their [X12UDF] entry names loop 2300, and stay unknown for 2010AA. Service-line
 * field names are told apart from other names.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "claims/claim_field_dictionary.h"
#include "claims/user_fields.h"

namespace {

using qv::claims::ClaimFieldGroup;
using qv::claims::keyGroupOf;

TEST(ClaimFieldDictionary, HoldsEveryKeyOnce) {
  const auto keys = qv::claims::dictionaryKeys();
  EXPECT_EQ(keys.size(), 439u);  // with the dental line names DUNITS and DTOOTHSURFACE
  std::set<std::string_view> distinct;
  // Inserting into a set collapses duplicates, so equal sizes prove every key appears once.
  for (const auto& k : keys) distinct.insert(k.key);
  EXPECT_EQ(distinct.size(), keys.size());
}

// The longest key the name begins with decides; SUBMI only as the whole name.
TEST(ClaimFieldDictionary, NamesFallIntoTheGroupOfTheirLongestKey) {
  // OTHERPROCDATE03 begins with both OTHERPROC and OTHERPROCDATE, and the longer key gives 206
  // rather than 245. RELATEDCAUSECODE gives 201, where RELATEDCAUSE alone gives 202. Unmatched and
  // empty names give 0.
  const struct {
    const char* name;
    int group;
  } cases[] = {
      {"OTHERPROCDATE03", 206},
      {"OTHERPROC03", 245},
      {"OTHERPROCB02", 245},
      {"RELATEDCAUSECODE", 201},
      {"RELATEDCAUSE", 202},
      {"PAYERSTATE", 217},
      {"PAYERST", 999},
      {"PRIMARYPAYERSTATE", 238},
      {"SUBMITTERNAME", 101},
      {"SUBMITTERZIP", 103},
      {"SUBMI", 216},
      {"SUBMIX", 0},
      {"SUBMSTATUS", 216},
      {"PROC3", 229},
      {"PROC03", 229},
      {"PPROC1", 229},
      {"IPROC2", 230},
      {"DPROC1", 228},
      {"TOOTHSURFACE2", 228},
      {"TOOTH1", 228},
      {"POSLINEDESC1", 231},
      {"POSLINECODE1", 229},
      {"RETURNTOWORKDATE", 202},
      {"REFIDTYPE", 219},
      {"REFSECONDARYIDTYPE2", 219},
      {"CLAIMAMTDDDDDD_CC", 201},
      {"DX1_XX", 227},
      {"DX10", 227},
      {"OTHERDXB03", 205},
      {"K3DATA_2_5", 204},
      {"CLAIMBILLINGPROVIDERSECONDARYID1", 234},
      {"HIERARCHIALCLAIMPAYTOPROVIDERSECONDARYIDTYPE1", 244},
      {"BILLINGPROVIDERSECONDARYIDTYPE1", 108},
      {"PRIMARYSUBSEX", 238},
      {"SECONDARYSUBSEX", 0},
      {"ADMISSIONTYPE", 202},
      {"NOSUCHFIELD", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(static_cast<int>(keyGroupOf(c.name)), c.group) << c.name;
}

TEST(ClaimFieldDictionary, UnknownNamesBecomeClaimUserFieldsOnlyForClaimLoops) {
  const auto fields = qv::claims::parseUserExportFields(
      "[X12UDF]\nUDF=MYREF\nSEGMENT=REF\nQUALIFIER=EA\nLOOP=2300\nRETURN=3\n"
      "UDF=MYHDR\nSEGMENT=REF\nQUALIFIER=EI\nLOOP=2010AA\nRETURN=3\n");
  EXPECT_EQ(qv::claims::fieldGroupOf("MYREF", fields), ClaimFieldGroup::UserClaimField);
  // MYREF2 still resolves as a user claim field, so a trailing number after the user name is
  // accepted.
  EXPECT_EQ(qv::claims::fieldGroupOf("MYREF2", fields), ClaimFieldGroup::UserClaimField);
  EXPECT_EQ(qv::claims::fieldGroupOf("MYHDR", fields), ClaimFieldGroup::Unknown);
  // A key wins over a user field of the same name.
  EXPECT_EQ(qv::claims::fieldGroupOf("CLAIMID", qv::claims::parseUserExportFields(
                                                     "[X12UDF]\nUDF=CLAIMID\nLOOP=2300\n")),
            ClaimFieldGroup::Claim);
}

TEST(ClaimFieldDictionary, ServiceLineNames) {
  for (const char* name : {"PROCEDURECODE1", "DOS2", "IREVCODE1", "TOOTH3", "ADJUDIDX", "POSLINEDESC1"})
    EXPECT_TRUE(qv::claims::isServiceLineFieldName(name)) << name;
  // PROC1, DX1 and IADJUDDATE1 end in a number yet are not service-line names, so the trailing
  // digit alone does not decide.
  for (const char* name : {"PROC1", "CLAIMID", "SUBLNAME", "DX1", "IADJUDDATE1"})
    EXPECT_FALSE(qv::claims::isServiceLineFieldName(name)) << name;
}

}  // namespace
