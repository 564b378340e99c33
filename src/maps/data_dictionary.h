// The data dictionary of table and field definitions.
#pragma once

namespace qv {

// Opens the "Data Dictionary" window.
void openDataDictionary();

}  // namespace qv
