// A file opened for positioned reads and writes under an exclusive advisory
// lock, with the little- and big-endian field helpers that the DBF, NTX and
// CDX layouts need. One descriptor per file: the lock lives as long as it.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

enum class DbfError {
  None,
  Missing,      // the file does not exist
  Locked,       // another work area or program holds it open exclusively
  Truncated,    // the file ends before the data its header describes
  NotDbf,       // not a table or index of the expected kind
  Corrupt,      // header or page contents are inconsistent
  Unsupported,  // a valid file using a feature this engine does not write
  Invalid,      // a bad argument (field list, key field, value)
  ReadOnly,     // the file could only be opened for reading
  Io,           // a read or write failed
};

struct DbfStatus {
  DbfError error = DbfError::None;
  std::string message;
  bool ok() const { return error == DbfError::None; }
  void set(DbfError e, std::string text) {
    error = e;
    message = std::move(text);
  }
};

class BinaryFile {
 public:
  enum class Mode {
    OpenExisting,
    CreateTruncate,
    // Reading only, under a shared lock: other readers may hold the file
    // too, a writer (who locks exclusively) may not, and while a writer
    // holds it this open fails as Locked.
    ReadShared,
  };

  BinaryFile() = default;
  ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  // Opens read-write (read-only when writing is refused and allowReadOnly)
  // and takes an exclusive non-blocking lock (ReadShared: reading only, a
  // shared lock). Missing, locked and other
  // failures are reported in status with the file name in the message.
  bool open(const std::filesystem::path& path, Mode mode, bool allowReadOnly, DbfStatus& status,
            const char* what);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  bool readOnly() const { return readOnly_; }
  const std::filesystem::path& path() const { return path_; }

  uint64_t size() const;
  // Reads exactly out.size() bytes at offset; false on a short read or error.
  bool readAt(uint64_t offset, char* out, size_t count) const;
  // Writes, truncates and syncs report failure with false; systemError()
  // then says why in the system's words ("No space left on device", "File
  // too large", ...). A write can fail after part of the bytes reached the
  // file (a full disk, a file-size limit).
  bool writeAt(uint64_t offset, std::string_view bytes);
  bool truncate(uint64_t length);
  bool sync();
  std::string systemError() const;

 private:
  bool failWith(int error);

  int fd_ = -1;
  int lastErrno_ = 0;
  bool readOnly_ = false;
  std::filesystem::path path_;
};

// Fault injection for the crash-safety tests: every writeAt() and truncate()
// of every BinaryFile counts as one write. When armed, the n-th write from
// now writes only the first half of its bytes and then either ends the
// process at once with SIGKILL (as `kill -9` would) or fails with the given
// errno (ENOSPC, EFBIG), as a full disk or a file-size limit would. Off
// unless a test arms it; the cost when off is one branch per write.
enum class WriteFault { Count, KillProcess, FailWrite };
void armWriteFault(int64_t nthWrite, WriteFault fault, int error = 0);
void disarmWriteFault();
// Writes counted since the last arm (WriteFault::Count only counts).
int64_t writesCounted();

inline uint32_t readLe32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}
inline uint16_t readLe16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint16_t(u[0] | u[1] << 8);
}
inline uint32_t readBe32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[3]) | uint32_t(u[2]) << 8 | uint32_t(u[1]) << 16 | uint32_t(u[0]) << 24;
}
inline void writeLe16(char* p, uint16_t v) {
  p[0] = char(v & 0xFF);
  p[1] = char(v >> 8);
}
inline void writeLe32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}
inline void writeBe32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[3 - i] = char((v >> (8 * i)) & 0xFF);
}

// Compares the first n bytes of two keys as unsigned bytes.
inline int compareKeyBytes(const char* a, const char* b, size_t n) {
  // memcmp compares as unsigned bytes, the order the index files keep.
  const int c = std::memcmp(a, b, n);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace qv
