/*
 * Decides whether an 835 of one set can be cut into claim pieces, and cuts it. RemitScan takes
 * each segment's text and file offset in one pass and records where the set, claims, PLB rows, SE
 * and GE start; it closes a piece at a CLP once the piece spans pieceBytes. openRemittances checks
 * what the scan learned and copies the shared rows (envelope, set header, adjustments with SE,
 * group and interchange trailers) into the ClaimPieces it returns. A process-wide list of weak
 * pointers links a piece's table back to its ClaimPieces.
 */
#include "x12/remit_pieces.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "x12/segment_view.h"

namespace qv {
namespace {

// Marks a position not yet seen.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// What one pass over an 835's segments learns: its envelope, where its
// header, claims, adjustments and trailer stand, and the pieces cut between
// its claims.
class RemitScan {
 public:
  RemitScan(char separator, std::size_t pieceBytes) : separator_(separator), pieceBytes_(pieceBytes) {}

  void segment(std::string_view text, std::size_t start) {
    const std::string_view id = segmentIdOfText(text, separator_);
    // seEnd is the offset of the segment right after the first SE, which is where the SE's bytes
    // end. Later SEs do not move it.
    if (seEnd == kNone && seStart != kNone) {
      seEnd = start;
      // The group's trailer follows the set's.
      if (id != "GE") fits = false;
    }
    if (id == "ISA") {
      // Once fits is false the && skips the increment, so the counts stop growing. openRemittances
      // then refuses on fits alone.
      fits = fits && ++interchanges == 1;
    } else if (id == "ST") {
      fits = fits && ++sets == 1 && SegmentView::elementOrBlankTail(text, separator_, 1) == "835";
      stStart = start;
    } else if (id == "SE") {
      if (seStart == kNone) seStart = start;
    } else if (id == "GE") {
      if (geStart == kNone) geStart = start;
    } else if (id == "NM1") {
      billingProviderNames += SegmentView::elementOrBlankTail(text, separator_, 1) == "85";
    }
    // Only segments strictly between the ST and the first SE reach inSet.
    if (stStart == kNone || seStart != kNone || id == "ST" || id == "SE") return;
    inSet(id, text, start);
  }

  bool fits = true;
  std::size_t interchanges = 0, sets = 0, billingProviderNames = 0, claims = 0;
  std::size_t stStart = kNone, claimsBegin = kNone, claimsEnd = kNone, seStart = kNone, seEnd = kNone;
  std::size_t geStart = kNone;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // each piece's claims

 private:
  // A segment of the set between its ST and SE.
  void inSet(std::string_view id, std::string_view text, std::size_t start) {
    const bool clp = id == "CLP";
    // Rows before the first LX or CLP are the set header. A PLB among them is remembered, so any
    // later CLP makes the file not fit.
    if (claimsBegin == kNone) {
      if (id == "PLB") sawPlb_ = true;
      if (id != "LX" && !clp) return;
      claimsBegin = pieceBegin_ = start;
    }
    if (id == "PLB") {
      // The first PLB ends the claims. Further PLBs pass and fall into the trailer bytes.
      if (claimsEnd == kNone) claimsEnd = start;
      return;
    }
    // After the adjustments only the SE; before a claim no adjustment.
    if (claimsEnd != kNone || (clp && sawPlb_) || readsHeader(id, text)) fits = false;
    if (!clp) return;
    ++claims;
    // A new piece starts at a CLP once the current piece holds a claim and spans pieceBytes. With
    // pieceBytes 1000 and pieceBegin_ 200, a CLP at 1250 closes the range (200, 1250) and opens
    // the next one at 1250. A single claim longer than pieceBytes stays one piece.
    if (pieceHasClaim_ && start - pieceBegin_ >= pieceBytes_) {
      ranges.emplace_back(pieceBegin_, start);
      pieceBegin_ = start;
    }
    pieceHasClaim_ = true;
  }

 public:
  // The last piece ends at the first PLB, or at the SE.
  void close() {
    // Without an SE, claimsEnd stays kNone and no last range is added.
    if (claimsEnd == kNone) claimsEnd = seStart;
    if (pieceHasClaim_ && claimsEnd != kNone) ranges.emplace_back(pieceBegin_, claimsEnd);
  }

 private:
  // A segment the set's header values are read from: the whole set finds it
  // among the claims when its header lacks it, a piece would find another.
  bool readsHeader(std::string_view id, std::string_view text) const {
    if (id == "BPR" || id == "TRN" || id == "N1" || id == "ISA" || id == "GS" || id == "GE" || id == "IEA")
      return true;
    const std::string_view qualifier = SegmentView::elementOrBlankTail(text, separator_, 1);
    return (id == "REF" && qualifier == "EV") || (id == "DTM" && qualifier == "405");
  }

