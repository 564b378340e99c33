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
  std::filesystem::file_time_type written;
  bool settled = false;  // written long enough before the stamp was taken

  bool operator==(const FileStamp& o) const { return path == o.path && size == o.size && written == o.written; }
};

// The stamp of a regular file; nothing when it is not one or cannot be read.
inline std::optional<FileStamp> fileStampOf(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  FileStamp stamp;
  stamp.path = fs::absolute(file, ec).lexically_normal().string();
  if (ec) return std::nullopt;
  stamp.size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  stamp.written = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  stamp.settled = stamp.written + std::chrono::seconds(3) < fs::file_time_type::clock::now();
  return stamp;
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
