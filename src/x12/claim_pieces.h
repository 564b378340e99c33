// An 837 file read as a sequence of pieces, for the batch export of a large
// file: each piece is a table of whole claim units (subscriber HLs with their
// dependants) together with the rows their values are read from — the
// envelope and the first set's header before its first HL, the
// billing-provider HL loop the piece's first claim belongs to, and the
// trailer of the piece's own set (its SE, then the file's GE and IEA).
// The whole file reads the header values (submitter, receiver, set control
// number, billing and pay-to provider) from its first block: the first
// set's header and the file's first billing-provider loop, whatever set a
// claim is in. So every piece opens with the first set's header, and a piece
// outside the file's first provider group also holds that group's loop
// ahead of its own. A piece never spans two sets. A piece is about half a
// megabyte, so the export holds a bounded amount of the file whatever its
// size; the next few pieces are read at once, each on a thread of its own,
// while the caller works on the current one.
//
//   std::shared_ptr<ClaimPieces> pieces = ClaimPieces::open(file, delimiters, isaOffset);
//   if (!pieces) ...load the file whole...
//   for (SharedSegmentTable piece = pieces->next(); piece; piece = pieces->next()) ...
//
// Only a file of one interchange of 837 sets is read this way (a file of
// several interchanges is exported interchange by interchange, each with a
// first block of its own); open answers nullptr for any other file, which
// is then loaded whole. An 835 of one set is cut by openRemittances
// (x12/remit_pieces.h) into pieces of the same shape.
#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace qv {

// The bytes of claim units a piece holds at most (a unit larger than that
// is a piece by itself).
// MEMORY: an export holds some seven pieces at once (the hub's first, the
// ones being rendered, the one indexed ahead and the ones being read), each
// read into a table of some one and a half times its bytes, and the
// allocator keeps what the threads that read them freed: with pieces of
// 4 MB a 100 MB remittance peaked 60 MB above a 5 MB one. Pieces of half a
// megabyte keep the peak within some 10 MB of it, at no cost in time.
inline constexpr std::size_t kClaimPieceBytes = std::size_t(512) << 10;
// The pieces read ahead of the one handed out, each on a thread of its own:
// reading a piece into a table takes about as long as exporting it on one
// thread, so one reader alone holds up a run that renders on several.
inline constexpr std::size_t kClaimPiecesAhead = 2;
// The piece size open uses when none is given; 0 restores kClaimPieceBytes.
// Tests set a tiny one to cut every claim into a piece of its own, or
// kWholeFileOnly to have every file loaded whole.
void setClaimPieceBytes(std::size_t bytes);
inline constexpr std::size_t kWholeFileOnly = static_cast<std::size_t>(-1);
// The piece size of an open: `asked` when not 0, else the one set, else
// kClaimPieceBytes.
std::size_t claimPieceBytes(std::size_t asked);

// Reads [begin, end) of the file onto `out`; false when fewer bytes came.
bool appendFileBytes(std::FILE* f, std::size_t begin, std::size_t end, std::string& out);

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// A file opened and scanned: still open, to read its parts by offset.
struct ScannedFile {
  OpenFile file;  // null when the file cannot be read or ends inside a segment
  std::size_t size = 0;
};

// Opens the file and calls segment(text, start) for every segment from
// isaOffset on (start: the byte right after the terminator before it), the
// file read a block at a time.
ScannedFile scanFileSegments(const std::filesystem::path& file, const Delimiters& delimiters, std::size_t isaOffset,
                             const std::function<void(std::string_view, std::size_t)>& segment);

class ClaimPieces {
 public:
  // Indexes the file in one pass over its bytes (held a block at a time).
  // nullptr when the file is not one interchange of 837 sets whose claims
  // begin at a billing provider's HL, when it ends inside a segment, or when
  // it cannot be read: such a file is loaded whole.
  static std::shared_ptr<ClaimPieces> open(const std::filesystem::path& file, const Delimiters& delimiters,
                                           std::size_t isaOffset, std::size_t pieceBytes = 0);
  // The same for an 835 of one set (x12/remit_pieces.cpp).
  static std::shared_ptr<ClaimPieces> openRemittances(const std::filesystem::path& file,
                                                      const Delimiters& delimiters, std::size_t isaOffset,
                                                      std::size_t pieceBytes = 0);
  ~ClaimPieces();
  ClaimPieces(const ClaimPieces&) = delete;
  ClaimPieces& operator=(const ClaimPieces&) = delete;

  // The next piece, the first on the first call; nullptr after the last, or
  // when the file could not be read (error() then says why). Not for
  // several threads at once.
  SharedSegmentTable next();
  // The whole file as one table, for a reading the pieces cannot stand
  // for; nullptr (error() then says why) when it cannot be read.
  SharedSegmentTable wholeFile();
  // "" unless reading a piece failed (the file changed or vanished).
  const std::string& error() const { return error_; }
  std::size_t pieceCount() const { return ranges_.size(); }
  std::size_t setCount() const { return setCount_; }
  // The pieces handed out so far, as a share of the file's claim bytes.
  double doneShare() const;
  // The share of the file's claim bytes the first `count` pieces hold.
  double shareOf(std::size_t count) const;
  // The NM1*85 segments of the file (the billing-provider names).
  std::size_t billingProviderNames() const { return billingProviderNames_; }
  // The claims (CLPs) of an 835 read in pieces; 0 for an 837.
  std::size_t claimCount() const { return claimCount_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Range {
    std::size_t begin = 0, end = 0;          // the claim units' bytes
    std::size_t groupBegin = 0, groupEnd = 0;  // the billing-provider loop read before them (empty: none)
    std::size_t set = 0;                       // the set they belong to, from 0
    bool withFirstGroup = false;               // the set's first provider loop is read first
  };
  ClaimPieces() = default;
  struct Loaded {
    SharedSegmentTable table;
    std::string error;  // why table is nullptr
  };
  Loaded load(std::size_t piece) const;
  void readAhead();

  std::filesystem::path file_;
  Delimiters delimiters_;
  std::size_t isaOffset_ = 0;
  std::string envelope_;                  // ISA and GS
  std::string setHeader_;                 // the first set's rows before its first HL (835: LX or CLP)
  std::vector<std::string> setTrailers_;  // each set's SE (835: its PLBs and SE)
  std::string firstGroup_;                // the first billing-provider loop (HL*20 to the next HL)
  std::string tail_;                      // from the last GE to the end of the file
  std::size_t setCount_ = 0;
  std::vector<Range> ranges_;
  std::size_t billingProviderNames_ = 0;
  std::size_t claimCount_ = 0;
  std::size_t handedOut_ = 0;
  std::size_t asked_ = 0;                  // the pieces whose reading has begun
  std::deque<std::future<Loaded>> ahead_;  // oldest first
  std::string error_;
};

}  // namespace qv
