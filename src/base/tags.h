// Simple tag pairs: "<" TAG ">" value "</" TAG ">", without attributes or
// nesting. Tag names are given without brackets and match in any case; the
// contents keep their own case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Contents of every pair of the tag, joined in order without separators. An
// opening tag without a closing tag collects up to the end of the text; a
// second opening tag inside a pair is collected as text.
std::string joinedTagContents(std::string_view text, std::string_view tag);
// "<TAG>" + value + "</TAG>" with the tag upper-cased.
std::string wrapInTag(std::string_view value, std::string_view tag);
// True when the text holds "<!ELEMENT name (#PCDATA)>" (any case) starting
// at the third character or later.
bool declaresTextElement(std::string_view text, std::string_view name);
// Number of closing tags "</TAG>" in the text.
std::size_t countClosingTags(std::string_view text, std::string_view tag);
// Contents of the n-th pair (n from 1); with fewer pairs, the contents of an
// opening tag left open after the last pair, else "".
std::string nthTagContents(std::string_view text, std::string_view tag, long n);
// Every pair of a tag read in one pass: nth(n) answers as nthTagContents
// does, so a list of many blocks is read in time linear in its size.
struct TagContents {
  std::vector<std::string> pairs;  // the contents of each pair, in order
  std::string openTail;            // the contents of an opening tag left open after the last pair
  std::size_t size() const { return pairs.size(); }
  const std::string& nth(std::size_t n) const { return n >= 1 && n <= pairs.size() ? pairs[n - 1] : openTail; }
};
TagContents allTagContents(std::string_view text, std::string_view tag);
// "%3E" becomes ">" and "%3C" becomes "<" (upper-case hex only).
std::string unescapePercentBrackets(std::string_view text);
// Unescapes "&LT;BR&GT;", "&AMP;GT;", "&AMP;LT;", "&GT;", "&LT;", ";GT;"
// and ";LT;" (tested in that order at each position, in any case).
std::string unescapeBracketEntities(std::string_view text);

}  // namespace qv