  const char separator_;
  const std::size_t pieceBytes_;
  std::size_t pieceBegin_ = kNone;
  bool pieceHasClaim_ = false;
  bool sawPlb_ = false;
};

// ST01 of the first ST within the first bytes of the file; "" none.
std::string firstSetType(std::FILE* f, const Delimiters& delimiters, std::size_t isaOffset) {
  // Only the first 64 KiB after the ISA are read; an ST further in gives "".
  std::string bytes(std::size_t(64) << 10, '\0');
  if (std::fseek(f, static_cast<long>(isaOffset), SEEK_SET) != 0) return {};
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  for (std::size_t from = 0; from < bytes.size();) {
    std::size_t end = bytes.find(delimiters.terminator, from);
    if (end == std::string::npos) break;
    const std::string_view text(bytes.data() + from, end - from);
    if (segmentIdOfText(text, delimiters.element) == "ST")
      return std::string(SegmentView::elementOrBlankTail(text, delimiters.element, 1));
    from = end + 1;
  }
  return {};
}

// The pointers are weak, so the list keeps neither a table nor its pieces alive.
struct FirstPiece {
  std::weak_ptr<const SegmentTable> table;
  std::weak_ptr<ClaimPieces> pieces;
};
struct FirstPieces {
  std::mutex lock;
  std::vector<FirstPiece> noted;
};
FirstPieces& firstPieces() {
  static FirstPieces pieces;
  return pieces;
}

}  // namespace

void noteFirstPiece(const SharedSegmentTable& first, const std::shared_ptr<ClaimPieces>& pieces) {
  FirstPieces& all = firstPieces();
  std::lock_guard guard(all.lock);
  // Each note drops the entries whose table or pieces are gone, so the list holds only live pairs.
  std::erase_if(all.noted, [](const FirstPiece& p) { return p.table.expired() || p.pieces.expired(); });
  all.noted.push_back({first, pieces});
}

std::shared_ptr<ClaimPieces> piecesOfFirstPiece(const SegmentTable* table) {
  FirstPieces& all = firstPieces();
  std::lock_guard guard(all.lock);
  for (const FirstPiece& p : all.noted)
    if (const SharedSegmentTable noted = p.table.lock(); noted && noted.get() == table) return p.pieces.lock();
  return nullptr;
}

std::shared_ptr<ClaimPieces> ClaimPieces::openRemittances(const std::filesystem::path& file,
                                                          const Delimiters& delimiters, std::size_t isaOffset,
                                                          std::size_t pieceBytes) {
  pieceBytes = claimPieceBytes(pieceBytes);
  // kWholeFileOnly means the file is not to be cut.
  if (pieceBytes == kWholeFileOnly) return nullptr;
  RemitScan scan(delimiters.element, pieceBytes);
  const ScannedFile scanned = scanFileSegments(
      file, delimiters, isaOffset, [&](std::string_view text, std::size_t start) { scan.segment(text, start); });
  if (!scanned.file) return nullptr;
  std::FILE* const f = scanned.file.get();
  scan.close();
  // geStart equal to seEnd requires the GE to follow the SE directly. An empty ranges also covers
  // a set with an LX but no CLP.
  if (!scan.fits || scan.interchanges != 1 || scan.sets != 1 || scan.ranges.empty() || scan.seEnd == kNone ||
      scan.geStart != scan.seEnd)
    return nullptr;
  std::shared_ptr<ClaimPieces> pieces(new ClaimPieces());
  pieces->file_ = file;
  pieces->delimiters_ = delimiters;
  pieces->isaOffset_ = isaOffset;
  pieces->billingProviderNames_ = scan.billingProviderNames;
  pieces->setCount_ = 1;
  pieces->claimCount_ = scan.claims;
  for (const auto& [begin, end] : scan.ranges) pieces->ranges_.push_back({begin, end, 0, 0, 0, false});
  // The envelope, the set's header, its adjustments and SE, and the group's
  // and interchange's trailers.
  std::string trailer;
  // The spans copied are: envelope from the ISA to the ST, header from the ST to the first LX or
  // CLP, trailer from the first PLB (or the SE) to the end of the SE, and tail from the GE to the
  // end of the file.
  if (!appendFileBytes(f, isaOffset, scan.stStart, pieces->envelope_) ||
      !appendFileBytes(f, scan.stStart, scan.claimsBegin, pieces->setHeader_) ||
      !appendFileBytes(f, scan.claimsEnd, scan.seEnd, trailer) ||
      !appendFileBytes(f, scan.geStart, scanned.size, pieces->tail_))
    return nullptr;
  pieces->setTrailers_.push_back(std::move(trailer));
  return pieces;
}

std::shared_ptr<ClaimPieces> openExportPieces(const std::filesystem::path& file, const Delimiters& delimiters,
                                              std::size_t isaOffset) {
  std::string type;
  if (OpenFile f(std::fopen(file.c_str(), "rb")); f) type = firstSetType(f.get(), delimiters, isaOffset);
  // A file whose first set is not an 835, or which cannot be opened here (type ""), goes to
  // ClaimPieces::open. An 835 that openRemittances refuses yields nullptr, with no call to open.
  return type == "835" ? ClaimPieces::openRemittances(file, delimiters, isaOffset)
                       : ClaimPieces::open(file, delimiters, isaOffset);
}

}  // namespace qv
