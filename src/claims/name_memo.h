// Answers worked out from a field name alone (its dictionary group, which
// line rule reads it), kept for names asked over and over: every field of
// every claim of an export or a report. One memo per thread; a bounded
// number of names (all are forgotten when it is full).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qv::claims {

template <typename Answer>
class NameMemo {
 public:
  template <typename Find>
  Answer get(std::string_view name, Find&& find) {
    if (const auto found = answers_.find(name); found != answers_.end()) return found->second;
    const Answer answer = find(name);
    if (answers_.size() >= kMostNamesKept) answers_.clear();
    answers_.emplace(std::string(name), answer);
    return answer;
  }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static constexpr std::size_t kMostNamesKept = 8192;
  std::unordered_map<std::string, Answer, NameHash, std::equal_to<>> answers_;
};

}  // namespace qv::claims
