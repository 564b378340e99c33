// Index from the names that issues and older callers use for printing to
// the code. Each is a one-line forward; the code outside this file calls the
// readable names. The context values the older calls carried (the calling
// screen's file, delimiters and field lists) never changed the output and
// are not passed.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "print/acknowledgement_sheet.h"
#include "print/line_report.h"
#include "print/message_report.h"
#include "print/page_sink.h"
#include "print/print_destination.h"
#include "print/print_grid.h"
#include "print/remittance_sheets.h"
#include "print/segment_dump.h"

namespace qv::print {

// CTL702PRTR: the "Send to:" question (askPrintDestination).
PrintDestination CTL702PRTR();
// CTL702PRTC: the line report of the first nLines lines (printLineReport).
void CTL702PRTC(std::size_t nLines, const std::vector<std::string>& aLines, const std::string& cTitle,
                PageOrientation nOrient, bool nFinish);
// CTL702PRTD: one page header; the running row after it (printPageHeader).
double CTL702PRTD(PageSink& oPrinter, const PrintGrid& grid, double nRow, int nPage, const std::string& cTitle,
                  const std::tm& printedAt, bool nFlag);

// CTL702PRTA: the segment dump of the file (printSegmentDump).
void CTL702PRTA(const std::filesystem::path& cFile, char cTerm, const SegmentTable& aSeg, std::size_t nRows);
// CTL702PRTB: the segment dump's page header, on the printer only
// (printSegmentDumpHeader).
void CTL702PRTB(PageSink& oPrinter, const PrintGrid& grid, int nPage, const std::string& cFile,
                const std::tm& printedAt, PrintDestination cDest);
// CTL702PRTE: the 997 acknowledgement data sheet (printAcknowledgementSheet).
void CTL702PRTE(const std::filesystem::path& cFile, const SegmentTable& aSeg);
// CTL702PRTF: its header block; the line counter after it
// (printAcknowledgementHeaderBlock).
int CTL702PRTF(PageSink& oPrinter, const PrintGrid& grid, int nPage, const SegmentTable& aSeg,
               std::size_t nErrors, const std::tm& printedAt);
// CTL702PRTG: the 864 report (printMessageReport).
void CTL702PRTG(const std::filesystem::path& cFile, const SegmentTable& aSeg);
// CTL702PRTJ: the sheets of every claim, nKind 1 the remittance data sheets,
// 0 the explanations of benefits (printRemittanceSheets); one empty line
// when the file has no claim, else nothing.
std::vector<std::string> CTL702PRTJ(const SegmentTable& aSeg, const ClaimStartIndex& aClaimStart,
                                    RemittanceSheetKind nKind);

}  // namespace qv::print
