// A tree of texts held in a few flat arrays (parents, texts in one arena,
// children gathered once built), for the tools' trees that can grow to
// millions of nodes: a view makes its items only for the nodes it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class CompactTree {
 public:
  using Node = std::uint32_t;
  static constexpr Node kNone = 0xFFFFFFFFu;

  // Adds a node under parent (kNone: a top-level node) and returns it.
  Node add(Node parent, std::string_view text);
  void clear();
  // Room for nodes and text bytes without moving the arrays while adding.
  void reserve(std::size_t nodes, std::size_t textBytes);

  std::size_t size() const { return parents_.size(); }
  std::string_view text(Node node) const {
    return std::string_view(arena_).substr(textStart_[node], textStart_[node + 1] - textStart_[node]);
  }
  Node parent(Node node) const { return parents_[node]; }
  // Children in the order they were added; the first call after adding
  // gathers them (not thread-safe against add()).
  std::size_t childCount(Node parent) const;
  Node child(Node parent, std::size_t row) const;
  // The place of a node among its parent's children.
  std::size_t row(Node node) const { return rows_[node]; }

 private:
  void gather() const;

  std::vector<Node> parents_;
  std::vector<std::uint32_t> rows_;
  std::vector<std::uint64_t> textStart_{0};
  std::string arena_;
  std::vector<std::uint32_t> counts_;  // children per node, top level at the end
  mutable std::vector<std::uint64_t> firstChild_;  // gathered: index into children_
  mutable std::vector<Node> children_;
  mutable bool gathered_ = false;
};

}  // namespace qv
