// The institutional claim form (CMS-1450): each value printed at its row
// and cell from the form origin, 21 revenue lines a page (rows 16 to 36),
// diagnoses on rows 49 and 50; and the chooser of its "CMS-1450" button.
#pragma once

#include <string>
#include <string_view>

#include "forms/claim_form_text.h"
#include "print/page_sink.h"

namespace qv::forms {

inline constexpr int kRevenueLinesPerPage = 21;

struct FormGrid;
struct FormRun;

// Draws the values of one CMS-1450 page.
void drawCms1450Page(print::PageSink& sink, const FormGrid& grid, const FormClaims& claims, const FormPage& page);

// The CMS-1450 form over claims first..last (form_printer.h).
FormRun cms1450FormRun(const FormClaims& claims, int first, int last);
// The printer output for claims first..last: "" or "ERROR PLEN=0".
std::string printCms1450Forms(const FormClaims& claims, int first, int last);

// A revenue line's charge (SV203, already the charge of all its units) in 11
// characters with two decimals, the decimal point replaced by a blank
// ("      76 56").
std::string revenueLineCharge(std::string_view amount);
// An amount in 11 characters with two decimals ("      12.50").
std::string formAmount(std::string_view amount);

}  // namespace qv::forms
