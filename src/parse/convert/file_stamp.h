// What a reader made of a file, kept by the file's stamp (path, size and
// last write time), so that a file read for every conversion of a batch is
// read once while it stays as it is.
//
// A stamp is trusted only once it has settled: a write time more than 3 s
// before the stamp was taken. A file written again within the clock's
// granularity (2 s on some file systems) can keep its time and size; while
// its stamp is that fresh, nothing is kept and the reader reads the file as
// before.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace qv {

struct FileStamp {
  std::string path;  // absolute
  std::uintmax_t size = 0;
  std::int64_t writtenNs = 0;  // last write time, in nanoseconds since 1970
  bool settled = false;        // written long enough before the stamp was taken

  bool operator==(const FileStamp& o) const { return path == o.path && size == o.size && writtenNs == o.writtenNs; }
};

// The stamp of a regular file (following links); nothing when it is not
// one or cannot be read. One stat gives its kind, size and write time.
// fileStampOf from a stat of the file the caller has already taken.
inline std::optional<FileStamp> fileStampFrom(const std::filesystem::path& file, const struct stat& info) {
  namespace fs = std::filesystem;
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  std::error_code ec;
  FileStamp stamp;
  stamp.path = fs::absolute(file, ec).lexically_normal().string();
  if (ec) return std::nullopt;
  stamp.size = static_cast<std::uintmax_t>(info.st_size);
  stamp.writtenNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  stamp.settled = stamp.writtenNs + std::int64_t{3000000000} < now;
  return stamp;
}

inline std::optional<FileStamp> fileStampOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return fileStampFrom(file, info);
}

// The last few values made of files, by a caller's name and the file's
// stamp. Callers may run on several threads.
template <class Value>
class StampedReadings {
 public:
  explicit StampedReadings(std::size_t kept) : kept_(kept) {}

  // The value kept for the name and this stamp; nothing when none is.
  std::optional<Value> find(const std::string& name, const FileStamp& stamp) {
    if (!stamp.settled) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = byName_.find(name);
    if (it == byName_.end() || !(it->second.first == stamp)) return std::nullopt;
    return it->second.second;
  }

  // Keeps value for the name and a stamp taken before the file was read
  // (a write in between gives the file another stamp), in place of what
  // the name had. An unsettled stamp is not kept.
  void keep(const std::string& name, const FileStamp& stamp, Value value) {
    if (!stamp.settled) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (byName_.size() >= kept_ && byName_.find(name) == byName_.end()) byName_.erase(byName_.begin());
    byName_.insert_or_assign(name, std::make_pair(stamp, std::move(value)));
  }

 private:
  const std::size_t kept_;
  std::mutex mutex_;
  std::map<std::string, std::pair<FileStamp, Value>> byName_;
};

}  // namespace qv
