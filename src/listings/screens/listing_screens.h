// The listings' screens as the program registers them at start-up.
#pragma once

namespace qv::listings {

// Fills the listings' window slots (the claim list and claim data windows,
// every other set's window by its kind), the format chooser and the PDF
// writer, and registers every set's entry with the viewer hub.
void registerListingScreens();

}  // namespace qv::listings
