// Work over a large file cut into pieces, run on the cores this process
// may use. The loader of the segment table and the passes over a whole
// table share it.
#pragma once

#include <cstddef>
#include <functional>

namespace qv {

// The cores this process may run on (its CPU affinity, so a run limited
// to two cores uses two threads), at most 8; at least 1.
unsigned loadThreads();

// Runs work(i) for every i in 0..count-1, on up to `threads` threads, the
// calling thread one of them (all on the calling thread when threads or
// count is 1). Pieces are taken in order as threads come free. After
// every piece the calling thread itself ran, afterCallerPiece (when given)
// runs on it, so a meter is only ever told from the caller. The first
// exception thrown by a piece stops the pieces not yet started and is
// thrown again here once every thread has finished.
void runPieces(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
               const std::function<void()>& afterCallerPiece = {});

}  // namespace qv
