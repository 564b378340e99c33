// The CMS-1450 printer output (values at their rows and cells, revenue
// lines 21 a page, line totals in exact decimals), its chooser, the ADA
// form's differences from the CMS-1500, and the paste dialog's file.
#include <gtest/gtest.h>

#include "claims/code_texts.h"
#include "forms/entry_points.h"
#include "forms/forms_fixture.h"
#include "listings/common/report_formatter.h"
#include "platform/kit/scripted_ui.h"
#include "print/print_test_support.h"

namespace {

using namespace qv;
using namespace qv::forms;

// One recorded text step at a form row and cell (origin 0.3 and 0.01).
std::string at(int row, int cell, const std::string& text) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "text %.2f %.2f ", row + 0.30, cell + 0.01);
  return buffer + text + "\n";
}

std::string cms1450Header() {
  return at(0, 1, "LAKE HOSPITAL") + at(0, 25, "LAKE PAYTO") + at(0, 52, "IC1") + at(1, 1, "1 HOSPITAL WAY") +
         at(1, 25, "PO BOX 9") + at(1, 52, "MRN77") + at(1, 75, "113") + at(2, 1, "LAKEVILLE") + at(2, 17, "NJ") +
         at(2, 20, "07001") + at(2, 25, "LAKEVILLE") + at(2, 41, "NJ") + at(2, 44, "07001") +
         at(3, 49, "222333444") + at(3, 58, "20240101") + at(3, 65, "20240105") + at(4, 11, "RIVERS") +
         at(4, 40, "8 RIVER RD") + at(5, 2, "RIVERS ROSE M") + at(5, 31, "LAKEVILLE") + at(5, 62, "NJ") +
         at(5, 66, "07002") + at(7, 2, "19600101") + at(7, 10, "F") + at(7, 30, "01");
}

std::string roomLine(int row) {
  return at(row, 1, "0250") + at(row, 5, claims::revenueCodeText("0250")) + at(row, 36, "     100.00") +
         at(row, 53, "1") + at(row, 60, "     100 00");
}

std::string diagnoses() { return at(49, 2, "J100") + at(49, 10, "R50") + at(49, 18, "R51"); }

TEST(Cms1450, ValuesAtTheirCellsAndThe22ndRevenueLineOnPage2) {
  qvtest::FormsFixture f("forms/837i_forms.x12");
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "form.cfg", "<ARTSWITCH>OFF</ARTSWITCH>");
  qvtest::CurrentDir here(dir.path());
  ScriptedUi ui;
  UiScope scope{ui};
  print::PageRecorder recorder(1200, 1200);
  qvtest::RecordingPrinter printer(recorder);
  EXPECT_EQ(CTL702PRTW(f.call(), 1, 1), "");
  std::string page1 = cms1450Header();
  page1 += at(16, 1, "0300") + at(16, 5, claims::revenueCodeText("0300")) + at(16, 36, "      12.50") +
           at(16, 53, "2") + at(16, 60, "      25 00");
  page1 += at(17, 1, "0450") + at(17, 5, claims::revenueCodeText("0450")) + at(17, 35, "99283") +
           at(17, 43, "20240102") + at(17, 53, "1") + at(17, 60, "     100 00");
  for (int row = 18; row <= 36; ++row) page1 += roomLine(row);
  page1 += diagnoses();
  const std::string page2 = cms1450Header() + roomLine(16) + diagnoses();
  EXPECT_EQ(recorder.describe(), "document  CMS-1450 Printing/Preview \npage 1 portrait\n" + page1 +
                                     "end page\npage 2 portrait\n" + page2 + "end page\nend document\n");
  ASSERT_EQ(ui.promptsOf("notice").size(), 1u);
  EXPECT_EQ(ui.promptsOf("notice")[0].text, "CMS-1450 Printing/Preview");
  // Times New Roman 12 points for a letter the font table does not know.
  EXPECT_EQ(recorder.pages()[0].grid.font.family, "Times New Roman");
}

TEST(Cms1450, LineTotalsInExactDecimals) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"12.5", "2", "      25 00"},    {"100", "1", "     100 00"},  {"10", "1.5", "      15 00"},
      {"0.1", "3", "       0 30"},    {"-5", "2", "     -10 00"},  {"", "2", "       0 00"},
      {"12345678.99", "1", "12345678 99"},
      // Past 64 bits on the way: amount and units near the largest read.
      {"99999999.99", "99999999.999", "9999999998900000 00"},
      {"-99999999.99", "99999999.999", "-9999999998900000 00"},
  };
  for (const auto& [amount, units, total] : cases) EXPECT_EQ(revenueLineTotal(amount, units), total) << amount;
  EXPECT_EQ(formAmount("12.5"), "      12.50");
}

