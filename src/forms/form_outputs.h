// The CMS-1500 outputs other than the printer: text pages, the PDF file and
// the form images, and the output chooser of the claim list's "CMS-1500"
// button. All lay their pages out with claimFormText.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "forms/claim_form_text.h"

namespace qv::listings {
class PdfDocument;
}

namespace qv::forms {

// The form pages of claims first..last as text: 72 lines a page (65 when
// position 40 of the form letters is "B", none for any other letter than A
// or B), each cut to 80 characters and ended by CR LF; no page breaks.
std::string claimFormTextPages(const FormClaims& claims, int first, int last);
// The lines a text page holds for the letter of position 40 (72, 65, 0).
std::size_t textPageLength(char letter);

// The PDF pages: "Courier New" 6 points bold, line k at 760 − 12 (k − 1)
// points from the bottom, column 20 (the payer name's line 4 at 40).
void drawClaimFormPdf(listings::PdfDocument& pdf, const FormClaims& claims, int first, int last);
inline constexpr const char* kFormPdfName = "test.pdf";
// Writes test.pdf in the current folder and opens it with the launcher;
// "test.pdf  Created" when nothing opens it. A failed write is an Alert.
void writeClaimFormPdf(const FormClaims& claims, int first, int last, const std::filesystem::path& folder);

// The form images: one 712 × 920 picture a page holding lines 4 to 64,
// drawn by the registered painter and saved as BMP and TIFF.
struct FormImagePage {
  std::vector<std::string> lines;  // the page's 72 lines
};
// Paints the pages and saves test.bmp, test.tif (page n > 1: test_<n>.bmp
// ...) in the folder; shows them in the "test" window. False with a reason.
using FormImagePainter = std::function<bool(const std::vector<FormImagePage>& pages, int horizontalOffset,
                                            const std::filesystem::path& folder, std::string& error)>;
void registerFormImagePainter(FormImagePainter painter);
// "" or "ERROR PLEN=0" (no painter: no display to draw on).
std::string drawClaimFormImages(const FormClaims& claims, int first, int last, const std::filesystem::path& folder);

}  // namespace qv::forms
