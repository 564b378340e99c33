// X12 file compare: a base X12 file set beside a second one, segment by
// segment in file order, reporting segments with other ids, with another
// number of elements, and elements with other values.
//
// Each file is read by the raw segment scanner with its own delimiters (its
// first ISA, read again at every ISA), into one byte array of segment texts
// and an array of their starts; the trees and the report are made from
// those arrays when shown. Ids and values are compared after dropping line
// breaks, blanks and tabs at both ends; the lists are not realigned.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "x12/delimiters.h"
#include "x12/raw_segments.h"

namespace qv {

// The terminated segments of one file: their texts (from the id up to, not
// including, the terminator) back to back, and the delimiters they were
// split with.
class SegmentList {
 public:
  const std::filesystem::path& file() const { return file_; }
  std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  std::string_view text(std::size_t segment) const {
    return std::string_view(bytes_).substr(starts_[segment], starts_[segment + 1] - starts_[segment]);
  }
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
  std::filesystem::path file_;
  std::string bytes_;
  std::vector<std::uint64_t> starts_;
  std::vector<std::pair<std::size_t, Delimiters>> delimiterChanges_;  // from which segment on
  std::string error_;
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

using FileCompareOpener = std::function<void(const std::filesystem::path& initialFolder)>;
void setFileCompareWindow(FileCompareOpener opener);

}  // namespace qv
