// CDX: the compact compound index of 512-byte nodes, written with one tag.
// Layout of a new file: compound header (tag directory) at 0, directory
// root leaf at 0x400, tag header at 0x600, tag root at 0xA00. Leaves hold
// every key, compressed; interior entries hold the last key and record of
// each child. Keys are ordered by bytes, then by record number.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/dbf/key_index.h"

namespace qv {
namespace {

constexpr uint32_t kNodeSize = 512;
constexpr uint32_t kHeaderSize = 1024;
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr size_t kLeafSpace = 488;
constexpr int kMaxDepth = 64;
constexpr size_t kDirectoryKeySize = 10;
// The being-changed byte (key_index.h): in the reserved middle of the
// compound header, away from the bytes that Harbour (16-23), Advantage (20,
// 92, 118) and Visual FoxPro (494-499) use.
constexpr uint64_t kChangeFlag = 480;

int bitLength(size_t v) {
  int bits = 0;
  while (v) {
    ++bits;
    v >>= 1;
  }
  return bits;
}

struct Node {
  bool leaf = true;
  bool free = false;
  std::string keys;  // count() keys, full length
  std::vector<uint32_t> records;
  std::vector<uint32_t> children;  // interior only, one per key
  uint32_t left = kNone, right = kNone;
  uint32_t nextFree = 0;
  bool dirty = false;
  // A leaf's size in the compact layout, kept current as keys are added so
  // that the test whether it still fits is not a whole encoding per insert
  // (-1: not known; worked out again when next asked).
  mutable long encodedBytes = -1;
  mutable int recordBits = 0;
  mutable size_t entryBytes = 0;
  size_t count() const { return records.size(); }
  const char* key(size_t i, size_t keySize) const { return keys.data() + i * keySize; }
};

// The record-number width of a leaf's entries: the common compact layout
// starts at 24 bits less the dup and trail counts, and grows a byte at a
// time while the largest record number does not fit.
struct LeafEntryLayout {
  int recordBits;
  size_t entryBytes;
};

LeafEntryLayout leafEntryLayout(const Node& n, int countBits) {
  LeafEntryLayout layout{24 - 2 * countBits, 3};
  uint32_t maxRecord = 0;
  for (uint32_t r : n.records) maxRecord = std::max(maxRecord, r);
  while (layout.recordBits < 32 && (maxRecord >> layout.recordBits) != 0) {
    layout.recordBits += 8;
    layout.entryBytes += 1;
  }
  return layout;
}

// How a leaf entry stores its key: the leading bytes it shares with the
// entry before it (dup) and its trailing blanks (trail) are left out.
struct LeafKeyCut {
  size_t dup, trail;
};

LeafKeyCut leafKeyCut(const char* previous, const char* key, size_t keySize, size_t countMask) {
  size_t trail = 0;
  while (trail < keySize && key[keySize - 1 - trail] == ' ') ++trail;
  trail = std::min(trail, countMask);
  size_t dup = 0;
  if (previous)
    while (dup < keySize && previous[dup] == key[dup]) ++dup;
  dup = std::min({dup, keySize - trail, countMask});
  return {dup, trail};
}

// Encodes a leaf in the common compact layout (dup and trail bits = bit length of
// the key size, three bytes an entry, more record bits when needed). Returns
// false when the entries do not fit in one node.
bool encodeLeaf(const Node& n, size_t keySize, uint16_t attributes, std::string& out) {
  out.assign(kNodeSize, '\0');
  const int bits = bitLength(keySize);
  const auto [recordBits, entryBytes] = leafEntryLayout(n, bits);
  const uint64_t recordMask = recordBits >= 32 ? 0xFFFFFFFFull : (1ull << recordBits) - 1;
  const size_t countMask = (size_t{1} << bits) - 1;
  const size_t count = n.count();
  const size_t entriesEnd = 24 + count * entryBytes;
  if (entriesEnd > kNodeSize) return false;
  size_t position = kNodeSize;  // key bytes fill the node from its end; never below entriesEnd
  for (size_t i = 0; i < count; ++i) {
    const char* k = n.key(i, keySize);
    const auto [dup, trail] = leafKeyCut(i > 0 ? n.key(i - 1, keySize) : nullptr, k, keySize, countMask);
    const size_t stored = keySize - dup - trail;
    if (stored > position - entriesEnd) return false;
    position -= stored;
    std::memcpy(&out[position], k + dup, stored);
    uint64_t v = n.records[i] | uint64_t(dup) << recordBits | uint64_t(trail) << (recordBits + bits);
    for (size_t b = 0; b < entryBytes; ++b) out[24 + i * entryBytes + b] = char((v >> (8 * b)) & 0xFF);
  }
  writeLe16(&out[0], attributes);
  writeLe16(&out[2], uint16_t(count));
  writeLe32(&out[4], n.left);
  writeLe32(&out[8], n.right);
  writeLe16(&out[12], uint16_t(position - entriesEnd));
  writeLe32(&out[14], uint32_t(recordMask));
  out[18] = char(countMask);
  out[19] = char(countMask);
  out[20] = char(recordBits);
  out[21] = char(bits);
  out[22] = char(bits);
  out[23] = char(entryBytes);
  return true;
}

// The key bytes a leaf entry stores.
size_t storedKeyBytes(const char* previous, const char* key, size_t keySize, size_t countMask) {
  const LeafKeyCut cut = leafKeyCut(previous, key, keySize, countMask);
  return keySize - cut.dup - cut.trail;
}

// Works out a leaf's size in the compact layout (what encodeLeaf would
// fill) into its cached fields.
void measureLeaf(const Node& n, size_t keySize) {
  const int bits = bitLength(keySize);
  const auto [recordBits, entryBytes] = leafEntryLayout(n, bits);
  const size_t countMask = (size_t{1} << bits) - 1;
  size_t bytes = 24 + n.count() * entryBytes;
  for (size_t i = 0; i < n.count(); ++i)
    bytes += storedKeyBytes(i > 0 ? n.key(i - 1, keySize) : nullptr, n.key(i, keySize), keySize, countMask);
  n.encodedBytes = static_cast<long>(bytes);
  n.recordBits = recordBits;
  n.entryBytes = entryBytes;
}

// Brings a leaf's cached size up to date after the key at index i was
// added; forgets it when the new record number needs wider entries.
void measureLeafInsert(const Node& n, size_t i, size_t keySize) {
  if (n.encodedBytes < 0) return;
  if (n.recordBits < 32 && (uint64_t(n.records[i]) >> n.recordBits) != 0) {
    n.encodedBytes = -1;
    return;
  }
  const size_t countMask = (size_t{1} << bitLength(keySize)) - 1;
  const char* previous = i > 0 ? n.key(i - 1, keySize) : nullptr;
  long bytes = n.encodedBytes + static_cast<long>(n.entryBytes);
  bytes += static_cast<long>(storedKeyBytes(previous, n.key(i, keySize), keySize, countMask));
  if (i + 1 < n.count()) {
    const char* next = n.key(i + 1, keySize);
    bytes -= static_cast<long>(storedKeyBytes(previous, next, keySize, countMask));
    bytes += static_cast<long>(storedKeyBytes(n.key(i, keySize), next, keySize, countMask));
  }
  n.encodedBytes = bytes;
}

// Decodes the keys of a leaf using the node's own bit layout.
bool decodeLeaf(const std::string& raw, size_t keySize, Node& n) {
  size_t count = readLe16(&raw[2]);
  uint32_t recordMask = readLe32(&raw[14]);
  unsigned dupMask = static_cast<unsigned char>(raw[18]), trailMask = static_cast<unsigned char>(raw[19]);
  unsigned recordBits = static_cast<unsigned char>(raw[20]), dupBits = static_cast<unsigned char>(raw[21]);
  unsigned trailBits = static_cast<unsigned char>(raw[22]);
  size_t entryBytes = static_cast<unsigned char>(raw[23]);
  const size_t entriesEnd = 24 + count * entryBytes;
  if (entryBytes < 1 || entryBytes > 8 || recordBits + dupBits + trailBits > 8 * entryBytes || entriesEnd > kNodeSize)
    return false;
  size_t position = kNodeSize;  // never below entriesEnd
  std::string previous(keySize, ' ');
  for (size_t i = 0; i < count; ++i) {
    uint64_t v = 0;
    for (size_t b = 0; b < entryBytes; ++b) v |= uint64_t(static_cast<unsigned char>(raw[24 + i * entryBytes + b])) << (8 * b);
    uint32_t record = uint32_t(v & recordMask);
    size_t dup = size_t((v >> recordBits) & dupMask);
    size_t trail = size_t((v >> (recordBits + dupBits)) & trailMask);
    if (dup + trail > keySize || (i == 0 && dup != 0)) return false;
    const size_t stored = keySize - dup - trail;
    if (stored > position - entriesEnd) return false;
    position -= stored;
    std::string key = previous.substr(0, dup);
    key.append(&raw[position], stored);
    key.append(trail, ' ');
    n.keys += key;
    n.records.push_back(record);
    previous = std::move(key);
  }
  return true;
}

class CdxIndex final : public IndexFileBase {
 public:
  IndexKind kind() const override { return IndexKind::Cdx; }

