// What an entry point of a subsystem that this build lacks does: it tells
// the user "Not available in this build." through qv::ui() and marks the
// run as failed with status 2 (a batch run then exits with it).
#pragma once

namespace qv {

inline constexpr const char* kNotAvailableText = "Not available in this build.";
inline constexpr int kNotAvailableStatus = 2;

void reportNotAvailable();

}  // namespace qv
