// A sink that writes on a thread of its own: the engine's thread hands the
// records over in blocks and goes on with the walk while another thread
// writes them through the sink it wraps.
//
// Per record the engine's thread copies what changed in the table since the
// record before (values and occurrence counters) into a reused block, then
// leaves its table as the wrapped sink's write() would have left it
// (RecordSink::writtenClears). The writer thread keeps a mirror of the table,
// puts the changes into it and calls the wrapped sink's write() on it.
// Log lines and other changes the engine makes while records are in flight
// go through the same blocks, in their place, so that they keep their order
// among the records' own log lines. Records that never fill a block (a
// small file) are written from the block at the end, on the engine's thread:
// no thread is woken for them.
#pragma once

#include <condition_variable>
#include <deque>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parse/records/record_sink.h"

namespace qv {

class PipelinedSink final : public RecordSink {
 public:
  // What the writer thread does with each record's result and with a log
  // line the wrapped sink does not hold back.
  struct Hooks {
    std::function<void(RecordOutputResult&)> written;
    std::function<void(std::string_view)> logNow;
  };
  static constexpr std::size_t kBlockRecords = 256;
  // Blocks in all: one filled by the engine, the others queued or written.
  static constexpr std::size_t kBlocks = 4;

  PipelinedSink(std::unique_ptr<RecordSink> inner, Hooks hooks, std::size_t blockRecords = kBlockRecords);
  // Writes what was handed over and stops the writer thread.
  ~PipelinedSink() override;
  PipelinedSink(const PipelinedSink&) = delete;
  PipelinedSink& operator=(const PipelinedSink&) = delete;

  // Opens the wrapped sink and copies the table once; the writer thread
  // starts when the first block is full.
  void open(const ParserFieldTable& table, std::string& log, std::string* debugText) override;
  // A table of the same map to take as the writer's copy at open, in place
  // of copying every row of the engine's table: only its values are then
  // copied. Ignored unless its map columns are those of the table opened;
  // sameColumns: the caller knows they are (both as placed from one map),
  // and they are not compared.
  void offerMirror(ParserFieldTable spare, bool sameColumns = false) {
    offered_ = std::move(spare);
    offeredSameColumns_ = sameColumns;
  }
  // Stops the writer (writing what was handed over) and gives its copy of
  // the table away, for another call to reuse.
  ParserFieldTable takeMirror();
  // Hands the record over and clears the table as the wrapped sink would;
  // its result comes through Hooks::written. Once the writer has stopped,
  // the wrapped sink writes at once and the result is returned.
  RecordOutputResult write(ParserFieldTable& table) override;
  WrittenClears writtenClears(const ParserFieldTable& table) const override { return inner_->writtenClears(table); }
  // Writes every record handed over, stops the writer, then finishes the
  // wrapped sink here. A failure of the writer thread is thrown here.
  void finish(std::string& log) override;
  bool flush() override;
  bool failed() const override { return inner_->failed(); }
  const std::string& error() const override { return inner_->error(); }
  TableWriteCounts tableCounts() const override { return inner_->tableCounts(); }
  // While the writer runs every line is taken, to be written in its place.
  bool holdLog(std::string_view text) override;
  // Runs the change in its place among the records: on the writer thread
  // while it runs, at once otherwise.
  void inOrder(std::function<void()> change);

 private:
  struct Change {
    std::uint32_t row = 0;
    int counter = 0;
    bool valueChanged = false;
    std::string value;
  };
  enum class ItemKind { Record, Log, Change };
  struct Item {
    ItemKind kind = ItemKind::Record;
    std::size_t changesEnd = 0;  // a record's changes end here in the block
    std::string text;            // a log line
    std::function<void()> change;
  };
  struct Block {
    std::vector<Change> changes;
    std::size_t changeCount = 0;
    std::vector<Item> items;
    std::size_t itemCount = 0;
    std::size_t records = 0;
    Change& nextChange();
    Item& nextItem(ItemKind kind);
  };

  void noteChanges(ParserFieldTable& table, Block& block);
  void handOver();
  void stop();
  void writeHere();
  void writerLoop();
  void writeBlock(Block& block);

  std::unique_ptr<RecordSink> inner_;
  Hooks hooks_;
  const std::size_t blockRecords_;
  ParserFieldTable mirror_;          // the writer's copy of the table
  std::optional<ParserFieldTable> offered_;  // offerMirror's table until open
  bool offeredSameColumns_ = false;
  WrittenClears clears_;             // what the wrapped sink's write leaves behind
  std::vector<std::string> sent_;    // each value as the mirror holds it after the last record
  std::vector<std::unique_ptr<Block>> blocks_;
  Block* filling_ = nullptr;         // the block the engine fills

  std::mutex mutex_;
  std::condition_variable handedOver_, returned_;
  std::deque<Block*> queued_;        // in order, oldest first
  std::vector<Block*> free_;
  bool closing_ = false;
  std::exception_ptr writerFailure_;  // set by the writer, read after the join
  // The writer: a thread kept between runs (a run over many small files
  // would otherwise start and end one for every file), started when the
  // first block is full.
  struct KeptThread;
  KeptThread* writer_ = nullptr;
  bool running_ = false;
};

}  // namespace qv