  bool createFile(const std::filesystem::path& path, const std::string& expression, size_t keySize,
                  DbfStatus& status) {
    if (keySize == 0 || keySize > 240) {
      status.set(DbfError::Invalid, "Key of " + std::to_string(keySize) + " bytes is too long for a CDX index");
      return false;
    }
    if (expression.empty() || expression.size() > 200) {
      status.set(DbfError::Invalid, "Bad key expression for a CDX index");
      return false;
    }
    if (!file_.open(path, BinaryFile::Mode::CreateTruncate, false, status, "Index file")) return false;
    expression_ = expression;
    keySize_ = keySize;
    const uint32_t directoryRoot = kHeaderSize;
    tagHeaderOffset_ = directoryRoot + kNodeSize;
    compoundHeader_ = headerBytes(directoryRoot, kDirectoryKeySize, 0xE0, "");
    tagHeader_ = headerBytes(tagHeaderOffset_ + kHeaderSize, keySize, 0x60, expression);
    // The directory: one leaf whose only key is the tag name.
    Node directory;
    std::string tagName = expression.substr(0, kDirectoryKeySize);
    for (char& c : tagName) c = char(std::toupper(static_cast<unsigned char>(c)));
    tagName.resize(kDirectoryKeySize, ' ');
    directory.keys = tagName;
    directory.records = {tagHeaderOffset_};
    std::string raw;
    encodeLeaf(directory, kDirectoryKeySize, 3, raw);
    if (!file_.writeAt(0, compoundHeader_) || !file_.writeAt(directoryRoot, raw)) {
      status.set(DbfError::Io, "Cannot write index file " + path.string());
      return false;
    }
    root_ = tagHeaderOffset_ + kHeaderSize;
    nextNode_ = root_ + kNodeSize;
    Node empty;
    empty.dirty = true;
    nodes_[root_] = empty;
    changed_ = true;
    if (!flush()) {
      status.set(DbfError::Io, error_);
      return false;
    }
    return true;
  }

