#pragma once

#include <algorithm>
#include <cstddef>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace qv {

// Slots a run of runBlocksInOrder on `threads` threads uses: one per block
// being built and one for the block being taken.
constexpr std::size_t blockSlots(std::size_t threads) { return std::max<std::size_t>(threads, 1) + 1; }

// Items first..last in blocks of blockSize: up to `threads` blocks are
// built at a time, each on a thread of its own (all on the calling thread
// when there is one thread or the items fit in one block), and every block
// is taken on the calling thread, in item order.
//
// Each block has a slot, 0 to blockSlots(threads) - 1: build(slot, from, to)
// fills the slot, take(slot, from, to) empties it. A slot is given to a new
// block only once its previous block has been taken, so a caller may keep
// buffers and caches per slot and reuse them block after block. build must
// only read what the threads share besides its slot; take may change the
// caller's state.
//
// PERF: the builders never wait for one another: as soon as the oldest
// block is built, the next block is started (in the slot the block taken
// before freed), then the oldest is taken, so the threads stay busy while
// take writes. The threads are started once for the run and each builds
// block after block: a thread started per block cost the taking thread
// more than a small block's writing (an 835 block is a few claims).
template <class Build, class Take>
void runBlocksInOrder(std::size_t first, std::size_t last, std::size_t blockSize, std::size_t threads,
                      const Build& build, const Take& take) {
  if (first == 0 || first > last) return;
  blockSize = std::max<std::size_t>(blockSize, 1);
  if (threads <= 1 || last - first < blockSize) {
    for (std::size_t from = first; from <= last;) {
      const std::size_t to = std::min(last, from + blockSize - 1);
      build(std::size_t{0}, from, to);
      take(std::size_t{0}, from, to);
      from = to + 1;
    }
    return;
  }
  struct Flight {
    std::size_t slot, from, to;
    bool built = false;
    std::exception_ptr failed;  // what build threw, thrown again when the block is taken
  };
  // Shared with the builders under `mutex`: the blocks waiting for a
  // builder, and whether the run has ended (builders then leave).
  struct Board {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Flight*> waiting;
    bool ended = false;
  } board;
  const std::size_t slots = blockSlots(threads);
  std::deque<Flight> pending;  // oldest first; a deque keeps each flight where it is
  std::size_t next = first, turn = 0;
  auto builder = [&board, &build] {
    std::unique_lock lock(board.mutex);
    for (;;) {
      board.changed.wait(lock, [&] { return board.ended || !board.waiting.empty(); });
      if (board.ended) return;
      Flight& flight = *board.waiting.front();
      board.waiting.pop_front();
      lock.unlock();
      std::exception_ptr failed;
      try {
        build(flight.slot, flight.from, flight.to);
      } catch (...) {
        failed = std::current_exception();
      }
      lock.lock();
      flight.failed = failed;
      flight.built = true;
      board.changed.notify_all();
    }
  };
  // Builders end (and are joined) however the run ends: a block still
  // being built is finished first, as it uses the caller's buffers.
  struct Crew {
    Board& board;
    std::vector<std::thread> team;
    ~Crew() {
      {
        std::lock_guard lock(board.mutex);
        board.ended = true;
      }
      board.changed.notify_all();
      for (std::thread& t : team) t.join();
    }
  } crew{board, {}};
  auto start = [&] {
    const std::size_t slot = turn++ % slots, from = next, to = std::min(last, next + blockSize - 1);
    next = to + 1;
    Flight& flight = pending.emplace_back(Flight{slot, from, to, false, nullptr});
    {
      std::lock_guard lock(board.mutex);
      board.waiting.push_back(&flight);
    }
    board.changed.notify_all();
  };
  const std::size_t blocks = (last - first) / blockSize + 1;
  crew.team.reserve(std::min(threads, blocks));
  for (std::size_t t = 0; t < std::min(threads, blocks); ++t) crew.team.emplace_back(builder);
  while (next <= last && pending.size() < threads) start();
  while (!pending.empty()) {
    {
      std::unique_lock lock(board.mutex);
      board.changed.wait(lock, [&] { return pending.front().built; });
    }
    const Flight oldest = pending.front();
    pending.pop_front();
    if (oldest.failed) std::rethrow_exception(oldest.failed);
    if (next <= last) start();
    take(oldest.slot, oldest.from, oldest.to);
  }
}

// Items 1..count in blocks of blockSize built as owned values on up to
// maxThreads threads (one per core at most), each handed to take in item
// order. build(from, to) must only read what the threads share.
template <class Block, class Build, class Take>
void buildBlocksInOrder(int count, int blockSize, unsigned maxThreads, const Build& build, const Take& take) {
  if (count < 1) return;
  const std::size_t threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, std::max(maxThreads, 1U));
  std::vector<Block> blocks(blockSlots(threads));
  runBlocksInOrder(
      1, static_cast<std::size_t>(count), static_cast<std::size_t>(std::max(blockSize, 1)), threads,
      [&](std::size_t slot, std::size_t from, std::size_t to) {
        blocks[slot] = build(static_cast<int>(from), static_cast<int>(to));
      },
      [&](std::size_t slot, std::size_t, std::size_t) {
        Block block = std::move(blocks[slot]);
        blocks[slot] = Block{};
        take(std::move(block));
      });
}

}  // namespace qv
