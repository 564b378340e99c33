// The batch 835 output of the remittance listing (report mode 113): every
// claim to a file of its own ("IC"), or all claims to one file, with a run
// text that goes to temp.log in the current folder.
#pragma once

#include <filesystem>
#include <string>

#include "base/parse_request.h"
#include "listings/remits/remit_listing.h"

namespace qv::listings {

// Reads the request: options (slot 4: IC individual claims, OW overwrite,
// FILTER=field,value, which chooses the claims written),
// the destination folder (slot 3) and the output name (slot 5, ".835"
// added), the source file (slot 2). Each claim is written as an
// interchange of its own (the row copy of "Create 835"); all claims as a
// copy of the whole table. A claim's file is named by its patient control
// number reduced to a safe file name ("Claim<k>" when it has none) and
// kept inside the destination folder. Returns the run text, which is also
// written to temp.log.
std::string writeBatch835Files(const RemittanceSource& source, const ParseRequest& request);

}  // namespace qv::listings
