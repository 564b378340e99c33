// Index from the names that issues and older callers use for the 835
// remittance field functions to the code. Each is a one-line forward; the
// code outside this file calls the readable names.
#pragma once

namespace qv::remits {

}  // namespace qv::remits
