// An index file on one character key field of a DBF table: the NTX B-tree
// and the CDX compact B+ tree share this interface. Keys are the field's
// bytes, blank-padded to the key size. Pages are loaded when first touched
// and written back by flush() (and on close), so a long run of appends costs
// no page write per record.
//
// Crash safety: before the first change after a clean flush, one byte in the
// file's header (a byte every other reader leaves alone and writes as 0) is
// set; flush() writes the pages and headers, syncs, and only then clears it.
// A file found with the byte set was being changed when its writer was
// killed or failed, so its pages may disagree with the table: wasLeftOpen()
// tells the table to rebuild it. A cleanly flushed file keeps exactly the
// documented layout (the byte is 0 again).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dbf/binary_file.h"

namespace qv {

enum class IndexKind { Ntx, Cdx };

class KeyIndex {
 public:
  virtual ~KeyIndex() = default;

  virtual IndexKind kind() const = 0;
  virtual size_t keySize() const = 0;
  // The key expression as stored (the key field's name).
  virtual const std::string& keyExpression() const = 0;
  virtual const std::filesystem::path& path() const = 0;
  // A unique index keeps one entry per key (the first record), so it may
  // list fewer entries than the table has records.
  virtual bool uniqueKeys() const = 0;

  // The record number of the first key whose first search.size() bytes are
  // >= search (search no longer than the key size), and whether those bytes
  // equal search. 0 when every key is smaller.
  struct SeekResult {
    uint32_t record = 0;
    bool found = false;
  };
  virtual SeekResult seek(std::string_view search) = 0;

  virtual bool insert(std::string_view key, uint32_t record) = 0;
  // Removes the entry of that key and record; false when it is not there.
  virtual bool remove(std::string_view key, uint32_t record) = 0;

  // Writes every changed page and the header.
  virtual bool flush() = 0;
  virtual std::string lastError() const = 0;

  // The file was found marked as being changed (see above): it may disagree
  // with its table and must be rebuilt before use.
  virtual bool wasLeftOpen() const = 0;
  // Changes made since the last flush.
  virtual bool hasChanges() const = 0;
  // Empties the index in place, for a rebuild: the file stays open and
  // locked and stays marked as being changed until the next flush, so a
  // rebuild cut short is rebuilt again.
  virtual bool clear() = 0;
  // Calls visit for every entry in key order (equal keys by position) until
  // it returns false. False when a page cannot be read.
  virtual bool forEachEntry(const std::function<bool(std::string_view key, uint32_t record)>& visit) = 0;
};

// The first i in [0, count) for which below(i) is false, below being true
// for a leading run of positions only (a binary search in a sorted page).
template <class Below>
size_t partitionPoint(size_t count, Below below) {
  size_t lo = 0, hi = count;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (below(mid)) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The iterator at position i of a vector (or string) indexed by size_t.
template <class Sequence>
auto iteratorAt(Sequence& sequence, size_t i) {
  return sequence.begin() + static_cast<std::ptrdiff_t>(i);
}

// What the NTX and CDX files share: the open file, the key, the last error.
class IndexFileBase : public KeyIndex {
 public:
  size_t keySize() const override { return keySize_; }
  const std::string& keyExpression() const override { return expression_; }
  const std::filesystem::path& path() const override { return file_.path(); }
  bool uniqueKeys() const override { return unique_; }
  std::string lastError() const override { return error_; }
  bool wasLeftOpen() const override { return leftOpen_; }
  bool hasChanges() const override { return changed_; }

 protected:
  bool fail(std::string text) {
    error_ = std::move(text);
    return false;
  }
  bool failWrite() { return fail("Cannot write index " + file_.path().string() + ": " + file_.systemError()); }

  // Where the being-changed byte lives in this kind of file.
  virtual uint64_t changeFlagOffset() const = 0;
  // Sets the being-changed byte before the first change of a session.
  bool markBeingChanged() {
    if (flagOnDisk_) return true;
    if (!file_.writeAt(changeFlagOffset(), std::string_view("\1", 1))) return failWrite();
    flagOnDisk_ = true;
    return true;
  }
  // Called by flush() before it overwrites pages: the mark must reach the
  // disk before any page does, or a power cut could leave new pages under a
  // clean header.
  bool syncMarkBeforePages() { return !flagOnDisk_ || file_.sync() || failWrite(); }
  // The flag value a header image must carry while it is written.
  char flagByte() const { return flagOnDisk_ ? 1 : 0; }
  // Called by flush() after every page and header is written.
  bool markClean() {
    if (!flagOnDisk_) return true;
    if (!file_.sync() || !file_.writeAt(changeFlagOffset(), std::string_view("\0", 1))) return failWrite();
    flagOnDisk_ = false;
    leftOpen_ = false;
    return true;
  }
  std::string padKey(std::string_view key) const {
    std::string padded;
    padKeyInto(key, padded);
    return padded;
  }
  // The same into a buffer the caller reuses.
  void padKeyInto(std::string_view key, std::string& padded) const {
    padded.assign(key.substr(0, keySize_));
    padded.resize(keySize_, ' ');
  }
  // The pages a flush writes, given in rising offsets: pages that follow
  // one another go out in one write of up to a megabyte, so a flush of
  // thousands of pages makes a few writes, not one per page.
  class PageRun {
   public:
    explicit PageRun(BinaryFile& file) : file_(file) {}
    bool add(uint64_t offset, std::string_view page) {
      if (!bytes_.empty() && (offset != start_ + bytes_.size() || bytes_.size() >= kRunBytes) && !write())
        return false;
      if (bytes_.empty()) start_ = offset;
      bytes_.append(page);
      return true;
    }
    // Writes what is gathered.
    bool write() {
      if (bytes_.empty()) return true;
      const bool written = file_.writeAt(start_, bytes_);
      bytes_.clear();
      return written;
    }

   private:
    static constexpr size_t kRunBytes = size_t{1} << 20;
    BinaryFile& file_;
    uint64_t start_ = 0;
    std::string bytes_;
  };

 public:
  // Factories of both kinds: null (and status filled) on failure.
  template <class Index>
  static std::unique_ptr<KeyIndex> created(const std::filesystem::path& file, const std::string& expression,
                                           size_t keySize, DbfStatus& status) {
    auto index = std::make_unique<Index>();
    if (!index->createFile(file, expression, keySize, status)) return nullptr;
    return index;
  }
  template <class Index>
  static std::unique_ptr<KeyIndex> opened(const std::filesystem::path& file, DbfStatus& status) {
    auto index = std::make_unique<Index>();
    if (!index->openFile(file, status)) return nullptr;
    return index;
  }

 protected:

  BinaryFile file_;
  std::string expression_;
  std::string error_;
  size_t keySize_ = 0;
  bool unique_ = false;
  bool changed_ = false;
  bool leftOpen_ = false;    // found marked as being changed when opened
  bool flagOnDisk_ = false;  // the being-changed byte is set in the file
};

// Creates an empty index file (replacing one that exists) for a character key
// of keySize bytes named expression, or opens an existing one. On failure
// returns null and fills status.
std::unique_ptr<KeyIndex> createNtxIndex(const std::filesystem::path& file, const std::string& expression,
                                         size_t keySize, DbfStatus& status);
std::unique_ptr<KeyIndex> openNtxIndex(const std::filesystem::path& file, DbfStatus& status);
std::unique_ptr<KeyIndex> createCdxIndex(const std::filesystem::path& file, const std::string& expression,
                                         size_t keySize, DbfStatus& status);
std::unique_ptr<KeyIndex> openCdxIndex(const std::filesystem::path& file, DbfStatus& status);

}  // namespace qv
