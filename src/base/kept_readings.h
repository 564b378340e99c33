// The last few readings of files, by name and bytes: a reader that parses a
// file which callers read again and again (a map once per X12 file of a
// run, a schema once per value looked up) keeps what it made of the last
// files, and parses a file again only when its bytes have changed. Readers
// may be called from worker threads.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qv {

template <class Value>
class KeptReadings {
 public:
  explicit KeptReadings(std::size_t kept) : kept_(kept) {}

  // What was kept for the name and these bytes, else make(bytes), kept in
  // place of the oldest when the store is full.
  template <class Make>
  Value of(const std::string& name, std::string bytes, Make make) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const Entry& entry : entries_)
        if (entry.name == name && entry.bytes == bytes) return entry.value;
    }
    Value made = make(bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    Entry& slot = entries_.size() < kept_ ? entries_.emplace_back() : entries_[next_++ % kept_];
    slot = Entry{name, std::move(bytes), made};
    return made;
  }

  // Forgets every reading kept.
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    next_ = 0;
  }

 private:
  struct Entry {
    std::string name;
    std::string bytes;
    Value value;
  };
  const std::size_t kept_;
  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
};

}  // namespace qv
