// The body resources of the map template catalogue, one per transaction,
// written in the template language of map_templates.h. Each lives in its
// own template_body_*.cpp so that it can be read against the map it writes.
#pragma once

#include <string_view>

namespace qv {

extern const std::string_view kInstitutional837Body;
extern const std::string_view kProfessional837Body;
extern const std::string_view kDental837Body;
extern const std::string_view kRemittance835Body;
extern const std::string_view kClaimStatusInquiry276Body;
extern const std::string_view kClaimStatusResponse277Body;
extern const std::string_view kPaymentOrder820Body;
extern const std::string_view kEligibilityInquiry270Body;
extern const std::string_view kEligibilityResponse271Body;
extern const std::string_view kReview278Body;
extern const std::string_view kEnrollment834Body;
extern const std::string_view kSupplyChain832Body;

}  // namespace qv
