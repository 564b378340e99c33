// What a DBF table may be called. A table's name becomes its file name
// (NAME.dbf, NAME.ntx, NAME.cdx) in the data folder, so it must be a plain
// name: no folder parts, no "..", nothing a shell or another program reads
// specially. The rule is the one SQL table names follow.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// The longest table name accepted (the file name stays well within every
// file system's limit once ".dbf" is added).
inline constexpr std::size_t kMaxDbfTableName = 128;

// Empty when the name is acceptable; else the reason it is refused, in the
// words shown to the user ("Table name \"../x\" refused: ...").
std::string dbfTableNameProblem(std::string_view name);

}  // namespace qv
