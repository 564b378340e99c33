/*
 * Forwards calls made under the CTL702PRT names to the readable print functions. Each one builds
 * that function's request struct from the arguments and passes std::nullopt as the last member.
 * For the acknowledgement sheet and the line report, that member is the header time, so the
 * clock's time is used.
 */
#include "print/entry_points.h"

namespace qv::print {

PrintDestination CTL702PRTR() { return askPrintDestination(); }
void CTL702PRTC(std::size_t nLines, const std::vector<std::string>& aLines, const std::string& cTitle,
                PageOrientation nOrient, bool nFinish) {
  // nLines becomes the line count; linesToOutput caps it at the vector's size.
  printLineReport({&aLines, nLines, cTitle, nOrient, nFinish, std::nullopt});
}
double CTL702PRTD(PageSink& oPrinter, const PrintGrid& grid, double nRow, int nPage, const std::string& cTitle,
                  const std::tm& printedAt, bool nFlag) {
  return printPageHeader(oPrinter, grid, nRow, nPage, cTitle, printedAt, nFlag);
}

void CTL702PRTA(const std::filesystem::path& cFile, char cTerm, const SegmentTable& aSeg, std::size_t nRows) {
  printSegmentDump({cFile, cTerm, &aSeg, nRows, std::nullopt});
}
void CTL702PRTB(PageSink& oPrinter, const PrintGrid& grid, int nPage, const std::string& cFile,
                const std::tm& printedAt, PrintDestination cDest) {
  printSegmentDumpHeader(oPrinter, grid, nPage, cFile, printedAt, cDest);
}
void CTL702PRTE(const std::filesystem::path& cFile, const SegmentTable& aSeg) {
  printAcknowledgementSheet({cFile, &aSeg, std::nullopt});
}
int CTL702PRTF(PageSink& oPrinter, const PrintGrid& grid, int nPage, const SegmentTable& aSeg,
               std::size_t nErrors, const std::tm& printedAt) {
  return printAcknowledgementHeaderBlock(oPrinter, grid, nPage, aSeg, nErrors, printedAt);
}
void CTL702PRTG(const std::filesystem::path& cFile, const SegmentTable& aSeg) {
  printMessageReport({cFile, &aSeg, std::nullopt});
}
std::vector<std::string> CTL702PRTJ(const SegmentTable& aSeg, const ClaimStartIndex& aClaimStart,
                                    RemittanceSheetKind nKind) {
  // A file with no claims prints nothing and returns one empty line; otherwise the sheets are
  // printed and an empty vector comes back.
  if (remittanceSheetClaimCount(aSeg) == 0) return {std::string()};
  printRemittanceSheets({&aSeg, aClaimStart, nKind, std::nullopt});
  return {};
}

}  // namespace qv::print
