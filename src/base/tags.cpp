/*
 * Finds and rewrites simple tag pairs. Searches run on upper-cased copies of text and tag, while
 * contents are copied from the original text, so they keep their case. walkPairs is the one
 * scanner behind the three readers of contents; at every closing tag, each reader's callback
 * decides what to keep and whether to stop.
 */
#include "base/tags.h"

#include "platform/files/files.h"

namespace qv {

namespace {

// Whether upperText holds upperWord at position i.
bool startsAt(std::string_view upperText, std::size_t i, std::string_view upperWord) {
  // A word that runs past the end is compared against a shorter tail and never matches.
  return upperText.compare(i, upperWord.size(), upperWord) == 0;
}

// Walks the pairs of a tag. onClose is called with the collected contents at
// each closing tag and returns true to stop; returns the contents collected
// when the walk stops or the text ends.
template <typename OnClose>
std::string walkPairs(std::string_view text, std::string_view tag, OnClose onClose, bool* stopped) {
  // Positions found in upper index text, so upper-casing must keep the length.
  const std::string upper = toUpper(text);
  const std::string open = "<" + toUpper(tag) + ">";
  const std::string close = "</" + toUpper(tag) + ">";
  std::string collected;
  bool inside = false;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    if (inside) {
      if (startsAt(upper, i, close)) {
        inside = false;
        i += close.size();
        // walkPairs only appends to collected; each callback clears it so pairs stay apart.
        if (onClose(collected)) {
          *stopped = true;
          return collected;
        }
      } else {
        collected.push_back(text[i++]);
      }
    } else if (startsAt(upper, i, open)) {
      inside = true;
      i += open.size();
    } else {
      ++i;
    }
  }
  *stopped = false;
  return inside ? collected : std::string();
}

}  // namespace

std::string joinedTagContents(std::string_view text, std::string_view tag) {
  std::string joined;
  bool stopped = false;
  // Contents stay in the collection across pairs; an unclosed opening tag
  // adds what follows it.
  std::string tail = walkPairs(
      text, tag,
      [&](std::string& collected) {
        // Example: "<b>ab</b>c<B>d" gives "ab" here and the open tail "d", so the result is "abd".
        joined += collected;
        collected.clear();
        return false;
      },
      &stopped);
  return joined + tail;
}

std::string wrapInTag(std::string_view value, std::string_view tag) {
  const std::string t = toUpper(tag);
  std::string out;
  out.reserve(value.size() + 2 * t.size() + 5);
  out += "<" + t + ">";
  out += value;
  out += "</" + t + ">";
  return out;
}

bool declaresTextElement(std::string_view text, std::string_view name) {
  const std::string upper = toUpper(text);
  const std::string decl = "<!ELEMENT " + toUpper(name) + " (#PCDATA)>";
  // Starting at index 2 skips a declaration at the first or second character.
  if (upper.size() < 2) return false;
  return upper.find(decl, 2) != std::string::npos;
}

std::size_t countClosingTags(std::string_view text, std::string_view tag) {
  const std::string upper = toUpper(text);
  const std::string close = "</" + toUpper(tag) + ">";
  std::size_t count = 0;
  // Each search resumes after the previous match; a closing tag counts even without an opening
  // one.
  for (std::size_t at = upper.find(close); at != std::string::npos; at = upper.find(close, at + close.size()))
    ++count;
  return count;
}

std::string nthTagContents(std::string_view text, std::string_view tag, long n) {
  long count = 0;
  bool stopped = false;
  std::string result = walkPairs(
      text, tag,
      [&](std::string& collected) {
        // Example: "<A>x</A><A>y" with n = 2 clears "x" at the first close and returns the open
        // tail "y"; n = 1 stops here with "x".
        if (++count == n) return true;
        collected.clear();
        return false;
      },
      &stopped);
  return result;
}

TagContents allTagContents(std::string_view text, std::string_view tag) {
  TagContents all;
  bool stopped = false;
  all.openTail = walkPairs(
      text, tag,
      [&](std::string& collected) {
        // Cleared because a moved-from string has no guaranteed value.
        all.pairs.push_back(std::move(collected));
        collected.clear();
        return false;
      },
      &stopped);
  return all;
}

std::string unescapePercentBrackets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Lower-case hex is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '3' && (text[i + 2] == 'E' || text[i + 2] == 'C')) {
      out.push_back(text[i + 2] == 'E' ? '>' : '<');
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string unescapeBracketEntities(std::string_view text) {
  // Order matters: "&LT;BR&GT;" comes before "&LT;" so it becomes one "<BR>", and "&AMP;GT;" comes
  // before "&GT;" so only one level of escaping is removed.
  static constexpr struct {
    std::string_view from;
    std::string_view to;
  } kReplacements[] = {
      {"&LT;BR&GT;", "<BR>"}, {"&AMP;GT;", "&GT;"}, {"&AMP;LT;", "&LT;"}, {"&GT;", ">"},
      {"&LT;", "<"},          {";GT;", "&gt;"},     {";LT;", "&lt;"},
  };
  const std::string upper = toUpper(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == '&' || text[i] == ';') {
      for (const auto& r : kReplacements) {
        if (startsAt(upper, i, r.from)) {
          // Output comes from the table, so "&amp;lt;" yields "&LT;", and the index skips past the
          // match so it is not unescaped again.
          out += r.to;
          i += r.from.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out.push_back(text[i++]);
  }
  return out;
}

}  // namespace qv
