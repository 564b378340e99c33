// A table of functions by name, filled at start-up by the layer that owns
// them and read by a lower layer that must reach them (screens, tools).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace qv {

template <typename Function>
class NamedRegistry {
 public:
  // Registers the function under the name; an empty function removes it.
  void set(std::string_view name, Function function) {
    if (function)
      entries_[std::string(name)] = std::move(function);
    else if (auto it = entries_.find(name); it != entries_.end())
      entries_.erase(it);
  }
  // The function registered under the name, or nullptr.
  const Function* find(std::string_view name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Function, std::less<>> entries_;
};

}  // namespace qv
