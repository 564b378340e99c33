// The claim forms as the user reaches them: "Form Control" of the set-3
// chooser opens "Form Alignment Offset"; the claim list's modes 106 and 107
// render the text pages and the PDF file asked for (read back with
// pdftotext); the form images are 712 × 920 pictures of the printed pages,
// one file a page in the format chosen; the printed form with the
// program's own picture, rendered, has its values inside the boxes; the
// claim data dialog's "CMS-1500" and "ADA Form" print their own claim.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPushButton>
#include <array>
#include <cstdio>

#include "base/state.h"
#include "forms/claim_form_services.h"
#include "forms/entry_points.h"
#include "forms/form_pictures.h"
#include "forms/screens/form_screens.h"
#include "forms/forms_fixture.h"
#include "listings/common/claim_list_services.h"
#include "listings/entry_points.h"
#include "listings/screens/listing_screens.h"
#include "platform/files/files.h"
#include "platform/kit/launcher.h"
#include "platform/kit/scripted_ui.h"
#include "print/screens/print_sinks.h"
#include "print/print_test_support.h"
#include "viewer/modal_script.h"

namespace {

using namespace qv;
using namespace qv::forms;

void click(QWidget* dialog, const char* caption) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == QString::fromUtf8(caption)) return b->click();
  ADD_FAILURE() << "no button " << caption;
}

using qvtest::commandOutput;

// Saves a picture of the widget when QV_SCREENSHOT_DIR names a folder.
void saveShot(QWidget* w, const char* name) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  if (!out || !*out) return;
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(QString::fromStdString(std::string(out) + "/" + name + ".png")));
}

void closeWindow(const char* name) {
  if (QWidget* w = qvtest::ModalScript::visibleWindow(name)) w->close();
  QApplication::processEvents();
}

TEST(FormScreens, FormControlOpensTheAlignmentDialogAndItsButtonsWriteFormCfg) {
  listings::registerListingScreens();
  registerFormScreens();
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "form.cfg",
                    "<ARTSWITCH>OFF</ARTSWITCH><FORMREVISION>0805</FORMREVISION><VERTICAL>  3</VERTICAL>"
                    "<HORIZONTAL>  0</HORIZONTAL>\x1A");
  qvtest::CurrentDir here(dir.path());
  std::vector<std::string> labels;
  std::string shownVertical;
  // The alignment dialog opens inside the chooser's step: a timer of its
  // own finds it there.
  auto alignment = [&](QWidget* d) {
    saveShot(d, "forms_alignment_dialog");
    EXPECT_EQ(d->windowTitle(), "Form Alignment Offset");
    for (QLabel* l : d->findChildren<QLabel*>()) labels.push_back(l->text().toStdString());
    auto* vertical = d->findChild<QLineEdit*>("overtical");
    auto* horizontal = d->findChild<QLineEdit*>("ohorizontal");
    ASSERT_TRUE(vertical && horizontal);
    shownVertical = vertical->text().toStdString();
    vertical->setText("5");
    horizontal->setText("12");
    click(d, "Use Preprinted Forms");
  };
  qvtest::ModalScript script;
  script.then("CTLD70217", [&](QWidget* chooser) {
    saveShot(chooser, "forms_chooser_set3");
    qvtest::ModalScript inner;
    inner.then("CTL702PRTK", alignment);
    click(chooser, "Form Control");  // runs the alignment dialog until the inner step closes it
    click(chooser, "Cancel");
  });
  EXPECT_EQ(listings::chooseFormat(listings::FormatButtonSet::ClaimForm), listings::FormatChoice::None);
  EXPECT_EQ(shownVertical, "3");
  EXPECT_EQ(labels, (std::vector<std::string>{"Height offset in pixels:", " Width offset in pixels:",
                                              "Currently set to print on perprinted forms"}));
  EXPECT_EQ(qvtest::readFile(dir / "form.cfg"),
            "<ARTSWITCH>OFF</ARTSWITCH><FORMREVISION>0805</FORMREVISION><VERTICAL>  5</VERTICAL>"
            "<HORIZONTAL> 12</HORIZONTAL>\x1A");
}

