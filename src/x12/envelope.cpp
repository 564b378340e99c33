/*
 * Builds the envelope text that X12 writers wrap around a body, with every date and time taken
 * from one clock. envelopeNow reads the clock held in a function-local static that
 * setEnvelopeClock replaces, or else the local time. envelopeDateTimeOf turns that std::tm into
 * the X12 date and time texts, and the header and trailer builders join elements with the output
 * separators.
 */
#include "x12/envelope.h"

#include <cstdio>
#include <string_view>

namespace qv {

namespace {

EnvelopeClock& clockSlot() {
  static EnvelopeClock clock;
  return clock;
}

std::string twoDigits(int value) {
  char buffer[8];
  // Reducing into 0..99 first keeps two digits for any input: tm_year 125 gives "25" and -1 gives
  // "99".
  std::snprintf(buffer, sizeof buffer, "%02d", ((value % 100) + 100) % 100);
  return buffer;
}

}  // namespace

void setEnvelopeClock(EnvelopeClock clock) { clockSlot() = std::move(clock); }

std::tm envelopeNow() {
  // An empty std::function tests false, so installing an empty clock brings back the local time.
  if (clockSlot()) return clockSlot()();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

EnvelopeDateTime envelopeDateTimeOf(const std::tm& now) {
  const std::string mmdd = twoDigits(now.tm_mon + 1) + twoDigits(now.tm_mday);
  char year[16];
  std::snprintf(year, sizeof year, "%04d", now.tm_year + 1900);
  return {twoDigits(now.tm_year) + mmdd, year + mmdd, twoDigits(now.tm_hour) + twoDigits(now.tm_min)};
}

std::string x12SegmentText(std::vector<std::string> elements, const X12OutputSeparators& s, bool lineBreaks) {
  while (elements.size() > 1 && elements.back().empty()) elements.pop_back();
  std::string text;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i) text += s.element;
    text += elements[i];
  }
  text += s.terminator;
  if (lineBreaks) text += "\r\n";
  return text;
}

std::string envelopeHeaderSegments(const EnvelopeHeader& v, const X12OutputSeparators& s, bool lineBreaks,
                                   const std::tm& now) {
  const EnvelopeDateTime at = envelopeDateTimeOf(now);
  std::string isa = "ISA";
  // All sixteen ISA elements are written, empty ones included, since the ISA width is fixed; ISA16
  // is the sub-element separator itself.
  for (const std::string& e : {std::string("00"), std::string(10, ' '), v.isa03, v.isa04, v.isa05, v.isa06, v.isa07,
                               v.isa08, at.yymmdd, at.hhmm, v.isa11, v.isa12, v.isa13, std::string("1"), v.isa15,
                               std::string(1, s.subElement)}) {
    isa += s.element;
    isa += e;
  }
  isa += s.terminator;
  if (lineBreaks) isa += "\r\n";
  return isa +
         x12SegmentText({"GS", v.gs01, v.gs02, v.gs03, at.ccyymmdd, at.hhmm, v.gs06, "X", v.gs08}, s, lineBreaks) +
         x12SegmentText({"ST", v.st01, v.st02, v.st03}, s, lineBreaks);
}

std::string envelopeTrailerSegments(long long setSegments, const EnvelopeHeader& v, const X12OutputSeparators& s,
                                    bool lineBreaks, long long setsInGroup) {
  // SE, GE and IEA repeat st02, gs06 and isa13, so header and trailer must be built from the same
  // EnvelopeHeader.
  return x12SegmentText({"SE", std::to_string(setSegments), v.st02}, s, lineBreaks) +
         x12SegmentText({"GE", std::to_string(setsInGroup), v.gs06}, s, lineBreaks) +
         x12SegmentText({"IEA", "1", v.isa13}, s, lineBreaks);
}

char distinctRepetitionSeparator(char terminator, char element, char subElement) {
  // Three delimiters can take at most three of the six candidates, so this loop always returns and
  // the final '^' is never reached.
  for (const char c : std::string_view("^|!{}`"))
    if (c != terminator && c != element && c != subElement) return c;
  return '^';
}

}  // namespace qv
