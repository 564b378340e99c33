// One segment of X12 text, read in place: its id, its elements, the
// components of a composite element and the repetitions of a repeated one,
// numbered as the X12 standard numbers them. Nothing is copied: every answer
// is a view into the text the segment was cut from, which must outlive it.
//
//   NM1*85*2*CLINIC~          id() "NM1", element(1) "85", element(3) "CLINIC"
//   SV1*HC:99213:25*100       component(1, 1) "HC", component(1, 3) "25"
//   N4*X^Y                    repetition(1, 2) "Y" (00501 repetition separator)
//
// The id is element 0; elements count from 1; components and repetitions
// count from 1 within their element. Anything past the end is empty.
//
// A segment is cut once, when it is set: where each element ends goes into a
// small array that the view reuses, so a loop that resets one view per
// segment allocates only while segments grow wider than any before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

// The separators that cut a segment's text (the segment terminator is not
// part of the text).
struct SegmentSeparators {
  char element = '*';
  char component = ':';
  char repetition = '\0';  // '\0': the interchange has none (before 00501)
};

class SegmentView {
 public:
  SegmentView() = default;
  SegmentView(std::string_view text, SegmentSeparators separators) { reset(text, separators); }
  // Only the element separator: components and repetitions are not cut.
  SegmentView(std::string_view text, char elementSeparator) : SegmentView(text, {elementSeparator, '\0', '\0'}) {}

  // Points the view at another segment, reusing its storage.
  void reset(std::string_view text, SegmentSeparators separators) {
    text_ = text;
    separators_ = separators;
    cut();
  }
  void reset(std::string_view text) { reset(text, separators_); }
  // Points the view at a segment whose element separators were found
  // already (their places in text, in order), without reading it again.
  void reset(std::string_view text, SegmentSeparators separators, const std::vector<std::uint32_t>& places) {
    text_ = text;
    separators_ = separators;
    ends_.assign(places.begin(), places.end());
    ends_.push_back(static_cast<std::uint32_t>(text.size()));
  }
  // The same, taking the places' storage and giving the view's old storage
  // back in places (its contents unspecified): a reader that fills one
  // list per segment hands it over without a copy.
  void adopt(std::string_view text, SegmentSeparators separators, std::vector<std::uint32_t>& places) {
    text_ = text;
    separators_ = separators;
    ends_.swap(places);
    ends_.push_back(static_cast<std::uint32_t>(text.size()));
  }

  std::string_view text() const { return text_; }
  const SegmentSeparators& separators() const { return separators_; }

  std::string_view id() const { return ends_.empty() ? std::string_view() : text_.substr(0, ends_.front()); }
  // The number of elements after the id.
  std::size_t elementCount() const { return ends_.empty() ? 0 : ends_.size() - 1; }
  bool hasElement(int i) const { return i >= 0 && static_cast<std::size_t>(i) < ends_.size(); }

  // Element i (0 the id); empty past the last element.
  std::string_view element(int i) const {
    if (!hasElement(i)) return {};
    const auto k = static_cast<std::size_t>(i);
    const std::size_t start = k == 0 ? 0 : std::size_t{ends_[k - 1]} + 1;
    return {text_.data() + start, ends_[k] - start};
  }

  // As element(i), except that past the last element a last element made
  // only of blanks is answered as it stands. Maps and the claim screens
  // read short segments this way: a segment written with a padded last
  // element keeps that padding for the elements it left out.
  std::string_view elementOrBlankTail(int i) const {
    if (i < 0 || ends_.empty()) return {};
    if (hasElement(i)) return element(i);
    return blankOrEmpty(element(static_cast<int>(ends_.size() - 1)));
  }
  // The same rule for one read of a segment text that is not worth cutting
  // whole: element i (0 the id) of a text cut at the separator. One pass
  // that stops at the element; allocates nothing.
  static std::string_view elementOrBlankTail(std::string_view text, char separator, int i) {
    if (i < 0) return {};
    std::size_t start = 0;
    for (int at = 0;; ++at) {
      const std::size_t end = text.find(separator, start);
      if (end == std::string_view::npos) return at == i ? text.substr(start) : blankOrEmpty(text.substr(start));
      if (at == i) return text.substr(start, end - start);
      start = end + 1;
    }
  }

  // Component k (from 1) of element i; a simple element is its own
  // component 1.
  std::string_view component(int i, int k) const { return piece(element(i), separators_.component, k); }
  // Repetition r (from 1) of element i; an element that does not repeat is
  // its own repetition 1.
  std::string_view repetition(int i, int r) const { return piece(element(i), separators_.repetition, r); }

  // Piece n (from 1) of a text cut at a separator; empty past the last
  // piece. A '\0' separator leaves the text whole (piece 1).
  static std::string_view piece(std::string_view text, char separator, int n) {
    if (n < 1) return {};
    if (separator == '\0') return n == 1 ? text : std::string_view();
    std::size_t start = 0;
    for (int at = 1;; ++at) {
      const std::size_t end = text.find(separator, start);
      if (at == n) return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      if (end == std::string_view::npos) return {};
      start = end + 1;
    }
  }
  // The number of pieces: one more than the separators in the text.
  static std::size_t pieceCount(std::string_view text, char separator) {
    std::size_t n = 1;
    for (const char c : text) n += c == separator ? 1 : 0;
    return n;
  }

 private:
  // A text made only of blanks as it stands; anything else as "".
  static std::string_view blankOrEmpty(std::string_view last) {
    return !last.empty() && last.find_first_not_of(' ') == std::string_view::npos ? last : std::string_view();
  }

  // PERF: this runs once per segment in the parse loop. One pass over the
  // bytes, the places of the separators into the caller's text, the
  // vector's capacity kept across resets.
  void cut() {
    // Places are 32-bit: a text is never read past its first 4 GiB.
    if (text_.size() > UINT32_MAX) text_ = text_.substr(0, UINT32_MAX);
    ends_.clear();
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    const char separator = separators_.element;
    for (std::size_t i = 0; i < size; ++i)
      if (data[i] == separator) ends_.push_back(static_cast<std::uint32_t>(i));
    ends_.push_back(static_cast<std::uint32_t>(size));
  }

  std::string_view text_;
  SegmentSeparators separators_;
  // Where each element ends: the place of the separator after it, the
  // text's size for the last.
  std::vector<std::uint32_t> ends_;
};

}  // namespace qv
