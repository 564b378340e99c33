// The DBF viewer.
#pragma once

#include <string>

namespace qv {

// Shows the DBF file; when it does not exist the user picks one starting
// in that folder.
void CTLD65100(const std::string& file);

}  // namespace qv
