/*
 * Answers queries about the code-value tables. selectNode walks a set, row slot, element slot and
 * component slot number down the tables to one kind of node, and ask, codes, textOf and
 * textOfTrimmed all start from it. resolveTexts gives the codes of an element node their texts,
 * using the table's own text first and otherwise the published text from the code-list folder.
 * resolvedCodes caches these arrays per node until codeListGeneration changes. textOf and
 * textOfTrimmed scan the cached array and return the text of the first matching code.
 */
#include "codelists/code_value_dictionary.h"

#include <mutex>
#include <unordered_map>

#include "codelists/code_text_files.h"
#include "codelists/code_value_tables.h"
#include "platform/files/files.h"

namespace qv {
namespace {

using codevalues::CodeSet;
using codevalues::ElementNode;
using codevalues::ElementSlot;
using codevalues::SegmentRow;

// slotCount is meaningful only for Set and Row, and element only for Element; Empty and Composite
// carry neither.
struct SelectedNode {
  enum Kind { Empty, Set, Row, Element, Composite } kind = Empty;
  int slotCount = 0;                    // Set and Row
  const ElementNode* element = nullptr;  // Element
};

// A linear scan returns the first item whose number equals the given one, or nullptr. Numbers are
// not positions: set 5 holds rows 1, 2 and 24.
template <typename T>
const T* findNumbered(std::span<const T> items, int number) {
  for (const T& item : items)
    if (item.number == number) return &item;
  return nullptr;
}

// Example: {7, 14, 1, 3} finds set 7, then row 14 (at most 200), then slot 1 (at most 12), which
// is a composite, and takes components[2], the STC01-3 node. {7, 14, 1, 1} finds a null component
// and answers Empty.
SelectedNode selectNode(int s, int r, int e, int c) {
  SelectedNode node;
  const CodeSet* set = findNumbered(codevalues::codeSets(), s);
  if (set == nullptr) return node;
  // A row number of 0 or less stops at the set, whatever element and component say.
  if (r <= 0) return {SelectedNode::Set, set->rowSlotCount, nullptr};
  // A row number above the set's row slot count is Empty without a search. A number within the
  // count but absent from the rows is Empty too.
  const SegmentRow* row = r <= set->rowSlotCount ? findNumbered(set->rows, r) : nullptr;
  if (row == nullptr) return node;
  if (e <= 0) return {SelectedNode::Row, row->elementSlotCount, nullptr};
  const ElementSlot* slot = e <= row->elementSlotCount ? findNumbered(row->slots, e) : nullptr;
  if (slot == nullptr) return node;
  if (c <= 0) {
    if (slot->composite) return {SelectedNode::Composite, 0, nullptr};
    return {SelectedNode::Element, 0, slot->element};
  }
  // Component numbers count from 1. A number past the component array, or any component of an
  // element slot, gives Empty.
  if (!slot->composite || c > static_cast<int>(slot->components.size())) return node;
  const ElementNode* component = slot->components[static_cast<size_t>(c - 1)];  // c >= 1 here
  if (component == nullptr) return node;
  return {SelectedNode::Element, 0, component};
}

CodeValueList resolveTexts(const ElementNode& node) {
  CodeValueList list;
  list.reserve(node.codes.size());
  for (const auto& entry : node.codes) {
    CodeValue value{std::string(entry.code), std::string(entry.text)};
    // The table's own text wins; a published text is looked up only for a code whose own text is
    // empty and only when the node names a file. The exact stored code is the key.
    if (value.text.empty() && !node.publishedFile.empty()) {
      if (auto text = publishedCodeText(node.publishedFile, entry.code)) value.text = *std::move(text);
    }
    list.push_back(std::move(value));
  }
  return list;
}

// The code arrays with their texts, built once per code-list folder.
std::shared_ptr<const CodeValueList> resolvedCodes(const ElementNode& node) {
  // These statics are shared by all nodes. cachedGeneration starts at 0, equal to the store's
  // first generation, so the first call clears nothing.
  static std::mutex mutex;
  static std::unordered_map<const ElementNode*, std::shared_ptr<const CodeValueList>> cache;
  static unsigned cachedGeneration = 0;
  // The generation is read before this mutex is taken. resolveTexts below takes the store's mutex
  // while this one is held.
  const unsigned generation = codeListGeneration();
  std::lock_guard lock(mutex);
  if (generation != cachedGeneration) {
    cache.clear();
    cachedGeneration = generation;
  }
  // The node's address is the key; the nodes are static tables, so the addresses stay valid.
  auto& slot = cache[&node];
  // Handing out a shared_ptr keeps a list alive for its holders after a folder change clears the
  // cache.
  if (!slot) slot = std::make_shared<const CodeValueList>(resolveTexts(node));
  return slot;
}

template <typename Match>
std::string firstMatchingText(CodeListRef list, Match&& matches) {
  const auto codes = CodeValueDictionary::codes(list);
  // A list that names no element node gives "".
  if (!codes) return {};
  for (const auto& value : *codes)
    if (matches(value.code)) return value.text;
  return {};
}

}  // namespace

std::optional<int> CodeValueAnswer::number() const {
  if (const int* n = std::get_if<int>(&value)) return *n;
  return std::nullopt;
}

// Example: ask(3, 0, 0, 0, Kind) answers 25, the row slot count of set 3, and ask(3, 20, 1, 0,
// CodeCount) answers 0 for the CLP01 node without codes.
CodeValueAnswer CodeValueDictionary::ask(int set, int row, int element, int component, CodeValueQuery query) {
  const SelectedNode node = selectNode(set, row, element, component);
  switch (node.kind) {
    case SelectedNode::Empty:
    case SelectedNode::Composite:
      // An empty slot and a composite both answer 0 for Kind and nothing for the other queries.
      if (query == CodeValueQuery::Kind) return {0};
      return {};
    case SelectedNode::Set:
    case SelectedNode::Row:
      if (query == CodeValueQuery::Kind) return {node.slotCount};
      return {};
    case SelectedNode::Element:
      switch (query) {
        case CodeValueQuery::Kind:
          return {1};
        case CodeValueQuery::CodeCount:
          return {static_cast<int>(node.element->codes.size())};
        case CodeValueQuery::Codes:
          // The answer holds its own copy of the cached array.
          return {*resolvedCodes(*node.element)};
      }
  }
  // A query value outside the three kinds leaves the inner switch without returning and ends here
  // as nothing.
  return {};
}

std::shared_ptr<const CodeValueList> CodeValueDictionary::codes(CodeListRef list) {
  const SelectedNode node = selectNode(list.set, list.row, list.element, list.component);
  if (node.kind != SelectedNode::Element) return nullptr;
  return resolvedCodes(*node.element);
}

std::string CodeValueDictionary::textOf(CodeListRef list, std::string_view value) {
  // An empty value never matches, not even a code stored as "".
  if (value.empty()) return {};
  return firstMatchingText(list, [value](const std::string& code) { return code == value; });
}

std::string CodeValueDictionary::textOfTrimmed(CodeListRef list, std::string_view value) {
  // The value and each code are trimmed of blanks before comparing, so " 45 " matches a stored
  // "45"; an all-blank value gives "".
  const std::string_view wanted = trimBlanks(value);
  if (wanted.empty()) return {};
  return firstMatchingText(list, [wanted](const std::string& code) { return trimBlanks(code) == wanted; });
}

}  // namespace qv