  bool openFile(const std::filesystem::path& path, DbfStatus& status) {
    if (!file_.open(path, BinaryFile::Mode::OpenExisting, false, status, "Index file")) return false;
    const std::string name = path.string();
    uint64_t size = file_.size();
    compoundHeader_.assign(kHeaderSize, '\0');
    if (size < kHeaderSize + kNodeSize || !file_.readAt(0, compoundHeader_.data(), kHeaderSize)) {
      status.set(size == 0 ? DbfError::NotDbf : DbfError::Truncated, "CDX index is empty or truncated: " + name);
      return false;
    }
    nextNode_ = static_cast<uint32_t>(size - size % kNodeSize);
    leftOpen_ = flagOnDisk_ = compoundHeader_[kChangeFlag] != 0;
    compoundHeader_[kChangeFlag] = 0;
    uint8_t options = static_cast<uint8_t>(compoundHeader_[14]);
    if ((options & 0x60) != 0x60) {
      status.set(DbfError::NotDbf, "Not a compact compound (CDX) index: " + name);
      return false;
    }
    if (size % kNodeSize != 0 && !leftOpen_) {  // a marked file is rebuilt, cut short or not
      status.set(DbfError::Truncated, "CDX index is truncated (size not a whole number of nodes): " + name);
      return false;
    }
    if (compoundHeader_[15] == 0x21) {
      status.set(DbfError::Unsupported, "Large-file CDX index is not supported: " + name);
      return false;
    }
    freeHead_ = readLe32(&compoundHeader_[4]);
    if (freeHead_ == kNone || !validNode(freeHead_)) freeHead_ = 0;
    // The directory must be a single leaf naming one tag.
    uint32_t directoryRoot = readLe32(&compoundHeader_[0]);
    std::string raw(kNodeSize, '\0');
    Node directory;
    if (!validNode(directoryRoot) || !file_.readAt(directoryRoot, raw.data(), kNodeSize) ||
        (readLe16(&raw[0]) & 2) == 0 || !decodeLeaf(raw, readLe16(&compoundHeader_[12]), directory)) {
      status.set(DbfError::Corrupt, "CDX tag directory is damaged: " + name);
      return false;
    }
    if (directory.count() != 1) {
      status.set(DbfError::Unsupported, "CDX index holds " + std::to_string(directory.count()) +
                                            " tags; only single-tag indexes are supported: " + name);
      return false;
    }
    tagHeaderOffset_ = directory.records[0];
    tagHeader_.assign(kHeaderSize, '\0');
    if (!validNode(tagHeaderOffset_) || tagHeaderOffset_ + uint64_t(kHeaderSize) > size ||
        !file_.readAt(tagHeaderOffset_, tagHeader_.data(), kHeaderSize)) {
      status.set(DbfError::Corrupt, "CDX tag header lies outside the file: " + name);
      return false;
    }
    keySize_ = readLe16(&tagHeader_[12]);
    uint8_t tagOptions = static_cast<uint8_t>(tagHeader_[14]);
    root_ = readLe32(&tagHeader_[0]);
    size_t keyAt = readLe16(&tagHeader_[508]), keyLength = readLe16(&tagHeader_[510]);
    if (keySize_ == 0 || keySize_ > 240 || (!leftOpen_ && !validNode(root_)) || keyLength < 1 || keyAt + keyLength > 512) {
      status.set(DbfError::Corrupt, "CDX tag header is damaged: " + name);
      return false;
    }
    bool collation = std::any_of(&tagHeader_[494], &tagHeader_[500], [](char c) { return c != 0; });
    if ((tagOptions & 0x08) || readLe16(&tagHeader_[502]) != 0 || collation || tagHeader_[15] == 0x21) {
      status.set(DbfError::Unsupported,
                 "CDX tag with a FOR condition, descending order or a collation is not supported: " + name);
      return false;
    }
    unique_ = tagOptions & 0x01;
    expression_.assign(&tagHeader_[512 + keyAt], strnlen(&tagHeader_[512 + keyAt], keyLength));
    if (leftOpen_) return true;  // its nodes are not trusted: the table rebuilds it
    if (!node(root_)) {
      status.set(DbfError::Corrupt, error_);
      return false;
    }
    return true;
  }

