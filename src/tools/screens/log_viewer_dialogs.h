// The log viewer's dialogs: "o64100" with a mode's text, the command-log
// grid and its search, the ODBC table browser, and "Enter File Name".
#pragma once

#include <string>
#include <vector>

namespace qv {

// "Select Table" ("oKVT64101a"): the chosen table or "" (Cancel).
std::string chooseOdbcTable(const std::vector<std::string>& tables);

void installLogViewerDialogs();

}  // namespace qv
