// The record assembler of the parse engine: it takes one segment at a time
// from the segment reader, lets the segment matcher copy values into the
// field table, and decides from the map's keys when a record is complete.
// It knows the grammar of keys, sets and interchanges, nothing of files,
// meters or traces (those watch from outside) and nothing of outputs (a
// finished record goes to the sink).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "maps/parser_field_table.h"
#include "parse/engine/segment_matcher.h"
#include "x12/segment_view.h"

namespace qv {

// The level of a field that holds the number of its transaction set in the
// file (1 for the first set read), filled at each ST.
inline constexpr int kSetSequenceLevel = 8;

// What each key list of a map is for.
enum class KeyRole {
  Header,    // KEYHEADERFIELD: a new header group (billing provider); outputs an open record, clears level 2
  Record,    // KEYFIELD: opens a record; a second one while a record is open outputs it
  Document,  // KEYDOCFIELD: each one starts a record of its own (the claim), keeping the loops above it
  Line,      // KEYLINEFIELD: counts the service lines of the open record
  Trailer,   // KEYTRAILERFIELD: outputs the open record
};
inline constexpr std::size_t kKeyRoleCount = 5;

// The five key lists of a map, each an array of texts whose first entry is
// a segment id (a key that the map does not give is one empty entry).
struct MapKeys {
  std::array<std::vector<std::string>, kKeyRoleCount> lists{
      {{std::string()}, {std::string()}, {std::string()}, {std::string()}, {std::string()}}};

  std::vector<std::string>& of(KeyRole role) { return lists[static_cast<std::size_t>(role)]; }
  const std::vector<std::string>& of(KeyRole role) const { return lists[static_cast<std::size_t>(role)]; }
  std::string_view segmentIdOf(KeyRole role) const {
    const auto& list = of(role);
    return list.empty() ? std::string_view() : std::string_view(list.front());
  }
};

// Where the record state stands between segments.
enum class RecordState {
  Closed,       // no record open: segments fill header data (envelope, billing provider)
  Open,         // a record key opened a record: segments fill it, line keys count its service lines
  SecondKeySeen // a record key arrived while a record was open: that record is output and the new one opens
};

// What a finished record is handed to.
class FinishedRecordSink {
 public:
  virtual ~FinishedRecordSink() = default;
  virtual void record(ParserFieldTable& table) = 0;
};

// The transaction set an ST opens, as far as choosing a map goes.
struct SetIdentity {
  std::string gs08, st01, st03;
};

class RecordAssembler {
 public:
  RecordAssembler(ParserFieldTable& table, const MapKeys& keys, SegmentMatcher& matcher, FinishedRecordSink& sink);

  // Decides at each ST whether the loaded map reads the set; a set it does
  // not read is skipped to its SE and counted by the name given back. An
  // empty name reads the set. Without a filter every set is read.
  using SetFilter = std::function<std::string(const SetIdentity&)>;
  void setSetFilter(SetFilter filter) { setFilter_ = std::move(filter); }
  // Called for every segment after it entered the recent-segment buffer and
  // before it is applied (the debug trace).
  using SegmentWatch = std::function<void(long long count, std::string_view text, const RecentSegments& recent)>;
  void setSegmentWatch(SegmentWatch watch) { watch_ = std::move(watch); }

  void take(const SegmentView& segment);
  // End of the file: an open set's record is output when it holds a value.
  void finish();

  const RecentSegments& recent() const { return recent_; }
  long long segmentCount() const { return count_; }
  int largestLineCount() const { return largestLineCount_; }
  int mapLineCount() const { return mapLines_; }
  long long linesBeyondMap() const { return linesBeyondMap_; }
  bool insideSet() const { return insideSet_; }
  bool interchangeOpen() const { return interchangeOpen_; }
  long long badIdCount() const { return badIds_; }
  const std::string& firstBadId() const { return firstBadId_; }
  long long firstBadIdAt() const { return firstBadAt_; }
  // Sets skipped by the filter: count per name.
  const std::map<std::string, long long>& skippedSets() const { return skipped_; }

