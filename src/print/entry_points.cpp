#include "print/entry_points.h"

namespace qv::print {

PrintDestination CTL702PRTR() { return askPrintDestination(); }
void CTL702PRTC(std::size_t nLines, const std::vector<std::string>& aLines, const std::string& cTitle,
                PageOrientation nOrient, bool nFinish) {
  printLineReport({&aLines, nLines, cTitle, nOrient, nFinish, std::nullopt});
}
double CTL702PRTD(PageSink& oPrinter, const PrintGrid& grid, double nRow, int nPage, const std::string& cTitle,
                  const std::tm& printedAt, bool nFlag) {
  return printPageHeader(oPrinter, grid, nRow, nPage, cTitle, printedAt, nFlag);
}

}  // namespace qv::print
