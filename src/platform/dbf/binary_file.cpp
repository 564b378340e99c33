/*
 * Wraps one POSIX descriptor per file. open() rejects anything that is not a regular file, takes a
 * non-blocking flock (shared for ReadShared, exclusive otherwise) and truncates only after that.
 * Reads and writes are positioned and retried on EINTR. writeAt, truncate and sync record errno
 * through failWith so systemError() can word it. One process-wide fault state, shared by every
 * BinaryFile, counts each writeAt and truncate once armed and can cut the chosen one short.
 */
#include "platform/dbf/binary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstring>

namespace qv {
namespace {

// nth is counted from one after arming, so armWriteFault(3, FailWrite, ENOSPC) makes the third
// writeAt or truncate fire; WriteFault::Count never fires and only counts.
struct WriteFaultState {
  bool armed = false;
  WriteFault fault = WriteFault::Count;
  int64_t nth = 0;
  int64_t counted = 0;
  int error = 0;
};
WriteFaultState writeFault;

// Called before each write with its size; returns how many bytes to write
// (all of them when no fault is due) and sets inject when the fault fires.
size_t faultCut(size_t bytes, bool& inject) {
  inject = false;
  if (!writeFault.armed) return bytes;
  ++writeFault.counted;
  if (writeFault.fault == WriteFault::Count || writeFault.counted != writeFault.nth) return bytes;
  inject = true;
  // A 7-byte write keeps 3 bytes, so a torn write reaches the file before the fault acts.
  return bytes / 2;
}

}  // namespace

void armWriteFault(int64_t nthWrite, WriteFault fault, int error) {
  writeFault = WriteFaultState{true, fault, nthWrite, 0, error};
}
void disarmWriteFault() { writeFault = WriteFaultState{}; }
int64_t writesCounted() { return writeFault.counted; }

bool BinaryFile::failWith(int error) {
  lastErrno_ = error;
  return false;
}

// Falls back to EIO so a failure with no recorded errno still yields an error text.
std::string BinaryFile::systemError() const { return std::strerror(lastErrno_ != 0 ? lastErrno_ : EIO); }

BinaryFile::~BinaryFile() { close(); }

bool BinaryFile::open(const std::filesystem::path& path, Mode mode, bool allowReadOnly,
                      DbfStatus& status, const char* what) {
  close();
  path_ = path;
  readOnly_ = false;
  const std::string name = path.string();
  const bool shared = mode == Mode::ReadShared;
  int flags = (shared ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  if (mode == Mode::CreateTruncate) flags |= O_CREAT;
  int fd = ::open(name.c_str(), flags, 0666);
  readOnly_ = shared && fd >= 0;
  // The fallback descriptor is read-only, but shared is false here, so it still takes an exclusive
  // lock.
  if (fd < 0 && mode == Mode::OpenExisting && allowReadOnly && (errno == EACCES || errno == EROFS)) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    readOnly_ = fd >= 0;
  }
  if (fd < 0) {
    if (errno == ENOENT)
      status.set(DbfError::Missing, std::string(what) + " not found: " + name);
    else
      status.set(DbfError::Io, std::string("Cannot open ") + what + " " + name + ": " + std::strerror(errno));
    return false;
  }
  struct stat st {};
  // A failing fstat is not treated as an error; only a successful one showing a non-regular file
  // rejects the open.
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    status.set(DbfError::NotDbf, std::string(what) + " is not a regular file: " + name);
    return false;
  }
  if (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    // errno is saved because close() may overwrite it.
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
      status.set(DbfError::Locked, std::string(what) + (shared ? " is in use (opened for writing elsewhere): "
                                                                : " is locked (opened exclusively elsewhere): ") + name);
    else
      status.set(DbfError::Io, std::string("Cannot lock ") + what + " " + name + ": " + std::strerror(err));
    return false;
  }
  // Truncate only once the lock is ours, so a locked file is never emptied.
  if (mode == Mode::CreateTruncate && ::ftruncate(fd, 0) != 0) {
    int err = errno;
    ::close(fd);
    status.set(DbfError::Io, std::string("Cannot create ") + what + " " + name + ": " + std::strerror(err));
    return false;
  }
  fd_ = fd;
  return true;
}

void BinaryFile::close() {
  if (fd_ >= 0) {
    ::close(fd_);  // also releases the lock
    fd_ = -1;
  }
}

uint64_t BinaryFile::size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

bool BinaryFile::readAt(uint64_t offset, char* out, size_t count) const {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // n == 0 is end of file before count bytes, so a short read fails and out may be partly
    // filled.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool BinaryFile::writeAt(uint64_t offset, std::string_view bytes) {
  if (readOnly_) return failWith(EBADF);
  bool inject = false;
  const size_t wanted = faultCut(bytes.size(), inject);
  size_t done = 0;
  while (done < wanted) {
    ssize_t n = ::pwrite(fd_, bytes.data() + done, wanted - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failWith(errno);
    // A zero-byte write counts as EIO so the loop cannot spin forever.
    if (n == 0) return failWith(EIO);
    done += static_cast<size_t>(n);
  }
  if (inject) {
    if (writeFault.fault == WriteFault::KillProcess) ::raise(SIGKILL);
    return failWith(writeFault.error);
  }
  return true;
}

bool BinaryFile::truncate(uint64_t length) {
  if (readOnly_) return failWith(EBADF);
  bool inject = false;
  // A truncate counts as one write with nothing to cut, so an injected fault leaves the length
  // unchanged.
  faultCut(0, inject);
  if (inject) {
    if (writeFault.fault == WriteFault::KillProcess) ::raise(SIGKILL);
    return failWith(writeFault.error);
  }
  // failWith returns false, so a failed ftruncate yields false with errno recorded.
  return ::ftruncate(fd_, static_cast<off_t>(length)) == 0 || failWith(errno);
}

// On a closed file this reports EBADF without calling fdatasync.
bool BinaryFile::sync() { return (fd_ >= 0 && ::fdatasync(fd_) == 0) || failWith(fd_ >= 0 ? errno : EBADF); }

}  // namespace qv
