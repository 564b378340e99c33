/*
 * Sends each print a listing asks for to the print function of its sheet, and fills the raw
 * browser's segment dump slot; registerListingPrints must run before either slot is used, and both
 * callers return at once when no segment table is given.
 */
#include "print/screens/listing_prints.h"

#include "listings/common/listing_services.h"
#include "print/acknowledgement_sheet.h"
#include "print/message_report.h"
#include "print/remittance_sheets.h"
#include "print/segment_dump.h"
#include "viewer/screen_registry.h"

namespace qv::print {

namespace {

void printListingSheet(listings::ListingSheet sheet, const listings::ListingCall& call) {
  const SetScreenCall& set = call.set;
  // The shared table, when there is one, wins over the plain pointer, so the table printed is the
  // same one passed below to keep it alive.
  const SegmentTable* table = set.sharedTable ? set.sharedTable.get() : set.table;
  if (!table) return;
  switch (sheet) {
    case listings::ListingSheet::AllRemittances:
      // The shared table goes in as keepTable, so the preview can still draw pages after the
      // listing window closes.
      printRemittanceSheets({table, set.claimStarts, RemittanceSheetKind::RemittanceData, std::nullopt,
                             set.sharedTable});
      return;
    case listings::ListingSheet::AllExplanationsOfBenefits:
      printRemittanceSheets({table, set.claimStarts, RemittanceSheetKind::ExplanationsOfBenefits, std::nullopt,
                             set.sharedTable});
      return;
    case listings::ListingSheet::Acknowledgement:
      printAcknowledgementSheet({set.file, table, std::nullopt});
      return;
    case listings::ListingSheet::Message:
      printMessageReport({set.file, table, std::nullopt});
      return;
  }
}

}  // namespace

void registerListingPrints() {
  viewerDialogs().printSegmentDump = [](const std::string&, const std::filesystem::path& file,
                                        const SharedSegmentTable& table) {
    if (!table) return;
    // Dumps every row of the table, from the first to rowCount.
    printSegmentDump({file, table->delimiters().terminator, table.get(), table->rowCount(), std::nullopt});
  };
  listings::listingServices().printSheet = printListingSheet;
}

}  // namespace qv::print