  SeekResult seek(std::string_view search) override {
    SeekResult result;
    size_t length = std::min(search.size(), keySize_);
    uint32_t offset = root_;
    for (int depth = 0;; ++depth) {
      Node* n = depth < kMaxDepth ? node(offset) : nullptr;
      if (!n) return result;
      size_t i = lowerBoundPrefix(*n, search.data(), length);
      if (i < n->count() && !n->leaf) {
        offset = n->children[i];
        continue;
      }
      if (i == n->count()) {
        if (!n->leaf || n->right == kNone) return result;
        offset = n->right;  // a damaged parent key: look in the next leaf
        continue;
      }
      result.record = n->records[i];
      result.found = compareKeyBytes(n->key(i, keySize_), search.data(), length) == 0;
      return result;
    }
  }

  bool insert(std::string_view key, uint32_t record) override {
    error_.clear();
    // The padded key and the path reuse their buffers: a run inserts one
    // key per record.
    std::string& padded = insertKey_;
    padKeyInto(key, padded);
    if (unique_ && seek(padded).found) return true;
    if (!markBeingChanged()) return false;
    Path& path = insertPath_;
    path.clear();
    uint32_t offset = 0;
    if (!descend(padded, record, path, offset)) return false;
    Node* n = node(offset);
    size_t i = lowerBound(*n, padded.data(), record);
    n->keys.insert(i * keySize_, padded);
    n->records.insert(iteratorAt(n->records, i), record);
    if (n->leaf) measureLeafInsert(*n, i, keySize_);
    n->dirty = true;
    changed_ = true;
    return repair(offset, path);
  }

