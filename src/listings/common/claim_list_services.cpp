#include "listings/common/claim_list_services.h"

#include "base/settings.h"
#include "writers/claim_writers.h"

namespace qv::listings {

ClaimListServices& claimListServices() {
  static ClaimListServices services;
  return services;
}

void registerClaimListServices(ClaimListServices services) { claimListServices() = std::move(services); }

namespace {

// Which writer makes each output. The parts of the 997 and of the message
// in a batch are empty: the message of all claims is one call (claim 0),
// and nothing in the program writes a 997 of an 837's claims. The 837 and
// 276 read the [X12] section of the current folder's v7.ini at each call.
std::string writeWithTheWriters(ClaimWriterOutput output, const ClaimWriterCall& call) {
  if (!call.table || !call.claimStarts) return {};
  static const claims::UserExportFields kNoUserFields;
  const writers::ClaimSelection claims{*call.table, *call.claimStarts, call.claimCount, call.claim,
                                       call.userFields ? *call.userFields : kNoUserFields};
  switch (output) {
    case ClaimWriterOutput::Claim837:
      return writers::claimFile837(claims, SettingsFile::load("."));
    case ClaimWriterOutput::SingleClaim837:
      return call.claim > 0 ? writers::copyClaimAsRowCopy(*call.table, *call.claimStarts, ClaimNumbering::Set, call.claim)
                            : std::string();
    case ClaimWriterOutput::Claim276:
    case ClaimWriterOutput::Claim276InBatch:
      return writers::claimStatusRequest(claims, SettingsFile::load("."));
    case ClaimWriterOutput::Hl7Message:
    case ClaimWriterOutput::Hl7InBatch:
      return writers::claimMessage(claims);
    case ClaimWriterOutput::Hl7Header:
    case ClaimWriterOutput::Hl7Trailer:
    case ClaimWriterOutput::Ack997InBatch:
    case ClaimWriterOutput::Ack997Header:
    case ClaimWriterOutput::Ack997Trailer:
      return {};
  }
  return {};
}

}  // namespace

std::string writeClaimText(ClaimWriterOutput output, const ClaimWriterCall& call) {
  const ClaimListServices& services = claimListServices();
  return services.writeClaim ? services.writeClaim(output, call) : writeWithTheWriters(output, call);
}

}  // namespace qv::listings
