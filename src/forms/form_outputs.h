// The claim-form outputs other than the printer: text pages, PDF files and
// form images. The text and the CMS-1500 PDF lay their pages out with
// claimFormText; the images and the PDF of the other forms are the printed
// pages (form_printer.h) drawn on a picture or a PDF page.
//
// Files are asked for through the Ui's save picker, with a name made of the
// form and today's date as the default, and a file that is there already is
// replaced only when the user says so. A batch run, whose pickers cancel,
// writes nothing and says so in its log.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/slot.h"
#include "forms/claim_form_text.h"
#include "print/page_recorder.h"

namespace qv::listings {
class PdfDocument;
}

namespace qv::forms {

struct FormRun;

// The form pages of claims first..last as text: 72 lines a page (65 when
// position 40 of the form letters is "B", none for any other letter than A
// or B), each cut to 80 characters and ended by CR LF; no page breaks.
std::string claimFormTextPages(const FormClaims& claims, int first, int last);
// The lines a text page holds for the letter of position 40 (72, 65, 0).
std::size_t textPageLength(char letter);

// The default name of a form's output file: the form's name without blanks
// and hyphens, "_" and today's date (CCYYMMDD), and the extension:
// "CMS1500_20261215.pdf".
std::string defaultFormFileName(std::string_view formName, std::string_view extension);
// The files of an output of `pages` pages: the one chosen, then for page
// n > 1 its name with "_<n>" before the extension.
std::vector<std::filesystem::path> pageFiles(const std::filesystem::path& chosen, std::size_t pages);
// Asks for the file of an output (title "Save <what>"), in the folder, with
// the default name; adds the extension to a name without one, and asks
// before replacing any of the files of its pages. Empty when nothing is to
// be written.
std::vector<std::filesystem::path> askFormOutputFiles(const std::string& what, std::string_view formName,
                                                      std::string_view extension, std::size_t pages,
                                                      const std::filesystem::path& folder);

// The CMS-1500 PDF pages: "Courier New" 6 points bold, line k at
// 760 − 12 (k − 1) points from the bottom, column 20 (the payer name's
// line 4 at 40).
void drawClaimFormPdf(listings::PdfDocument& pdf, const FormClaims& claims, int first, int last);
// Asks for the PDF file, writes it and opens it with the launcher;
// "<file>  Created" when nothing opens it. A failed write is an Alert.
void writeClaimFormPdf(const FormClaims& claims, int first, int last, const std::filesystem::path& folder);
// The same for the printed pages of a form (CMS-1450, ADA): the pages as
// the printer prints them, with the form's picture when form.cfg says so.
void writeFormRunPdf(const FormRun& run, const std::filesystem::path& folder);

// The form images: one 712 × 920 picture a page, the page as printed.
enum class FormImageFormat { Bmp, Jpg, Tif };
std::string_view imageExtension(FormImageFormat format);
// Paints each page on its picture and saves it in the format as the file
// of the same place; shows the first in the window "test" on the desktop.
// False with a reason.
using FormImagePainter = Slot<bool(const std::vector<print::RecordedPage>& pages, FormImageFormat format,
                                    const std::vector<std::filesystem::path>& files, std::string& error)>;
void registerFormImagePainter(FormImagePainter painter);
// The pages of the run as the image painter takes them: 712 × 920 device
// units on the sheet, the form.cfg of the folder.
std::vector<print::RecordedPage> formImagePages(const FormRun& run, const std::filesystem::path& folder);
// Asks for the picture format (BMP, JPG, TIF) and the file, then writes one
// file a page. "" or "ERROR PLEN=0" (no painter: no display to draw on; a
// failed write).
std::string drawFormImages(const FormRun& run, const std::filesystem::path& folder);
std::string drawClaimFormImages(const FormClaims& claims, int first, int last, const std::filesystem::path& folder);

}  // namespace qv::forms
