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

// Blocks given one after another by next(block) on the calling thread
// (false once there are none left): up to `threads` blocks are built at a
// time, each on a thread of its own (all on the calling thread when there
// is one thread), and every block is taken on the calling thread in the
// order next gave them.
//
// Each block has a slot, 0 to blockSlots(threads) - 1: build(slot, block)
// fills the slot, take(slot, block) empties it. A slot is given to a new
// block only once its previous block has been taken, so a caller may keep
// buffers and caches per slot and reuse them block after block. build must
// only read what the threads share besides its slot and its block; take
// and next may change the caller's state.
//
// PERF: the builders never wait for one another: as soon as the oldest
// block is built, the next block is started (in the slot the block taken
// before freed), then the oldest is taken, so the threads stay busy while
// take writes. The threads are started once for the run and each builds
// block after block: a thread started per block cost the taking thread
// more than a small block's writing (an 835 block is a few claims). A
// finished block wakes the taking thread alone, a new block one builder.
template <class Block, class Next, class Build, class Take>
void runGivenBlocksInOrder(std::size_t threads, const Next& next, const Build& build, const Take& take) {
  if (threads <= 1) {
    for (Block block; next(block);) {
      build(std::size_t{0}, std::as_const(block));
      take(std::size_t{0}, block);
    }
    return;
  }
  struct Flight {
    std::size_t slot;
    Block block;
    bool built = false;
    std::exception_ptr failed;  // what build threw, thrown again when the block is taken
  };
  // Shared with the builders under `mutex`: the blocks waiting for a
  // builder, and whether the run has ended (builders then leave).
  struct Board {
    std::mutex mutex;
    std::condition_variable work, done;
    std::deque<Flight*> waiting;
    bool ended = false;
  } board;
  const std::size_t slots = blockSlots(threads);
  std::deque<Flight> pending;  // oldest first; a deque keeps each flight where it is
  std::size_t turn = 0;
  bool more = true;
  auto builder = [&board, &build] {
    std::unique_lock lock(board.mutex);
    for (;;) {
      board.work.wait(lock, [&] { return board.ended || !board.waiting.empty(); });
      if (board.ended) return;
      Flight& flight = *board.waiting.front();
      board.waiting.pop_front();
      lock.unlock();
      std::exception_ptr failed;
      try {
        build(flight.slot, std::as_const(flight.block));
      } catch (...) {
        failed = std::current_exception();
      }
      lock.lock();
      flight.failed = failed;
      flight.built = true;
      board.done.notify_one();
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
      board.work.notify_all();
      for (std::thread& t : team) t.join();
    }
  } crew{board, {}};
  auto start = [&] {
    Block block;
    if (!(more = next(block))) return;
    Flight& flight = pending.emplace_back(Flight{turn++ % slots, std::move(block), false, nullptr});
    {
      std::lock_guard lock(board.mutex);
      board.waiting.push_back(&flight);
    }
    board.work.notify_one();
  };
  while (more && pending.size() < threads) {
    start();
    // Threads only for the blocks there are, up to `threads`.
    if (crew.team.size() < pending.size()) crew.team.emplace_back(builder);
  }
  while (!pending.empty()) {
    {
      std::unique_lock lock(board.mutex);
      board.done.wait(lock, [&] { return pending.front().built; });
    }
    Flight oldest = std::move(pending.front());
    pending.pop_front();
    if (oldest.failed) std::rethrow_exception(oldest.failed);
    if (more) start();
    if (crew.team.size() < std::min(threads, pending.size())) crew.team.emplace_back(builder);
    take(oldest.slot, oldest.block);
  }
}

// Items first..last in blocks of blockSize, built and taken as
// runGivenBlocksInOrder does (all on the calling thread when the items fit
// in one block); build(slot, from, to) and take(slot, from, to).
template <class Build, class Take>
void runBlocksInOrder(std::size_t first, std::size_t last, std::size_t blockSize, std::size_t threads,
                      const Build& build, const Take& take) {
  if (first == 0 || first > last) return;
  blockSize = std::max<std::size_t>(blockSize, 1);
  if (last - first < blockSize) threads = 1;
  struct Items {
    std::size_t from = 0, to = 0;
  };
  std::size_t next = first;
  runGivenBlocksInOrder<Items>(
      threads,
      [&](Items& block) {
        if (next > last) return false;
        block = {next, std::min(last, next + blockSize - 1)};
        next = block.to + 1;
        return true;
      },
      [&](std::size_t slot, const Items& block) { build(slot, block.from, block.to); },
      [&](std::size_t slot, const Items& block) { take(slot, block.from, block.to); });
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
