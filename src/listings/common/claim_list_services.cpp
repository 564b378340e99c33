#include "listings/common/claim_list_services.h"

namespace qv::listings {

ClaimListServices& claimListServices() {
  static ClaimListServices services;
  return services;
}

void registerClaimListServices(ClaimListServices services) { claimListServices() = std::move(services); }

std::string writeClaimText(ClaimWriterOutput output, const ClaimWriterCall& call) {
  const ClaimListServices& services = claimListServices();
  return services.writeClaim ? services.writeClaim(output, call) : std::string();
}

}  // namespace qv::listings