  bool remove(std::string_view key, uint32_t record) override {
    error_.clear();
    if (!markBeingChanged()) return false;
    std::string padded = padKey(key);
    Path path;
    uint32_t offset = 0;
    if (!descend(padded, record, path, offset)) return false;
    Node* n = node(offset);
    size_t i = lowerBound(*n, padded.data(), record);
    if (i >= n->count() || n->records[i] != record ||
        compareKeyBytes(n->key(i, keySize_), padded.data(), keySize_) != 0)
      return false;
    n->keys.erase(i * keySize_, keySize_);
    n->records.erase(iteratorAt(n->records, i));
    n->encodedBytes = -1;
    n->dirty = true;
    changed_ = true;
    return repair(offset, path);
  }

  bool flush() override {
    if (!changed_) return markClean();
    if (!syncMarkBeforePages()) return false;
    std::vector<uint32_t> dirty;
    for (auto& [offset, n] : nodes_)
      if (n.dirty) dirty.push_back(offset);
    std::sort(dirty.begin(), dirty.end());
    std::string raw;
    PageRun run(file_);
    for (uint32_t offset : dirty) {
      if (!serialize(offset, nodes_[offset], raw)) {
        run.write();  // the nodes before it still go out, as they always did
        return fail("CDX index node does not fit: " + file_.path().string());
      }
      if (!run.add(offset, raw)) return failWrite();
    }
    if (!run.write()) return failWrite();
    for (uint32_t offset : dirty) nodes_[offset].dirty = false;
    writeLe32(&compoundHeader_[4], freeHead_);
    writeLe32(&tagHeader_[0], root_);
    compoundHeader_[kChangeFlag] = flagByte();
    bool written = file_.writeAt(tagHeaderOffset_, tagHeader_) && file_.writeAt(0, compoundHeader_);
    compoundHeader_[kChangeFlag] = 0;
    if (!written) return failWrite();
    changed_ = false;
    return markClean();
  }

  bool clear() override {
    error_.clear();
    if (!markBeingChanged()) return false;
    nodes_.clear();
    freeHead_ = 0;
    root_ = tagHeaderOffset_ + kHeaderSize;
    nextNode_ = root_ + kNodeSize;
    Node empty;
    empty.dirty = true;
    nodes_[root_] = empty;
    changed_ = true;
    // Old nodes past the tag header go; the compound header keeps the mark
    // until the rebuilt tree is flushed.
    return file_.truncate(root_) || failWrite();
  }

  bool forEachEntry(const std::function<bool(std::string_view, uint32_t)>& visit) override {
    bool stop = false;
    return walk(root_, visit, 0, stop);
  }

 private:
  using Path = std::vector<std::pair<uint32_t, size_t>>;  // interior node, entry followed

  uint64_t changeFlagOffset() const override { return kChangeFlag; }