TEST(FormScreens, PasteDialogWritesTheBoxOnContinue) {
  registerFormScreens();
  qvtest::TempDir dir;
  const std::string name = (dir / "pasted").string();
  qvtest::ModalScript script;
  script.then("CTL702PRTQ", [&](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Paste and Load X12 File");
    EXPECT_EQ(d->size(), QSize(640, 480));
    d->findChild<QPlainTextEdit*>("otext")->setPlainText("ISA*00*~GS*HC~");
    click(d, "Continue");
  });
  script.then("CTL702PRTQ", [&](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
  EXPECT_EQ(CTL702PRTQ(name), name + ".tmp");
  EXPECT_EQ(qvtest::readFile(name + ".tmp"), "ISA*00*~GS*HC~");
  std::filesystem::remove(name + ".tmp");
  EXPECT_EQ(CTL702PRTQ(name), name + ".tmp");  // closed: nothing written
  EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));
}

TEST(FormScreens, ClaimListModesRenderTheTextPagesAndThePdfWithoutAWindow) {
  registerFormScreens();
  listings::registerListingScreens();
  registerFormScreens();  // the forms slot after the list's own services
  qvtest::FormsFixture f;
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  ScriptedUi ui;
  UiScope scope{ui};
  LaunchRecorder launches;
  listings::ClaimListCall call = f.call();
  call.mode = static_cast<ViewerOutputMode>(106);
  EXPECT_EQ(listings::CTLD70206(call), qvtest::readFile(qvtest::fixture("forms/837p_forms.pages72.txt")));
  call.mode = static_cast<ViewerOutputMode>(107);
  const std::filesystem::path pdf = dir / "claims.pdf";
  ui.answerText(pdf.string());
  EXPECT_EQ(listings::CTLD70206(call), "");
  ASSERT_TRUE(isRegularFile(pdf));
  EXPECT_FALSE(isRegularFile(dir / "test.pdf"));
  ASSERT_EQ(launches.launches().size(), 1u);
  EXPECT_EQ(launches.launches()[0].back(), pdf.string());
  const std::string info = commandOutput("pdfinfo '" + pdf.string() + "'");
  EXPECT_NE(info.find("Pages:           5\n"), std::string::npos) << info;
  // The payer, the insured and a service line at their places on page 4
  // (claim 2): line 4 at 40 points, the other lines at 20 points, 6-point
  // Courier (3.6 points a character).
  const std::string page4 =
      commandOutput("pdftotext -layout -f 4 -l 4 '" + pdf.string() + "' -");
  EXPECT_NE(page4.find("RIVER PLAN"), std::string::npos) << page4;
  EXPECT_NE(page4.find("77 LONG AVE"), std::string::npos);
  EXPECT_NE(page4.find("99213"), std::string::npos);
  const std::string bbox = commandOutput("pdftotext -bbox -f 4 -l 4 '" + pdf.string() + "' -");
  auto xOf = [&](const std::string& word) { return qvtest::wordStartX(bbox, word + "<"); };
  const double cell = 3.6;
  EXPECT_NEAR(xOf("RIVER"), 40 + 35 * cell, 1.0);
  EXPECT_NEAR(xOf("99213"), 20 + 25 * cell, 1.0);
  EXPECT_NEAR(xOf("C200"), 20 + 50 * cell, 1.0);
}

