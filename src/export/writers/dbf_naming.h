// What the plain and the flat DBF writers share: the width of a column and
// the name rule of 835, 277 and 271 tables.
#pragma once

#include "export/plan/export_run.h"

namespace qv::exporting {

inline constexpr const char* kDbfNameError = "DBF File Name Error. DBF file name cannot begin with a number.";

// A catalogue width as a DBF character column holds it: 12 when unknown,
// 1 to 254.
int dbfColumnWidth(int catalogueWidth);

// The 835, 277 and 271 tables may not be named with a digit first: "a_"
// goes before such a name. When a table of that name is already there the
// user is told and the run ends at once, logging nothing (false).
bool dbfNameWithoutLeadingDigit(ExportRun& run);

}  // namespace qv::exporting