  bool walk(uint32_t offset, const std::function<bool(std::string_view, uint32_t)>& visit, int depth, bool& stop) {
    Node* n = depth <= kMaxDepth ? node(offset) : nullptr;
    if (!n) return error_.empty() ? fail("CDX index node chain is damaged") : false;
    for (size_t i = 0; i < n->count() && !stop; ++i) {
      if (n->leaf) {
        if (!visit(std::string_view(n->key(i, keySize_), keySize_), n->records[i])) stop = true;
      } else if (!walk(n->children[i], visit, depth + 1, stop)) {
        return false;
      }
      n = node(offset);
    }
    return true;
  }

  static std::string headerBytes(uint32_t root, size_t keySize, uint8_t options, const std::string& expression) {
    std::string h(kHeaderSize, '\0');
    writeLe32(&h[0], root);
    writeLe16(&h[12], uint16_t(keySize));
    h[14] = char(options);
    h[15] = 0x01;
    uint16_t keyLength = uint16_t(expression.size() + 1);
    writeLe16(&h[504], keyLength);  // the FOR expression follows the key
    writeLe16(&h[506], 1);
    writeLe16(&h[508], 0);
    writeLe16(&h[510], keyLength);
    std::memcpy(&h[512], expression.data(), expression.size());
    return h;
  }

  bool validNode(uint32_t offset) const {
    return offset % kNodeSize == 0 && offset >= kHeaderSize && offset < nextNode_;
  }
  size_t interiorCapacity() const { return 500 / (keySize_ + 8); }

  int compareEntry(const Node& n, size_t i, const char* key, uint32_t record) const {
    int c = compareKeyBytes(n.key(i, keySize_), key, keySize_);
    if (c != 0) return c;
    return n.records[i] < record ? -1 : (n.records[i] > record ? 1 : 0);
  }
  size_t lowerBound(const Node& n, const char* key, uint32_t record) const {
    return partitionPoint(n.count(), [&](size_t mid) { return compareEntry(n, mid, key, record) < 0; });
  }
  size_t lowerBoundPrefix(const Node& n, const char* search, size_t length) const {
    size_t lo = partitionPoint(n.count(), [&](size_t mid) { return compareKeyBytes(n.key(mid, keySize_), search, length) < 0; });
    return lo;
  }

  // Down to the leaf where (key, record) belongs; keys beyond the last entry
  // go to the last child.
  bool descend(const std::string& key, uint32_t record, Path& path, uint32_t& offset) {
    offset = root_;
    for (int depth = 0;; ++depth) {
      Node* n = depth < kMaxDepth ? node(offset) : nullptr;
      if (!n) return error_.empty() ? fail("CDX index node chain is damaged") : false;
      if (n->leaf) return true;
      if (n->count() == 0) return fail("CDX index has an empty interior node");
      size_t i = std::min(lowerBound(*n, key.data(), record), n->count() - 1);
      path.emplace_back(offset, i);
      offset = n->children[i];
    }
  }

  Node* node(uint32_t offset) {
    auto found = nodes_.find(offset);
    if (found != nodes_.end()) return &found->second;
    const std::string where = "CDX index " + file_.path().string() + ": node " + std::to_string(offset);
    if (!validNode(offset)) return fail(where + " lies outside the file"), nullptr;
    std::string raw(kNodeSize, '\0');
    if (!file_.readAt(offset, raw.data(), kNodeSize)) return fail(where + " cannot be read"), nullptr;
    Node n;
    uint16_t attributes = readLe16(&raw[0]);
    n.left = readLe32(&raw[4]);
    n.right = readLe32(&raw[8]);
    n.leaf = attributes & 2;
    if (attributes > 3) return fail(where + " is damaged"), nullptr;
    if (n.leaf) {
      if (!decodeLeaf(raw, keySize_, n)) return fail(where + " is damaged"), nullptr;
    } else {
      size_t count = readLe16(&raw[2]);
      if (count > interiorCapacity()) return fail(where + " is damaged"), nullptr;
      for (size_t i = 0; i < count; ++i) {
        const char* entry = &raw[12 + i * (keySize_ + 8)];
        uint32_t child = readBe32(entry + keySize_ + 4);
        if (!validNode(child)) return fail(where + " points outside the file"), nullptr;
        n.keys.append(entry, keySize_);
        n.records.push_back(readBe32(entry + keySize_));
        n.children.push_back(child);
      }
    }
    return &nodes_.emplace(offset, std::move(n)).first->second;
  }