TEST(Cms1450, StatementPeriodOnlyWhenSeventeenCharacters) {
  // A one-date period prints nothing at cells 58 and 65.
  std::string x12 = qvtest::readFile(qvtest::fixture("forms/837i_forms.x12"));
  const std::string period = "DTP*434*RD8*20240101-20240105~";
  x12.replace(x12.find(period), period.size(), "DTP*434*D8*20240101~");
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "one_date.x12", x12);
  qvtest::FormsFixture f((dir / "one_date.x12").string());
  qvtest::CurrentDir here(dir.path());
  ScriptedUi ui;
  UiScope scope{ui};
  print::PageRecorder recorder(1200, 1200);
  qvtest::RecordingPrinter printer(recorder);
  CTL702PRTW(f.call(), 1, 1);
  const std::string described = recorder.describe();
  EXPECT_EQ(described.find("text 3.30 58.01"), std::string::npos);
  EXPECT_EQ(described.find("text 3.30 65.01"), std::string::npos);
}

TEST(Cms1450, ChooserPrintsOnPrintOnly) {
  qvtest::FormsFixture f("forms/837i_forms.x12");
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  ScriptedUi ui;
  UiScope scope{ui};
  print::PageRecorder recorder(1200, 1200);
  qvtest::RecordingPrinter printer(recorder);
  listings::registerFormatChooser({});  // the choice through the scripted Ui
  ui.answerChoice(1);                   // "PDF": no CMS-1450 output
  CTL702PRTV(f.call(), 1);
  EXPECT_TRUE(recorder.pages().empty());
  ui.answerChoice(0);  // "Print"
  CTL702PRTV(f.call(), 1);
  EXPECT_EQ(recorder.pages().size(), 2u);
}

TEST(AdaForm, DentalLinesMarksAndTaxIdLine) {
  qvtest::FormsFixture f("listings/837d_one_claim.x12");
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "form.cfg", "<ARTSWITCH>OFF</ARTSWITCH>");
  qvtest::CurrentDir here(dir.path());
  const std::vector<std::string> text = claimFormText(f.claims(), FormPage{1, 1, 1}, ClaimFormKind::Ada);
  // A child patient: the sex mark comes from the subscriber's DMG (none
  // here), so nothing at 38 or 41; the slots read the dental lines.
  EXPECT_EQ(text[11], "RIVER, TIM                    02 02 12            RIVER, ROSE");
  EXPECT_EQ(text[45].substr(0, 30), "01 10 24           11    D2391");
  EXPECT_EQ(text[45].substr(49), "130");
  EXPECT_EQ(text[47].substr(25, 5), "D0120");
  EXPECT_EQ(text[47].substr(49), "50.00");
  EXPECT_EQ(text[57], "                        DC1                          180");
  EXPECT_EQ(text[61], "                                                  WESTON CT 06880");
  // Through the printer: one page, the ADA notice and job.
  ScriptedUi ui;
  UiScope scope{ui};
  print::PageRecorder recorder(1200, 1200);
  qvtest::RecordingPrinter printer(recorder);
  EXPECT_EQ(CTL702PRTX(f.call(), 1, 1), "");
  EXPECT_EQ(recorder.documentName(), " ADA Form Printing/Preview ");
  EXPECT_EQ(recorder.pages().size(), 1u);
  EXPECT_EQ(ui.promptsOf("notice").at(0).text, "ADA Form Printing/Preview");
}

TEST(AdaForm, TaxIdByTheBillingProviderIdCodeAndTheSubscribersSexMark) {
  const std::string x12 = qvtest::readFile(qvtest::fixture("listings/837d_one_claim.x12"));
  struct Case {
    const char* billingId;  // replaces "XX*1444444444" of the billing provider's NM1
    const char* line58;
  };
  const Case cases[] = {
      {"24*123456789", " 123456789      X       DC1                          180"},
      {"34*123456789", " 123456789        X     DC1                          180"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.billingId);
    std::string changed = x12;
    changed.replace(changed.find("XX*1444444444"), 13, c.billingId);
    // The subscriber's DMG: male, so the mark stands at 38.
    changed.replace(changed.find("NM1*PR*2*WEST"), 0, "DMG*D8*19800101*M~");
    qvtest::TempDir dir;
    qvtest::writeFile(dir / "ada.x12", changed);
    qvtest::FormsFixture f((dir / "ada.x12").string());
    const std::vector<std::string> text = claimFormText(f.claims(), FormPage{1, 1, 1}, ClaimFormKind::Ada);
    EXPECT_EQ(text[57], c.line58);
    EXPECT_EQ(text[11].substr(30, 9), "02 02 12X");
  }
}

TEST(PasteDialog, ContinueWritesTheTextAndTheNameComesBackEitherWay) {
  registerPasteDialog({});
  qvtest::TempDir dir;
  const std::string name = (dir / "pasted").string();
  EXPECT_EQ(CTL702PRTQ(name), name + ".tmp");  // no dialog: nothing written
  EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));
  registerPasteDialog([] { return std::optional<std::string>("ISA*00~"); });
  EXPECT_EQ(CTL702PRTQ(name), name + ".tmp");
  EXPECT_EQ(qvtest::readFile(name + ".tmp"), "ISA*00~");
  registerPasteDialog([] { return std::optional<std::string>(); });
  std::filesystem::remove(name + ".tmp");
  EXPECT_EQ(CTL702PRTQ(name), name + ".tmp");
  EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));
  registerPasteDialog({});
}

}  // namespace
