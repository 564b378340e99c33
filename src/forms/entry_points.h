// Index from the names that issues and older callers use for the claim
// forms to the code. Each is a one-line forward; the code outside this file
// calls the readable names. The context values, the settings text and the
// segment delimiters the older calls carried never changed the output: the
// claims come as the claim list's call.
#pragma once

#include <filesystem>
#include <string>

#include "forms/claim_form_services.h"
#include "forms/claim_form_text.h"
#include "forms/cms1450_form.h"
#include "forms/form_alignment.h"
#include "forms/form_config.h"
#include "forms/form_outputs.h"
#include "forms/form_printer.h"
#include "forms/paste_dialog.h"
#include "print/page_sink.h"

namespace qv::listings {
struct ClaimListCall;
}

namespace qv::forms {

// CTL702PRTI: CMS-1500 on the printer, claims nFirst..nLast; "" or "ERROR PLEN=0".
std::string CTL702PRTI(const listings::ClaimListCall& call, int nFirst, int nLast);
// CTL702PRTU: a diagnosis pointer's letter.
std::string CTL702PRTU(const std::string& cPointer);
// V7PRNTLINE: one line, each run of characters in its cells (printFormLine).
void V7PRNTLINE(print::PageSink& oPrinter, double nCol, double nRow, double nStep, const std::string& cText,
                const print::PrintFont& oFont);
// CTL702PRTK: the "Form Alignment Offset" dialog; the form.cfg text written last.
std::string CTL702PRTK();
// CTL702PRTL: writes form.cfg; the text written.
std::string CTL702PRTL(const std::filesystem::path& cFile, const std::string& cVertical,
                       const std::string& cHorizontal, const std::string& cArtSwitch, const std::string& cRevision);
// CTL702PRTN: the text pages of claims nFirst..nLast.
std::string CTL702PRTN(const listings::ClaimListCall& call, int nFirst, int nLast);
// CTL702PRTM: the CMS-1500 PDF of claims nFirst..nLast, in the file asked for.
void CTL702PRTM(const listings::ClaimListCall& call, int nFirst, int nLast);
// CTL702PRTO: the form images, one file a page; "" or "ERROR PLEN=0".
std::string CTL702PRTO(const listings::ClaimListCall& call, int nFirst, int nLast);
// CTL702PRTP: the CMS-1500 output chooser for claims 1..nLast.
void CTL702PRTP(const listings::ClaimListCall& call, int nLast);

// CTL702PRTV: the CMS-1450 chooser for claims 1..nLast (Print, PDF, Image).
void CTL702PRTV(const listings::ClaimListCall& call, int nLast);
// CTL702PRTW: CMS-1450 on the printer; "" or "ERROR PLEN=0".
std::string CTL702PRTW(const listings::ClaimListCall& call, int nFirst, int nLast);
// CTL702PRTX: the ADA dental form on the printer; "" or "ERROR PLEN=0".
std::string CTL702PRTX(const listings::ClaimListCall& call, int nFirst, int nLast);
// CTL702PRTQ: "Paste and Load X12 File"; cName + ".tmp".
std::string CTL702PRTQ(const std::string& cName);

}  // namespace qv::forms
