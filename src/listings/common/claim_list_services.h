// What the claim list and the claim data dialog reach above their own
// layer: their windows (Qt screens), and the claim forms, the export, the
// line printer and the X12/HL7 writers that other parts of the program
// provide. Each is registered at start-up; one that nobody registered
// answers "Not available in this build." (base/slot.h). The X12 writers
// are called directly (writers/); their slot only lets a test put a
// recorder in their place.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/slot.h"
#include "claims/user_fields.h"
#include "x12/segment_table.h"

namespace qv::listings {

struct ClaimListCall;
struct ClaimList;
struct ClaimDataCall;

// Which text a claim writer is asked for.
enum class ClaimWriterOutput {
  Claim837,         // one claim (0: all) as an 837 interchange (its own file)
  SingleClaim837,   // "Create 837" of the claim data dialog
  Claim276,         // one claim (0: all) as a 276 interchange (its own file)
  Claim276InBatch,  // one claim's part of a 276 file holding every claim
  Hl7Message,       // the MSH/PID message of one claim (0: all)
  Hl7InBatch,       // one claim's part of an HL7 file holding every claim
  Hl7Header,        // the opening part of an HL7 file
  Hl7Trailer,       // the closing part of an HL7 file
  Ack997InBatch,    // one claim's part of a 997 file
  Ack997Header,
  Ack997Trailer,
};

// What a claim writer is handed.
struct ClaimWriterCall {
  const SegmentTable* table = nullptr;
  const ClaimStartIndex* claimStarts = nullptr;
  int claim = 0;  // 0 for headers and trailers, and for all claims
  int occurrence = 1;
  const claims::UserExportFields* userFields = nullptr;
  int claimCount = 0;
  std::string passFlag;
  std::filesystem::path workingFolder;
  std::size_t segmentCount = 0;  // trailers: segments written before them
};

// How a line report lies on the page.
enum class PrintOrientation { Portrait, Landscape };

// The claimForms mode of the "CMS-1450" button of institutional claims.
inline constexpr int kCms1450FormChooser = 1450;
// The claimForms modes of the "ADA Form" buttons of dental claims: the
// claim list's (Print, PDF or Image) and the claim data dialog's (printed
// at once).
inline constexpr int kAdaFormChooser = 1588;
inline constexpr int kAdaFormPrinter = 1589;

struct ClaimListServices {
  // The windows.
  Slot<void(ClaimListCall, ClaimList)> openClaimListWindow;
  Slot<void(const ClaimDataCall&, std::vector<std::string> lines)> openClaimDataWindow;
  // In place of the X12 writers (tests); empty: the writers themselves.
  Slot<std::string(ClaimWriterOutput, const ClaimWriterCall&)> writeClaim;
  // The line report ("Send to:" the printer, a file or the clipboard): the
  // lines, how many to output, a title, the orientation, and whether to
  // finish the output (an unfinished report outputs nothing).
  Slot<void(const std::vector<std::string>& lines, std::size_t count, const std::string& title,
            PrintOrientation orientation, bool finish)>
      printLines;
  // The CMS-1500 and other claim-form outputs of claims first..last (105 to
  // 108 are the modes of the claim list; 0 stands for the output chooser of
  // the "CMS-1500" button, kCms1450FormChooser for the "CMS-1450" button).
  // The text form (106) returns its text.
  Slot<std::string(int formMode, const ClaimListCall&, int firstClaim, int lastClaim)> claimForms;
  // The export field selection with the list's mode as function code.
  Slot<void(const ClaimListCall&)> exportClaims;
};

// Replaces the registered services (a member left empty stays unavailable).
void registerClaimListServices(ClaimListServices services);
ClaimListServices& claimListServices();

// The writer's text ("" when it has nothing to write): the X12 writers'
// (writers/), or the registered writeClaim's.
std::string writeClaimText(ClaimWriterOutput output, const ClaimWriterCall& call);

}  // namespace qv::listings
