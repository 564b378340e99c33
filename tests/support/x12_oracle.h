// A reader of X12 bytes of its own, for tests that check the program's
// values against the file: it knows the ISA's fixed places, the 837 loop
// codes and nothing of the program's loader, tables or dictionaries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qvtest::oracle {

// One segment cut at its element separator: [0] is the id.
using Segment = std::vector<std::string>;

struct Separators {
  char element = '*';
  char component = ':';
  char terminator = '~';
};

inline Separators separatorsOf(const std::string& bytes) {
  const std::size_t isa = bytes.find("ISA");
  Separators s;
  if (isa == std::string::npos || isa + 105 >= bytes.size()) return s;
  s.element = bytes[isa + 3];
  s.component = bytes[isa + 104];
  s.terminator = bytes[isa + 105];
  return s;
}

inline std::vector<std::string> cut(std::string_view text, char at) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (;;) {
    const std::size_t to = text.find(at, from);
    pieces.emplace_back(text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
    if (to == std::string_view::npos) return pieces;
    from = to + 1;
  }
}

// Every segment from the ISA on, blanks and line ends around it dropped.
inline std::vector<Segment> segmentsOf(const std::string& bytes, const Separators& s) {
  std::vector<Segment> out;
  const std::size_t isa = bytes.find("ISA");
  if (isa == std::string::npos) return out;
  for (std::string& text : cut(std::string_view(bytes).substr(isa), s.terminator)) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) continue;
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    out.push_back(cut(std::string_view(text).substr(first, last - first + 1), s.element));
  }
  return out;
}

inline std::string elementOf(const Segment& seg, std::size_t i) { return i < seg.size() ? seg[i] : std::string(); }
inline std::string componentOf(const Segment& seg, std::size_t i, int c, char component) {
  const std::vector<std::string> parts = cut(elementOf(seg, i), component);
  return c >= 1 && static_cast<std::size_t>(c) <= parts.size() ? parts[static_cast<std::size_t>(c) - 1] : std::string();
}

// One service line: its SV1, SV2 or SV3, the procedure code and the amount.
struct Line {
  std::string id, procedure, amount;
  bool operator==(const Line&) const = default;
};

// One CLM of an 837 as the file has it.
struct Claim {
  std::string id;               // CLM01
  std::string billingProvider;  // NM103 of the NM1*85 of the billing-provider loop it stands in
  std::string billingProviderId;
  std::string billingProviderAddr2;  // N302 of the billing provider's own N3 (the one right after its NM1 or N2)
  std::string patientLast, patientFirst;  // of the NM1*QC of its patient loop; "" when the subscriber is the patient
  std::vector<Line> lines;      // its SV1/SV2/SV3, in order
};

// The program shows a comma of the file as a blank (a comma never reaches
// a segment's text): the file as the screens are meant to show it.
inline std::string commasAsBlanks(std::string bytes) {
  for (char& c : bytes)
    if (c == ',') c = ' ';
  return bytes;
}

// The CLMs of every 837 set of the file, in file order.
inline std::vector<Claim> claimsOf(const std::string& bytes) {
  const Separators s = separatorsOf(bytes);
  std::vector<Claim> claims;
  std::string provider, providerId, providerAddr2, patientLast, patientFirst;
  bool inPatientLoop = false, inProviderLoop = false, inClaim = false, ownN3Next = false;
  for (const Segment& seg : segmentsOf(bytes, s)) {
    const std::string& id = seg[0];
    if (ownN3Next && id == "N3") providerAddr2 = elementOf(seg, 2);
    if (id != "N2") ownN3Next = false;
    if (id == "ST" || id == "SE") {
      inClaim = inProviderLoop = inPatientLoop = false;
    } else if (id == "HL") {
      inClaim = false;
      const std::string level = elementOf(seg, 3);
      inProviderLoop = level == "20";
      inPatientLoop = level == "23";
      if (inProviderLoop) provider.clear(), providerId.clear(), providerAddr2.clear();
      patientLast.clear();
      patientFirst.clear();
    } else if (id == "NM1" && inProviderLoop && elementOf(seg, 1) == "85") {
      provider = elementOf(seg, 3);
      providerId = elementOf(seg, 9);
      ownN3Next = true;
    } else if (id == "NM1" && inPatientLoop && !inClaim && elementOf(seg, 1) == "QC") {
      patientLast = elementOf(seg, 3);
      patientFirst = elementOf(seg, 4);
    } else if (id == "CLM") {
      inClaim = true;
      claims.push_back({elementOf(seg, 1), provider, providerId, providerAddr2, patientLast, patientFirst, {}});
    } else if (inClaim && (id == "SV1" || id == "SV3")) {
      claims.back().lines.push_back({id, componentOf(seg, 1, 2, s.component), elementOf(seg, 2)});
    } else if (inClaim && id == "SV2") {
      claims.back().lines.push_back({id, componentOf(seg, 2, 2, s.component), elementOf(seg, 3)});
    }
  }
  return claims;
}

}  // namespace qvtest::oracle
