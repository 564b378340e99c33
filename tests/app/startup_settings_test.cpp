/*
 * Checks that a CODELISTS setting in v7.ini, applied by applyLauncherSettings while the temporary
 * folder is current, makes the adjustment reason lookup read that folder's carc.csv.
 */
#include <gtest/gtest.h>

#include "codelists/adjustment_codes.h"
#include "codelists/code_text_files.h"
#include "app/documentation.h"
#include "test_support.h"

// [SYSTEM] CODELISTS= in v7.ini points the code-text lookups at a folder.
TEST(StartupSettings, CodeListFolderComesFromTheSettingsFile) {
  qvtest::TempDir t;
  qvtest::writeFile(t / "texts" / "carc.csv", "code,text\r\n1,Deductible here\r\n");
  qvtest::writeFile(t / "v7.ini", "[SYSTEM]\r\nCODELISTS=texts\r\n");
  {
    qvtest::CurrentDir cd(t.path());
    qv::applyLauncherSettings();
    EXPECT_EQ(qv::claimAdjustmentReasonText("1"), "Deductible here");
  }
  // Restores the default folder so later tests do not look in the removed temporary folder.
  qv::setCodeListFolder(qv::defaultCodeListFolder());
}
