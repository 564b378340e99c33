// The DBF viewer: any DBF table in a grid, read only. The table is opened
// with a shared lock, so nothing on disk changes (no unfinished tail cut, no
// index rebuilt) and no other window's tables are closed; a table that a
// run holds for writing is told as in use.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/slot.h"

namespace qv {

class DbfTable;

// Shows the DBF file; when it is not a file the user picks one ("Select a
// DBF file", "*.dbf") starting in its folder (or in it, when it is a
// folder). A cancelled picker shows nothing.
void openDbfViewer(const std::filesystem::path& file);

// Opens the table for viewing; nullptr after telling the user why not.
std::unique_ptr<DbfTable> openTableForViewing(const std::filesystem::path& file);

// One grid cell: the value as the viewer shows it (character fields without
// their trailing blanks, other types trimmed).
std::string viewedValue(const DbfTable& table, int field);

// The window that shows an open table (modal), registered by the screens.
using DbfViewerWindow = Slot<void(std::unique_ptr<DbfTable> table, const std::filesystem::path& file)>;
void setDbfViewerWindow(DbfViewerWindow window);

}  // namespace qv
