#include "x12/claim_pieces.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/files/files.h"
#include "x12/segment_view.h"

namespace qv {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// The index pass reads the file this many bytes at a time.
constexpr std::size_t kScanBlock = std::size_t(4) << 20;

std::atomic<std::size_t>& pieceBytesSetting() {
  static std::atomic<std::size_t> bytes{0};
  return bytes;
}

bool allSegmentSpace(std::string_view bytes) {
  for (const char c : bytes)
    if (!isSegmentSpace(c)) return false;
  return true;
}

// What one pass over the segments of a file learns: its envelope counts,
// where the claims' HL loops begin, and the pieces cut between them.
class PieceScan {
 public:
  struct Range {
    std::size_t begin, end, groupBegin, groupEnd, set;
    bool withFirstGroup;  // the set's first provider loop is read before the piece's own
  };

  PieceScan(char separator, std::size_t pieceBytes) : separator_(separator), pieceBytes_(pieceBytes) {}

  void segment(std::string_view text, std::size_t start) {
    const std::string_view id = segmentIdOfText(text, separator_);
    // A set's trailer runs from its SE to the segment after it.
    if (setEnds.size() > setTrailerEnds.size()) setTrailerEnds.push_back(start);
    // Between a set's SE and the next ST only the envelope's rows stand: a
    // whole table counts any other row to the set's last claim.
    if (!setEnds.empty() && setEnds.size() == setStarts.size() && id != "GE" && id != "GS" && id != "ST" &&
        id != "IEA" && id != "ISA")
      claimsBeginAtUnits = false;
    if (id == "ISA") ++interchanges;
    else if (id == "GS") ++groups;
    else if (id == "GE") {
      lastGroupEnd = start;
    } else if (id == "ST") {
      ++sets;
      claims837 = claims837 && SegmentView::elementOrBlankTail(text, separator_, 1) == "837";
      if (!setStarts.empty() && setEnds.size() < setStarts.size()) claimsBeginAtUnits = false;  // no SE before it
      setStarts.push_back(start);
      setFirstHl.push_back(kNone);
      // A set's HL ids start again.
      lastId_ = provider_ = subscriber_ = -1;
      groupBegin_ = kNone;
      groupOpen_ = false;
    } else if (id == "SE") {
      if (setEnds.size() < setStarts.size()) setEnds.push_back(start);
      closeRange(start);
    } else if (id == "NM1") {
      const bool billingProvider = SegmentView::elementOrBlankTail(text, separator_, 1) == "85";
      billingProviderNames += billingProvider;
      if (billingProvider && firstBillingProviderName == kNone) firstBillingProviderName = start;
    } else if (id == "HL") {
      const SegmentView view(text, separator_);
      checkTree(view.elementOrBlankTail(1), view.elementOrBlankTail(2), view.elementOrBlankTail(3));
      hl(view.elementOrBlankTail(3), start);
    }
  }

  std::size_t interchanges = 0, groups = 0, sets = 0, billingProviderNames = 0;
  std::size_t firstBillingProviderName = kNone;  // the first NM1*85
  bool claims837 = true;
  bool claimsBeginAtUnits = true;  // the first HL begins a billing provider or a subscriber
  std::vector<std::size_t> setStarts, setFirstHl, setEnds;  // each set's ST, first HL and SE
  std::vector<std::size_t> setTrailerEnds;                  // the start of the segment after each SE
  std::size_t lastGroupEnd = kNone;                         // the last GE
  // The file's first provider loop (HL to next HL), the first block a
  // whole table reads the header's provider values from.
  std::size_t firstGroupBegin = kNone, firstGroupEnd = kNone;
  std::vector<Range> ranges;
  // The HL*20 and HL*22 rows of the file, and of the piece that has them
  // in equal numbers when there are several providers ("" none): the
  // claims of such a table begin at their providers' HLs, not at the
  // subscribers', so a piece must not have them so unless the file does.
  std::size_t providers = 0, subscribers = 0;
  bool pieceOpensAtProviders = false;
  // The HL tree as a piece can hold it: ids rising, each subscriber under
  // the provider before it and each patient under the subscriber before it.
  // The claims' readers find a parent by its id, so a file whose ids repeat
  // or whose parents lie elsewhere is read whole.
  bool treeInOrder = true;

