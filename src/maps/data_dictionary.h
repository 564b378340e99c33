// The data dictionary of table and field definitions.
#pragma once

#include <string>

namespace qv {

// Opens the "Data Dictionary" window; none of the arguments is read.
void CTLD63500(const std::string& a1 = "", const std::string& a2 = "", const std::string& a3 = "",
               const std::string& a4 = "", const std::string& a5 = "", const std::string& a6 = "",
               const std::string& a7 = "", const std::string& a8 = "");

}  // namespace qv
