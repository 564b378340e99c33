#include "forms/form_printer.h"

#include <filesystem>
#include <memory>

#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv::forms {

namespace {

// At 300 dots per inch a line is 3300 / 66 = 50 dots high and a cell 2550 / 85 = 30 dots wide.
constexpr int kFormLines = 66;
constexpr int kFormCells = 85;
// form.cfg offsets count 1/300 inch.
constexpr double kOffsetUnitsPerInch = 300;
// Every form prints in the fixed-pitch face of the line reports, whatever
// family the font letter names: a proportional face cannot keep a value's
// characters in the form's cells.
constexpr const char* kFormFamily = "Courier New";

}  // namespace

FormGrid formGrid(double dotsPerInchX, double dotsPerInchY, const FormConfig& config, const FormFont& font) {
  FormGrid form;
  print::PrintGrid& g = form.grid;
  g.orientation = print::PageOrientation::Portrait;
  g.heightUnit = dotsPerInchY * 11;
  g.widthUnit = dotsPerInchX * 8.5;
  g.lineHeight = g.heightUnit / kFormLines;
  g.columnWidth = g.widthUnit / kFormCells;
  g.font.family = kFormFamily;
  // Points become device dots: 10 points at 300 dpi give a height of about 41.7 dots, while the
  // width is pinned to one cell.
  g.font.height = font.points * dotsPerInchY / 72.0;
  g.font.width = g.columnWidth;
  g.fitToPaper = false;
  const double offsetDown = config.verticalOffset() * dotsPerInchY / kOffsetUnitsPerInch;
  const double offsetRight = config.horizontalOffset() * dotsPerInchX / kOffsetUnitsPerInch;
  // An offset of 30 units at 300 dpi is 30 dots, 30 / 50 = 0.6 line, so the origin row becomes
  // 0.9.
  form.originRow = 0.3 + offsetDown / g.lineHeight;
  form.originColumn = 0.01 + offsetRight / g.columnWidth;
  return form;
}

void printFormLine(print::PageSink& sink, double column, double row, double step, std::string_view text,
                   const print::PrintFont& font) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Blanks are skipped, not printed, so each word is placed from its own index: "AB  CD" puts
    // "CD" at column + 4 × step, whatever width the font gave "AB".
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // find gives npos when no blank follows, and min turns that into the text's end.
    const std::size_t end = std::min(text.find(' ', i), text.size());
    sink.text(row, column + static_cast<double>(i) * step, font, std::string(text.substr(i, end - i)));
    i = end;
  }
}

FormFont formFontOfRun(const FormRun& run) {
  // Only the size of the font is used; the grid always prints in kFormFamily.
  return formFontOf(formFlag(readFormFlags(kPrintedFormFlags), 29), run.form.fallbackPoints);
}

void drawFormDocument(print::PageSink& sink, const FormRun& run, const FormConfig& config) {
  const FormGrid grid = formGrid(sink.dotsPerInchX(), sink.dotsPerInchY(), config, formFontOfRun(run));
  // A picture of the blank form that the user keeps in the current folder
  // takes the place of the one drawn here.
  std::filesystem::path pictureFile;
  if (config.printsPicture() && !run.form.pictureFile.empty()) {
    pictureFile = findIgnoringCase(std::filesystem::current_path(), run.form.pictureFile);
    // A name that finds no regular file is dropped, so the drawn outline is used instead.
    if (!isRegularFile(pictureFile)) pictureFile.clear();
  }
  sink.beginDocument(" " + run.form.name + " Printing/Preview ");
  for (const FormPage& page : run.pages) {
    sink.beginPage(grid.grid);
    // The picture goes first so that the values print over it.
    if (!pictureFile.empty()) sink.image(kFormPictureCells, pictureFile);
    else if (config.printsPicture()) drawFormPicture(sink, formPicture(run.form.picture), grid.grid);
    run.draw(sink, grid, page);
    sink.endPage();
  }
}

std::string printFormRun(const FormRun& run) {
  std::unique_ptr<print::PageSink> sink = print::makePrinterSink();
  // A zero resolution would give a zero line height, which formGrid then divides by.
  if (!sink || sink->dotsPerInchY() <= 0 || sink->dotsPerInchX() <= 0) {
    ui().alert(kNoPrinterText);
    return kNoPrinterResult;
  }
  ui().noticeInPassing(kPrintingNoticeTitle, run.form.name + " Printing/Preview", 2000);
  drawFormDocument(*sink, run, formConfigOrDefaults(std::filesystem::current_path()));
  std::string error;
  // A failed end only shows an alert; the result is still "".
  if (!sink->endDocument(error)) ui().alert(error);
  return "";
}

FormRun claimFormRun(const FormClaims& claims, int first, int last, ClaimFormKind kind) {
  const bool ada = kind == ClaimFormKind::Ada;
  FormRun run;
  run.form = ada ? PrintedForm{"ADA Form", "A1588.V7X", FormPictureKind::Ada, 10}
                 : PrintedForm{"CMS-1500", "A1585.V7X", FormPictureKind::Cms1500, 10};
  // The claim's rows are cut once for its page count and all its pages.
  auto memos = std::make_shared<claims::ClaimMemoCache>();
  // The same cache is handed to formPages and held by the drawer's shared pointer, so it lasts as
  // long as the run.
  run.pages = formPages(claims, first, last, countedServiceField(kind), kServiceSlotsPerPage, memos.get());
  run.draw = [&claims, kind, memos](print::PageSink& sink, const FormGrid& grid, const FormPage& page) {
    const auto rows = memos->use(claims.table, claims.starts, page.claim);
    const std::vector<std::string> text = claimFormText(claims, page, kind, FormTextUse::PrintedForm);
    for (int line = 4; line <= 64; ++line)
      printFormLine(sink, grid.originColumn, grid.originRow + (line - 4), 1.0,
                    text[static_cast<std::size_t>(line - 1)], grid.grid.font);
  };
  return run;
}

std::string printClaimForms(const FormClaims& claims, int first, int last, ClaimFormKind kind) {
  return printFormRun(claimFormRun(claims, first, last, kind));
}

}  // namespace qv::forms
