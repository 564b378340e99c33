// The prints the viewer and the listings reach through their slots: the
// raw browser's segment dump (ViewerDialogs::printSegmentDump) and the
// listings' sheets (ListingServices::printSheet: the 835 "Print All" and
// "EOB All", the 997/999 and 864/275 "Print").
#pragma once

namespace qv::print {

// Fills those slots; registerPrintScreens calls it.
void registerListingPrints();

}  // namespace qv::print
