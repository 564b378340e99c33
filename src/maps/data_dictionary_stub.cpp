// Stand-in until the data dictionary lands in this build.
#include "maps/data_dictionary.h"
#include "base/not_available.h"

namespace qv {

void openDataDictionary() { reportNotAvailable(); }

}  // namespace qv
