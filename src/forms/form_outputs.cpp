/*
 * Writes claim forms as text pages, PDF files or one image file per page. The text and the
 * CMS-1500 PDF walk the pages from formPages and lay each one out with claimFormText. The other
 * PDFs and the images replay drawFormDocument on a PDF sink or a PageRecorder, using the folder's
 * form.cfg or its defaults. Each file output first asks askFormOutputFiles and stops quietly when
 * that returns nothing. Images also need a painter registered through registerFormImagePainter.
 */
#include "forms/form_outputs.h"

#include <cstdio>

#include "base/not_available.h"
#include "base/state.h"
#include "claims/claim_scan.h"
#include "forms/form_config.h"
#include "forms/form_printer.h"
#include "forms/form_settings.h"
#include "listings/common/report_formatter.h"
#include "listings/common/report_pdf.h"
#include "platform/files/files.h"
#include "platform/kit/launcher.h"
#include "platform/kit/ui.h"
#include "x12/envelope.h"

namespace qv::forms {

namespace {

constexpr std::size_t kTextPageWidth = 80;
constexpr double kPdfFirstLine = 760;
constexpr double kPdfLineStep = 12;
constexpr double kPdfColumn = 20;
constexpr double kPdfPayerColumn = 40;
constexpr double kPdfFontPoints = 6;
// The form images: 712 × 920 pixels for the 8.5 × 11 inch sheet.
constexpr double kImageWidth = 712;
constexpr double kImageHeight = 920;

std::vector<FormPage> cms1500Pages(const FormClaims& claims, int first, int last) {
  // A claim is split into pages by the count of its CMS-1500 service field, kServiceSlotsPerPage
  // slots to a page.
  return formPages(claims, first, last, countedServiceField(ClaimFormKind::Cms1500), kServiceSlotsPerPage);
}

FormImagePainter& registeredImagePainter() {
  static FormImagePainter painter;
  return painter;
}

std::filesystem::path folderOrCurrent(const std::filesystem::path& folder) {
  std::error_code ec;
  // When current_path fails, the error code is set and an empty path is returned, and the picker
  // starts from that.
  return folder.empty() ? std::filesystem::current_path(ec) : folder;
}

// Opens a written PDF in the desktop's program for it.
void openFormPdf(const std::filesystem::path& file) {
  // The "Created" notice appears only when launch returns false, so no message is shown when the
  // PDF opens.
  if (!launch(file.string())) ui().alert(file.filename().string() + "  Created");
}

}  // namespace

std::size_t textPageLength(char letter) {
  if (letter == 'A') return 72;
  if (letter == 'B') return 65;
  return 0;
}

std::string claimFormTextPages(const FormClaims& claims, int first, int last) {
  // Position 40 of the text form flags picks the page length. Any letter other than A or B gives 0
  // lines, and the result is empty.
  const std::size_t lines = textPageLength(formFlag(readFormFlags(kTextFormFlags), 40));
  if (lines == 0) return "";
  std::string out;
  claims::ClaimMemoCache memos;  // the pages of one claim cut its rows once
  for (const FormPage& page : cms1500Pages(claims, first, last)) {
    const auto rows = memos.use(claims.table, claims.starts, page.claim);
    const std::vector<std::string> text = claimFormText(claims, page, ClaimFormKind::Cms1500);
    for (std::size_t k = 0; k < lines; ++k) {
      // Each page needs claimFormText to return at least `lines` rows (72 for A). Each row is cut
      // to its first 80 characters.
      out.append(text[k], 0, kTextPageWidth);
      out += "\r\n";
    }
  }
  return out;
}

std::string defaultFormFileName(std::string_view formName, std::string_view extension) {
  std::string stem;
  for (char c : formName)
    if (c != ' ' && c != '-') stem += c;
  // "CMS-1500" with "pdf" gives "CMS1500_" + today's CCYYMMDD + ".pdf". Only blanks and hyphens
  // are dropped from the name.
  return stem + "_" + envelopeDateTimeOf(envelopeNow()).ccyymmdd + "." + std::string(extension);
}

std::vector<std::filesystem::path> pageFiles(const std::filesystem::path& chosen, std::size_t pages) {
  std::vector<std::filesystem::path> files;
  for (std::size_t n = 1; n <= pages; ++n) {
    if (n == 1) {
      files.push_back(chosen);
      continue;
    }
    std::filesystem::path file = chosen;
    // For "out.pdf" and 3 pages this gives out.pdf, out_2.pdf and out_3.pdf. Zero pages gives an
    // empty list, which callers treat as nothing to write.
    file.replace_filename(chosen.stem().string() + "_" + std::to_string(n) + chosen.extension().string());
    files.push_back(file);
  }
  return files;
}

std::vector<std::filesystem::path> askFormOutputFiles(const std::string& what, std::string_view formName,
                                                      std::string_view extension, std::size_t pages,
                                                      const std::filesystem::path& folder) {
  const std::filesystem::path start = folderOrCurrent(folder);
  const std::string chosen = ui().pickSaveFile("Save " + what, start.string(), "*." + std::string(extension),
                                               (start / defaultFormFileName(formName, extension)).string());
  if (chosen.empty()) {
    // On the desktop the user cancelled; a batch run has nobody to ask.
    if (!isInteractive(state().RunMode)) ui().notice("", what + " not written: no file can be chosen in a batch run.", 2000);
    return {};
  }
  std::filesystem::path file = resolveUserPath(chosen);
  // A name typed without an extension gets the output's own, so "claims" becomes "claims.pdf"
  // before the page names are made from it.
  if (file.extension().empty()) file += "." + std::string(extension);
  const std::vector<std::filesystem::path> files = pageFiles(file, pages);
  std::vector<std::filesystem::path> existing;
  std::error_code ec;
  for (const std::filesystem::path& f : files)
    if (std::filesystem::exists(f, ec)) existing.push_back(f);
  if (!existing.empty()) {
    const std::string question =
        existing.size() == 1 ? existing.front().string() + " already exists. Overwrite it?"
                             : existing.front().string() + " and " + std::to_string(existing.size() - 1) +
                                   " more files of its pages already exist. Overwrite them?";
    // Answering No, the default, cancels the whole output, not only the files that already exist.
    if (!ui().askYesNo("Overwrite File?", question, false)) return {};
  }
  return files;
}

void drawClaimFormPdf(listings::PdfDocument& pdf, const FormClaims& claims, int first, int last) {
  claims::ClaimMemoCache memos;  // the pages of one claim cut its rows once
  for (const FormPage& page : cms1500Pages(claims, first, last)) {
    const auto rows = memos.use(claims.table, claims.starts, page.claim);
    const std::vector<std::string> text = claimFormText(claims, page, ClaimFormKind::Cms1500);
    // Each form page starts a new PDF page, even one whose lines are all empty.
    pdf.newPage("Courier New", kPdfFontPoints);
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (text[k].empty()) continue;
      const double y = kPdfFirstLine - kPdfLineStep * static_cast<double>(k);
      // Only index 3, the fourth line, starts at column 40; every other line starts at column 20.
      pdf.placeText(y, k == 3 ? kPdfPayerColumn : kPdfColumn, text[k], true);
    }
  }
}

