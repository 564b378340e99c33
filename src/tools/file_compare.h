// X12 file compare: a base X12 file set beside a second one, segment by
// segment in file order, reporting segments with other ids, with another
// number of elements, and elements with other values.
//
// Each file is read by the raw segment scanner with its own delimiters (its
// first ISA, read again at every ISA) into the file offsets of its segment
// texts, not the texts: a text is read back from the file when it is
// compared or shown, so memory grows with the number of segments (8 bytes
// each), not with the file. A segment longer than kShownSegmentBytes is
// shown by its first bytes and compared whole, block by block. Ids and
// values are compared after dropping line breaks, blanks and tabs at both
// ends; the lists are not realigned.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/slot.h"
#include "x12/delimiters.h"
#include "x12/raw_segments.h"

namespace qv {

// What is shown and compared piece by piece of one segment.
inline constexpr std::size_t kShownSegmentBytes = std::size_t(1) << 20;

// The terminated segments of one file: where each text (from the id up to,
// not including, the terminator) stands in the file, and the delimiters
// they were split with.
class SegmentList {
 public:
  SegmentList();
  ~SegmentList();
  SegmentList(const SegmentList&) = delete;
  SegmentList& operator=(const SegmentList&) = delete;

  const std::filesystem::path& file() const { return file_; }
  std::size_t size() const { return starts_.size(); }
  // The text of a segment, at most its first kShownSegmentBytes. The view
  // stays valid until four other segments of this list were asked for.
  std::string_view text(std::size_t segment) const;
  // The whole length of a segment's text.
  std::uint64_t length(std::size_t segment) const;
  // True when both texts are the same bytes, whatever their length.
  bool sameText(std::size_t segment, const SegmentList& other, std::size_t otherSegment) const;
  const Delimiters& delimiters(std::size_t segment) const;
  // The trimmed id of a segment.
  std::string_view id(std::size_t segment) const;
  const std::string& error() const { return error_; }

  // Reads the file; a missing or unusable file gives an empty list with the
  // error set. progress is told after every block.
  static std::shared_ptr<SegmentList> read(const std::filesystem::path& file,
                                           const std::function<void(std::uint64_t, std::uint64_t)>& progress = {});
  // A list from segment texts (tests, and callers that hold texts).
  static std::shared_ptr<SegmentList> fromTexts(const std::vector<std::string>& texts, const Delimiters& delimiters);

 private:
  struct Reader;
  // Reads bytes of the source (the file, or the texts held) at an offset.
  std::string_view bytesAt(std::uint64_t offset, std::size_t count) const;

  std::filesystem::path file_;
  std::uint64_t fileSize_ = 0;
  std::vector<std::uint64_t> starts_;  // source offset of each text
  // Texts whose length the next terminator byte does not give (the
  // terminator byte inside an ISA, texts longer than what is shown).
  std::vector<std::pair<std::size_t, std::uint64_t>> lengths_;
  std::vector<std::pair<std::size_t, Delimiters>> delimiterChanges_;  // from which segment on
  std::string held_;  // fromTexts: the texts, each followed by its terminator
  std::string error_;
  std::unique_ptr<Reader> reader_;
};

// The sub-element separators in an element before its last byte.
int subSeparatorCount(std::string_view element, char subSeparator);
// The component that ends at the n-th sub-element separator (the last
// component for n one past the separators); empty when there is none.
std::string_view componentEndingAt(std::string_view element, char subSeparator, int n);

// One finding of the comparison, in segment order.
struct CompareFinding {
  enum class Kind : std::uint8_t {
    ValueDiffers,  // piece of the segment at position differs
    CountOff,      // the two segments have other numbers of pieces
    IdsDiffer,     // other ids at position
    Surplus,       // a segment past the end of the shorter file
  };
  std::uint64_t position;  // 0-based segment position
  std::uint32_t piece;     // ValueDiffers: the piece number (1 = id)
  Kind kind;
};

// How a position compared.
enum class PositionState : std::uint8_t { Match, ValuesDiffer, CountOff, IdsDiffer };

struct CompareResult {
  std::shared_ptr<const SegmentList> base;
  std::shared_ptr<const SegmentList> compared;
  std::vector<PositionState> states;  // per position of the shorter list
  std::vector<CompareFinding> findings;

  // A finding's report line without its CR LF.
  std::string findingLine(const CompareFinding& finding) const;
};

// Compares two lists position by position.
CompareResult compareSegmentLists(std::shared_ptr<const SegmentList> base, std::shared_ptr<const SegmentList> compared);
// Reads both files (alerting their errors) and compares them.
CompareResult compareFiles(const std::filesystem::path& base, const std::filesystem::path& compared,
                           const std::function<void(std::uint64_t, std::uint64_t, int)>& progress = {});
// The report (`CompareReport`): one line per finding, each ending with CR LF.
std::string compareReport(const CompareResult& result);

// The lines of the comparison tree under a position's "Element" node.
std::vector<std::string> comparisonLines(const CompareResult& result, std::size_t position);

// Opens the X12 file compare window, its pickers starting in initialFolder,
// and returns at once.
void openFileCompare(const std::filesystem::path& initialFolder);

using FileCompareOpener = Slot<void(const std::filesystem::path& initialFolder)>;
void setFileCompareWindow(FileCompareOpener opener);

}  // namespace qv
