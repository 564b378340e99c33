/*
 * Checks the claim code-to-text lookups: the inline tables give fixed wording per code and fall
 * back to the code itself or to "Error = " plus the code, while revenue codes lose their leading
 * zeros and are matched against built-in texts and a revenue.csv in the code list folder.
 */
#include <gtest/gtest.h>

#include "claims/code_texts.h"
#include "claims/entry_points.h"
#include "codelists/code_text_files.h"
#include "test_support.h"

namespace {

// Each case pairs a lookup with a code; "y" shows that yes/no codes match regardless of case, and
// unknown codes such as "W" or "MJ" come back as given.
TEST(ClaimCodeTexts, InlineTablesKeepTheirWording) {
  const struct {
    std::string (*text)(std::string_view);
    const char* code;
    const char* expected;
  } cases[] = {
      {qv::claims::yesNoText, "y", "Yes"},
      {qv::claims::yesNoText, "N", "No"},
      {qv::claims::yesNoText, "W", "W"},
      {qv::claims::assignmentText, "P", "Patient Refuses to Assign Benefits"},
      {qv::claims::assignmentText, "C", "C"},
      {qv::claims::relatedCauseText, "EM", "Employment"},
      {qv::claims::relatedCauseText, "", ""},
      {qv::claims::toothSurfaceText, "L", "Lingual"},
      {qv::claims::unitsTypeText, "F2", "International Unit"},
      {qv::claims::unitsTypeText, "MJ", "MJ"},
      {qv::claims::admissionTypeText, "7", "Emergency Room"},
      {qv::claims::admissionTypeText, "5", "Error = 5"},
      {qv::claims::admissionTypeText, "", "Error = "},
      {qv::claims::admissionSourceText, "4", "Transfer form a Hospital"},
      {qv::claims::admissionSourceText, "A", "Transfer form a Rural Primary Care Hospital"},
      {qv::claims::patientStatusText, "06", "Discharged/transfered to home under care of Home Health Service "},
      {qv::claims::patientStatusText, "20", "Expired (Christian Science Patient"},
      {qv::claims::patientStatusText, "7", "Left against advice or dicontinued care"},
      {qv::claims::patientStatusText, "99", "Error = 99"},
      {qv::claims::patientStatusText, "", "Error = "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text(c.code), c.expected) << c.code;
}

TEST(ClaimCodeTexts, RevenueCodesDropLeadingZerosAndReadTheCodeListFolder) {
  // The folder is saved here and restored at the end; the checks use EXPECT rather than ASSERT, so
  // a failed check still reaches the restore.
  const std::filesystem::path saved = qv::codeListFolder();
  qvtest::TempDir dir;
  qv::setCodeListFolder(dir.path());
  EXPECT_EQ(qv::claims::CTL70206DX("0250"), "Pharmacy");
  EXPECT_EQ(qv::claims::CTL70206DX("250"), "Pharmacy");
  EXPECT_EQ(qv::claims::CTL70206DX("0450"), "EMERGENCY ROOM");
  EXPECT_EQ(qv::claims::CTL70206DX("0210"), "");  // no revenue.csv: no text
  qvtest::writeFile(dir / "revenue.csv", "code,text\r\n210,Coronary Care\r\n2100,Alternative Therapy Services\r\n");
  // The folder is set again once revenue.csv exists, and the lookups below expect its rows: "0210"
  // drops to 210 and finds Coronary Care.
  qv::setCodeListFolder(dir.path());
  EXPECT_EQ(qv::claims::CTL70206DX("0210"), "Coronary Care");
  EXPECT_EQ(qv::claims::CTL70206DX("2100"), "Alternative Therapy Services");
  EXPECT_EQ(qv::claims::CTL70206DX("0000"), "");
  EXPECT_EQ(qv::claims::CTL70206DX(""), "");
  qv::setCodeListFolder(saved);
}

}  // namespace
