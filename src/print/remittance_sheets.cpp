#include "print/remittance_sheets.h"

#include <memory>

#include "listings/remits/remit_detail.h"
#include "platform/kit/ui.h"
#include "print/line_report.h"
#include "print/print_run.h"
#include "remits/remit_scan.h"
#include "x12/segment_access.h"

namespace qv::print {

namespace {

constexpr double kPageTopRow = 2;

bool upright(RemittanceSheetKind kind) { return kind == RemittanceSheetKind::RemittanceData; }

listings::DetailLines claimLines(const RemittanceSheets& sheets, ClaimNumbering numbering, int claim) {
  const remits::RemitClaim remit{*sheets.table, sheets.claimStarts, numbering, claim};
  if (upright(sheets.kind)) return listings::remittanceDetailLines(remit, listings::RemitDetailView::Claim);
  return listings::explanationOfBenefitsLines(remit);
}

}  // namespace

std::string remittanceSheetTitle(RemittanceSheetKind kind) {
  return upright(kind) ? "Remittance Data Sheet" : "EOB";
}

std::size_t remittanceSheetClaimCount(const SegmentTable& table) {
  const std::size_t subscribers = countRows(table, RowKind::SubscriberHl);
  return subscribers > 0 ? subscribers : listings::countRowsWithId(table, 1, "CLP");
}

int writeRemittanceSheetPages(PageSink& sink, const RemittanceSheets& sheets) {
  const std::tm printedAt = printTimeOf(sheets.printedAt);
  const PageOrientation orientation = upright(sheets.kind) ? PageOrientation::Portrait : PageOrientation::Landscape;
  PrintGrid grid = printGrid(sink.dotsPerInchX(), sink.dotsPerInchY(), orientation);
  grid.font.bold = true;
  const std::string title = remittanceSheetTitle(sheets.kind);
  const bool withHeader = upright(sheets.kind);
  // The data sheet ends its pages where the upright line report does, so
  // "Continued." and the end line at row 59 stand clear of the lines.
  const double lastRow = lastBodyRow(orientation);
  const std::size_t claims = remittanceSheetClaimCount(*sheets.table);
  const ClaimNumbering numbering = remits::numberingOfIndex(*sheets.table, sheets.claimStarts);

  sink.beginDocument("Preview " + title + ".");
  int pages = 0;
  for (std::size_t claim = 1; claim <= claims; ++claim) {
    int page = 1;
    auto beginPage = [&] {
      sink.beginPage(grid);
      ++pages;
      return printPageHeader(sink, grid, kPageTopRow, page, title, printedAt, withHeader);
    };
    double row = beginPage();
    for (const std::string& line : claimLines(sheets, numbering, static_cast<int>(claim))) {
      sink.text(row, 2, grid.font, line);
      row += 1;
      if (row > lastRow) {
        sink.text(59, 60, grid.font, kContinuedText);
        sink.endPage();
        ++page;
        row = beginPage();
      }
    }
    sink.text(59, 36, grid.font, "End of " + title + ".");
    sink.endPage();
  }
  std::string error;
  if (!sink.endDocument(error)) ui().alert("Printing " + title + " failed: " + error + ".");
  return pages;
}

bool printRemittanceSheets(const RemittanceSheets& sheets) {
  if (!sheets.table || remittanceSheetClaimCount(*sheets.table) == 0) return false;
  const std::string title = remittanceSheetTitle(sheets.kind);
  std::unique_ptr<PageSink> printer = openPrinterFor(title);
  if (!printer) return false;
  const std::string text = "Printing " + title + " ....";
  announcePrinting(text, text);
  writeRemittanceSheetPages(*printer, sheets);
  return true;
}

}  // namespace qv::print
