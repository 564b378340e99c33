// The set of keys a LOOKUP table already holds, kept in memory for the run.
//
// A 1 GB file brings two million keys or more; a set of std::string nodes
// spends some 70 bytes on each fourteen-letter key. This one keeps every
// key's bytes one after another in blocks of 1 MB and an open table of
// 8-byte slots (where a key's bytes are, and a few bits of its hash to pass
// most other keys without reading theirs): about 25 bytes a key. Asked
// with a view, a look-up builds no string.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace qv::table_session_detail {

class KeySet {
 public:
  void reserve(std::size_t keys) {
    std::size_t wanted = kSmallest;
    while (wanted * kMostFilledOf4 / 4 < keys) wanted *= 2;
    if (wanted > slots_.size()) rehash(wanted);
  }

  bool contains(std::string_view key) const { return !slots_.empty() && slots_[findSlot(key, hashOf(key))] > kDeleted; }

  // Adds the key; false when it was there already.
  bool insert(std::string_view key) {
    if ((used_ + deleted_ + 1) * 4 > slots_.size() * kMostFilledOf4) rehash(std::max(kSmallest, slots_.size() * 2));
    const std::size_t hash = hashOf(key);
    std::size_t at = findSlot(key, hash);
    if (slots_[at] > kDeleted) return false;
    // A deleted slot on the way may take the key instead of the empty one.
    at = firstFreeSlot(hash);
    if (slots_[at] == kDeleted) --deleted_;
    slots_[at] = store(key, hash);
    ++used_;
    return true;
  }

  // Removes the key; false when it was not there. Its bytes stay in the
  // block (keys are removed only when a table refuses a row).
  bool erase(std::string_view key) {
    if (slots_.empty()) return false;
    const std::size_t at = findSlot(key, hashOf(key));
    if (slots_[at] <= kDeleted) return false;
    slots_[at] = kDeleted;
    --used_;
    ++deleted_;
    return true;
  }

  std::size_t size() const { return used_; }

 private:
  static constexpr std::uint64_t kEmpty = 0;
  static constexpr std::uint64_t kDeleted = 1;
  static constexpr std::size_t kSmallest = 64;
  static constexpr std::size_t kMostFilledOf4 = 3;  // three quarters
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
  // A slot: the hash's top byte, the block number plus one (24 bits) and
  // where in the block the key's length and bytes are (32 bits).
  static std::uint64_t tagOf(std::size_t hash) { return static_cast<std::uint64_t>(hash >> 56 & 0xFF) << 56; }

  std::string_view keyAt(std::uint64_t slot) const {
    const std::size_t block = static_cast<std::size_t>((slot >> 32) & 0xFFFFFF) - 1;
    const char* at = blocks_[block].get() + (slot & 0xFFFFFFFF);
    std::uint32_t length = 0;
    std::memcpy(&length, at, sizeof length);
    return {at + sizeof length, length};
  }

  // The slot that holds the key, or the empty slot that ends its probe.
  std::size_t findSlot(std::string_view key, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t tag = tagOf(hash);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const std::uint64_t slot = slots_[at];
      if (slot == kEmpty) return at;
      if (slot != kDeleted && (slot & 0xFF00000000000000u) == tag && keyAt(slot) == key) return at;
    }
  }

  std::size_t firstFreeSlot(std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at] > kDeleted) at = (at + 1) & mask;
    return at;
  }

  std::uint64_t store(std::string_view key, std::size_t hash) {
    const std::size_t need = sizeof(std::uint32_t) + key.size();
    if (blocks_.empty() || blockUsed_ + need > blockSize_) {
      blockSize_ = std::max(kBlockSize, need);
      blocks_.push_back(std::make_unique<char[]>(blockSize_));
      blockUsed_ = 0;
    }
    char* at = blocks_.back().get() + blockUsed_;
    const auto length = static_cast<std::uint32_t>(key.size());
    std::memcpy(at, &length, sizeof length);
    if (!key.empty()) std::memcpy(at + sizeof length, key.data(), key.size());
    const std::uint64_t slot = tagOf(hash) | static_cast<std::uint64_t>(blocks_.size()) << 32 | blockUsed_;
    blockUsed_ += need;
    return slot;
  }

  void rehash(std::size_t slotCount) {
    std::vector<std::uint64_t> old(slotCount, kEmpty);
    old.swap(slots_);
    deleted_ = 0;
    const std::size_t mask = slots_.size() - 1;
    for (std::uint64_t slot : old) {
      if (slot <= kDeleted) continue;
      std::size_t at = hashOf(keyAt(slot)) & mask;
      while (slots_[at] != kEmpty) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<std::uint64_t> slots_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockSize_ = 0;
  std::size_t blockUsed_ = 0;
  std::size_t used_ = 0;
  std::size_t deleted_ = 0;
};

}  // namespace qv::table_session_detail
