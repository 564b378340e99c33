// An index file on one character key field of a DBF table: the NTX B-tree
// and the CDX compact B+ tree share this interface. Keys are the field's
// bytes, blank-padded to the key size. Pages are loaded when first touched
// and written back by flush() (and on close), so a long run of appends costs
// no page write per record.
#pragma once

#include <cstdint>
#include <filesystem>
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
  virtual int keySize() const = 0;
  // The key expression as stored (the key field's name).
  virtual const std::string& keyExpression() const = 0;
  virtual const std::filesystem::path& path() const = 0;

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
};

// Creates an empty index file (replacing one that exists) for a character key
// of keySize bytes named expression, or opens an existing one. On failure
// returns null and fills status.
std::unique_ptr<KeyIndex> createNtxIndex(const std::filesystem::path& file, const std::string& expression,
                                         int keySize, DbfStatus& status);
std::unique_ptr<KeyIndex> openNtxIndex(const std::filesystem::path& file, DbfStatus& status);
std::unique_ptr<KeyIndex> createCdxIndex(const std::filesystem::path& file, const std::string& expression,
                                         int keySize, DbfStatus& status);
std::unique_ptr<KeyIndex> openCdxIndex(const std::filesystem::path& file, DbfStatus& status);

}  // namespace qv
