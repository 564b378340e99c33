// NTX: the single-key B-tree index of 1024-byte pages. Every key appears
// once; interior keys carry real record numbers. Pages are kept in memory
// once read and written back, each with its slots in key order, on flush.
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/dbf/key_index.h"

namespace qv {
namespace {

constexpr uint32_t kPageSize = 1024;
constexpr int kMaxDepth = 64;  // deeper than any real tree: a loop in a damaged file
constexpr uint16_t kSignature = 0x0006;
// The being-changed byte (key_index.h): the last byte of the header page,
// past the tag name and the custom flags that Harbour keeps there.
constexpr uint64_t kChangeFlag = 1023;

// Keys a page holds: as many slots as fit, less one, kept even.
size_t maxItemsFor(size_t keySize) {
  // Each key takes its key bytes plus a 2-byte slot offset, a 4-byte child and a 4-byte record,
  // out of the 1022 bytes left after the 2-byte count. For a 10-byte key: 1022 / 20 = 51, less one
  // is 50, already even; for an 8-byte key: 1022 / 18 = 56, then 55, then 54.
  size_t items = 1022 / (keySize + 10);
  if (items == 0) return 0;  // not even one slot fits
  --items;
  // Only counts above 2 are evened, so 3 becomes 2, while 1 stays 1 and is turned away by
  // createFile.
  if (items > 2 && items % 2 == 1) --items;
  return items;
}

class NtxIndex final : public IndexFileBase {
 public:
  IndexKind kind() const override { return IndexKind::Ntx; }

  bool createFile(const std::filesystem::path& path, const std::string& expression, size_t keySize,
                  DbfStatus& status) {
    // A 256-byte key gives exactly 2 keys per page (1022 / 266 = 3, less one), the fewest
    // createFile accepts.
    if (keySize == 0 || keySize > 256 || maxItemsFor(keySize) < 2) {
      status.set(DbfError::Invalid, "Key of " + std::to_string(keySize) + " bytes is too long for an NTX index");
      return false;
    }
    // The expression is copied from byte 22; at most 255 bytes keep a zero at byte 277, ahead of
    // the unique flag at 278 that openFile reads.
    if (expression.size() > 255) {
      status.set(DbfError::Invalid, "Key expression too long for an NTX index");
      return false;
    }
    if (!file_.open(path, BinaryFile::Mode::CreateTruncate, false, status, "Index file")) return false;
    expression_ = expression;
    setGeometry(keySize);
    // Header layout shared with openFile: signature at 0, version at 2, root at 4, free list head
    // at 8, item size at 12, key size at 14, keys per page at 18, half of that at 20, expression
    // from 22; every other byte stays 0, the change flag included.
    header_.assign(kPageSize, '\0');
    writeLe16(&header_[0], kSignature);
    writeLe16(&header_[12], uint16_t(itemSize_));
    writeLe16(&header_[14], uint16_t(keySize_));
    writeLe16(&header_[18], uint16_t(maxItem_));
    writeLe16(&header_[20], uint16_t(maxItem_ / 2));
    std::memcpy(&header_[22], expression.data(), expression.size());
    version_ = 1;
    // Page 0 is the header, so the empty root is the first page, at 1024.
    nextPage_ = kPageSize;
    root_ = allocatePage();
    changed_ = true;
    // No mark was set, so the header goes out with the flag byte 0 and markClean has nothing to
    // clear.
    if (!flush()) {
      status.set(DbfError::Io, error_);
      return false;
    }
    // With headerWritten_ false, markChanged leaves version_ at 1 through the first session of
    // changes; the next flush sets it again.
    headerWritten_ = false;  // building the first keys still counts as creation
    return true;
  }