void writeClaimFormPdf(const FormClaims& claims, int first, int last, const std::filesystem::path& folder) {
  (void)readFormConfig(folder);  // read as the other outputs do; nothing of it changes the PDF
  // One file holds every page of the PDF.
  const std::vector<std::filesystem::path> files = askFormOutputFiles("the CMS-1500 PDF", "CMS-1500", "pdf", 1, folder);
  if (files.empty()) return;
  listings::PdfDocument pdf;
  drawClaimFormPdf(pdf, claims, first, last);
  std::string error;
  if (!listings::writePdfFile(files.front(), pdf, error)) {
    ui().alert(files.front().filename().string() + " cannot be written: " + error);
    return;
  }
  openFormPdf(files.front());
}

void writeFormRunPdf(const FormRun& run, const std::filesystem::path& folder) {
  const std::vector<std::filesystem::path> files =
      askFormOutputFiles("the " + run.form.name + " PDF", run.form.name, "pdf", 1, folder);
  if (files.empty()) return;
  // A null sink means PDF output cannot be made here, and the user is told it is not available.
  std::unique_ptr<print::PageSink> sink = print::makePdfFileSink(files.front());
  if (!sink) {
    reportNotAvailable();
    return;
  }
  // The folder's form.cfg decides the form picture and the offsets; a missing file gives the
  // defaults.
  drawFormDocument(*sink, run, formConfigOrDefaults(folderOrCurrent(folder)));
  std::string error;
  if (!sink->endDocument(error)) {
    ui().alert(files.front().filename().string() + " cannot be written: " + error);
    return;
  }
  openFormPdf(files.front());
}

std::string_view imageExtension(FormImageFormat format) {
  switch (format) {
    case FormImageFormat::Bmp: return "bmp";
    case FormImageFormat::Jpg: return "jpg";
    case FormImageFormat::Tif: break;
  }
  // Tif leaves the switch and reaches this return, which also covers any value outside the enum.
  return "tif";
}

void registerFormImagePainter(FormImagePainter painter) { registeredImagePainter() = std::move(painter); }

std::vector<print::RecordedPage> formImagePages(const FormRun& run, const std::filesystem::path& folder) {
  // Device units per inch are 712 / 8.5 ≈ 83.76 across and 920 / 11 ≈ 83.64 down, so the 8.5 × 11
  // inch sheet maps onto the 712 × 920 picture.
  print::PageRecorder recorder(kImageWidth / 8.5, kImageHeight / 11);
  drawFormDocument(recorder, run, formConfigOrDefaults(folderOrCurrent(folder)));
  return recorder.takePages();
}

std::string drawFormImages(const FormRun& run, const std::filesystem::path& folder) {
  FormImageFormat format = FormImageFormat::Bmp;
  switch (listings::chooseFormat(listings::FormatButtonSet::ImageFormat)) {
    case listings::FormatChoice::A: format = FormImageFormat::Bmp; break;
    case listings::FormatChoice::B: format = FormImageFormat::Jpg; break;
    case listings::FormatChoice::C: format = FormImageFormat::Tif; break;
    // No format chosen writes nothing and returns "", not the error result.
    default:
      if (!isInteractive(state().RunMode))
        ui().notice("", "The " + run.form.name + " images were not written: no format can be chosen in a batch run.", 2000);
      return "";
  }
  // The painter is checked before the file picker, so no file name is asked for when nothing can
  // be drawn.
  if (!registeredImagePainter()) {
    reportNotAvailable();
    return kNoPrinterResult;
  }
  const std::vector<std::filesystem::path> files = askFormOutputFiles(
      "the " + run.form.name + " images", run.form.name, imageExtension(format), run.pages.size(), folder);
  if (files.empty()) return "";
  std::string error;
  // Pages are recorded only after the files are agreed. Pages and files pair up by position.
  if (!registeredImagePainter()(formImagePages(run, folder), format, files, error)) {
    ui().alert(error);
    return kNoPrinterResult;
  }
  return "";
}

std::string drawClaimFormImages(const FormClaims& claims, int first, int last, const std::filesystem::path& folder) {
  return drawFormImages(claimFormRun(claims, first, last, ClaimFormKind::Cms1500), folder);
}

}  // namespace qv::forms
