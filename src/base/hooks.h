// Hook points for features this program does not provide. Each accepts
// any arguments, does nothing and returns nothing; callers go on as if it
// had succeeded. Nothing here loads a library or starts a program.
#pragma once

namespace qv {

// PDF output of reports, claim lists, claim data, listings and claim forms.
template <typename... Args> void PDFOPEN(Args&&...) {}
template <typename... Args> void PDFNEWPAGE(Args&&...) {}
template <typename... Args> void PDFATSAY(Args&&...) {}
template <typename... Args> void PDFCLOSE(Args&&...) {}
// Opening a PDF file from the format chooser.
template <typename... Args> void RUNPDF(Args&&...) {}
// The "CSV Viewer" buttons of the examples and sample-project tools.
template <typename... Args> void CTLD65500(Args&&...) {}
// One mode of the log and data viewer.
template <typename... Args> void JXLF0701(Args&&...) {}
// Starting a browser from code that no menu reaches.
template <typename... Args> void RUNBROWSER(Args&&...) {}
// The examples installer's file and drive steps.
template <typename... Args> void V7FILE(Args&&...) {}
template <typename... Args> void CURDRIVE(Args&&...) {}

}  // namespace qv
