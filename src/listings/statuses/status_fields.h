// listings/statuses: the 277/276 claim-status set.
//
// What the 277/276 claim-status listing and its " Response Data " detail say:
// the named fields of one item (ClaimStatusFields), the category and status
// code texts, the amount and date forms, the listing rows and the detail
// lines.
//
// Items are the HL rows with HL03 "22"; the loader numbers them in column 8
// (276 sets like 277 sets), so item n is the rows carrying n. A set without
// them (a claim acknowledgement, 277CA) has its statuses under the patient
// level (HL*PT) or under a source, receiver or provider level: there every
// HL that is a patient level or holds an STC is an item, up to the next HL.
// Qualifiers and codes compare whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "x12/segment_table.h"
#include "viewer/viewer_settings.h"

namespace qv::listings {

// The value of a named field of item n ("" for an unknown name or an absent
// segment). A name matches an entry when it begins with the entry's name.
std::string claimStatusField(const SegmentTable& table, std::size_t item, std::string_view name);
// A service-line field: the name followed by the line number k
// (SERVICELINEAMT2); "" without a number.
std::string claimStatusServiceField(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item,
                                    std::string_view name);

// Whether claimStatusField or claimStatusServiceField answers the name from
// its entries (the value may still be empty for an item); a name neither
// knows always gives "".
bool knowsClaimStatusFieldName(std::string_view name);

// The number of items: HL rows with HL03 "22" among rows 1..rowCount-1, or
// the status levels of a set without them.
std::size_t claimStatusItemCount(const SegmentTable& table);

// The claim-level statuses of item n in order (the STCs before its first
// service line): STC01, STC10 and STC11 of each, as category, status and
// entity code.
struct ClaimStatusCodes {
  std::string category;
  std::string status;
  std::string entity;
};
std::vector<ClaimStatusCodes> claimStatusCodes(const SegmentTable& table, std::size_t item);
// The number of SVC rows carrying item n.
std::size_t claimStatusServiceCount(const SegmentTable& table, std::size_t item);

// STC01-1 and STC01-2 texts; an unlisted code gives the code followed by
// " Industry Code Not Found" / " F2 Industry Status Code Not Found".
std::string claimStatusCategoryText(std::string_view code);
std::string claimStatusCodeText(std::string_view code);

// ".00" appended when no character before the last one is a point.
std::string claimStatusAmount(std::string_view value);
// CCYYMMDD as MM/DD/CCYY; "" for any other length.
std::string claimStatusDate(std::string_view value);

// The listing rows, one per item ("No Response Detected" without items),
// built from lists 100/101 when list 100's first entry is longer than one
// character.
std::vector<std::string> claimStatusRows(const SegmentTable& table, const ViewerFieldLists& lists);
// A row as the browse shows it: the number left-aligned in five characters,
// a blank and the text.
std::string displayedStatusRow(const std::vector<std::string>& rows, std::size_t n);

// The detail lines of item n (the last line always empty), laid out by
// lists 104-107 when list 104's first entry is not empty.
std::vector<std::string> claimStatusDetailLines(const SegmentTable& table, const ClaimStartIndex& starts,
                                                std::size_t item, const ViewerFieldLists& lists);

}  // namespace qv::listings
