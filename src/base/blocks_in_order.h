#pragma once

#include <algorithm>
#include <deque>
#include <future>
#include <thread>
#include <utility>

namespace qv {

// Items 1..count in blocks of blockSize: up to maxThreads blocks are built
// at a time, each on a thread of its own (all on the calling thread when
// the items fit in one block), and every block is handed to take on the
// calling thread, in item order. build(from, to) must only read what the
// threads share; take may change the caller's state.
//
// PERF: the builders never wait for one another: as soon as the oldest
// block is taken, the next block is started, so the threads stay busy
// while take writes. At most maxThreads blocks are held at a time.
template <class Block, class Build, class Take>
void buildBlocksInOrder(int count, int blockSize, unsigned maxThreads, const Build& build, const Take& take) {
  const int threads =
      count <= blockSize ? 1 : static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, maxThreads));
  const std::launch policy = threads == 1 ? std::launch::deferred : std::launch::async;
  std::deque<std::future<Block>> pending;
  int next = 1;  // the first item of the next block to start
  auto start = [&] {
    const int from = next;
    const int to = std::min(count, from + blockSize - 1);
    next = to + 1;
    pending.push_back(std::async(policy, [&build, from, to] { return build(from, to); }));
  };
  while (next <= count && static_cast<int>(pending.size()) < threads) start();
  while (!pending.empty()) {
    Block block = pending.front().get();
    pending.pop_front();
    if (next <= count) start();
    take(std::move(block));
  }
}

}  // namespace qv