TEST(FormScreens, PdfThatCannotBeOpenedSaysCreatedAndAFailedWriteSaysSo) {
  listings::registerListingScreens();
  qvtest::FormsFixture f;
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  {
    ScriptedUi ui;
    UiScope scope{ui};
    LaunchRecorder launches;
    launches.failWith("no program opens PDF files");
    ui.answerText((dir / "claim2.pdf").string());
    CTL702PRTM(f.call(), 2, 2);
    ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
    EXPECT_EQ(ui.promptsOf("alert")[0].text, "claim2.pdf  Created");
  }
  {
    std::filesystem::create_directory(dir / "folder.pdf");  // nothing can be written there
    ScriptedUi ui;
    UiScope scope{ui};
    LaunchRecorder launches;
    ui.answerText((dir / "folder.pdf").string());
    ui.answerYes();  // it is there: replace it
    CTL702PRTM(f.call(), 2, 2);
    ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
    EXPECT_TRUE(ui.promptsOf("alert")[0].text.starts_with("folder.pdf cannot be written")) << ui.promptsOf("alert")[0].text;
    EXPECT_TRUE(launches.launches().empty());
  }
}

// Dark pixels in a rectangle of a picture.
bool darkIn(const QImage& image, double left, double top, double right, double bottom) {
  for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y)
    for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x)
      if (qGray(image.pixel(x, y)) < 128) return true;
  return false;
}

TEST(FormScreens, ImagesAre712By920PicturesOfThePrintedPagesOneFileAPageInTheChosenFormat) {
  registerFormScreens();
  listings::registerFormatChooser({});  // the picture format through the scripted Ui
  qvtest::FormsFixture f;
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "form.cfg", "<ARTSWITCH>OFF</ARTSWITCH>");
  qvtest::CurrentDir here(dir.path());
  ScriptedUi ui;
  UiScope scope{ui};
  struct Case {
    int choice;
    const char* extension;
    const char* described;  // what file(1) says
  };
  for (const Case& c : {Case{2, "tif", "TIFF image data"}, Case{1, "jpg", "JPEG image data"},
                        Case{0, "bmp", "PC bitmap"}}) {
    SCOPED_TRACE(c.extension);
    const std::string ext = c.extension;
    ui.answerChoice(c.choice);
    ui.answerText((dir / ("claim1." + ext)).string());
    EXPECT_EQ(CTL702PRTO(f.call(), 1, 1), "");  // claim 1: three pages
    for (const std::string& name : {"claim1." + ext, "claim1_2." + ext, "claim1_3." + ext}) {
      SCOPED_TRACE(name);
      const QImage image(QString::fromStdString((dir / name).string()));
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(image.width(), 712);
      EXPECT_EQ(image.height(), 920);
    }
    EXPECT_FALSE(isRegularFile(dir / ("claim1_4." + ext)));
    const std::string described = commandOutput("file '" + (dir / ("claim1." + ext)).string() + "'");
    EXPECT_NE(described.find(c.described), std::string::npos) << described;
    closeWindow("test");
  }
  // Only the chosen format: nothing else was written, no test.* files.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file() ? 1u : 0u;
  EXPECT_EQ(files, 1u + 9u);  // form.cfg and three pages in three formats
  EXPECT_FALSE(isRegularFile(dir / "test.bmp"));
  // The page as printed: the payer's name (line 4) starts in cell 35 from
  // the sheet's origin (1/8 inch in) and the first line's row (0.3 down).
  const QImage image(QString::fromStdString((dir / "claim1.bmp").string()));
  const double dpi = 712 / 8.5, cell = 712 / 85.0, line = 920 / 66.0, origin = dpi / 8;
  const double top = origin + 0.3 * line, bottom = top + 10 * (920 / 11.0) / 72;
  EXPECT_TRUE(darkIn(image, origin + 35.01 * cell, top, origin + 36 * cell, bottom));
  EXPECT_FALSE(darkIn(image, origin + 33 * cell, top, origin + 35 * cell, bottom));
  // A second run asks before replacing; No leaves the files alone.
  const auto before = std::filesystem::last_write_time(dir / "claim1_2.bmp");
  ui.answerChoice(0);
  ui.answerText((dir / "claim1.bmp").string());
  ui.answerNo();
  EXPECT_EQ(CTL702PRTO(f.call(), 1, 1), "");
  ASSERT_FALSE(ui.promptsOf("yesno").empty());
  EXPECT_EQ(ui.promptsOf("yesno").back().title, "Overwrite File?");
  EXPECT_EQ(std::filesystem::last_write_time(dir / "claim1_2.bmp"), before);
  // Cancel in the format chooser or the file picker writes nothing.
  ui.answerCancel();
  EXPECT_EQ(CTL702PRTO(f.call(), 1, 1), "");
  ui.answerChoice(0);
  ui.answerCancel();
  EXPECT_EQ(CTL702PRTO(f.call(), 1, 1), "");
  std::size_t after = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) after += entry.is_regular_file() ? 1u : 0u;
  EXPECT_EQ(after, files);
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

