/*
 * Rebuilds the HL tree of an 837 from flat claim rows. The constructor reads the map's templates
 * once, tagging each level 1 and 2 template with its loop. place then writes, row by row, the HL
 * segments of the loops a row opens, followed by its claim. Between calls it keeps the texts and
 * ids of the open loops, so rows must arrive in output order. Two helpers pick a DTP date
 * qualifier and an NM1 entity type from a row's values.
 */
#include "parse/convert/claim_hierarchy.h"

#include <algorithm>

#include "parse/convert/convert_text.h"
#include "parse/convert/template_expansion.h"

namespace qv {

using convert_text::allDigits;
using convert_text::upperTrimmed;

// Tagging carries forward: each template takes the loop of the last HL or CLM before it, so HL 20,
// NM1, HL 22, SBR, CLM, DTP give BillingProvider twice, Subscriber twice, Claim twice. Other
// levels keep Header and are never marked HL.
ClaimHierarchy::ClaimHierarchy(const std::vector<SegmentTemplate>& templates)
    : loops_(templates.size(), ClaimLoop::Header), hl_(templates.size(), false) {
  ClaimLoop loop = ClaimLoop::Header;
  bool billing = false, subscriber = false;
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const SegmentTemplate& t = templates[i];
    const int level = t.outputLevel();
    if (level != 1 && level != 2) continue;  // lines and the last record keep their own rules
    const std::string id = upperTrimmed(t.segmentId());
    if (id == "HL") {
      // HL03 is element 2 of the template; a shorter HL keeps the current loop.
      const std::string code = t.elements.size() > 2 ? upperTrimmed(t.elements[2]) : std::string();
      if (code == "20") loop = ClaimLoop::BillingProvider, billing = true;
      else if (code == "22") loop = ClaimLoop::Subscriber, subscriber = true;
      else if (code == "23") loop = ClaimLoop::Patient;
      // An HL of another code keeps the open loop and is marked HL when that loop is a tree loop.
      hl_[i] = isTreeLoop(loop);
    } else if (id == "CLM") {
      loop = ClaimLoop::Claim;
    }
    loops_[i] = loop;
  }
  // A patient HL alone does not make the tree active.
  active_ = billing && subscriber;
}

// An HL segment's text added to out: its last element (the child code) is
// never empty, so every element is written.
void ClaimHierarchy::addHl(long long id, long long parent, const char* level, bool children,
                           const X12OutputSeparators& separators, bool lineBreaks, std::string& out) {
  // With '*' and '~', addHl(1, 0, "20", true) writes "HL*1**20*1~"; a parent of 0 leaves HL02
  // empty.
  out += "HL";
  out += separators.element;
  out += std::to_string(id);
  out += separators.element;
  if (parent) out += std::to_string(parent);
  out += separators.element;
  out += level;
  out += separators.element;
  out += children ? '1' : '0';
  out += separators.terminator;
  if (lineBreaks) out += "\r\n";
}

void ClaimHierarchy::place(const ClaimRowLoops& row, const X12OutputSeparators& separators, bool lineBreaks,
                           TemplateCounters& counters, std::string& out) {
  const bool hasPatient = !row.patient.empty();
  // The first row always opens a 2000A; a new one closes the subscriber, so a 2000B follows.
  const bool newBilling =
      !billingOpen_ || (!row.billingProvider.empty() && row.billingProvider.text != billingText_);
  if (newBilling) {
    billingId_ = ++counters.hl;
    addHl(billingId_, 0, "20", true, separators, lineBreaks, out);
    out += row.billingProvider.text;
    counters.segments += 1 + row.billingProvider.count;
    billingText_ = row.billingProvider.text;
    billingOpen_ = true;
    subscriberOpen_ = false;
  }
  // Rows A/S without a patient, then A/S with patient P, give HL1 20, HL2 1 22 0 and a claim, then
  // HL3 1 22 1, HL4 3 23 0 and a claim.
  const bool newSubscriber = !subscriberOpen_ || (!row.subscriber.empty() && row.subscriber.text != subscriberText_) ||
                             hasPatient != subscriberHasPatients_;
  if (newSubscriber) {
    subscriberId_ = ++counters.hl;
    addHl(subscriberId_, billingId_, "22", hasPatient, separators, lineBreaks, out);
    // The subscriber of the row, or the one written before when the row has
    // none of its columns.
    if (!row.subscriber.empty()) {
      subscriberText_ = row.subscriber.text;
      subscriberCount_ = row.subscriber.count;
    }
    out += subscriberText_;
    counters.segments += 1 + subscriberCount_;
    subscriberOpen_ = true;
    subscriberHasPatients_ = hasPatient;
    patientOpen_ = false;
  }
  // A new 2000B closes the patient, so the next patient is written again under it.
  if (hasPatient && (!patientOpen_ || row.patient.text != patientText_)) {
    addHl(++counters.hl, subscriberId_, "23", false, separators, lineBreaks, out);
    out += row.patient.text;
    counters.segments += 1 + row.patient.count;
    patientText_ = row.patient.text;
    patientOpen_ = true;
  }
  out += row.claim.text;
  counters.segments += row.claim.count;
}

// Examples: ("", "12345678-87654321") gives RD8, ("RD8", "12345678") gives D8, ("",
// "123456789012") gives DT; a D8 qualifier whose value fits neither date shape comes back
// unchanged.
std::string dateQualifierFor(const std::string& qualifier, const std::string& value) {
  if (!qualifier.empty() && qualifier != "D8" && qualifier != "RD8") return qualifier;
  const std::size_t dash = value.find('-');
  const bool range = dash == 8 && value.size() == 17 && allDigits(std::string_view(value).substr(0, dash)) &&
                     allDigits(std::string_view(value).substr(dash + 1));
  if (range) return "RD8";
  if (allDigits(value) && value.size() == 8) return "D8";
  // A row without the format column: the value's own shape tells it.
  if (qualifier.empty() && allDigits(value) && value.size() == 12) return "DT";
  if (qualifier.empty() && allDigits(value) && value.size() == 4) return "TM";
  return qualifier;
}

std::string entityTypeOfName(const std::vector<std::string>& e) {
  const auto at = [&](std::size_t n) { return n < e.size() ? std::string(trimBlanks(e[n])) : std::string(); };
  if (at(3).empty()) return {};
  return at(4).empty() ? "2" : "1";
}

}  // namespace qv