  bool openFile(const std::filesystem::path& path, DbfStatus& status) {
    if (!file_.open(path, BinaryFile::Mode::OpenExisting, false, status, "Index file")) return false;
    const std::string name = path.string();
    uint64_t size = file_.size();
    header_.assign(kPageSize, '\0');
    // A zero-length file is reported as not an index, one shorter than a page as truncated.
    if (size < kPageSize || !file_.readAt(0, header_.data(), kPageSize)) {
      status.set(size == 0 ? DbfError::NotDbf : DbfError::Truncated, "NTX index is empty or truncated: " + name);
      return false;
    }
    uint16_t signature = readLe16(&header_[0]);
    if (signature == 0x0007 || signature == 0x0004) {
      status.set(DbfError::Unsupported, "NTX index with a FOR condition is not supported: " + name);
      return false;
    }
    if (signature != 0x0006 && signature != 0x0003) {
      status.set(DbfError::NotDbf, "Not an NTX index: " + name);
      return false;
    }
    // A page cut short by an interrupted write is expected in a file marked
    // as being changed: the rebuild cuts it off.
    if (size % kPageSize != 0 && header_[kChangeFlag] == 0) {
      status.set(DbfError::Truncated, "NTX index is truncated (size not a whole number of pages): " + name);
      return false;
    }
    version_ = readLe16(&header_[2]);
    root_ = readLe32(&header_[4]);
    freeHead_ = readLe32(&header_[8]);
    size_t itemSize = readLe16(&header_[12]);
    size_t keySize = readLe16(&header_[14]);
    maxItem_ = readLe16(&header_[18]);
    // New pages go after the last whole page: a 5000-byte file gives 4096, so the partial tail
    // lies outside validPage and the next allocated page overwrites it.
    nextPage_ = static_cast<uint32_t>(size - size % kPageSize);
    // flagOnDisk_ starts set for such a file, so markBeingChanged does not rewrite the byte;
    // header_ keeps 0 there because flush puts flagByte() in while writing.
    leftOpen_ = flagOnDisk_ = header_[kChangeFlag] != 0;
    header_[kChangeFlag] = 0;
    // The stored geometry must fit a page as this code lays it out: for a 10-byte key and 50 keys,
    // 2 + 2 * 51 = 104 bytes of count and offsets plus 51 slots of 18 bytes make 1022.
    bool geometryOk = keySize >= 1 && keySize <= 256 && itemSize == keySize + 8 && maxItem_ >= 2 &&
                      2 + 2 * (maxItem_ + 1) + (maxItem_ + 1) * itemSize <= kPageSize;
    // Root and free list head are checked only in a file not left open, since a left-open file is
    // rebuilt anyway.
    if (!geometryOk || (!leftOpen_ && (!validPage(root_) || (freeHead_ != 0 && !validPage(freeHead_))))) {
      status.set(DbfError::Corrupt, "NTX index header is damaged: " + name);
      return false;
    }
    if (header_[280] != 0) {
      status.set(DbfError::Unsupported, "Descending NTX index is not supported: " + name);
      return false;
    }
    keySize_ = keySize;
    itemSize_ = itemSize;
    unique_ = header_[278] != 0;
    expression_.assign(&header_[22], strnlen(&header_[22], 256));
    if (leftOpen_) return true;  // its pages are not trusted: the table rebuilds it
    // Reading the root checks its count, slots and child offsets before the first seek.
    if (!page(root_)) {
      status.set(DbfError::Corrupt, error_);
      return false;
    }
    return true;
  }

  SeekResult seek(std::string_view search) override {
    SeekResult result;
    size_t length = std::min(search.size(), keySize_);
    uint32_t offset = root_;
    const char* candidate = nullptr;
    for (int depth = 0; offset != 0; ++depth) {
      Page* p = depth < kMaxDepth ? page(offset) : nullptr;
      if (!p) return result;
      size_t n = p->count();
      // Keys before lo and the subtrees left of them are all smaller than the search, so the
      // search goes down child lo.
      size_t lo = partitionPoint(n, [&](size_t mid) { return compareKeyBytes(p->key(mid, keySize_), search.data(), length) < 0; });
      // Interior keys carry real records, so each candidate is smaller than the one found above
      // it, and the last one found on the way down is the least key not below the search.
      if (lo < n) {
        candidate = p->key(lo, keySize_);
        result.record = p->records[lo];
      }
      offset = p->children[lo];
    }
    result.found = candidate && compareKeyBytes(candidate, search.data(), length) == 0;
    return result;
  }