  uint32_t allocateNode(bool leaf) {
    uint32_t offset;
    if (freeHead_ != 0) {
      offset = freeHead_;
      auto found = nodes_.find(offset);
      uint32_t next = 0;
      if (found != nodes_.end() && found->second.free) {
        next = found->second.nextFree;
      } else {
        char raw[4];
        if (file_.readAt(offset, raw, 4)) next = readLe32(raw);
      }
      freeHead_ = (next != kNone && validNode(next)) ? next : 0;
    } else {
      offset = nextNode_;
      nextNode_ += kNodeSize;
    }
    Node n;
    n.leaf = leaf;
    n.dirty = true;
    nodes_[offset] = std::move(n);
    return offset;
  }

  void releaseNode(uint32_t offset) {
    Node& n = nodes_[offset];
    n = Node();
    n.free = true;
    n.nextFree = freeHead_;
    n.dirty = true;
    freeHead_ = offset;
  }

  bool serialize(uint32_t offset, const Node& n, std::string& out) const {
    if (n.free) {
      out.assign(kNodeSize, '\0');
      writeLe32(&out[0], n.nextFree);
      return true;
    }
    uint16_t attributes = uint16_t((offset == root_ ? 1 : 0) | (n.leaf ? 2 : 0));
    if (n.leaf) return encodeLeaf(n, keySize_, attributes, out);
    out.assign(kNodeSize, '\0');
    writeLe16(&out[0], attributes);
    writeLe16(&out[2], uint16_t(n.count()));
    writeLe32(&out[4], n.left);
    writeLe32(&out[8], n.right);
    for (size_t i = 0; i < n.count(); ++i) {
      char* entry = &out[12 + i * (keySize_ + 8)];
      std::memcpy(entry, n.key(i, keySize_), keySize_);
      writeBe32(entry + keySize_, n.records[i]);
      writeBe32(entry + keySize_ + 4, n.children[i]);
    }
    return true;
  }

  bool fits(const Node& n) const {
    if (!n.leaf) return n.count() <= interiorCapacity();
    if (n.count() * (keySize_ + 8) <= kLeafSpace) return true;  // fits even uncompressed
    if (n.encodedBytes < 0) measureLeaf(n, keySize_);
    return n.encodedBytes <= static_cast<long>(kNodeSize);
  }

  // Cuts an overfull node into pieces that fit: two halves, or, when a half
  // still does not fit, as many as it takes filled from the left.
  std::vector<Node> cut(const Node& n) const {
    auto piece = [&](size_t from, size_t to) {
      Node p;
      p.leaf = n.leaf;
      p.dirty = true;
      p.keys = n.keys.substr(from * keySize_, (to - from) * keySize_);
      p.records.assign(iteratorAt(n.records, from), iteratorAt(n.records, to));
      if (!n.leaf) p.children.assign(iteratorAt(n.children, from), iteratorAt(n.children, to));
      return p;
    };
    size_t count = n.count(), half = count / 2;
    std::vector<Node> pieces{piece(0, half), piece(half, count)};
    if (fits(pieces[0]) && fits(pieces[1])) return pieces;
    pieces.clear();
    size_t from = 0;
    while (from < count) {
      size_t to = from + 1;
      while (to < count && fits(piece(from, to + 1))) ++to;
      pieces.push_back(piece(from, to));
      from = to;
    }
    return pieces;
  }

