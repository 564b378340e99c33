// A slot: one function a lower layer calls and a layer above it fills when
// the program starts (the app's registerScreens), so the lower layer never
// includes the upper one. Calling a slot that nobody filled answers
// "Not available in this build." (the run is marked failed, status 2) and
// gives the result type's empty value; a caller with its own answer to an
// empty slot tests it first.
//
// A work runner is the one slot that has an answer of its own when empty:
// the screens fill it with one that does long work off the GUI thread so
// the windows keep painting and the meter moves; without it (tests, batch
// runs, a build without screens) doWork does the work in place.
//
// Service tables are structs of slots with one accessor each
// (viewerDialogs(), claimListServices(), listingServices()); a screen
// library fills the members it provides and leaves the rest alone.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "base/not_available.h"

namespace qv {

template <typename Signature>
class Slot;

template <typename Result, typename... Args>
class Slot<Result(Args...)> {
 public:
  using Function = std::function<Result(Args...)>;

  Slot() = default;
  // Filled from any function, lambda or nullptr (which empties it).
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Slot> && std::is_constructible_v<Function, F>)
  Slot(F function) : function_(std::move(function)) {}  // NOLINT: filled by assignment

  explicit operator bool() const { return static_cast<bool>(function_); }

  Result operator()(Args... args) const {
    if (!function_) {
      reportNotAvailable();
      if constexpr (!std::is_void_v<Result>) return Result{};
      else return;
    }
    return function_(std::forward<Args>(args)...);
  }

 private:
  Function function_;
};

using WorkRunner = Slot<void(const std::function<void()>& work)>;

inline void doWork(const WorkRunner& runner, const std::function<void()>& work) {
  if (runner)
    runner(work);
  else
    work();
}

}  // namespace qv