 private:
  static long number(std::string_view text) {
    text = trimBlanks(text);
    if (text.empty() || text.size() > 12) return -1;
    long n = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
    }
    return n;
  }

  void checkTree(std::string_view idText, std::string_view parentText, std::string_view level) {
    const long id = number(idText), parent = number(parentText);
    if (id <= lastId_) treeInOrder = false;
    lastId_ = id;
    if (matchesKey(level, "20")) {
      provider_ = id;
      subscriber_ = -1;
    } else if (matchesKey(level, "22")) {
      if (provider_ < 0 || parent != provider_) treeInOrder = false;
      subscriber_ = id;
    } else if (matchesKey(level, "23")) {
      if (subscriber_ < 0 || parent != subscriber_) treeInOrder = false;
    } else {
      treeInOrder = false;
    }
  }

  void hl(std::string_view level, std::size_t start) {
    // An HL outside a set, or after its SE.
    if (setStarts.empty() || setEnds.size() == setStarts.size()) claimsBeginAtUnits = false;
    if (setStarts.empty()) return;
    // A set's claims begin at its first billing provider.
    if (setFirstHl.back() == kNone) {
      setFirstHl.back() = start;
      if (!matchesKey(level, "20")) claimsBeginAtUnits = false;
    }
    if (groupOpen_) {
      groupEnd_ = start;
      if (firstGroupEnd == kNone && groupBegin_ == firstGroupBegin) firstGroupEnd = start;
      groupOpen_ = false;
    }
    const bool provider = matchesKey(level, "20"), subscriber = matchesKey(level, "22");
    providers += provider;
    subscribers += subscriber;
    if (provider) {
      groupBegin_ = start;
      groupOpen_ = true;
      if (firstGroupBegin == kNone) firstGroupBegin = start;
    }
    if (!provider && !subscriber) return;
    // A piece ends where a claim unit or provider begins, once it holds a
    // subscriber and its size.
    if (begin_ != kNone && (!rangeHasUnit_ || start - begin_ < pieceBytes_)) {
      rangeHasUnit_ = rangeHasUnit_ || subscriber;
      rangeProviders_ += provider;
      rangeSubscribers_ += subscriber;
      return;
    }
    closeRange(start);
    rangeHasUnit_ = subscriber;
    begin_ = start;
    // A piece that begins at a subscriber reads its billing provider's loop;
    // one outside the set's first provider group reads that group's loop
    // first, so the values of the first block are the whole set's.
    pieceGroupBegin_ = provider || groupBegin_ == kNone ? 0 : groupBegin_;
    pieceGroupEnd_ = provider || groupBegin_ == kNone ? 0 : groupEnd_;
    withFirstGroup_ = groupBegin_ != firstGroupBegin;
    rangeProviders_ = std::size_t{provider || pieceGroupEnd_ > pieceGroupBegin_} + std::size_t{withFirstGroup_};
    rangeSubscribers_ = subscriber;
  }

  void closeRange(std::size_t end) {
    if (begin_ == kNone) return;
    ranges.push_back({begin_, end, pieceGroupBegin_, pieceGroupEnd_, setStarts.size() - 1, withFirstGroup_});
    if (rangeProviders_ > 1 && rangeProviders_ == rangeSubscribers_) pieceOpensAtProviders = true;
    begin_ = kNone;
  }

  const char separator_;
  const std::size_t pieceBytes_;
  std::size_t begin_ = kNone;
  std::size_t groupBegin_ = kNone, groupEnd_ = kNone;
  bool groupOpen_ = false;
  bool rangeHasUnit_ = false;
  long lastId_ = -1, provider_ = -1, subscriber_ = -1;
  std::size_t pieceGroupBegin_ = 0, pieceGroupEnd_ = 0;
  bool withFirstGroup_ = false;
  std::size_t rangeProviders_ = 0, rangeSubscribers_ = 0;
};

std::string changedWhileRead(const std::filesystem::path& file) {
  return file.string() + " could not be read completely: it changed or became unreadable while it was read.";
}

}  // namespace

