#include "parse/sinks/pipelined_sink.h"

#include <pthread.h>

#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "parse/records/field_rows.h"
#include "parse/records/record_output.h"

namespace qv {

// A thread that runs one job at a time and waits for the next. Idle ones
// are kept (a few) for the next sink; they wait until the process ends.
struct PipelinedSink::KeptThread {
  std::mutex mutex;
  std::condition_variable wake, done;
  std::function<void()> job;
  bool busy = false, quit = false;

  // A kept idle thread or a new one, running the job. Throws
  // std::system_error when no thread can be had.
  static KeptThread* start(std::function<void()> job);
  // Waits for the job's end; the thread is kept or let go.
  static void finish(KeptThread* thread);

 private:
  static constexpr std::size_t kKept = 4;
  static std::mutex& poolMutex() {
    static std::mutex mutex;
    return mutex;
  }
  // Never destroyed: an idle thread may wait on it while the process ends.
  static std::vector<KeptThread*>*& idleList() {
    static std::vector<KeptThread*>* threads = [] {
      // A forked child has none of the parent's threads: it starts with an
      // empty pool (the parent's entries are left to the parent), and the
      // pool's lock is held across the fork so the child never inherits it
      // locked by a thread it does not have.
      pthread_atfork([] { poolMutex().lock(); }, [] { poolMutex().unlock(); },
                     [] {
                       idleList() = new std::vector<KeptThread*>;
                       poolMutex().unlock();
                     });
      return new std::vector<KeptThread*>;
    }();
    return threads;
  }
  static std::vector<KeptThread*>& idle() { return *idleList(); }
  static void loop(KeptThread* self) {
    std::unique_lock lock(self->mutex);
    for (;;) {
      self->wake.wait(lock, [self] { return self->busy || self->quit; });
      if (!self->busy) break;
      std::function<void()> work = std::move(self->job);
      self->job = nullptr;
      lock.unlock();
      work();
      work = nullptr;
      lock.lock();
      self->busy = false;
      self->done.notify_all();
    }
    lock.unlock();
    delete self;
  }
};

PipelinedSink::KeptThread* PipelinedSink::KeptThread::start(std::function<void()> job) {
  KeptThread* thread = nullptr;
  {
    std::lock_guard lock(poolMutex());
    if (!idle().empty()) {
      thread = idle().back();
      idle().pop_back();
    }
  }
  if (!thread) {
    auto made = std::make_unique<KeptThread>();
    std::thread(loop, made.get()).detach();
    thread = made.release();
  }
  std::lock_guard lock(thread->mutex);
  thread->job = std::move(job);
  thread->busy = true;
  thread->wake.notify_one();
  return thread;
}

void PipelinedSink::KeptThread::finish(KeptThread* thread) {
  {
    std::unique_lock lock(thread->mutex);
    thread->done.wait(lock, [thread] { return !thread->busy; });
  }
  {
    std::lock_guard lock(poolMutex());
    if (idle().size() < kKept) {
      idle().push_back(thread);
      return;
    }
  }
  // Told under its lock: the thread ends (and frees itself) only once the
  // lock is let go, and nothing here touches it after that.
  std::lock_guard lock(thread->mutex);
  thread->quit = true;
  thread->wake.notify_one();
}

PipelinedSink::Change& PipelinedSink::Block::nextChange() {
  if (changeCount == changes.size()) changes.emplace_back();
  return changes[changeCount++];
}

PipelinedSink::Item& PipelinedSink::Block::nextItem(ItemKind kind) {
  if (itemCount == items.size()) items.emplace_back();
  Item& item = items[itemCount++];
  item.kind = kind;
  return item;
}

PipelinedSink::PipelinedSink(std::unique_ptr<RecordSink> inner, Hooks hooks, std::size_t blockRecords)
    : inner_(std::move(inner)), hooks_(std::move(hooks)), blockRecords_(blockRecords == 0 ? 1 : blockRecords) {}

PipelinedSink::~PipelinedSink() { stop(); }

void PipelinedSink::open(const ParserFieldTable& table, std::string& log, std::string* debugText) {
  inner_->open(table, log, debugText);
  if (running_) return;
  const bool reuseOffered = offered_ && offered_->rows.size() == table.rows.size() &&
                            (offeredSameColumns_ || sameMapColumns(*offered_, table));
  if (reuseOffered)
    mirror_ = std::move(*offered_);
  else
    mirror_ = table;
  offered_.reset();
  clears_ = inner_->writtenClears(table);
  sent_.resize(table.rows.size());
  // One pass over both tables: the offered copy takes the values, and
  // counters are sent whenever they are not 0.
  // Both tables have the same rows, so their blocks are alike.
  forEachRowBlock(table.rows, [&](std::span<const ParserFieldTableRow> rows, std::size_t first) {
    ParserFieldTableRow* copy = &mirror_.rows[first];
    std::string* sent = &sent_[first];
    for (const ParserFieldTableRow& row : rows) {
      if (reuseOffered) {
        copy->value = row.value;
        copy->debugText = row.debugText;
      }
      copy->occurrenceCounter = 0;
      *sent = row.value;
      ++copy;
      ++sent;
    }
  });
  // The wrapped sink's passes over the copy visit only the rows sent.
  keepHeldRows(mirror_);
  blocks_.clear();
  free_.clear();
  for (std::size_t k = 0; k < kBlocks; ++k) {
    blocks_.push_back(std::make_unique<Block>());
    if (k > 0) free_.push_back(blocks_.back().get());
  }
  filling_ = blocks_.front().get();
  closing_ = false;
  // The writer thread starts with the first full block: a file whose
  // records fit in one block (most files of a batch) is written by stop()
  // on this thread, where the thread would only have waited for it.
  running_ = true;
}

namespace {

bool sameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace

// One pass over the rows (in a big map they are most of what the hand-over
// reads): what differs from the mirror is noted (values compared by size
// first, counters whenever they are not 0), then the row is left as the
// sink's write leaves it (counter reset, a level-0 value cleared), and the
// mirror's copy of what it holds after its write kept beside it.
void PipelinedSink::noteChanges(ParserFieldTable& table, Block& block) {
  const int lineCount = clears_.lineCount(table);  // before anything is cleared
  forEachRowBlock(table.rows, [&](std::span<ParserFieldTableRow> rows, std::size_t first) {
    std::string* sent = &sent_[first];
    for (std::size_t k = 0; k < rows.size(); ++k, ++sent) {
      ParserFieldTableRow& row = rows[k];
      // Most rows of a big map hold nothing, were sent as nothing and were
      // not counted: nothing to note or clear.
      if ((row.value.size() | sent->size()) == 0 && row.occurrenceCounter == 0) continue;
      const std::size_t i = first + k;
      const bool changed = !sameText(row.value, *sent);
      if (changed || row.occurrenceCounter != 0) {
        Change& change = block.nextChange();
        change.row = static_cast<std::uint32_t>(i);
        change.counter = row.occurrenceCounter;
        change.valueChanged = changed;
        if (changed) change.value.assign(row.value);
        row.occurrenceCounter = 0;
      }
      if (clears_.alwaysClears(i)) {
        if (!row.value.empty()) row.value.clear();
        if (!sent->empty()) sent->clear();
      } else if (changed) {
        sent->assign(row.value);
      }
    }
  });
  clears_.clearLineValues(table, lineCount, [this](std::uint32_t row) { sent_[row].clear(); });
}

RecordOutputResult PipelinedSink::write(ParserFieldTable& table) {
  if (running_ && table.rows.size() != sent_.size()) stop();  // the table changed shape: write here
  if (!running_) return inner_->write(table);
  if (!anyFieldHasValue(table)) return {};  // the sink writes nothing and clears nothing
  Block& block = *filling_;
  noteChanges(table, block);
  block.nextItem(ItemKind::Record).changesEnd = block.changeCount;
  ++block.records;
  if (block.records >= blockRecords_ || block.itemCount >= 4 * blockRecords_) handOver();
  return {};
}

bool PipelinedSink::holdLog(std::string_view text) {
  if (!running_) return inner_->holdLog(text);
  filling_->nextItem(ItemKind::Log).text.assign(text);
  if (filling_->itemCount >= 4 * blockRecords_) handOver();
  return true;
}

void PipelinedSink::inOrder(std::function<void()> change) {
  if (!running_) {
    change();
    return;
  }
  filling_->nextItem(ItemKind::Change).change = std::move(change);
  if (filling_->itemCount >= 4 * blockRecords_) handOver();
}

// The full block goes to the writer; the engine waits for a free one when
// every block is in flight.
void PipelinedSink::handOver() {
  if (!writer_) {
    try {
      writer_ = KeptThread::start([this] { writerLoop(); });
    } catch (const std::system_error&) {
      // No thread to be had: this block is written here, and so are the
      // records after it.
      writeHere();
      return;
    }
  }
  std::unique_lock lock(mutex_);
  queued_.push_back(filling_);
  handedOver_.notify_one();
  returned_.wait(lock, [this] { return !free_.empty(); });
  filling_ = free_.back();
  free_.pop_back();
  filling_->changeCount = 0;
  filling_->itemCount = 0;
  filling_->records = 0;
}

// The block being filled, written on this thread; the sink then writes
// every record at once.
void PipelinedSink::writeHere() {
  Block* block = std::exchange(filling_, nullptr);
  running_ = false;
  if (writerFailure_ || block->itemCount == 0) return;
  try {
    writeBlock(*block);
  } catch (...) {
    writerFailure_ = std::current_exception();
  }
}

void PipelinedSink::stop() {
  if (!running_) return;
  if (!writer_) {
    writeHere();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (filling_->itemCount > 0) {
      queued_.push_back(filling_);
      filling_ = nullptr;
    }
    closing_ = true;
  }
  handedOver_.notify_one();
  KeptThread::finish(std::exchange(writer_, nullptr));
  running_ = false;
}

ParserFieldTable PipelinedSink::takeMirror() {
  stop();
  return std::move(mirror_);
}

void PipelinedSink::finish(std::string& log) {
  stop();
  if (writerFailure_) std::rethrow_exception(std::exchange(writerFailure_, nullptr));
  inner_->finish(log);
}

bool PipelinedSink::flush() {
  stop();
  if (writerFailure_) std::rethrow_exception(std::exchange(writerFailure_, nullptr));
  return inner_->flush();
}

void PipelinedSink::writerLoop() {
  for (;;) {
    Block* block = nullptr;
    {
      std::unique_lock lock(mutex_);
      handedOver_.wait(lock, [this] { return closing_ || !queued_.empty(); });
      if (queued_.empty()) return;
      block = queued_.front();
      queued_.pop_front();
    }
    // After a failure the blocks are only given back: the engine never
    // waits on a writer that has stopped writing.
    if (!writerFailure_) {
      try {
        writeBlock(*block);
      } catch (...) {
        writerFailure_ = std::current_exception();
      }
    }
    {
      std::lock_guard lock(mutex_);
      free_.push_back(block);
    }
    returned_.notify_one();
  }
}

void PipelinedSink::writeBlock(Block& block) {
  std::size_t changeAt = 0;
  for (std::size_t k = 0; k < block.itemCount; ++k) {
    Item& item = block.items[k];
    switch (item.kind) {
      case ItemKind::Record: {
        for (; changeAt < item.changesEnd; ++changeAt) {
          Change& change = block.changes[changeAt];
          ParserFieldTableRow& row = mirror_.rows[change.row];
          // Swapped, not copied: the block keeps a string of the same
          // capacity for the next record.
          if (change.valueChanged) row.value.swap(change.value);
          row.occurrenceCounter = change.counter;
          mirror_.noteHeld(change.row);
        }
        RecordOutputResult result = inner_->write(mirror_);
        if (hooks_.written) hooks_.written(result);
        break;
      }
      case ItemKind::Log:
        if (!inner_->holdLog(item.text) && hooks_.logNow) hooks_.logNow(item.text);
        break;
      case ItemKind::Change: {
        std::function<void()> change = std::move(item.change);
        item.change = nullptr;
        if (change) change();
        break;
      }
    }
  }
}

}  // namespace qv
