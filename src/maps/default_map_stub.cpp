// Default maps are not part of this build yet: no map is found or created.
#include "maps/default_map.h"

namespace qv {

std::string CTLD61300Q(const std::string&, int) { return {}; }

}  // namespace qv
