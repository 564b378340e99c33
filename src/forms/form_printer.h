// The printed claim forms: the values of a form page in their cells of a
// 66 × 85 grid on the 8.5 × 11 inch sheet, in a fixed-pitch font fitted to
// the cells, over the picture of the blank form when form.cfg says so,
// sent to the default printer (its preview).
//
//   std::string result = printClaimForms(claims, 1, n, ClaimFormKind::Cms1500);   // "" or "ERROR PLEN=0"
//
// Alignment comes from form.cfg of the current folder (form_config.h), the
// type size from position 29 of the form letters (form_settings.h), the
// picture from form_pictures.h (or a picture file of the current folder).
// The same pages go to PDF files and images (form_outputs.h).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/claim_form_text.h"
#include "forms/form_config.h"
#include "forms/form_pictures.h"
#include "forms/form_settings.h"
#include "print/page_sink.h"

namespace qv::forms {

inline constexpr const char* kNoPrinterText = "Windows Printer Device OS Error";
inline constexpr const char* kNoPrinterResult = "ERROR PLEN=0";
inline constexpr const char* kPrintingNoticeTitle = " Printing/Preview...";

// The form grid of a device: 66 lines of 85 cells on 8.5 × 11 inches, and
// the origin of the text (0.3 lines and 0.01 cells in, moved by the
// form.cfg offsets, counted in 1/300 inch). Its font is "Courier New" of the
// form's size, each character one cell wide.
struct FormGrid {
  print::PrintGrid grid;
  double originRow = 0;
  double originColumn = 0;
};
FormGrid formGrid(double dotsPerInchX, double dotsPerInchY, const FormConfig& config, const FormFont& font);

// Prints each run of characters between blanks of the text at column + i ×
// step, i its first character's place in the text, so every character sits
// in its cell.
void printFormLine(print::PageSink& sink, double column, double row, double step, std::string_view text,
                   const print::PrintFont& font);

// Which printed form, and how it is announced.
struct PrintedForm {
  std::string name;         // "CMS-1500": the notice "<name> Printing/Preview"
  std::string pictureFile;  // a picture of the blank form in the current folder, used in place of ours
  FormPictureKind picture = FormPictureKind::Cms1500;
  int fallbackPoints = 10;  // the type size for an unknown font letter
};

// Draws one page's values (after the picture) on the sink.
using FormPageDrawer = std::function<void(print::PageSink& sink, const FormGrid& grid, const FormPage& page)>;

// A run of one form over claims: the form, its pages and how each is drawn.
// The drawer reads the claims it was made with: they outlive the run.
struct FormRun {
  PrintedForm form;
  std::vector<FormPage> pages;
  FormPageDrawer draw;
};
FormRun claimFormRun(const FormClaims& claims, int first, int last, ClaimFormKind kind);  // CMS-1500, ADA

// The font the run prints in (position 29 of the form letters).
FormFont formFontOfRun(const FormRun& run);

// Draws the run's document on a sink of any device: a page per FormPage
// with the picture when the configuration prints it. The document is begun,
// not ended.
void drawFormDocument(print::PageSink& sink, const FormRun& run, const FormConfig& config);

// The printer run: the printer, the notice, the pages, the preview.
// "" or "ERROR PLEN=0".
std::string printFormRun(const FormRun& run);

// CMS-1500 (and the ADA form): lines 4 to 64 of each page's text.
std::string printClaimForms(const FormClaims& claims, int first, int last, ClaimFormKind kind);

}  // namespace qv::forms