  bool insert(std::string_view key, uint32_t record) override {
    // The padded key and the path down the tree reuse their buffers: a run
    // inserts one key per record.
    std::string& padded = insertKey_;
    padKeyInto(key, padded);
    // In a unique index a key already present keeps its first record and the call reports success;
    // the check comes before the mark, so such a call leaves the file unmarked.
    if (unique_ && seek(padded).found) return true;
    if (!markBeingChanged()) return false;
    std::vector<std::pair<uint32_t, size_t>>& path = insertPath_;
    path.clear();
    // Each level keeps the page and the child taken, so splitUpwards can pass a middle key up to
    // the parent.
    uint32_t offset = root_;
    for (int depth = 0;; ++depth) {
      Page* p = depth < kMaxDepth ? page(offset) : nullptr;
      if (!p) return fail("NTX index page chain is damaged");
      size_t n = p->count();
      size_t lo = partitionPoint(n, [&](size_t mid) { return compareKeyBytes(p->key(mid, keySize_), padded.data(), keySize_) <= 0; });  // first key greater than the new one: equals stay before it
      // A zero child at lo ends the descent: the key goes into this page with an empty child on
      // its left.
      if (p->children[lo] == 0) {
        p->insertAt(lo, padded, record, 0, keySize_);
        p->dirty = true;
        break;
      }
      path.emplace_back(offset, lo);
      offset = p->children[lo];
    }
    markChanged();
    return splitUpwards(offset, path);
  }

  bool remove(std::string_view key, uint32_t record) override {
    // Cleared so that a false return with an empty lastError() means the entry is absent, while a
    // damaged page leaves a message.
    error_.clear();
    if (!markBeingChanged()) return false;
    std::string padded = padKey(key);
    // Walk the equal keys in order until the one of this record.
    std::vector<std::pair<uint32_t, size_t>> stack;
    uint32_t offset = root_;
    for (int depth = 0; offset != 0; ++depth) {
      Page* p = depth < kMaxDepth ? page(offset) : nullptr;
      if (!p) return fail("NTX index page chain is damaged");
      size_t n = p->count();
      // Going down by the first key not below the search leaves the stack at the leftmost place an
      // equal key can be; settle moves it onto the first key from there in key order.
      size_t lo = partitionPoint(n, [&](size_t mid) { return compareKeyBytes(p->key(mid, keySize_), padded.data(), keySize_) < 0; });
      stack.emplace_back(offset, lo);
      offset = p->children[lo];
    }
    if (!settle(stack)) return false;
    while (!stack.empty()) {
      Page* p = page(stack.back().first);
      size_t i = stack.back().second;
      // Past the last equal key the entry is not there: false with no error.
      if (compareKeyBytes(p->key(i, keySize_), padded.data(), keySize_) != 0) return false;
      if (p->records[i] == record) {
        markChanged();
        return removeAt(stack.back().first, i, 0);
      }
      if (!advance(stack)) return false;
    }
    return false;
  }

  bool flush() override {
    // With nothing changed, only the mark, if set, is cleared.
    if (!changed_) return markClean();
    if (!syncMarkBeforePages()) return false;
    std::vector<uint32_t> dirty;
    for (auto& [offset, p] : pages_)
      if (p.dirty) dirty.push_back(offset);
    // PageRun joins only adjacent pages given in rising offsets, so the dirty offsets are sorted
    // first.
    std::sort(dirty.begin(), dirty.end());
    std::string buffer;
    PageRun run(file_);
    for (uint32_t offset : dirty) {
      serialize(pages_[offset], buffer);
      if (!run.add(offset, buffer)) return failWrite();
    }
    if (!run.write()) return failWrite();
    // Pages count as clean only once every write succeeded, so a failed flush writes them all
    // again next time.
    for (uint32_t offset : dirty) pages_[offset].dirty = false;
    writeLe16(&header_[2], version_);
    writeLe32(&header_[4], root_);
    writeLe32(&header_[8], freeHead_);
    // While the mark is on disk the header goes out with the flag byte still 1, so the file stays
    // marked until markClean has synced pages and header; the image goes back to 0 after.
    header_[kChangeFlag] = flagByte();
    bool written = file_.writeAt(0, header_);
    header_[kChangeFlag] = 0;
    if (!written) return failWrite();
    changed_ = false;
    headerWritten_ = true;
    return markClean();
  }

