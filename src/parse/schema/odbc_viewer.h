// The SQL ODBC viewer: browses the records of an ODBC table.
#pragma once

#include <string>

namespace qv {

// Opens the viewer and returns when it closes. recentListName is the
// product code (it names the recent-file list).
void showOdbcViewer(const std::string& recentListName, const std::string& table = "",
                    const std::string& driver = "", const std::string& server = "",
                    const std::string& user = "", const std::string& password = "",
                    const std::string& dsn = "", const std::string& options = "");

}  // namespace qv
