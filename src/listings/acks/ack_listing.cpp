/*
 * Routes a loaded acknowledgement or message set either to a rendered string for the report modes
 * or to its listing window through the listing services. Both entries first require a table and an
 * existing file.
 */
#include "listings/acks/ack_listing.h"

#include <filesystem>
#include <system_error>

#include "listings/acks/ack_view.h"
#include "listings/common/listing_services.h"

namespace qv::listings {

namespace {

bool hasTableAndFile(const SetScreenCall& set) {
  std::error_code ec;
  // The error_code overload makes a filesystem failure count as a missing file instead of
  // throwing.
  return set.table && !set.file.empty() && std::filesystem::exists(set.file, ec);
}

}  // namespace

std::string renderAcknowledgementMode(const SegmentTable& table, ViewerOutputMode mode) {
  const AcknowledgementLines lines = buildAcknowledgementLines(table);
  switch (mode) {
    case ViewerOutputMode::Text: return renderAcknowledgement(lines, "\r\n", true);
    case ViewerOutputMode::Html: return renderAcknowledgement(lines, "<BR>", true);
    case ViewerOutputMode::Rtf: return renderAcknowledgement(lines, "\\par", true);
    // PDF uses plain line ends but passes false, so the blank line and error list are left out.
    case ViewerOutputMode::Pdf: return renderAcknowledgement(lines, "\r\n", false);
    default: return {};
  }
}

std::string showAcknowledgementForSet(const SetScreenCall& set) {
  if (!hasTableAndFile(set)) return {};
  if (rendersWithoutWindow(set.mode)) return renderAcknowledgementMode(*set.table, set.mode);
  listingServices().openListingWindow(listingCallOf(ListingKind::Acknowledgement, set));
  return {};
}

std::string showMessageForSet(const SetScreenCall& set) {
  // Messages have no report rendering here, so the window-less modes return "" without opening any
  // window.
  if (!hasTableAndFile(set) || rendersWithoutWindow(set.mode)) return {};
  listingServices().openListingWindow(listingCallOf(ListingKind::Message, set));
  return {};
}

}  // namespace qv::listings
