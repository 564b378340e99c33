// The envelope of an X12 interchange that the program writes: ISA, GS and
// ST before the body, SE, GE and IEA after it, with their dates and times
// from one clock.
//
// Every writer of X12 (the conversion from CSV/XML, the 276, 837 and 835
// writers) builds its envelope here, so the date formats are one thing:
// ISA09 YYMMDD, GS04 CCYYMMDD, ISA10 and GS05 HHMM, whatever display format
// a report or log uses. Tests fix the clock with setEnvelopeClock.
//
//   EnvelopeHeader h;  // values already fitted by the caller
//   std::string text = envelopeHeaderSegments(h, separators, false, envelopeNow());
//   text += body;      // n segments
//   text += envelopeTrailerSegments(n + 2, h, separators, false);
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace qv {

// The separators of the X12 written.
struct X12OutputSeparators {
  char terminator = '~';
  char element = '*';
  char subElement = ':';
  char repetition = '^';  // ISA11 of a 00501 interchange
};

// The envelope's date and time. Tests fix it; otherwise it is the local time.
using EnvelopeClock = std::function<std::tm()>;
// Installs a clock (an empty function restores the local time).
void setEnvelopeClock(EnvelopeClock clock);
std::tm envelopeNow();

// The date and time texts of the envelope, in their X12 formats.
struct EnvelopeDateTime {
  std::string yymmdd;    // ISA09
  std::string ccyymmdd;  // GS04, BHT04, D8 dates
  std::string hhmm;      // ISA10, GS05
};
EnvelopeDateTime envelopeDateTimeOf(const std::tm& now);

// The values of ISA, GS and ST. ISA values are written as they stand (the
// caller pads them to their widths); ISA01, ISA02 and ISA14 are fixed
// ("00", ten blanks, "1").
struct EnvelopeHeader {
  std::string isa03, isa04, isa05, isa06, isa07, isa08, isa11, isa12, isa13, isa15;
  std::string gs01, gs02, gs03, gs06, gs08;
  std::string st01, st02, st03;
};

// A segment of its elements (the id first), with trailing empty elements
// dropped as X12 wants ("ST*837*0001", never "ST*837*0001*"); the
// terminator and, with lineBreaks, CR LF after it.
std::string x12SegmentText(std::vector<std::string> elements, const X12OutputSeparators& separators,
                           bool lineBreaks);

// The ISA (every element kept: its width is fixed), GS and ST segments.
std::string envelopeHeaderSegments(const EnvelopeHeader& header, const X12OutputSeparators& separators,
                                   bool lineBreaks, const std::tm& now);
// SE (setSegments: ST to SE, both counted), GE (setsInGroup: the sets of
// the group, the last one closed by this SE) and IEA closing one group.
std::string envelopeTrailerSegments(long long setSegments, const EnvelopeHeader& header,
                                    const X12OutputSeparators& separators, bool lineBreaks,
                                    long long setsInGroup = 1);

// A repetition separator (ISA11 of a 00501 interchange) that is none of the
// other three delimiters: "^", else the first free one of "|!{}`".
char distinctRepetitionSeparator(char terminator, char element, char subElement);

}  // namespace qv
