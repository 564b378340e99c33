// A list of map rows kept in blocks of a fixed number of rows instead of one
// contiguous array. A parser map row and a field table row are over a
// hundred bytes each, and a generated map has hundreds of them: one array would be a single
// allocation of hundreds of kilobytes, asked for afresh for each map read
// and moved whole each time it grows. In blocks, no allocation exceeds a
// block, and rows already read never move when more are appended.
//
// The interface is the part of std::vector the map's users need: indexing,
// random-access iteration, appending, resizing and comparison. Every block
// but the last is full, so row i is row i % kBlockRows of block
// i / kBlockRows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {

template <class T>
class RowBlocks {
 public:
  static constexpr std::size_t kBlockRows = 64;

  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;

  template <bool Const>
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Const, const T&, T&>;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using Owner = std::conditional_t<Const, const RowBlocks, RowBlocks>;

    Iterator() = default;
    Iterator(Owner* owner, std::size_t index) : owner_(owner), index_(index) {}
    // A mutable iterator converts to a const one.
    template <bool C = Const, class = std::enable_if_t<C>>
    Iterator(const Iterator<false>& other) : owner_(other.owner_), index_(other.index_) {}

    reference operator*() const { return (*owner_)[index_]; }
    pointer operator->() const { return &(*owner_)[index_]; }
    reference operator[](difference_type n) const { return (*owner_)[offset(n)]; }

    Iterator& operator++() { ++index_; return *this; }
    Iterator operator++(int) { Iterator old = *this; ++index_; return old; }
    Iterator& operator--() { --index_; return *this; }
    Iterator operator--(int) { Iterator old = *this; --index_; return old; }
    Iterator& operator+=(difference_type n) { index_ = offset(n); return *this; }
    Iterator& operator-=(difference_type n) { index_ = offset(-n); return *this; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.index_ <=> b.index_; }

   private:
    friend class Iterator<!Const>;
    std::size_t offset(difference_type n) const {
      return static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
    }
    Owner* owner_ = nullptr;
    std::size_t index_ = 0;
  };

  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  RowBlocks() = default;
  RowBlocks(std::initializer_list<T> rows) { assign(rows.begin(), rows.end()); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::size_t i) { return blocks_[i / kBlockRows][i % kBlockRows]; }
  const T& operator[](std::size_t i) const { return blocks_[i / kBlockRows][i % kBlockRows]; }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return blocks_.back().back(); }
  const T& back() const { return blocks_.back().back(); }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, size_); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // Room for the block list of n rows (the rows' blocks are made as rows
  // come).
  void reserve(std::size_t n) { blocks_.reserve((n + kBlockRows - 1) / kBlockRows); }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (blocks_.empty() || blocks_.back().size() == kBlockRows) blocks_.emplace_back().reserve(kBlockRows);
    ++size_;
    return blocks_.back().emplace_back(std::forward<Args>(args)...);
  }
  void push_back(const T& row) { emplace_back(row); }
  void push_back(T&& row) { emplace_back(std::move(row)); }

  void pop_back() {
    blocks_.back().pop_back();
    if (blocks_.back().empty()) blocks_.pop_back();
    --size_;
  }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }
  void resize(std::size_t n) {
    while (size_ > n) pop_back();
    while (size_ < n) emplace_back();
  }

  template <class It>
  void assign(It first, It last) {
    clear();
    for (; first != last; ++first) emplace_back(*first);
  }
  // Appends [first, last) at the end (the only place rows are inserted).
  template <class It>
  iterator insert(const_iterator at, It first, It last) {
    const auto start = static_cast<std::size_t>(at - cbegin());
    const std::size_t oldSize = size_;
    for (; first != last; ++first) emplace_back(*first);
    std::rotate(begin() + static_cast<difference_type>(start), begin() + static_cast<difference_type>(oldSize),
                end());
    return begin() + static_cast<difference_type>(start);
  }

  // Every block but the last is full in both, so equal rows mean equal
  // blocks.
  bool operator==(const RowBlocks& other) const { return size_ == other.size_ && blocks_ == other.blocks_; }

 private:
  std::vector<std::vector<T>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace qv
