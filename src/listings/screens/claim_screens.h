// The windows of the 837 claim list and the claim data dialog, the format
// chooser and the PDF output of the reports.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace qv::listings {

struct ClaimListCall;
struct ClaimList;
struct ClaimDataCall;

// The non-modal claim list window; returns it (it deletes itself when closed).
QWidget* openClaimListWindow(ClaimListCall call, ClaimList list);
// The non-modal claim data window of one claim, cascaded from its opener.
QWidget* openClaimDataWindow(const ClaimDataCall& call, QWidget* opener = nullptr);

}  // namespace qv::listings
