// The print layout of a field selection: for an 835 set, a fixed-width
// listing of the selected fields per claim, a page that locates and
// describes the fields, and a page of totals; one of them is printed
// (landscape) through the line report.
//
//   PrintLayoutSource source{&table, &starts, "835", &catalogue, &selection, ClaimNumbering::Set};
//   PrintLayoutPages pages = buildPrintLayout(source);
//   printLayoutPage(source, PrintLayoutPage::Listing);   // "Send to:" ... title "Listing"
//
// Each field takes its catalogue row's width plus one blank; a change of
// kind (basic "H", totalled "T") between two fields starts a new line. A
// selected name the catalogue lacks gets a row of its own (width 12). The
// totals page totals the "T" fields in exact cents; other fields show 0.
// Layouts exist for 835 sets only: another set hears so and prints
// nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "export/fields/export_map.h"
#include "export/fields/field_catalogue.h"
#include "x12/segment_table.h"

namespace qv::exporting {

struct PrintLayoutSource {
  const SegmentTable* table = nullptr;
  const ClaimStartIndex* claimStarts = nullptr;  // built with numbering
  std::string setType;
  const FieldCatalogue* catalogue = nullptr;
  const ExportMap* selection = nullptr;
  ClaimNumbering numbering = ClaimNumbering::Set;
};

// The three pages, each ending with one empty line.
struct PrintLayoutPages {
  std::vector<std::string> listing;
  std::vector<std::string> fields;
  std::vector<std::string> totals;
};

PrintLayoutPages buildPrintLayout(const PrintLayoutSource& source);

enum class PrintLayoutPage { Fields = 1, Totals = 2, Listing = 3 };

// Builds the pages and prints the one asked for under its title ("Fields",
// "Totals", "Listing"), landscape. Returns the fields page for Fields,
// nothing otherwise.
std::vector<std::string> printLayoutPage(const PrintLayoutSource& source, PrintLayoutPage page);

// A text laid out in a field of width w: its first w characters and a
// blank, or the text padded with blanks to w + 1.
std::string layOut(const std::string& text, int width);

// The widest line of a layout: what a landscape page holds at the line
// report's size (its rules are 148 wide, text begins at column 2).
inline constexpr std::size_t kPrintLayoutWidth = 146;

inline constexpr const char* kLayoutsFor835OnlyText = "Print layouts exist for 835 remittances only.";

}  // namespace qv::exporting
