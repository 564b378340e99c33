// The issue names of this folder's functions, each a one-line forward to the
// readable function that does the work.
#pragma once

#include "base/parse_request.h"

namespace qv {

// ---- Request options

// requestHasOption: HO (HeaderLine), OW, DEBUG, SL or ML named in the options.
bool CTL61100J(const ParseRequest& request, OptionKeyword keyword);

}  // namespace qv