bool appendFileBytes(std::FILE* f, std::size_t begin, std::size_t end, std::string& out) {
  if (end <= begin) return true;
  if (std::fseek(f, static_cast<long>(begin), SEEK_SET) != 0) return false;
  const std::size_t have = out.size();
  out.resize(have + (end - begin));
  return std::fread(out.data() + have, 1, end - begin, f) == end - begin;
}

void setClaimPieceBytes(std::size_t bytes) { pieceBytesSetting() = bytes; }

std::size_t claimPieceBytes(std::size_t asked) {
  if (asked == 0) asked = pieceBytesSetting().load();
  return asked == 0 ? kClaimPieceBytes : asked;
}

ScannedFile scanFileSegments(const std::filesystem::path& file, const Delimiters& delimiters, std::size_t isaOffset,
                             const std::function<void(std::string_view, std::size_t)>& segment) {
  OpenFile opened(std::fopen(file.c_str(), "rb"));
  if (!opened || std::fseek(opened.get(), static_cast<long>(isaOffset), SEEK_SET) != 0) return {};
  std::FILE* const f = opened.get();
  // Segments begin at the ISA and after every terminator; a segment cut by
  // a block's end is carried into the next block.
  std::string block(kScanBlock, '\0'), carry;
  std::size_t offset = isaOffset, carryStart = isaOffset;
  for (;;) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), f);
    if (got == 0) break;
    const std::string_view bytes(block.data(), got);
    std::size_t from = 0;
    for (std::size_t end = bytes.find(delimiters.terminator); end != std::string_view::npos;
         end = bytes.find(delimiters.terminator, from)) {
      if (!carry.empty()) {
        carry.append(bytes.substr(from, end - from));
        segment(carry, carryStart);
        carry.clear();
      } else {
        segment(bytes.substr(from, end - from), offset + from);
      }
      from = end + 1;
    }
    if (carry.empty()) carryStart = offset + from;
    carry.append(bytes.substr(from));
    offset += got;
  }
  if (std::ferror(f) || !allSegmentSpace(carry)) return {};
  return {std::move(opened), offset};
}

std::shared_ptr<ClaimPieces> ClaimPieces::open(const std::filesystem::path& file, const Delimiters& delimiters,
                                               std::size_t isaOffset, std::size_t pieceBytes) {
  pieceBytes = claimPieceBytes(pieceBytes);
  if (pieceBytes == kWholeFileOnly) return nullptr;
  PieceScan scan(delimiters.element, pieceBytes);
  const ScannedFile scanned = scanFileSegments(
      file, delimiters, isaOffset, [&](std::string_view text, std::size_t start) { scan.segment(text, start); });
  if (!scanned.file) return nullptr;
  std::FILE* const f = scanned.file.get();
  const std::size_t offset = scanned.size;
  const std::size_t sets = scan.setStarts.size();
  // One interchange of 837 sets, each closed by its SE, the last set by the
  // group's GE; the first NM1*85 in the first provider loop, where every
  // piece finds it.
  if (scan.interchanges != 1 || scan.groups == 0 || sets == 0 || !scan.claims837 || !scan.claimsBeginAtUnits ||
      !scan.treeInOrder || scan.ranges.empty() || scan.setEnds.size() != sets ||
      scan.setTrailerEnds.size() != sets || scan.lastGroupEnd == kNone || scan.lastGroupEnd < scan.setEnds.back() ||
      scan.firstGroupEnd == kNone || scan.firstBillingProviderName < scan.firstGroupBegin ||
      scan.firstBillingProviderName >= scan.firstGroupEnd)
    return nullptr;
  // Where claims begin follows the counts of provider and subscriber HLs:
  // a piece must find them where the whole file does.
  const bool fileOpensAtProviders = scan.providers > 1 && scan.providers == scan.subscribers;
  if (fileOpensAtProviders || scan.pieceOpensAtProviders) return nullptr;
  for (std::size_t k = 0; k < sets; ++k)
    if (scan.setFirstHl[k] == kNone) return nullptr;  // a set without claims
  std::shared_ptr<ClaimPieces> pieces(new ClaimPieces());
  pieces->file_ = file;
  pieces->delimiters_ = delimiters;
  pieces->isaOffset_ = isaOffset;
  pieces->billingProviderNames_ = scan.billingProviderNames;
  pieces->setCount_ = sets;
  for (const PieceScan::Range& r : scan.ranges)
    pieces->ranges_.push_back({r.begin, r.end, r.groupBegin, r.groupEnd, r.set, r.withFirstGroup});
  // The envelope and the first set's header before its first HL, each
  // set's SE, and the group's and interchange's trailers after the last set.
  if (!appendFileBytes(f, isaOffset, scan.setStarts.front(), pieces->envelope_) ||
      !appendFileBytes(f, scan.setStarts.front(), scan.setFirstHl.front(), pieces->setHeader_) ||
      !appendFileBytes(f, scan.lastGroupEnd, offset, pieces->tail_) ||
      !appendFileBytes(f, scan.firstGroupBegin, scan.firstGroupEnd, pieces->firstGroup_))
    return nullptr;
  for (std::size_t k = 0; k < sets; ++k) {
    std::string trailer;
    if (!appendFileBytes(f, scan.setEnds[k], scan.setTrailerEnds[k], trailer)) return nullptr;
    pieces->setTrailers_.push_back(std::move(trailer));
  }
  return pieces;
}

