// Default maps are not part of this build yet: no map is found or created.
#include "maps/default_map.h"

namespace qv {

std::string findDefaultMap(const std::string&) { return {}; }
std::string createDefaultMap(const std::string&) { return {}; }

}  // namespace qv
