// The CMS-1450 printer output (values at their rows and cells, revenue
// lines 21 a page, each line's own charge), its chooser, the ADA
// form's differences from the CMS-1500, and the paste dialog's file.
#include <gtest/gtest.h>

#include <sstream>

#include "claims/code_texts.h"
#include "forms/entry_points.h"
#include "forms/forms_fixture.h"
#include "listings/common/report_formatter.h"
#include "base/state.h"
#include "listings/common/claim_list_services.h"
#include "platform/kit/batch_ui.h"
#include "platform/kit/launcher.h"
#include "platform/kit/scripted_ui.h"
#include "x12/envelope.h"
#include "print/print_test_support.h"

namespace {

using namespace qv;
using namespace qv::forms;

// The recorded text steps of a value at a form row and cell (origin 0.3
// and 0.01): one step per run of characters between blanks, at its cell.
std::string at(int row, int cell, const std::string& text) {
  std::string out;
  // Each run of non-blank characters becomes one step at its own cell, so at(5, 2, "RIVERS ROSE
  // M") gives three steps at cells 2.01, 9.01 and 14.01 of row 5.30; leading blanks give no step,
  // so at(row, 31, "     100.00") puts "100.00" at cell 36.01.
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // find gives npos after the last run, and the min clamps it to the text's end so the final run
    // is taken whole.
    const std::size_t end = std::min(text.find(' ', i), text.size());
    char buffer[64];
    // Two decimals match the recorder's describe() lines, which the tests compare as whole
    // strings.
    std::snprintf(buffer, sizeof buffer, "text %.2f %.2f ", row + 0.30, cell + static_cast<double>(i) + 0.01);
    out += buffer + text.substr(i, end - i) + "\n";
    i = end;
  }
  return out;
}

// Both pages of the CMS-1450 open with these same steps, so the 22nd-line test builds each page
// from this one list.
std::string cms1450Header() {
  return at(0, 1, "LAKE HOSPITAL") + at(0, 25, "LAKE PAYTO") + at(0, 52, "IC1") + at(1, 1, "1 HOSPITAL WAY") +
         at(1, 25, "PO BOX 9") + at(1, 52, "MRN77") + at(1, 75, "113") + at(2, 1, "LAKEVILLE") + at(2, 17, "NJ") +
         at(2, 20, "07001") + at(2, 25, "LAKEVILLE") + at(2, 41, "NJ") + at(2, 44, "07001") +
         at(3, 49, "222333444") + at(3, 58, "010124") + at(3, 65, "010524") + at(4, 11, "RIVERS") +
         at(4, 40, "8 RIVER RD") + at(5, 2, "RIVERS ROSE M") + at(5, 31, "LAKEVILLE") + at(5, 62, "NJ") +
         at(5, 66, "07002") + at(7, 2, "19600101") + at(7, 10, "F") + at(7, 30, "01");
}

// The room line repeated down the page: column 31 keeps the decimal point, while the charge at
// column 60 has a blank in its place.
std::string roomLine(int row) {
  return at(row, 1, "0250") + at(row, 5, claims::revenueCodeText("0250")) + at(row, 31, "     100.00") +
         at(row, 53, "1") + at(row, 60, "     100 00");
}

// A printer run in a folder of its own on preprinted forms (form.cfg with
// ARTSWITCH OFF: the values alone), recorded.
struct PreprintedRun {
  // Members are built in declaration order: the folder first, then form.cfg written into it by the
  // comma expression, then the move into it, the Ui scope, the recorder and the printer bound to
  // it; they are destroyed in reverse.
  qvtest::TempDir dir;
  bool configWritten = (qvtest::writeFile(dir / "form.cfg", "<ARTSWITCH>OFF</ARTSWITCH>"), true);
  qvtest::CurrentDir here{dir.path()};
  ScriptedUi ui;
  UiScope scope{ui};
  print::PageRecorder recorder{1200, 1200};
  qvtest::RecordingPrinter printer{recorder};
};

// The three diagnosis codes of row 49, eight cells apart.
std::string diagnoses() { return at(49, 2, "J100") + at(49, 10, "R50") + at(49, 18, "R51"); }