  // After a change to the node at offset: split it when it overflows, drop
  // it when it is empty, and bring the parent entries up to date, up to the
  // root.
  bool repair(uint32_t offset, Path& path) {
    std::vector<uint32_t>& pieces = repairPieces_;
    for (;;) {
      Node* n = node(offset);
      pieces.clear();
      if (n->count() == 0 && !path.empty()) {
        unlink(offset);
      } else if (!fits(*n)) {
        std::vector<Node> parts = cut(*n);
        uint32_t oldRight = n->right;
        pieces.push_back(offset);
        for (size_t k = 1; k < parts.size(); ++k) pieces.push_back(allocateNode(n->leaf));
        for (size_t k = 0; k < parts.size(); ++k) {
          Node& target = nodes_[pieces[k]];
          parts[k].left = k == 0 ? nodes_[offset].left : pieces[k - 1];
          parts[k].right = k + 1 < parts.size() ? pieces[k + 1] : oldRight;
          target = std::move(parts[k]);
        }
        if (oldRight != kNone) {
          Node* after = node(oldRight);
          if (!after) return false;
          after->left = pieces.back();
          after->dirty = true;
        }
      } else {
        pieces.push_back(offset);
      }
      if (path.empty()) {
        if (pieces.size() > 1) {
          uint32_t newRoot = allocateNode(false);
          Node& r = nodes_[newRoot];
          for (uint32_t p : pieces) appendEntryFor(r, p);
          root_ = newRoot;
          nodes_[pieces[0]].dirty = true;  // loses its root attribute
          offset = newRoot;
          continue;  // a root cut into very many pieces may need cutting itself
        }
        if (!nodes_[offset].leaf && nodes_[offset].count() == 0) {  // emptied tree: a root leaf again
          nodes_[offset] = Node();
          nodes_[offset].dirty = true;
        }
        return true;
      }
      auto [parent, index] = path.back();
      path.pop_back();
      Node* p = node(parent);
      if (pieces.size() == 1) {
        // The node kept its place under its parent (pieces[0] is the child
        // the entry leads to): only the entry's key and record follow its
        // last key.
        const Node& c = nodes_[pieces[0]];
        p->keys.replace(index * keySize_, keySize_, c.key(c.count() - 1, keySize_), keySize_);
        p->records[index] = c.records.back();
        p->dirty = true;
        offset = parent;
        continue;
      }
      std::string keys;
      std::vector<uint32_t> records, children;
      for (uint32_t piece : pieces) {
        const Node& c = nodes_[piece];
        keys.append(c.key(c.count() - 1, keySize_), keySize_);
        records.push_back(c.records.back());
        children.push_back(piece);
      }
      p->keys.replace(index * keySize_, keySize_, keys);
      p->records.erase(iteratorAt(p->records, index));
      p->records.insert(iteratorAt(p->records, index), records.begin(), records.end());
      p->children.erase(iteratorAt(p->children, index));
      p->children.insert(iteratorAt(p->children, index), children.begin(), children.end());
      p->dirty = true;
      offset = parent;
    }
  }

  void appendEntryFor(Node& parent, uint32_t childOffset) {
    const Node& c = nodes_[childOffset];
    parent.keys.append(c.key(c.count() - 1, keySize_), keySize_);
    parent.records.push_back(c.records.back());
    parent.children.push_back(childOffset);
  }

  void unlink(uint32_t offset) {
    Node n = nodes_[offset];
    if (n.left != kNone && node(n.left)) {
      nodes_[n.left].right = n.right;
      nodes_[n.left].dirty = true;
    }
    if (n.right != kNone && node(n.right)) {
      nodes_[n.right].left = n.left;
      nodes_[n.right].dirty = true;
    }
    releaseNode(offset);
  }

  std::string compoundHeader_, tagHeader_;
  uint32_t tagHeaderOffset_ = 0, root_ = 0, freeHead_ = 0, nextNode_ = 0;
  std::unordered_map<uint32_t, Node> nodes_;
  std::string insertKey_;
  Path insertPath_;
  std::vector<uint32_t> repairPieces_;
};

}  // namespace

std::unique_ptr<KeyIndex> createCdxIndex(const std::filesystem::path& file, const std::string& expression,
                                         size_t keySize, DbfStatus& status) {
  return IndexFileBase::created<CdxIndex>(file, expression, keySize, status);
}

std::unique_ptr<KeyIndex> openCdxIndex(const std::filesystem::path& file, DbfStatus& status) {
  return IndexFileBase::opened<CdxIndex>(file, status);
}

}  // namespace qv
