/*
 * Spreads numbered pieces of work over threads that take the next index from a shared atomic
 * counter, with the calling thread as one of them. loadThreads picks the thread count from the
 * process's CPU affinity.
 */
#include "x12/load_pieces.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qv {

unsigned loadThreads() {
  unsigned cores = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) cores = static_cast<unsigned>(CPU_COUNT(&set));
  // This is the fallback when the affinity call fails. hardware_concurrency may itself answer 0,
  // which the clamp lifts to 1.
  if (cores == 0) cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 8u);
}

void runPieces(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
               const std::function<void()>& afterCallerPiece) {
  if (count == 0) return;
  std::atomic<std::size_t> next{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  auto takePieces = [&](bool caller) {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) failure = std::current_exception();
        // Setting the counter to count makes every thread's next fetch_add land past the end, so
        // no new piece starts; pieces already running finish.
        next.store(count);
      }
      // This also runs after a piece that threw.
      if (caller && afterCallerPiece) afterCallerPiece();
    }
  };
  // There is at most one thread per piece, the caller included: threads 8 and count 3 start 2
  // helpers.
  const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u), count) - 1;
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  for (std::size_t h = 0; h < helpers; ++h) {
    try {
      pool.emplace_back(takePieces, false);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the pieces
    }
  }
  takePieces(true);
  // The threads are joined before rethrowing, since each one holds references to this frame's
  // locals.
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qv