// Page 1 carries rows 16 to 36, 21 revenue lines: 0300, 0450 and 19 room lines from rows 18 to 36;
// the 22nd line starts page 2 at row 16.
TEST(Cms1450, ValuesAtTheirCellsAndThe22ndRevenueLineOnPage2) {
  qvtest::FormsFixture f("forms/837i_forms.x12");
  PreprintedRun run;
  // An empty result is success; the printer tests show "ERROR PLEN=0" when no printer can be used.
  EXPECT_EQ(CTL702PRTW(f.call(), 1, 1), "");
  std::string page1 = cms1450Header();
  // Two units at 12.50 print a charge of 12 50, not 25 00.
  page1 += at(16, 1, "0300") + at(16, 5, claims::revenueCodeText("0300")) + at(16, 31, "      12.50") +
           at(16, 53, "2") + at(16, 60, "      12 50");
  // This line has a procedure code and a date but nothing at cell 31.
  page1 += at(17, 1, "0450") + at(17, 5, claims::revenueCodeText("0450")) + at(17, 35, "99283") +
           at(17, 43, "20240102") + at(17, 53, "1") + at(17, 60, "     100 00");
  for (int row = 18; row <= 36; ++row) page1 += roomLine(row);
  page1 += diagnoses();
  const std::string page2 = cms1450Header() + roomLine(16) + diagnoses();
  // The whole record is compared, so any extra step fails, including any picture step that should
  // be absent with ARTSWITCH OFF.
  EXPECT_EQ(run.recorder.describe(), "document  CMS-1450 Printing/Preview \npage 1 portrait\n" + page1 +
                                     "end page\npage 2 portrait\n" + page2 + "end page\nend document\n");
  ASSERT_EQ(run.ui.promptsOf("notice").size(), 1u);
  EXPECT_EQ(run.ui.promptsOf("notice")[0].text, "CMS-1450 Printing/Preview");
  // The fixed-pitch face, in the size of the default letter (10 points).
  EXPECT_EQ(run.recorder.pages()[0].grid.font.family, "Courier New");
  // The height is in printer units: 10 points at 1200 per inch is 10 × 1200 / 72, about 166.67.
  EXPECT_DOUBLE_EQ(run.recorder.pages()[0].grid.font.height, 10 * 1200.0 / 72);
}

TEST(Cms1450, LineChargeIsTheChargeTheFileGivesNotTimesTheUnits) {
  // SV203 is the charge of all the line's units.
  const std::pair<const char*, const char*> cases[] = {
      {"12.5", "      12 50"}, {"76.56", "      76 56"}, {"0.1", "       0 10"},
      {"-5", "      -5 00"},  {"", "       0 00"},     {"12345678.99", "12345678 99"},
      {"1.005", "       1 01"},
  };
  // Each charge is 11 characters, right-aligned, with a blank for the point: "" gives 0 00,
  // "1.005" gives 1 01, and "12345678.99" fills all 11.
  for (const auto& [amount, charge] : cases) EXPECT_EQ(revenueLineCharge(amount), charge) << amount;
  // formAmount keeps the point in the same 11-character width.
  EXPECT_EQ(formAmount("12.5"), "      12.50");
}

TEST(Cms1450, SampleLineWithUnitsPrintsItsOwnCharge) {
  // SV2*0730*HC:93005*76.56*UN*3.00 on a claim of 89.95: 76.56, not 229.68.
  const std::filesystem::path file = qvtest::sharedDir() / "samples" / "x12" / "LinuxForHealth_x12" / "src" /
                                     "tests" / "resources" / "837_005010X223A3" / "two-claims-single-provider.837i";
  // The sample lives outside the repository, so the test is skipped where it is absent.
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no shared sample " << file;
  qvtest::FormsFixture f(file.string());
  PreprintedRun run;
  EXPECT_EQ(CTL702PRTW(f.call(), 1, 1), "");
  const std::string described = run.recorder.describe();
  EXPECT_NE(described.find(at(16, 60, "      13 39")), std::string::npos) << described;
  EXPECT_NE(described.find(at(17, 35, "93005")), std::string::npos) << described;
  // The units print as the file gives them, "3.00".
  EXPECT_NE(described.find(at(17, 53, "3.00")), std::string::npos) << described;
  EXPECT_NE(described.find(at(17, 60, "      76 56")), std::string::npos) << described;
  // 229.68 would be 76.56 × 3; no "229" anywhere shows the charge was not multiplied.
  EXPECT_EQ(described.find("229"), std::string::npos);
}

