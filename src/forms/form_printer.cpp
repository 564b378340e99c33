#include "forms/form_printer.h"

#include <filesystem>
#include <memory>

#include "forms/form_settings.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv::forms {

namespace {

constexpr int kFormLines = 66;
constexpr int kFormCells = 85;
// form.cfg offsets count 1/300 inch.
constexpr double kOffsetUnitsPerInch = 300;
// The picture of the blank form covers 80 cells and 62 lines from the
// sheet's corner; it does not move with the offsets.
constexpr print::CellRect kPictureCells{0, 0, 62, 80};

}  // namespace

FormGrid formGrid(double dotsPerInchX, double dotsPerInchY, const FormConfig& config, const print::PrintFont& font) {
  FormGrid form;
  print::PrintGrid& g = form.grid;
  g.orientation = print::PageOrientation::Portrait;
  g.heightUnit = dotsPerInchY * 11;
  g.widthUnit = dotsPerInchX * 8.5;
  g.lineHeight = g.heightUnit / kFormLines;
  g.columnWidth = g.widthUnit / kFormCells;
  g.font = font;
  g.fitToPaper = false;
  const double offsetDown = config.verticalOffset() * dotsPerInchY / kOffsetUnitsPerInch;
  const double offsetRight = config.horizontalOffset() * dotsPerInchX / kOffsetUnitsPerInch;
  form.originRow = 0.3 + offsetDown / g.lineHeight;
  form.originColumn = 0.01 + offsetRight / g.columnWidth;
  return form;
}

void printFormLine(print::PageSink& sink, double column, double row, double step, std::string_view text,
                   const print::PrintFont& font) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    sink.text(row, column + static_cast<double>(i) * step, font, std::string(1, text[i]));
  }
}

std::string printFormPages(const PrintedForm& form, const std::vector<FormPage>& pages, const FormPageDrawer& draw) {
  const FormFont font = formFontOf(formFlag(readFormFlags(kPrintedFormFlags), 29), form.fallbackPoints);
  const FormConfig config = formConfigOrDefaults(std::filesystem::current_path());
  std::unique_ptr<print::PageSink> sink = print::makePrinterSink();
  if (!sink || sink->dotsPerInchY() <= 0 || sink->dotsPerInchX() <= 0) {
    ui().alert(kNoPrinterText);
    return kNoPrinterResult;
  }
  const FormGrid grid = formGrid(sink->dotsPerInchX(), sink->dotsPerInchY(), config,
                                 printFontOf(font, sink->dotsPerInchY()));
  std::filesystem::path picture;
  if (config.printsPicture()) {
    picture = findIgnoringCase(std::filesystem::current_path(), form.pictureFile);
    if (!isRegularFile(picture)) {
      ui().alert("The form picture " + form.pictureFile + " was not found in the current folder; the " + form.name +
                 " forms print without it.");
      picture.clear();
    }
  }
  ui().noticeInPassing(kPrintingNoticeTitle, form.name + " Printing/Preview", 2000);
  sink->beginDocument(" " + form.name + " Printing/Preview ");
  for (const FormPage& page : pages) {
    sink->beginPage(grid.grid);
    if (!picture.empty()) sink->image(kPictureCells, picture);
    draw(*sink, grid, page);
    sink->endPage();
  }
  std::string error;
  if (!sink->endDocument(error)) ui().alert(error);
  return "";
}

std::string printClaimForms(const FormClaims& claims, int first, int last, ClaimFormKind kind) {
  const bool ada = kind == ClaimFormKind::Ada;
  const PrintedForm form{ada ? "ADA Form" : "CMS-1500", ada ? "A1588.V7X" : "A1585.V7X", 10};
  const std::vector<FormPage> pages =
      formPages(claims, first, last, countedServiceField(kind), kServiceSlotsPerPage);
  return printFormPages(form, pages, [&](print::PageSink& sink, const FormGrid& grid, const FormPage& page) {
    const std::vector<std::string> text = claimFormText(claims, page, kind);
    for (int line = 4; line <= 64; ++line)
      printFormLine(sink, grid.originColumn, grid.originRow + (line - 4), 1.0,
                    text[static_cast<std::size_t>(line - 1)], grid.grid.font);
  });
}

}  // namespace qv::forms