ClaimPieces::~ClaimPieces() {
  for (auto& loading : ahead_) loading.wait();
}

ClaimPieces::Loaded ClaimPieces::load(std::size_t piece) const {
  const Range& r = ranges_[piece];
  const std::string& trailer = setTrailers_[r.set];
  std::string bytes;
  bytes.reserve(envelope_.size() + setHeader_.size() + firstGroup_.size() + (r.groupEnd - r.groupBegin) +
                (r.end - r.begin) + trailer.size() + tail_.size());
  bytes += envelope_;
  bytes += setHeader_;
  if (r.withFirstGroup) bytes += firstGroup_;
  OpenFile f(std::fopen(file_.c_str(), "rb"));
  if (!f || !appendFileBytes(f.get(), r.groupBegin, r.groupEnd, bytes) ||
      !appendFileBytes(f.get(), r.begin, r.end, bytes))
    return {nullptr, changedWhileRead(file_)};
  bytes += trailer;
  bytes += tail_;
  auto table = std::make_shared<SegmentTable>();
  const std::size_t rows = countTerminators(bytes, delimiters_.terminator);
  loadSegmentTable(*table, std::move(bytes), rows, delimiters_, standardLoopList());
  return {std::move(table), ""};
}

SharedSegmentTable ClaimPieces::wholeFile() {
  std::string bytes;
  std::error_code ec;
  if (!readWholeFile(file_, bytes, ec) || bytes.size() <= isaOffset_) {
    error_ = changedWhileRead(file_);
    return nullptr;
  }
  auto table = std::make_shared<SegmentTable>();
  const std::size_t rows = countTerminators(bytes, delimiters_.terminator);
  loadSegmentTable(*table, std::move(bytes), rows, delimiters_, standardLoopList(), isaOffset_);
  return table;
}

void ClaimPieces::readAhead() {
  while (asked_ < ranges_.size() && ahead_.size() < kClaimPiecesAhead)
    ahead_.push_back(std::async(std::launch::async, [this, piece = asked_++] { return load(piece); }));
}

SharedSegmentTable ClaimPieces::next() {
  if (!error_.empty()) return nullptr;
  readAhead();
  if (ahead_.empty()) return nullptr;
  Loaded piece = ahead_.front().get();
  ahead_.pop_front();
  if (!piece.table) {
    error_ = piece.error;
    return nullptr;
  }
  ++handedOut_;
  readAhead();
  return piece.table;
}

double ClaimPieces::doneShare() const { return shareOf(handedOut_); }

double ClaimPieces::shareOf(std::size_t count) const {
  if (ranges_.empty() || count == 0) return 0;
  const std::size_t first = ranges_.front().begin, whole = ranges_.back().end - first;
  const std::size_t end = ranges_[std::min(count, ranges_.size()) - 1].end;
  return whole == 0 ? 1.0 : static_cast<double>(end - first) / static_cast<double>(whole);
}

}  // namespace qv
