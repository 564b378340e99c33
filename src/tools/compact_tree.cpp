/*
 * Builds the tree append-only in flat arrays. add records each node's parent, its row among its
 * siblings and the end of its text in one arena, and counts the children of each parent slot.
 * child() lays out the child lists lazily with gather, a counting sort run on the first call after
 * any add.
 */
#include "tools/compact_tree.h"

namespace qv {

CompactTree::Node CompactTree::add(Node parent, std::string_view text) {
  const Node node = static_cast<Node>(parents_.size());
  parents_.push_back(parent);
  // There is one count slot per node plus the top-level slot, so a new node's own slot exists
  // before it gets children.
  if (counts_.size() < parents_.size() + 1) counts_.resize(parents_.size() + 1, 0);
  // counts_[0] counts the top level; counts_[n + 1] the children of node n.
  std::uint32_t& count = counts_[parent == kNone ? 0 : std::size_t(parent) + 1];
  rows_.push_back(count++);
  arena_.append(text);
  textStart_.push_back(arena_.size());
  gathered_ = false;
  return node;
}

void CompactTree::reserve(std::size_t nodes, std::size_t textBytes) {
  parents_.reserve(nodes);
  rows_.reserve(nodes);
  textStart_.reserve(nodes + 1);
  counts_.reserve(nodes + 1);
  arena_.reserve(textBytes);
}

void CompactTree::clear() {
  parents_.clear();
  rows_.clear();
  // This keeps the leading 0 that text() reads as the start of node 0.
  textStart_.assign(1, 0);
  arena_.clear();
  counts_.clear();
  firstChild_.clear();
  children_.clear();
  gathered_ = false;
}

void CompactTree::gather() const {
  const std::size_t slots = parents_.size() + 1;
  firstChild_.assign(slots + 1, 0);
  // Prefix sums give the start of each slot's children: counts 2 and 1 give starts 0, 2 and 3.
  for (std::size_t i = 0; i < slots; ++i) firstChild_[i + 1] = firstChild_[i] + (i < counts_.size() ? counts_[i] : 0);
  children_.assign(parents_.size(), 0);
  for (std::size_t n = 0; n < parents_.size(); ++n) {
    const std::size_t slot = parents_[n] == kNone ? 0 : std::size_t(parents_[n]) + 1;
    children_[firstChild_[slot] + rows_[n]] = static_cast<Node>(n);
  }
  gathered_ = true;
}

std::size_t CompactTree::childCount(Node parent) const {
  const std::size_t slot = parent == kNone ? 0 : std::size_t(parent) + 1;
  return slot < counts_.size() ? counts_[slot] : 0;
}

CompactTree::Node CompactTree::child(Node parent, std::size_t row) const {
  if (!gathered_) gather();
  const std::size_t slot = parent == kNone ? 0 : std::size_t(parent) + 1;
  return children_[firstChild_[slot] + row];
}

}  // namespace qv
