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

#include "print/line_report.h"
#include "print/page_sink.h"
#include "print/print_destination.h"
#include "print/print_grid.h"

namespace qv::print {

// CTL702PRTR: the "Send to:" question (askPrintDestination).
PrintDestination CTL702PRTR();
// CTL702PRTC: the line report of the first nLines lines (printLineReport).
void CTL702PRTC(std::size_t nLines, const std::vector<std::string>& aLines, const std::string& cTitle,
                PageOrientation nOrient, bool nFinish);
// CTL702PRTD: one page header; the running row after it (printPageHeader).
double CTL702PRTD(PageSink& oPrinter, const PrintGrid& grid, double nRow, int nPage, const std::string& cTitle,
                  const std::tm& printedAt, bool nFlag);

}  // namespace qv::print
