#include "listings/screens/entry_points.h"

namespace qv::listings {

}  // namespace qv::listings
