#include "forms/form_outputs.h"

#include "base/not_available.h"
#include "base/state.h"
#include "forms/form_config.h"
#include "forms/form_printer.h"
#include "forms/form_settings.h"
#include "listings/common/report_formatter.h"
#include "listings/common/report_pdf.h"
#include "platform/kit/launcher.h"
#include "platform/kit/ui.h"

namespace qv::forms {

namespace {

constexpr std::size_t kTextPageWidth = 80;
constexpr double kPdfFirstLine = 760;
constexpr double kPdfLineStep = 12;
constexpr double kPdfColumn = 20;
constexpr double kPdfPayerColumn = 40;
constexpr double kPdfFontPoints = 6;

std::vector<FormPage> cms1500Pages(const FormClaims& claims, int first, int last) {
  return formPages(claims, first, last, countedServiceField(ClaimFormKind::Cms1500), kServiceSlotsPerPage);
}

FormImagePainter& registeredImagePainter() {
  static FormImagePainter painter;
  return painter;
}

}  // namespace

std::size_t textPageLength(char letter) {
  if (letter == 'A') return 72;
  if (letter == 'B') return 65;
  return 0;
}

std::string claimFormTextPages(const FormClaims& claims, int first, int last) {
  const std::size_t lines = textPageLength(formFlag(readFormFlags(kTextFormFlags), 40));
  if (lines == 0) return "";
  std::string out;
  for (const FormPage& page : cms1500Pages(claims, first, last)) {
    const std::vector<std::string> text = claimFormText(claims, page, ClaimFormKind::Cms1500);
    for (std::size_t k = 0; k < lines; ++k) {
      out.append(text[k], 0, kTextPageWidth);
      out += "\r\n";
    }
  }
  return out;
}

void drawClaimFormPdf(listings::PdfDocument& pdf, const FormClaims& claims, int first, int last) {
  for (const FormPage& page : cms1500Pages(claims, first, last)) {
    const std::vector<std::string> text = claimFormText(claims, page, ClaimFormKind::Cms1500);
    pdf.newPage("Courier New", kPdfFontPoints);
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (text[k].empty()) continue;
      const double y = kPdfFirstLine - kPdfLineStep * static_cast<double>(k);
      pdf.placeText(y, k == 3 ? kPdfPayerColumn : kPdfColumn, text[k], true);
    }
  }
}

void writeClaimFormPdf(const FormClaims& claims, int first, int last, const std::filesystem::path& folder) {
  (void)readFormConfig(folder);  // read as the other outputs do; nothing of it changes the PDF
  listings::PdfDocument pdf;
  drawClaimFormPdf(pdf, claims, first, last);
  const std::filesystem::path file = std::filesystem::current_path() / kFormPdfName;
  std::string error;
  if (!listings::writePdfFile(file, pdf, error)) {
    ui().alert(std::string(kFormPdfName) + " cannot be written: " + error);
    return;
  }
  if (!launch(file.string())) ui().alert(std::string(kFormPdfName) + "  Created");
}

void registerFormImagePainter(FormImagePainter painter) { registeredImagePainter() = std::move(painter); }

std::string drawClaimFormImages(const FormClaims& claims, int first, int last, const std::filesystem::path& folder) {
  // The picture format asked for does not change the files written (BMP
  // and TIFF both). Cancel stops a desktop run; a batch run, whose
  // choosers always cancel, draws the images.
  const bool cancelled =
      listings::chooseFormat(listings::FormatButtonSet::ImageFormat) == listings::FormatChoice::None;
  if (cancelled && isInteractive(state().RunMode)) return "";
  if (!registeredImagePainter()) {
    reportNotAvailable();
    return kNoPrinterResult;
  }
  const FormConfig config = formConfigOrDefaults(folder);
  std::vector<FormImagePage> pages;
  for (const FormPage& page : cms1500Pages(claims, first, last))
    pages.push_back({claimFormText(claims, page, ClaimFormKind::Cms1500)});
  std::string error;
  if (!registeredImagePainter()(pages, config.horizontalOffset(), std::filesystem::current_path(), error)) {
    ui().alert(error);
    return kNoPrinterResult;
  }
  return "";
}

}  // namespace qv::forms
