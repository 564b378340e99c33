// X12 file information: the outline of one X12 file as a tree
// (interchanges, transaction sets, subscribers, claims, remittances), the
// counters and amount totals of claims, remittances and service lines, and
// the report of the control characters (bytes below 32) in the file.
//
// The file is read in blocks by the raw segment scanner: the delimiters are
// those of its first ISA (bytes before it, such as a byte-order mark, do not
// shift them). Amounts are summed in integer cents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/slot.h"
#include "tools/compact_tree.h"

namespace qv {

struct FileInformation {
  CompactTree tree;  // one top-level node: the file name
  std::int64_t claims = 0;
  std::int64_t batches = 0;
  std::int64_t remittances = 0;
  std::int64_t serviceLines = 0;
  std::int64_t claimsTotalCents = 0;
  std::int64_t serviceTotalCents = 0;
  std::int64_t remittanceTotalCents = 0;
  // The control characters in file order: position << 8 | byte.
  std::vector<std::uint64_t> controlChars;
  std::string error;  // why the file could not be read as X12 ("" when it could)

  std::uint64_t controlPosition(std::size_t i) const { return controlChars[i] >> 8; }
  int controlCode(std::size_t i) const { return int(controlChars[i] & 0xFF); }
};

// Reads the file. progress is told after every block (bytes done, total).
// A file without a usable ISA gives zero counters, a tree of its name only,
// the control-character report and the error; a missing file also no report.
FileInformation readFileInformation(const std::filesystem::path& file,
                                    const std::function<void(std::uint64_t, std::uint64_t)>& progress = {});

// The amount at the start of a value (sign, digits, decimal point) in cents,
// rounded half away from zero; 0 when the value does not begin with one.
std::int64_t leadingAmountCents(std::string_view value);
// Cents as an amount with two decimals ("350.50", "-0.05").
std::string formatCents(std::int64_t cents);

// One report line: "Character(13):Position(106)" followed by CR LF.
std::string controlCharLine(int code, std::uint64_t position);
// The whole report (`ControlCharReport`).
std::string controlCharReport(const FileInformation& info);

// Opens the X12 file information window, its picker starting in
// initialFolder, and returns at once.
void openFileInformation(const std::filesystem::path& initialFolder);

// The window that openFileInformation opens, registered by the screens.
using FileInformationOpener = Slot<void(const std::filesystem::path& initialFolder)>;
void setFileInformationWindow(FileInformationOpener opener);

}  // namespace qv