  bool clear() override {
    error_.clear();
    if (!markBeingChanged()) return false;
    // Cached pages, dirty ones included, are dropped without being written.
    pages_.clear();
    // With no free list, allocatePage puts the new empty root at 1024, right after the header.
    freeHead_ = 0;
    nextPage_ = kPageSize;
    root_ = allocatePage();
    markChanged();
    // Old pages past the new root go; the header keeps the mark until the
    // rebuilt tree is flushed.
    return file_.truncate(kPageSize) || failWrite();
  }

  bool forEachEntry(const std::function<bool(std::string_view, uint32_t)>& visit) override {
    bool stop = false;
    // stop is shared by every level of the recursion, so one false from visit ends the whole walk.
    return walk(root_, visit, 0, stop);
  }

 private:
  // A page decoded from its slots; the file's slot offsets are not kept, serialize lays them out
  // afresh.
  struct Page {
    std::string keys;                // count() keys of keySize bytes, in order
    std::vector<uint32_t> records;   // one per key
    std::vector<uint32_t> children;  // count() + 1; child i is left of key i
    bool dirty = false;
    size_t count() const { return records.size(); }
    const char* key(size_t i, size_t keySize) const { return keys.data() + i * keySize; }
    // The new child goes at i, left of the new key, and the old child i moves right of it.
    void insertAt(size_t i, std::string_view key, uint32_t record, uint32_t child, size_t keySize) {
      keys.insert(i * keySize, key.data(), keySize);
      records.insert(iteratorAt(records, i), record);
      children.insert(iteratorAt(children, i), child);
    }
    // Erases key i with the child on its left; the child on its right takes that place.
    void eraseAt(size_t i, size_t keySize) {
      keys.erase(i * keySize, keySize);
      records.erase(iteratorAt(records, i));
      children.erase(iteratorAt(children, i));
    }
  };

  void setGeometry(size_t keySize) {
    keySize_ = keySize;
    itemSize_ = keySize + 8;
    maxItem_ = maxItemsFor(keySize);
  }
  // After the 2-byte count and maxItem_ + 1 two-byte offsets: 104 for 50 keys.
  size_t slotStart() const { return 2 + 2 * (maxItem_ + 1); }
  // Offset 0 means no page, the header page is never a tree page, and anything at or past
  // nextPage_ lies outside the whole pages of the file.
  bool validPage(uint32_t offset) const {
    return offset % kPageSize == 0 && offset >= kPageSize && offset < nextPage_;
  }
  void markChanged() {
    // version_ goes up once per session of changes, at the first change after a flush that wrote
    // the header.
    if (!changed_ && headerWritten_) ++version_;
    changed_ = true;
  }

  // Pages stay cached from their first read until clear(); a page failing a check is not cached
  // and the reason is left in lastError().
  Page* page(uint32_t offset) {
    auto found = pages_.find(offset);
    if (found != pages_.end()) return &found->second;
    const std::string where = "NTX index " + file_.path().string() + ": page " + std::to_string(offset);
    if (!validPage(offset)) return fail(where + " lies outside the file"), nullptr;
    std::string raw(kPageSize, '\0');
    if (!file_.readAt(offset, raw.data(), kPageSize)) return fail(where + " cannot be read"), nullptr;
    Page p;
    size_t n = readLe16(&raw[0]);
    if (n > maxItem_) return fail(where + " is damaged"), nullptr;
    // A page with n keys has n + 1 slots, each a 4-byte child, a 4-byte record and the key; the
    // last slot's record and key are not read.
    for (size_t i = 0; i <= n; ++i) {
      size_t slot = readLe16(&raw[2 + 2 * i]);
      if (slot < slotStart() || slot + itemSize_ > kPageSize) return fail(where + " is damaged"), nullptr;
      uint32_t child = readLe32(&raw[slot]);
      if (child != 0 && !validPage(child)) return fail(where + " points outside the file"), nullptr;
      p.children.push_back(child);
      if (i < n) {
        p.records.push_back(readLe32(&raw[slot + 4]));
        p.keys.append(&raw[slot + 8], keySize_);
      }
    }
    return &pages_.emplace(offset, std::move(p)).first->second;
  }

