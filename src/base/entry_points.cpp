#include "base/entry_points.h"

namespace qv {

// ---- Request options

bool CTL61100J(const ParseRequest& request, OptionKeyword keyword) { return requestHasOption(request, keyword); }

}  // namespace qv