TEST(Cms1450, StatementPeriodOnlyWhenSeventeenCharacters) {
  // A one-date period prints nothing at cells 58 and 65 (two dates print as
  // MMDDYY there, clear of each other: see the header above).
  std::string x12 = qvtest::readFile(qvtest::fixture("forms/837i_forms.x12"));
  // The RD8 value "20240101-20240105" has 17 characters; the D8 replacing it has 8.
  const std::string period = "DTP*434*RD8*20240101-20240105~";
  x12.replace(x12.find(period), period.size(), "DTP*434*D8*20240101~");
  PreprintedRun run;
  qvtest::writeFile(run.dir / "one_date.x12", x12);
  qvtest::FormsFixture f((run.dir / "one_date.x12").string());
  CTL702PRTW(f.call(), 1, 1);
  const std::string described = run.recorder.describe();
  // Row 3 and cells 58 and 65 are at(3, 58, …) and at(3, 65, …) of the header.
  EXPECT_EQ(described.find("text 3.30 58.01"), std::string::npos);
  EXPECT_EQ(described.find("text 3.30 65.01"), std::string::npos);
}

// The chooser of the CMS-1450 and ADA buttons: "Print" to the printer,
// "PDF" to the file asked for, "Image" to one picture a page in the format
// chosen, named after the file asked for.
TEST(FormChoosers, PrintPdfAndImageOfTheInstitutionalAndDentalForms) {
  registerClaimFormServices();
  listings::registerFormatChooser({});  // the choices through the scripted Ui
  std::tm day{};
  // tm_mon counts from zero, and this fixed day gives the default file names their date part.
  day.tm_year = 2026 - 1900;
  day.tm_mon = 11;
  day.tm_mday = 15;
  setEnvelopeClock([day] { return day; });
  struct Case {
    const char* name;
    const char* fixture;
    bool dental;
    int choice;       // Print 0, PDF 1, Image 2
    int imageFormat;  // BMP 0, JPG 1, TIF 2
    const char* file;  // the answer of the save picker ("" cancels)
    std::size_t printed, pdfPages, imagePages;
    const char* defaultName;
    std::vector<std::string> imageFiles;
  };
  const Case cases[] = {
      {"CMS-1450 Print", "forms/837i_forms.x12", false, 0, 0, "", 2, 0, 0, "", {}},
      {"CMS-1450 PDF", "forms/837i_forms.x12", false, 1, 0, "ub.pdf", 0, 2, 0, "CMS1450_20261215.pdf", {}},
      {"CMS-1450 PDF cancelled", "forms/837i_forms.x12", false, 1, 0, "", 0, 0, 0, "CMS1450_20261215.pdf", {}},
      {"CMS-1450 JPG", "forms/837i_forms.x12", false, 2, 1, "ub", 0, 0, 2, "CMS1450_20261215.jpg",
       {"ub.jpg", "ub_2.jpg"}},
      {"ADA Print", "listings/837d_one_claim.x12", true, 0, 0, "", 1, 0, 0, "", {}},
      {"ADA PDF", "listings/837d_one_claim.x12", true, 1, 0, "dental.pdf", 0, 1, 0, "ADAForm_20261215.pdf", {}},
      {"ADA TIF", "listings/837d_one_claim.x12", true, 2, 2, "d.tif", 0, 0, 1, "ADAForm_20261215.tif", {"d.tif"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::FormsFixture f(c.fixture);
    qvtest::TempDir dir;
    qvtest::CurrentDir here(dir.path());
    ScriptedUi ui;
    UiScope scope{ui};
    print::PageRecorder printed(1200, 1200);
    qvtest::RecordingPrinter printer(printed);
    print::PageRecorder pdf(1200, 1200);
    std::filesystem::path pdfFile;
    // The sink notes the path it is asked for and forwards the pages to a recorder, so no PDF is
    // written.
    print::registerPdfFileSink([&](const std::filesystem::path& file) -> std::unique_ptr<print::PageSink> {
      pdfFile = file;
      return std::make_unique<qvtest::ForwardingSink>(pdf);
    });
    std::vector<std::filesystem::path> imageFiles;
    std::size_t imagePages = 0;
    FormImageFormat format = FormImageFormat::Bmp;
    // The painter writes nothing: it keeps the pages, names and format it is handed and reports
    // success.
    registerFormImagePainter([&](const std::vector<print::RecordedPage>& pages, FormImageFormat f2,
                                 const std::vector<std::filesystem::path>& files, std::string&) {
      imagePages = pages.size();
      imageFiles = files;
      format = f2;
      return true;
    });
    LaunchRecorder launches;
    // Answers are queued in the order of the prompts: the output choice, the image format for
    // Image, then the save path; an empty file queues no path, so the picker cancels.
    ui.answerChoice(c.choice);
    if (c.choice == 2) ui.answerChoice(c.imageFormat);
    if (c.choice > 0 && *c.file) ui.answerText((dir / c.file).string());
    listings::ClaimListCall call = f.call();
    call.workingFolder = dir.path();
    listings::claimListServices().claimForms(c.dental ? listings::kAdaFormChooser : listings::kCms1450FormChooser,
                                             call, 1, 1);
    // Both hooks are cleared before any ASSERT can leave the loop, so no later test calls lambdas
    // that hold this iteration's locals.
    print::registerPdfFileSink({});
    registerFormImagePainter({});
    EXPECT_EQ(printed.pages().size(), c.printed);
    EXPECT_EQ(pdf.pages().size(), c.pdfPages);
    EXPECT_EQ(imagePages, c.imagePages);
    if (c.pdfPages > 0) {
      EXPECT_EQ(pdfFile, dir / c.file);
      // The document names have a blank at each end.
      EXPECT_EQ(pdf.documentName(), c.dental ? " ADA Form Printing/Preview " : " CMS-1450 Printing/Preview ");
      ASSERT_EQ(launches.launches().size(), 1u);
      // After a PDF is written it is launched, its path the launch's last argument.
      EXPECT_EQ(launches.launches()[0].back(), (dir / c.file).string());
    }
    std::vector<std::filesystem::path> expectedFiles;
    for (const std::string& name : c.imageFiles) expectedFiles.push_back(dir / name);
    EXPECT_EQ(imageFiles, expectedFiles);
    if (c.imagePages > 0) {
      EXPECT_EQ(format, static_cast<FormImageFormat>(c.imageFormat));
    }
    // The save picker's text is the proposed default path in the working folder.
    const auto saves = ui.promptsOf("save");
    if (c.choice == 0) {
      EXPECT_TRUE(saves.empty());
    } else {
      ASSERT_EQ(saves.size(), 1u);
      EXPECT_EQ(saves[0].text, (dir / c.defaultName).string());
    }
    EXPECT_TRUE(ui.promptsOf("alert").empty());
  }
  setEnvelopeClock({});
}

TEST(FormChoosers, ReplacingAFileIsAskedAndABatchRunWritesNothingAndSaysSo) {
  listings::registerFormatChooser({});
  qvtest::FormsFixture f("forms/837i_forms.x12");
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  // The file the second page of "ub.bmp" would take, with the name given a _2 suffix.
  qvtest::writeFile(dir / "ub_2.bmp", "kept");
  std::size_t painted = 0;
  registerFormImagePainter([&](const std::vector<print::RecordedPage>& pages, FormImageFormat,
                               const std::vector<std::filesystem::path>&, std::string&) {
    painted += pages.size();
    return true;
  });
  listings::ClaimListCall call = f.call();
  call.workingFolder = dir.path();
  {
    // A page's file is there already: the question, and No writes nothing.
    ScriptedUi ui;
    UiScope scope{ui};
    // Image, then BMP, then the path.
    ui.answerChoice(2);
    ui.answerChoice(0);
    ui.answerText((dir / "ub.bmp").string());
    // One existing page file is enough to ask; No paints neither page.
    ui.answerNo();
    chooseCms1450Output(call, 1, 1);
    ASSERT_EQ(ui.promptsOf("yesno").size(), 1u);
    EXPECT_NE(ui.promptsOf("yesno")[0].text.find("ub_2.bmp"), std::string::npos);
    EXPECT_EQ(painted, 0u);
    // Yes writes both pages.
    ui.answerChoice(2);
    ui.answerChoice(0);
    ui.answerText((dir / "ub.bmp").string());
    // Yes paints both pages, the earlier No having painted none.
    ui.answerYes();
    chooseCms1450Output(call, 1, 1);
    EXPECT_EQ(painted, 2u);
  }
  {
    // A batch run: the pickers cancel, nothing is written, the log says so.
    std::ostringstream err;
    BatchUi batch(&err);
    std::vector<std::string> logged;
    batch.setLogSink([&](const std::string& line) { logged.push_back(line); });
    UiScope scope{batch};
    // The Parsing run mode makes this a batch run; it is set back before the checks so a failure
    // cannot leave it set.
    state().RunMode = qv::RunMode::Parsing;
    painted = 0;
    LaunchRecorder launches;
    EXPECT_EQ(CTL702PRTO(call, 1, 1), "");
    CTL702PRTM(call, 1, 1);
    state().RunMode = qv::RunMode::Interactive;
    EXPECT_EQ(painted, 0u);
    EXPECT_TRUE(launches.launches().empty());
    // The two calls log at least two lines between them, and every one names the batch run.
    ASSERT_GE(logged.size(), 2u);
    for (const std::string& line : logged) EXPECT_NE(line.find("batch run"), std::string::npos) << line;
  }
  registerFormImagePainter({});
  // The existing page file still holds its text after the refusal and both batch calls.
  EXPECT_EQ(qvtest::readFile(dir / "ub_2.bmp"), "kept");
}

TEST(AdaForm, DentalLinesMarksAndTaxIdLine) {
  qvtest::FormsFixture f("listings/837d_one_claim.x12");
  PreprintedRun run;
  // The lines of the page are indexed from zero: text[11] is the form's twelfth line.
  const std::vector<std::string> text = claimFormText(f.claims(), FormPage{1, 1, 1}, ClaimFormKind::Ada);
  // A child patient: the sex mark comes from the subscriber's DMG (none
  // here), so nothing at 38 or 41; the slots read the dental lines.
  EXPECT_EQ(text[11], "RIVER, TIM                    02 02 12            RIVER, ROSE");
  // Columns 30 to 48 of this line are not checked.
  EXPECT_EQ(text[45].substr(0, 30), "01 10 24           11    D2391");
  EXPECT_EQ(text[45].substr(49), "130");
  EXPECT_EQ(text[47].substr(25, 5), "D0120");
  EXPECT_EQ(text[47].substr(49), "50.00");
  // With an XX identifier no mark stands before DC1; the next test shows the marks that 24 and 34
  // give.
  EXPECT_EQ(text[57], "                        DC1                          180");
  EXPECT_EQ(text[61], "                                                  WESTON CT 06880");
  // Through the printer: one page, the ADA notice and job.
  EXPECT_EQ(CTL702PRTX(f.call(), 1, 1), "");
  EXPECT_EQ(run.recorder.documentName(), " ADA Form Printing/Preview ");
  EXPECT_EQ(run.recorder.pages().size(), 1u);
  EXPECT_EQ(run.ui.promptsOf("notice").at(0).text, "ADA Form Printing/Preview");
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
    // 13 is the length of "XX*1444444444".
    changed.replace(changed.find("XX*1444444444"), 13, c.billingId);
    // The subscriber's DMG: male, so the mark stands at 38.
    changed.replace(changed.find("NM1*PR*2*WEST"), 0, "DMG*D8*19800101*M~");
    qvtest::TempDir dir;
    qvtest::writeFile(dir / "ada.x12", changed);
    qvtest::FormsFixture f((dir / "ada.x12").string());
    const std::vector<std::string> text = claimFormText(f.claims(), FormPage{1, 1, 1}, ClaimFormKind::Ada);
    EXPECT_EQ(text[57], c.line58);
    // The sex mark follows the date directly, at column 38.
    EXPECT_EQ(text[11].substr(30, 9), "02 02 12X");
  }
}

TEST(PasteDialog, ContinueWritesTheTextAndTheNameComesBackEitherWay) {
  registerPasteDialog({});
  qvtest::TempDir dir;
  const std::string name = (dir / "pasted").string();
  // The name plus ".tmp" comes back with or without a dialog; only the dialog's text is written.
  EXPECT_EQ(CTL702PRTQ(name), name + ".tmp");  // no dialog: nothing written
  EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));
  registerPasteDialog([] { return std::optional<std::string>("ISA*00~"); });
  EXPECT_EQ(CTL702PRTQ(name), name + ".tmp");
  EXPECT_EQ(qvtest::readFile(name + ".tmp"), "ISA*00~");
  registerPasteDialog([] { return std::optional<std::string>(); });
  // The file is removed so the empty answer's check covers that call alone.
  std::filesystem::remove(name + ".tmp");
  EXPECT_EQ(CTL702PRTQ(name), name + ".tmp");
  EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));
  // The dialog is cleared so later tests see no dialog.
  registerPasteDialog({});
}

}  // namespace
