#include "base/blocks_in_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Shape {
  std::size_t first, last, blockSize, threads;
};

// Every item is taken once, in order, each block in the slot it was built
// in, and a slot is not built again before its block was taken; the blocks
// are built on no more threads than asked for, however many blocks there are.
TEST(BlocksInOrder, EveryBlockTakenInOrderFromItsOwnSlotOnAtMostTheThreadsAsked) {
  const Shape shapes[] = {
      {1, 1, 4, 4},      // one item
      {1, 3, 4, 4},      // fewer items than a block: on the calling thread
      {5, 104, 1, 3},    // a block per item
      {1, 1000, 7, 4},   // many blocks, the last one short
      {1, 64, 8, 8},     // exactly as many blocks as threads
      {1, 500, 3, 1},    // one thread: all on the calling thread
  };
  for (const Shape& s : shapes) {
    const std::size_t slots = qv::blockSlots(s.threads);
    std::vector<std::vector<std::size_t>> built(slots);  // the items a slot holds
    std::vector<bool> full(slots, false);
    std::mutex guard;
    std::set<std::thread::id> builders;
    std::vector<std::size_t> taken;
    bool slotReusedEarly = false;
    qv::runBlocksInOrder(
        s.first, s.last, s.blockSize, s.threads,
        [&](std::size_t slot, std::size_t from, std::size_t to) {
          {
            std::lock_guard lock(guard);
            builders.insert(std::this_thread::get_id());
            if (full[slot]) slotReusedEarly = true;
          }
          built[slot].clear();
          for (std::size_t i = from; i <= to; ++i) built[slot].push_back(i);
          std::lock_guard lock(guard);
          full[slot] = true;
        },
        [&](std::size_t slot, std::size_t from, std::size_t to) {
          std::lock_guard lock(guard);
          ASSERT_TRUE(full[slot]);
          ASSERT_EQ(built[slot].front(), from);
          ASSERT_EQ(built[slot].back(), to);
          taken.insert(taken.end(), built[slot].begin(), built[slot].end());
          full[slot] = false;
        });
    const std::string shape = std::to_string(s.first) + ".." + std::to_string(s.last) + " by " +
                              std::to_string(s.blockSize) + " on " + std::to_string(s.threads);
    ASSERT_EQ(taken.size(), s.last - s.first + 1) << shape;
    for (std::size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], s.first + i) << shape;
    EXPECT_FALSE(slotReusedEarly) << shape;
    EXPECT_LE(builders.size(), s.threads) << shape;
  }
}

// A block whose building throws stops the run there: the blocks before it
// are taken, none after it, and the caller gets the exception.
TEST(BlocksInOrder, AFailedBlockIsThrownToTheCallerAfterTheBlocksBeforeIt) {
  std::vector<std::size_t> taken;
  EXPECT_THROW(qv::runBlocksInOrder(
                   1, 400, 10, 4,
                   [](std::size_t, std::size_t from, std::size_t) {
                     if (from == 201) throw std::runtime_error("block 21");
                   },
                   [&](std::size_t, std::size_t from, std::size_t) { taken.push_back(from); }),
               std::runtime_error);
  ASSERT_EQ(taken.size(), 20u);
  EXPECT_EQ(taken.back(), 191u);
}

// Blocks given one by one, of any size (a table of a few claims, then a
// large one), are taken in the order given, each with what it was given;
// the blocks asked for ahead of the one taken stay within the threads, so
// what the caller holds for them stays bounded whatever the run's length.
TEST(BlocksInOrder, GivenBlocksAreTakenInTheOrderGivenAndAskedForAFewAhead) {
  struct Given {
    std::size_t number = 0, size = 0;
  };
  for (const std::size_t threads : {std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
    const std::size_t sizes[] = {1, 500, 2, 2, 70, 1, 1, 1, 300, 9};
    std::size_t given = 0, taken = 0, mostAhead = 0;
    std::vector<std::size_t> sums(qv::blockSlots(threads));
    std::vector<std::size_t> order;
    qv::runGivenBlocksInOrder<Given>(
        threads,
        [&](Given& block) {
          if (given == std::size(sizes)) return false;
          mostAhead = std::max(mostAhead, given - taken);
          block = {given, sizes[given]};
          ++given;
          return true;
        },
        [&](std::size_t slot, const Given& block) {
          std::size_t sum = 0;
          for (std::size_t i = 1; i <= block.size; ++i) sum += i;
          sums[slot] = sum;
        },
        [&](std::size_t slot, const Given& block) {
          EXPECT_EQ(sums[slot], block.size * (block.size + 1) / 2) << block.number;
          order.push_back(block.number);
          ++taken;
        });
    ASSERT_EQ(order.size(), std::size(sizes)) << threads;
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i) << threads;
    EXPECT_LE(mostAhead, threads) << threads;
  }
}

}  // namespace