  // A free page comes from the head of the free list, its next link read from the child field of
  // its first slot; a link that cannot be read or lies outside the file ends the list. Otherwise
  // the file grows by a page.
  uint32_t allocatePage() {
    uint32_t offset = 0;
    if (freeHead_ != 0) {
      offset = freeHead_;
      std::string raw(kPageSize, '\0');
      uint32_t next = 0;
      if (file_.readAt(offset, raw.data(), kPageSize)) {
        size_t slot = readLe16(&raw[2]);
        if (slot >= 2 && slot + 4 <= kPageSize) next = readLe32(&raw[slot]);
      }
      freeHead_ = validPage(next) ? next : 0;
      pages_.erase(offset);
    } else {
      offset = nextPage_;
      nextPage_ += kPageSize;
    }
    Page p;
    p.children.push_back(0);
    p.dirty = true;
    pages_[offset] = std::move(p);
    return offset;
  }

  void serialize(const Page& p, std::string& out) const {
    out.assign(kPageSize, '\0');
    size_t n = p.count();
    writeLe16(&out[0], uint16_t(n));
    // Every offset of the table is written, used or not, with slot i at slotStart() + i *
    // itemSize_, so written slots lie in key order.
    for (size_t i = 0; i <= maxItem_; ++i) writeLe16(&out[2 + 2 * i], uint16_t(slotStart() + i * itemSize_));
    for (size_t i = 0; i <= n; ++i) {
      char* slot = &out[slotStart() + i * itemSize_];
      writeLe32(slot, p.children[i]);
      if (i < n) {
        writeLe32(slot + 4, p.records[i]);
        std::memcpy(slot + 8, p.key(i, keySize_), keySize_);
      }
    }
  }

  // Splits the page at offset while it holds more than max_item keys: the
  // lower half goes to a new page, the middle key moves up to the parent.
  bool splitUpwards(uint32_t offset, std::vector<std::pair<uint32_t, size_t>>& path) {
    // With 50 keys a page overflows at 51: half is 25, the lower 25 keys and their 26 children go
    // to the new page, key 25 goes up, and the page keeps the other 25 keys and 26 children.
    while (pages_[offset].count() > maxItem_) {
      uint32_t lower = allocatePage();
      Page& full = pages_[offset];
      Page& left = pages_[lower];
      size_t half = (maxItem_ + 1) / 2;
      left.keys = full.keys.substr(0, half * keySize_);
      left.records.assign(full.records.begin(), iteratorAt(full.records, half));
      left.children.assign(full.children.begin(), iteratorAt(full.children, half + 1));
      std::string upKey = full.keys.substr(half * keySize_, keySize_);
      uint32_t upRecord = full.records[half];
      full.keys.erase(0, (half + 1) * keySize_);
      full.records.erase(full.records.begin(), iteratorAt(full.records, half + 1));
      full.children.erase(full.children.begin(), iteratorAt(full.children, half + 1));
      full.dirty = true;
      // A split root gets a new root holding only the middle key, the lower page on its left and
      // the old root on its right.
      if (path.empty()) {
        uint32_t newRoot = allocatePage();
        Page& r = pages_[newRoot];
        r.keys = upKey;
        r.records = {upRecord};
        r.children = {lower, offset};
        root_ = newRoot;
        return true;
      }
      auto [parent, index] = path.back();
      path.pop_back();
      Page& p = pages_[parent];
      // Inserting at the path index puts the lower page left of the middle key and keeps the split
      // page right of it; the parent may now overflow, so the loop goes on with it.
      p.insertAt(index, upKey, upRecord, lower, keySize_);
      p.dirty = true;
      offset = parent;
    }
    return true;
  }

  // In-order cursor steps over a stack of (page, key index).
  bool settle(std::vector<std::pair<uint32_t, size_t>>& stack) {
    // Pops levels whose index has passed their last key, leaving the top on the next key in order;
    // an empty stack is the end of the index.
    while (!stack.empty()) {
      Page* p = page(stack.back().first);
      if (!p) return false;
      if (stack.back().second < p->count()) break;
      stack.pop_back();
    }
    return true;
  }
  bool advance(std::vector<std::pair<uint32_t, size_t>>& stack) {
    // The key after key i is the leftmost key of the subtree right of it, or, when that child is
    // 0, whatever settle finds above.
    size_t i = ++stack.back().second;
    uint32_t child = page(stack.back().first)->children[i];
    for (int depth = 0; child != 0; ++depth) {
      Page* p = depth < kMaxDepth ? page(child) : nullptr;
      if (!p) return fail("NTX index page chain is damaged");
      stack.emplace_back(child, 0);
      child = p->children[0];
    }
    return settle(stack);
  }

