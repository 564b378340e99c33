// The HL tree of an 837 written back from flat rows. Each row is one claim
// carrying the loops above it (billing provider, subscriber, patient); the
// tree is rebuilt from those values as the rows go by:
//
//   - a new 2000A (HL*n**20*1) when the billing provider's segments differ
//     from the ones written last;
//   - a new 2000B (HL*n*parent*22*c) under it when the subscriber's differ,
//     or when the claim's patient loop comes or goes (c is 1 when the 2000B
//     opens for a claim of a patient, 0 when for the subscriber's own);
//   - a new 2000C (HL*n*parent*23*0) when the row holds a patient who is not
//     the subscriber and differs from the one written last under the 2000B.
//
// A subscriber loop is never held back waiting for its children: a claim
// whose patient loop does not match the open 2000B opens another 2000B of
// the same subscriber, so the output streams row by row.
//
// Whose job is what: the template expander renders each loop's segments
// (without their HL) for the row; this file decides which loops to open
// and writes their HL segments, with parent ids and child codes.
//
//   ClaimHierarchy tree(map.segments);
//   if (tree.active()) out += tree.place({billing, subscriber, patient, claim}, separators, lineBreaks, counters);
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "maps/parser_map.h"
#include "x12/envelope.h"

namespace qv {

struct TemplateCounters;

// Where a template of an 837 out-map stands in the HL tree, read from the
// order of the map: the templates before the first HL make the header
// (1000A/1000B), an HL template with HL03 20, 22 or 23 opens its loop, and
// CLM opens the claim, which runs to the next HL template.
enum class ClaimLoop {
  Header,           // written once, with the first row
  BillingProvider,  // 2000A: HL03 20 and what follows it
  Subscriber,       // 2000B: HL03 22
  Patient,          // 2000C: HL03 23
  Claim,            // 2300 on: every row
};
// Loops written when their values change rather than by their template level.
inline bool isTreeLoop(ClaimLoop loop) {
  return loop == ClaimLoop::BillingProvider || loop == ClaimLoop::Subscriber || loop == ClaimLoop::Patient;
}

// The segments of one loop rendered for a row (its HL left out).
struct LoopSegments {
  std::string text;
  long long count = 0;
  bool empty() const { return count == 0; }
};

struct ClaimRowLoops {
  LoopSegments billingProvider, subscriber, patient, claim;
};

class ClaimHierarchy {
 public:
  explicit ClaimHierarchy(const std::vector<SegmentTemplate>& templates);

  // True for maps whose templates hold the billing provider and subscriber
  // HL templates; other maps keep the plain template levels.
  bool active() const { return active_; }
  ClaimLoop loopOf(std::size_t templateIndex) const { return loops_[templateIndex]; }
  // The HL template of a tree loop itself (written by place, not rendered).
  bool isHlTemplate(std::size_t templateIndex) const { return hl_[templateIndex]; }

  // The text of one row: the HL loops it opens, then its claim. Segment and
  // HL counters move with what is written. An empty billing provider or
  // subscriber (a row without those columns) stays under the open one.
  // The text is added to out.
  void place(const ClaimRowLoops& row, const X12OutputSeparators& separators, bool lineBreaks,
             TemplateCounters& counters, std::string& out);

 private:
  static void addHl(long long id, long long parent, const char* level, bool children,
                    const X12OutputSeparators& separators, bool lineBreaks, std::string& out);

  std::vector<ClaimLoop> loops_;
  std::vector<bool> hl_;
  bool active_ = false;

  bool billingOpen_ = false, subscriberOpen_ = false, patientOpen_ = false;
  bool subscriberHasPatients_ = false;
  long long billingId_ = 0, subscriberId_ = 0, subscriberCount_ = 0;
  std::string billingText_, subscriberText_, patientText_;
};

// The date format qualifier a DTP value asks for: RD8 for a range
// (CCYYMMDD-CCYYMMDD), D8 for one date. A qualifier of another format
// (DT, TM, ...) is kept; an empty one (a row without the format column) is
// told by the value: DT for CCYYMMDDHHMM, TM for HHMM.
std::string dateQualifierFor(const std::string& qualifier, const std::string& value);

// The entity type of an NM1 whose row gave none: 1 (a person) when it has a
// first name, 2 otherwise. Empty text when the segment has no name either.
std::string entityTypeOfName(const std::vector<std::string>& nm1Elements);

}  // namespace qv