TEST(FormScreens, ClaimDataCms1500PrintsItsOwnClaimAndTheListButtonAsksForTheOutput) {
  registerFormScreens();
  qvtest::FormsFixture f;
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  ScriptedUi ui;
  UiScope scope{ui};
  print::PageRecorder recorder(1200, 1200);
  qvtest::RecordingPrinter printer(recorder);
  listings::ClaimListServices& services = listings::claimListServices();
  ASSERT_TRUE(services.claimForms);
  EXPECT_EQ(services.claimForms(105, f.call(), 2, 2), "");
  EXPECT_EQ(recorder.pages().size(), 1u);
  EXPECT_EQ(ui.promptsOf("choose").size(), 0u);
  // The chooser (0): "Print" prints claims first..last.
  listings::registerFormatChooser({});
  ui.answerChoice(0);
  services.claimForms(0, f.call(), 1, 3);
  EXPECT_EQ(recorder.pages().size(), 6u);
}

TEST(FormScreens, PrintedFormOverAPictureInAPdfPutsTheTextInItsCells) {
  qvtest::FormsFixture f;
  qvtest::TempDir dir;
  // A test picture of the blank form: a frame and a box every 10 cells.
  QImage picture(800, 620, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    QPainter p(&picture);
    p.setPen(QPen(Qt::red, 2));
    p.drawRect(1, 1, 797, 617);
    for (int x = 0; x < 800; x += 100) p.drawLine(x, 0, x, 620);
  }
  ASSERT_TRUE(picture.save(QString::fromStdString((dir / "A1585.V7X").string()), "PNG"));
  qvtest::CurrentDir here(dir.path());
  ScriptedUi ui;
  UiScope scope{ui};
  const std::filesystem::path pdf = dir / "form.pdf";
  print::registerPrinterSink([&] { return std::make_unique<print::PdfFileSink>(pdf); });
  EXPECT_EQ(CTL702PRTI(f.call(), 2, 2), "");
  print::registerPrinterSink({});
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  // The word that begins the value gives its left edge.
  const std::string bbox = commandOutput("pdftotext -bbox '" + pdf.string() + "' -");
  auto xOf = [&](const std::string& start) { return qvtest::wordStartX(bbox, start); };
  // Cell k starts 1/8 inch (the page origin) + (0.01 + k) tenths of an inch
  // from the paper's edge.
  auto cellX = [](double k) { return (0.125 + (0.01 + k) * 0.1) * 72; };
  EXPECT_NEAR(xOf("R"), cellX(35), 1.5);  // line 4 is the first line
  EXPECT_NEAR(xOf("C2"), cellX(50), 1.5);
  EXPECT_NEAR(xOf("99"), cellX(25), 1.5);
  if (const char* out = std::getenv("QV_SCREENSHOT_DIR"); out && *out)
    commandOutput("pdftoppm -r 60 -png -f 1 -l 1 '" + pdf.string() + "' '" + std::string(out) + "/forms_cms1500_pdf'");
}