  // Removes key i of a page. An interior key is replaced by the largest key
  // of its left subtree; when that subtree holds none, the key and the empty
  // subtree go together. Pages may stay below half full.
  bool removeAt(uint32_t offset, size_t i, int depth) {
    if (depth > kMaxDepth) return fail("NTX index page chain is damaged");
    Page* p = page(offset);
    p->dirty = true;
    // A key with no left subtree is erased with its empty child.
    if (p->children[i] == 0) {
      p->eraseAt(i, keySize_);
      return true;
    }
    std::string key;
    uint32_t record = 0;
    if (!takeLargest(p->children[i], key, record, depth + 1)) {
      // False with no error means the left subtree holds no keys, so the key and that empty
      // subtree go together.
      if (!error_.empty()) return false;
      p = page(offset);
      p->eraseAt(i, keySize_);
      return true;
    }
    p = page(offset);
    std::memcpy(p->keys.data() + i * keySize_, key.data(), keySize_);
    p->records[i] = record;
    return true;
  }
  // Tries the rightmost child first, then this page's last key, removed through removeAt so its
  // own left subtree fills the gap; false with no error when the whole subtree is empty.
  bool takeLargest(uint32_t offset, std::string& key, uint32_t& record, int depth) {
    if (depth > kMaxDepth) return fail("NTX index page chain is damaged");
    Page* p = page(offset);
    if (!p) return false;
    uint32_t right = p->children[p->count()];
    if (right != 0 && takeLargest(right, key, record, depth + 1)) return true;
    if (!error_.empty()) return false;
    p = page(offset);
    size_t n = p->count();
    if (n == 0) return false;
    key.assign(p->key(n - 1, keySize_), keySize_);
    record = p->records[n - 1];
    return removeAt(offset, n - 1, depth + 1);
  }

  uint64_t changeFlagOffset() const override { return kChangeFlag; }

  bool walk(uint32_t offset, const std::function<bool(std::string_view, uint32_t)>& visit, int depth, bool& stop) {
    if (offset == 0 || stop) return true;
    if (depth > kMaxDepth || !page(offset)) return fail("NTX index page chain is damaged");
    for (size_t i = 0;; ++i) {
      Page* p = page(offset);  // the map may rehash while a child loads
      // Child i is walked before key i; the child after the last key ends the page.
      if (i > p->count()) return true;
      uint32_t child = p->children[i];
      if (!walk(child, visit, depth + 1, stop)) return false;
      // Stopping early is reported as success, not failure.
      if (stop) return true;
      p = page(offset);
      if (i == p->count()) return true;
      if (!visit(std::string_view(p->key(i, keySize_), keySize_), p->records[i])) {
        stop = true;
        return true;
      }
    }
  }

  // The header page as read or built, kept with the flag byte 0; flush copies version_, root_ and
  // freeHead_ into it.
  std::string header_;
  size_t itemSize_ = 0, maxItem_ = 0;
  uint16_t version_ = 0;
  // nextPage_ is just past the last whole page, where a page goes when the free list is empty.
  uint32_t root_ = 0, freeHead_ = 0, nextPage_ = 0;
  bool headerWritten_ = false;
  // Every page read or allocated since opening or clear(), changed or not.
  std::unordered_map<uint32_t, Page> pages_;
  std::string insertKey_;
  std::vector<std::pair<uint32_t, size_t>> insertPath_;
};

}  // namespace

// Both factories return null with status filled when creating or opening fails.
std::unique_ptr<KeyIndex> createNtxIndex(const std::filesystem::path& file, const std::string& expression,
                                         size_t keySize, DbfStatus& status) {
  return IndexFileBase::created<NtxIndex>(file, expression, keySize, status);
}

std::unique_ptr<KeyIndex> openNtxIndex(const std::filesystem::path& file, DbfStatus& status) {
  return IndexFileBase::opened<NtxIndex>(file, status);
}

}  // namespace qv
