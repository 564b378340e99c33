// Index from the names that issues and older callers use for the X12 and
// message writers to the code. Each is a one-line forward; the code
// outside this file calls the readable names.
#pragma once

#include <string>

#include "base/parse_request.h"
#include "base/settings.h"
#include "writers/claim_writers.h"
#include "writers/remittance_writer.h"
#include "writers/x12_settings.h"

namespace qv::writers {

// The value of [X12] key nKey (1 to 65) of v7.ini in the current folder, or "".
std::string CTL70206L(int nKey);
// The 276 claim status request of claim nClaim (0: all claims).
std::string CTL702CONVA(const ClaimSelection& claims);
// The 837 of claim nClaim (0: all) by the [X12] CONVERSIONTYPE.
std::string CTL702CONVB(const ClaimSelection& claims);
// The writer of output codes 112, 113 and 99999: it writes nothing.
std::string CTL702CONVC();
// The filtered 835 of claim nClaim (0: all); the filter from slot 4 of the request.
std::string CTL702CONVD(const RemitSelection& claims, const ParseRequest& request);
// The MSH/PID message of claim nClaim (0: all).
std::string CTL702CONVE(const ClaimSelection& claims);
// The row copy of one claim (0: every row) as an interchange of its own.
std::string CTL702CONVF(const SegmentTable& table, const ClaimStartIndex& starts, ClaimNumbering numbering, int nClaim);
// The payer, submitter, provider and subscriber elements of the request for no claim.
std::string CTL702AMAP(const SegmentTable& table, const ClaimStartIndex& starts);

}  // namespace qv::writers
