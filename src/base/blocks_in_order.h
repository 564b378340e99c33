#pragma once

#include <algorithm>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace qv {

// Items 1..count in blocks of blockSize: up to maxThreads blocks are built
// at a time, each on a thread of its own (all on the calling thread when
// the items fit in one block), and every block is handed to take on the
// calling thread, in item order. build(from, to) must only read what the
// threads share; take may change the caller's state.
template <class Block, class Build, class Take>
void buildBlocksInOrder(int count, int blockSize, unsigned maxThreads, const Build& build, const Take& take) {
  const int threads =
      count <= blockSize ? 1 : static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, maxThreads));
  for (int first = 1; first <= count; first += blockSize * threads) {
    std::vector<std::future<Block>> blocks;
    for (int t = 0; t < threads; ++t) {
      const int from = first + t * blockSize;
      if (from > count) break;
      const int to = std::min(count, from + blockSize - 1);
      blocks.push_back(std::async(threads == 1 ? std::launch::deferred : std::launch::async,
                                  [&build, from, to] { return build(from, to); }));
    }
    for (std::future<Block>& pending : blocks) take(pending.get());
  }
}

}  // namespace qv
