// The printed claim forms: every character of a form line in its own cell
// of a 66 × 85 grid on the 8.5 × 11 inch sheet, optionally over a picture of
// the blank form, sent to the default printer (its preview).
//
//   std::string result = printCms1500Forms(claims, 1, n);   // "" or "ERROR PLEN=0"
//
// Alignment comes from form.cfg of the current folder (form_config.h), the
// font from position 29 of the form letters (form_settings.h).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/claim_form_text.h"
#include "forms/form_config.h"
#include "print/page_sink.h"

namespace qv::forms {

inline constexpr const char* kNoPrinterText = "Windows Printer Device OS Error";
inline constexpr const char* kNoPrinterResult = "ERROR PLEN=0";
inline constexpr const char* kPrintingNoticeTitle = " Printing/Preview...";

// The form grid of a device: 66 lines of 85 cells on 8.5 × 11 inches, and
// the origin of the text (0.3 lines and 0.01 cells in, moved by the
// form.cfg offsets, counted in 1/300 inch).
struct FormGrid {
  print::PrintGrid grid;
  double originRow = 0;
  double originColumn = 0;
};
FormGrid formGrid(double dotsPerInchX, double dotsPerInchY, const FormConfig& config, const print::PrintFont& font);

// Prints character i of the text alone at column + i × step (blanks leave
// their cell empty), so every character sits in its cell whatever the
// font's widths.
void printFormLine(print::PageSink& sink, double column, double row, double step, std::string_view text,
                   const print::PrintFont& font);

// Which printed form, and how it is announced.
struct PrintedForm {
  std::string name;         // "CMS-1500": the notice "<name> Printing/Preview"
  std::string pictureFile;  // the blank form's picture in the current folder
  int fallbackPoints = 10;  // Times New Roman size for an unknown font letter
};

// Draws one page's values (after the picture) on the sink.
using FormPageDrawer = std::function<void(print::PageSink& sink, const FormGrid& grid, const FormPage& page)>;

// The printer run shared by the printed forms: the printer, the notice, a
// page per FormPage with the picture when ARTSWITCH is on, the preview.
// "" or "ERROR PLEN=0".
std::string printFormPages(const PrintedForm& form, const std::vector<FormPage>& pages, const FormPageDrawer& draw);

// CMS-1500 (and the ADA form): lines 4 to 64 of each page's text.
std::string printClaimForms(const FormClaims& claims, int first, int last, ClaimFormKind kind);

}  // namespace qv::forms
