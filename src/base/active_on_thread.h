// One object of a kind made "the active one" on the calling thread for the
// life of a scope: readers deep in a call chain ask for it instead of
// having it passed through every signature (a per-claim row memo that the
// value readers consult when it is of their claim).
//
//   {
//     ActiveOnThread<Memo>::Scope scope(&memo);  // memo is active here
//     read();                                    // ActiveOnThread<Memo>::get() == &memo
//   }                                            // the one active before is again
//
// Scopes nest: each gives back what was active when it opened. The object
// itself stays the caller's and must outlive the scope.
#pragma once

namespace qv {

template <class T>
class ActiveOnThread {
 public:
  // The innermost active object on this thread, or nullptr.
  static const T* get() { return active_; }
  // Makes `object` the active one without a scope; the caller restores what
  // it replaced (an object that activates itself for its own lifetime).
  static void set(const T* object) { active_ = object; }

  class Scope {
   public:
    explicit Scope(const T* object) : previous_(active_) { active_ = object; }
    ~Scope() { active_ = previous_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    const T* previous_;
  };

 private:
  static inline thread_local const T* active_ = nullptr;
};

}  // namespace qv