// The words of `pdftotext -bbox` output: text and box in points.
struct PdfWord {
  std::string text;
  double xMin, yMin, xMax, yMax;
};
std::vector<PdfWord> pdfWords(const std::string& bbox) {
  std::vector<PdfWord> words;
  for (std::size_t at = bbox.find("<word "); at != std::string::npos; at = bbox.find("<word ", at + 1)) {
    auto number = [&](const char* name) {
      const std::size_t p = bbox.find(std::string(name) + "=\"", at);
      return std::stod(bbox.substr(p + std::string(name).size() + 2));
    };
    const std::size_t open = bbox.find('>', at) + 1;
    words.push_back({bbox.substr(open, bbox.find('<', open) - open), number("xMin"), number("yMin"), number("xMax"),
                     number("yMax")});
  }
  return words;
}

TEST(FormScreens, RenderedFormsWithTheProgramsPictureHaveEveryValueInsideItsBox) {
  // The three forms printed to PDF files with their drawn pictures (no
  // picture file, no form.cfg); read back, every word in the values' type
  // (taller than the captions) lies inside one of the picture's boxes.
  struct Case {
    const char* fixture;
    FormPictureKind picture;
    const char* shot;
  };
  const Case cases[] = {{"forms/837p_forms.x12", FormPictureKind::Cms1500, "forms_cms1500_drawn"},
                        {"forms/837i_forms.x12", FormPictureKind::Cms1450, "forms_cms1450_drawn"},
                        {"listings/837d_one_claim.x12", FormPictureKind::Ada, "forms_ada_drawn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    qvtest::FormsFixture f(c.fixture);
    qvtest::TempDir dir;
    qvtest::CurrentDir here(dir.path());
    ScriptedUi ui;
    UiScope scope{ui};
    const std::filesystem::path pdf = dir / "form.pdf";
    print::registerPrinterSink([&] { return std::make_unique<print::PdfFileSink>(pdf); });
    if (c.picture == FormPictureKind::Cms1500) CTL702PRTI(f.call(), 1, 3);
    else if (c.picture == FormPictureKind::Cms1450) CTL702PRTW(f.call(), 1, 1);
    else CTL702PRTX(f.call(), 1, 1);
    print::registerPrinterSink({});
    EXPECT_TRUE(ui.promptsOf("alert").empty());
    // Boxes in points: the sheet's origin 1/8 inch in, cells of 0.1 inch,
    // lines of 1/6 inch.
    std::vector<std::array<double, 4>> boxes;
    for (const FormBox& box : formPicture(c.picture).boxes)
      boxes.push_back({(0.125 + box.cells.left * 0.1) * 72, (0.125 + box.cells.top / 6) * 72,
                       (0.125 + box.cells.right * 0.1) * 72, (0.125 + box.cells.bottom / 6) * 72});
    std::size_t values = 0;
    for (const PdfWord& w : pdfWords(commandOutput("pdftotext -bbox '" + pdf.string() + "' -"))) {
      if (w.yMax - w.yMin < 8) continue;  // a caption
      ++values;
      bool inside = false;
      for (const auto& b : boxes)
        inside = inside || (b[0] <= w.xMin + 0.5 && b[1] <= w.yMin + 0.5 && b[2] >= w.xMax - 0.5 && b[3] >= w.yMax - 0.5);
      EXPECT_TRUE(inside) << w.text << " at " << w.xMin << "," << w.yMin << " - " << w.xMax << "," << w.yMax;
    }
    EXPECT_GT(values, 20u);
    if (const char* out = std::getenv("QV_SCREENSHOT_DIR"); out && *out)
      commandOutput("pdftoppm -r 100 -png -f 1 -l 1 '" + pdf.string() + "' '" + std::string(out) + "/" + c.shot + "'");
  }
}

TEST(FormScreens, ClaimListButtonsReachTheForms) {
  listings::registerListingScreens();
  registerFormScreens();
  listings::registerFormatChooser({});  // choices through the scripted Ui
  state().RunMode = qv::RunMode::Interactive;
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  ScriptedUi ui;
  UiScope scope{ui};
  print::PageRecorder recorder(1200, 1200);
  qvtest::RecordingPrinter printer(recorder);
  auto button = [](QWidget* window, const char* caption) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
      if (b->text() == QString::fromUtf8(caption)) return b;
    return static_cast<QPushButton*>(nullptr);
  };
  {
    // Institutional claims: "CMS-1450", whose "Print" prints both pages.
    qvtest::FormsFixture f("forms/837i_forms.x12");
    listings::ClaimListCall call = f.call();
    call.mode = ViewerOutputMode::Test;
    EXPECT_EQ(listings::CTLD70206(call), "");
    QWidget* list = qvtest::ModalScript::visibleWindow("CTLD70206");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(button(list, "CMS-1500"), nullptr);
    ASSERT_NE(button(list, "CMS-1450"), nullptr);
    saveShot(list, "forms_claim_list_cms1450");
    ui.answerChoice(0);
    button(list, "CMS-1450")->click();
    EXPECT_EQ(recorder.pages().size(), 2u);
    EXPECT_EQ(recorder.documentName(), " CMS-1450 Printing/Preview ");
    list->close();
    QApplication::processEvents();
  }
  {
    // Professional claims: the list's "CMS-1500" asks for the output; the
    // claim data dialog's prints its own claim at once.
    qvtest::FormsFixture f;
    listings::ClaimListCall call = f.call();
    call.mode = ViewerOutputMode::Test;
    listings::CTLD70206(call);
    QWidget* list = qvtest::ModalScript::visibleWindow("CTLD70206");
    ASSERT_NE(list, nullptr);
    ui.answerChoice(0);
    button(list, "CMS-1500")->click();
    EXPECT_EQ(recorder.pages().size(), 2u + 5u);
    button(list, "Select")->click();
    QWidget* data = qvtest::ModalScript::visibleWindow("CTLD70203");
    ASSERT_NE(data, nullptr);
    const std::size_t choicesBefore = ui.promptsOf("choose").size();
    button(data, "CMS-1500")->click();
    EXPECT_EQ(recorder.pages().size(), 2u + 5u + 3u);  // claim 1: three pages
    EXPECT_EQ(ui.promptsOf("choose").size(), choicesBefore);
    data->close();
    list->close();
    QApplication::processEvents();
  }
  {
    // Dental claims: the list's "ADA Form" asks for the output; the claim
    // data dialog's prints its own claim at once.
    qvtest::FormsFixture f("listings/837d_one_claim.x12");
    listings::ClaimListCall call = f.call();
    call.mode = ViewerOutputMode::Test;
    listings::CTLD70206(call);
    QWidget* list = qvtest::ModalScript::visibleWindow("CTLD70206");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(button(list, "CMS-1500"), nullptr);
    ASSERT_NE(button(list, "ADA Form"), nullptr);
    saveShot(list, "forms_claim_list_ada");
    const std::size_t before = recorder.pages().size();
    ui.answerChoice(0);
    button(list, "ADA Form")->click();
    EXPECT_EQ(recorder.pages().size(), before + 1);
    EXPECT_EQ(recorder.documentName(), " ADA Form Printing/Preview ");
    button(list, "Select")->click();
    QWidget* data = qvtest::ModalScript::visibleWindow("CTLD70203");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(button(data, "ADA Form"), nullptr);
    EXPECT_EQ(button(data, "CMS-1500"), nullptr);
    const std::size_t choicesBefore = ui.promptsOf("choose").size();
    button(data, "ADA Form")->click();
    EXPECT_EQ(recorder.pages().size(), before + 2);
    EXPECT_EQ(ui.promptsOf("choose").size(), choicesBefore);
    data->close();
    list->close();
    QApplication::processEvents();
  }
}

}  // namespace
