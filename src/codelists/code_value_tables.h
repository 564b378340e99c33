// The constant tables behind the code-value dictionary (V7X12).
//
// The dictionary is laid out like an implementation guide: numbered sets,
// one per transaction set, each a list of segment row slots, each row a list
// of element slots. An element slot is empty, an element node, or a
// composite whose component slots are empty or element nodes. An element
// node may carry the allowed codes of the element with a text for each.
//
// Only the filled slots are stored; a slot number within the declared size
// that is not stored is an empty slot. Names, areas, positions, loops,
// usages and maximum uses are kept for reference only.
//
// Texts are Windows-1252 bytes (0x92 is the apostrophe of "Taxpayer's").
// A code whose text is empty here takes the published text of its list
// from the code-list folder (CodeListNode::publishedFile) when there is one.
#pragma once

#include <span>
#include <string_view>

namespace qv::codevalues {

struct CodeEntry {
  std::string_view code;
  std::string_view text;  // empty: the published text, read at run time
};

struct ElementNode {
  std::string_view name;
  std::string_view usage;
  std::span<const CodeEntry> codes;     // empty: an element described without codes
  bool plainList = false;               // codes without texts (the ST01 of a set)
  std::string_view publishedFile = {};  // CSV with the published texts of the list
};

struct ElementSlot {
  int number = 0;                                   // 1-based slot in its row
  const ElementNode* element = nullptr;             // an element node, or
  std::span<const ElementNode* const> components;   // a composite (null: empty component)
  bool composite = false;
};

struct SegmentRow {
  int number = 0;  // 1-based row slot in its set
  std::string_view segmentId;
  std::string_view name;
  std::string_view area;      // "Header" or "Detail"
  std::string_view position;  // three digits
  std::string_view loop;      // "-" for none
  std::string_view usage;
  std::string_view maxUse;
  int elementSlotCount = 0;
  std::span<const ElementSlot> slots;  // the filled element slots
};

struct CodeSet {
  int number = 0;
  std::string_view content;
  int rowSlotCount = 0;
  std::span<const SegmentRow> rows;  // the filled row slots
};

// Sets 1 to 7 in order.
std::span<const CodeSet> codeSets();

}  // namespace qv::codevalues
