#include "remits/entry_points.h"

namespace qv::remits {

}  // namespace qv::remits
