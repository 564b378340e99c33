#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qv {

// A map keyed by name that is asked by a string_view without building a
// string from it.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
template <class Value>
using NameMap = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

// Answers that depend on a field name only (its dictionary group, which
// line rule or getter reads it), kept for names asked over and over (every
// field of every claim of an export or a report). Looked up
// by string_view, without building a string; a bounded number of names is
// kept, so a stream of made-up names cannot grow it without end. Not
// shared between threads: keep one per thread (thread_local) or per owner
// that one thread uses.
template <class Value, std::size_t MostNamesKept = 8192>
class NameAnswers {
 public:
  template <class Find>
  Value answer(std::string_view name, Find&& find) {
    if (const auto found = answers_.find(name); found != answers_.end()) return found->second;
    Value value = std::forward<Find>(find)(name);
    if (answers_.size() >= MostNamesKept) answers_.clear();
    answers_.emplace(std::string(name), value);
    return value;
  }

 private:
  NameMap<Value> answers_;
};

}  // namespace qv