 private:
  // What the assembler asks of a segment id, worked out once per id: the
  // envelope segment it is, whether it is well formed, and which keys it
  // may fire (Header, Record: the id may fire them, the elements decide;
  // Trailer, Document, Line: the id fires them).
  enum class Envelope : unsigned char { None, Isa, Gs, St, Se, Iea, Hl };
  struct IdFacts {
    Envelope envelope = Envelope::None;
    bool valid = false;
    unsigned char fires = 0;  // one bit per KeyRole
    SegmentMatcher::IdRows* rows = nullptr;  // the matcher's rows of the id
    bool fire(KeyRole role) const { return (fires >> static_cast<unsigned>(role)) & 1u; }
  };
  IdFacts factsOfId(std::string_view id) const;
  const IdFacts& idFacts(const SegmentView& segment);
  bool mayFire(KeyRole role, std::string_view id) const;
  std::span<const std::string_view> keyElements(const SegmentView& segment, KeyRole role);
  void output();
  void applySegment(const SegmentView& segment, int line);
  SegmentMatcher::IdRows* rows_ = nullptr;  // the matcher's rows of the segment being taken
  void endSet();
  // The steps of take(): the segment counted (and kept for a map that
  // tests recent segments), the envelope and skipped sets (false: the
  // segment goes no further), the keys that open and close records.
  void noteSegment(const SegmentView& segment, const IdFacts& facts);
  bool takeEnvelope(const SegmentView& segment, const IdFacts& id);
  void followKeys(const SegmentView& segment, const IdFacts& id);
  // A map with a document key (KEYDOCFIELD=CLM) makes each document-key
  // segment a record of its own: it carries the values of the loops above
  // it (billing provider, subscriber, patient) and only its own lines. The
  // HL loops say which values belong to which loop: an HL of a level code
  // already open ends that loop and every loop inside it.
  void takeByDocument(const SegmentView& segment, const IdFacts& id);
  void openDocument();
  void closeDocument();
  void enterLoop(std::string_view levelCode);
  void endLoopsFrom(std::size_t depth);
  void clearFilledAfter(std::size_t mark);
  void refillList();

  ParserFieldTable& table_;
  const MapKeys& keys_;
  SegmentMatcher& matcher_;
  FinishedRecordSink& sink_;
  SetFilter setFilter_;
  SegmentWatch watch_;
  RecentSegments recent_;
  bool keepRecent_;

  RecordState state_ = RecordState::Closed;
  int line_ = 0;  // service line of the open record (0 outside service lines)
  int largestLineCount_ = 0;
  int mapLines_ = 0;  // the highest service line number of the map
  long long linesBeyondMap_ = 0;
  bool hasData_ = false;  // a segment was applied since the last output at SE
  bool insideSet_ = false;
  bool skippingSet_ = false;
  bool interchangeOpen_ = false;
  long long count_ = 0;
  long long badIds_ = 0;
  std::string firstBadId_;
  long long firstBadAt_ = 0;
  std::string groupGuide_;  // GS08 of the current functional group
  std::map<std::string, long long> skipped_;

  // Document records. The matcher notes each row it fills in filledRows_,
  // in order, so that a loop or a document ends by clearing what was
  // filled after it began (a mark is a length of that list). The output
  // clears level 0 and 4, so those values of the loops above the document
  // are kept aside while it is written and put back after.
  const bool documentRecords_;
  bool documentOpen_ = false;
  std::vector<int> filledRows_;
  std::size_t documentMark_ = 0;
  std::vector<std::pair<int, std::string>> keptAtDocument_;
  std::size_t keptCount_ = 0;  // entries of keptAtDocument_ in use (the others keep their buffers)
  std::vector<char> clearedByOutput_;
  struct OpenLoop {
    std::string levelCode;
    std::size_t mark = 0;
  };
  std::vector<OpenLoop> loops_;  // the first loopDepth_ are open
  std::size_t loopDepth_ = 0;

  std::vector<char> keepAtSetEnd_;  // interchange and group values and the file names
  std::vector<std::size_t> setSequenceRows_;  // rows of level 8: the number of the set read
  long long setsRead_ = 0;
  std::vector<std::size_t> isaRows_, gsRows_;
  std::vector<std::string_view> keyElements_;  // reused for the header and record key tests
  // The facts of ids of up to seven characters, by their bytes and length
  // packed into one number, in a small hash table; longer ids are worked
  // out each time.
  struct KnownId {
    std::uint64_t key = 0;  // 0: unused (a packed id holds its length)
    IdFacts facts;
  };
  static constexpr unsigned kKnownIdBits = 7;
  std::array<KnownId, 1u << kKnownIdBits> knownIds_{};
  std::size_t knownIdCount_ = 0;
  IdFacts longIdFacts_;
};

}  // namespace qv
