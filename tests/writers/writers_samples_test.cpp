// The writers on every 837 and 835 of the shared samples (skipped when the
// folder is absent): each 837's 276 of all claims and the copies of its
// claims, each 835's filtered copy, read back by the strict reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "platform/kit/scripted_ui.h"
#include "remits/claim_filter.h"
#include "remits/remit_fields.h"
#include "test_support.h"
#include "writers/claim_writers.h"
#include "writers/remittance_writer.h"
#include "x12/claim_copy.h"
#include "x12/delimiters.h"

namespace {

using namespace qv;

struct Sample {
  std::string path;
  std::string kind;
  bool strictReadable = true;  // node-x12 reads neither a short ISA nor a line end as terminator
};

std::vector<Sample> samplesOf(std::initializer_list<std::string_view> kinds) {
  std::vector<Sample> out;
  for (const std::vector<std::string>& cols : qvtest::sampleIndexRows()) {
    if (cols.size() < 5) continue;
    for (std::string_view kind : kinds)
      if (cols[3] == kind)
        out.push_back({cols[0], cols[3],
                       cols.size() < 13 || (cols[12].find("newline is the segment terminator") == std::string::npos &&
                                            cols[12].find("ISA fields of wrong width") == std::string::npos &&
                                            cols[12].find("MALFORMED") == std::string::npos)});
  }
  return out;
}

// The segments of a text with the given id, counted independently of the
// writers (the id right after a terminator, blanks and line breaks skipped).
int countSegments(const std::string& text, const std::string& id) {
  const char element = text[3], terminator = text[105];
  int n = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(terminator, at);
    if (end == std::string::npos) end = text.size();
    std::size_t b = text.find_first_not_of("\r\n \t", at);
    if (b < end && text.compare(b, id.size() + 1, id + element) == 0) ++n;
    at = end + 1;
  }
  return n;
}

// ---- An independent reading of a written file ------------------------------

// The segments of an interchange text, each cut into its elements (the
// delimiters from its ISA).
std::vector<std::vector<std::string>> segmentsOf(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  const std::size_t isa = text.find("ISA");
  if (isa == std::string::npos || text.size() < isa + 106) return out;
  const char element = text[isa + 3], terminator = text[isa + 105];
  std::size_t at = isa;
  while (at < text.size()) {
    std::size_t end = text.find(terminator, at);
    if (end == std::string::npos) end = text.size();
    std::string segment = text.substr(at, end - at);
    segment.erase(0, std::min(segment.size(), segment.find_first_not_of("\r\n \t")));
    if (!segment.empty()) {
      std::vector<std::string> elements;
      std::stringstream cut(segment);
      std::string e;
      while (std::getline(cut, e, element)) elements.push_back(e);
      if (segment.back() == element) elements.emplace_back();
      out.push_back(std::move(elements));
    }
    at = end + 1;
  }
  return out;
}

std::string joined(const std::vector<std::string>& elements) {
  std::string out;
  for (const std::string& e : elements) out += (out.empty() ? "" : "*") + e;
  return out;
}

// The elements each written segment must carry (by the implementation
// guides of the 276, 837 and 835), and the dates that must be well formed.
std::set<std::string> requiredElementFaults(const std::string& text) {
  static const std::map<std::string, std::vector<int>> required = {
      {"ST", {1, 2}},  {"SE", {1, 2}},        {"GE", {1, 2}},  {"IEA", {1, 2}},     {"GS", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"BHT", {1, 2, 3, 4}}, {"HL", {1, 3}}, {"NM1", {1, 2}}, {"TRN", {1, 2}},     {"DTP", {1, 2, 3}},
      {"DMG", {1, 2}}, {"AMT", {1, 2}},       {"REF", {1, 2}}, {"CLP", {1, 2, 3, 4}}, {"BPR", {1, 2, 3, 4}},
      {"LX", {1}},     {"DTM", {1, 2}},       {"CAS", {1, 2, 3}}, {"CLM", {1, 2}}, {"PLB", {1, 2, 3, 4}}};
  std::set<std::string> faults;
  for (const std::vector<std::string>& seg : segmentsOf(text)) {
    const auto rule = required.find(seg[0]);
    if (rule == required.end()) continue;
    for (const int e : rule->second)
      if (static_cast<int>(seg.size()) <= e || seg[static_cast<std::size_t>(e)].empty())
        faults.insert(seg[0] + std::to_string(e) + " missing: " + joined(seg));
    // A D8 date is eight digits, an RD8 range two of them joined by "-".
    for (std::size_t e = 1; e + 1 < seg.size(); ++e) {
      const std::string& format = seg[e];
      const std::string& date = seg[e + 1];
      const bool d8 = format == "D8" && (seg[0] == "DTP" || seg[0] == "DMG");
      const bool rd8 = format == "RD8" && seg[0] == "DTP";
      auto digits = [](std::string_view t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
      };
      if (d8 && !(date.size() == 8 && digits(date))) faults.insert("bad D8: " + joined(seg));
      if (rd8 && !(date.size() == 17 && date[8] == '-' && digits(date.substr(0, 8)) && digits(date.substr(9))))
        faults.insert("bad RD8: " + joined(seg));
    }
  }
  return faults;
}

// The HL tree of every set: HL01 counts from 1, HL02 names an HL before it
// (or is empty), HL04 is "1" exactly when a later HL hangs under it.
std::vector<std::string> hierarchyFaults(const std::string& text) {
  std::vector<std::string> faults;
  std::vector<std::vector<std::string>> hls;
  auto checkSet = [&] {
    std::set<std::string> parents, seen;
    for (const auto& hl : hls)
      if (hl.size() > 2 && !hl[2].empty()) parents.insert(hl[2]);
    for (std::size_t i = 0; i < hls.size(); ++i) {
      const auto& hl = hls[i];
      if (hl.size() < 2 || hl[1] != std::to_string(i + 1))
        faults.push_back("HL01 not " + std::to_string(i + 1) + ": " + joined(hl));
      if (hl.size() > 2 && !hl[2].empty() && seen.count(hl[2]) == 0)
        faults.push_back("HL02 names no HL before: " + joined(hl));
      if (hl.size() > 4 && hl[4] != (parents.count(hl[1]) ? "1" : "0")) faults.push_back("HL04 wrong: " + joined(hl));
      if (hl.size() > 1) seen.insert(hl[1]);
    }
    hls.clear();
  };
  for (const auto& seg : segmentsOf(text)) {
    if (seg[0] == "HL") hls.push_back(seg);
    if (seg[0] == "SE") checkSet();
  }
  return faults;
}

// An amount in cents (the samples' amounts have at most two decimals).
long long cents(const std::string& amount) {
  if (amount.empty()) return 0;
  const bool negative = amount[0] == '-';
  const std::string digits = negative ? amount.substr(1) : amount;
  const std::size_t point = digits.find('.');
  const std::string whole = point == std::string::npos ? digits : digits.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  fraction.resize(2, '0');
  const long long value = (whole.empty() ? 0 : std::stoll(whole)) * 100 + std::stoll(fraction);
  return negative ? -value : value;
}

// Every 835 set balances: BPR02 = the sum of CLP04 less the sum of the PLB
// amounts. "" when it does.
std::string balanceFault(const std::string& text) {
  long long bpr = 0, paid = 0, adjusted = 0;
  bool inSet = false;
  for (const auto& seg : segmentsOf(text)) {
    auto at = [&](std::size_t e) { return e < seg.size() ? seg[e] : std::string(); };
    if (seg[0] == "ST") {
      inSet = true;
      bpr = paid = adjusted = 0;
    }
    if (!inSet) continue;
    if (seg[0] == "BPR") bpr = cents(at(2));
    if (seg[0] == "CLP") paid += cents(at(4));
    if (seg[0] == "PLB")
      for (std::size_t e = 4; e < seg.size(); e += 2) adjusted += cents(seg[e]);
    if (seg[0] == "SE" && bpr != paid - adjusted)
      return "BPR02 " + std::to_string(bpr) + " != CLP04 " + std::to_string(paid) + " - PLB " +
             std::to_string(adjusted);
  }
  return {};
}

// The checks of a written file beside those of the strict reader: every
// required element a copy writes that its source has, the HL tree, and for
// an 835 the balance. A copy keeps what its source lacks; a file written
// here from values (the 276) lacks nothing.
void expectWellFormed(const std::string& written, const std::string& source, const std::string& what,
                      bool balances = false) {
  const std::set<std::string> theirs = source.empty() ? std::set<std::string>{} : requiredElementFaults(source);
  for (const std::string& fault : requiredElementFaults(written))
    EXPECT_TRUE(theirs.count(fault) != 0) << what << ": " << fault;
  const std::vector<std::string> theirTree = source.empty() ? std::vector<std::string>{} : hierarchyFaults(source);
  for (const std::string& fault : hierarchyFaults(written))
    EXPECT_TRUE(std::find(theirTree.begin(), theirTree.end(), fault) != theirTree.end()) << what << ": " << fault;
  if (balances) {
    EXPECT_EQ(balanceFault(written), "") << what;
  }
}

void expectStrict(const Sample& sample, const std::string& text, const std::string& what) {
  if (!sample.strictReadable) return;
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "out.x12", text);
  const auto [ok, out] = qvtest::strictX12Read(dir / "out.x12");
  EXPECT_TRUE(ok) << what << ": " << out << "\n" << text.substr(0, 2000);
}

struct LoadedSample {
  SegmentTable table;
  ClaimStartIndex starts;
};

LoadedSample loadSample(const std::string& path, ClaimNumbering numbering) {
  std::string bytes = qvtest::readFile(qvtest::sharedDir() / "samples/x12" / path);
  const InterchangeStart start = locateInterchange(bytes);
  LoadedSample out;
  const std::size_t count = countTerminators(bytes, start.delimiters.terminator);
  loadSegmentTable(out.table, std::move(bytes), count, start.delimiters, standardLoopList(),
                   start.isaOffset.value_or(0));
  out.starts = findClaimStarts(out.table, numbering);
  return out;
}

TEST(WriterSamples, Every837WritesItsRequestAndClaimCopies) {
  if (!qvtest::haveSharedSamples() || !qvtest::haveStrictX12Reader()) GTEST_SKIP() << "samples or node-x12 missing";
  ScriptedUi ui;
  UiScope scope{ui};
  const claims::UserExportFields none;
  int files = 0;
  for (const Sample& s : samplesOf({"837P", "837I", "837D"})) {
    const LoadedSample f = loadSample(s.path, ClaimNumbering::File);
    const int claims = countSegments(qvtest::readFile(qvtest::sharedDir() / "samples/x12" / s.path), "HL") > 0
                           ? static_cast<int>(f.starts.count())
                           : 0;
    if (claims == 0) continue;
    ++files;
    const std::string request = writers::claimStatusRequest({f.table, f.starts, claims, 0, none}, SettingsFile{});
    ASSERT_FALSE(request.empty()) << s.path;
    EXPECT_EQ(countSegments(request, "TRN"), claims) << s.path;
    expectStrict(s, request, s.path + " 276");
    expectWellFormed(request, "", s.path + " 276");
    const std::string source = qvtest::readFile(qvtest::sharedDir() / "samples/x12" / s.path);
    expectWellFormed(writers::copyClaimAs837Interchange(f.table, f.starts, 0), source, s.path + " copy of all");
    // Every claim's copy holds its claim; the first and last are read back.
    for (int k = 1; k <= claims; ++k) {
      const std::string copy = writers::copyClaimAs837Interchange(f.table, f.starts, k);
      ASSERT_FALSE(copy.empty()) << s.path << " claim " << k;
      EXPECT_NE(copy.find(std::string("CLM") + copy[3]), std::string::npos) << s.path << " claim " << k;
      expectWellFormed(copy, source, s.path + " claim " + std::to_string(k));
      if (k != 1 && k != claims) continue;
      if (s.strictReadable) {
        EXPECT_EQ(countSegments(copy, "ISA"), 1) << s.path;
      }
      expectStrict(s, copy, s.path + " claim " + std::to_string(k));
    }
  }
  EXPECT_GE(files, 20);
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

TEST(WriterSamples, Every835WritesTheClaimsTheFilterPasses) {
  if (!qvtest::haveSharedSamples() || !qvtest::haveStrictX12Reader()) GTEST_SKIP() << "samples or node-x12 missing";
  ScriptedUi ui;
  UiScope scope{ui};
  int files = 0;
  for (const Sample& s : samplesOf({"835"})) {
    const LoadedSample f = loadSample(s.path, ClaimNumbering::File);
    const std::string source = qvtest::readFile(qvtest::sharedDir() / "samples/x12" / s.path);
    const int clps = countSegments(source, "CLP");
    if (clps == 0) continue;
    ++files;
    const remits::ClaimFilter filter = writers::readRemittanceWriterFilter("FILTER=CLAIMSTATUSCODE,1,");
    const remits::RemitSets sets(f.table);
    int passing = 0;
    const std::string copy = copyChosenClaimsAsInterchange(f.table, ClaimNumbering::File, [&](int k) {
      const remits::RemitClaim claim{f.table, f.starts, ClaimNumbering::File, k};
      const bool pass = remits::claimPassesFilter(filter, claim, sets.of(claim));
      passing += pass ? 1 : 0;
      return pass;
    });
    // The status codes beginning with 1, counted in the source text.
    const char element = source[source.find("ISA") + 3];
    int expected = 0;
    for (std::size_t at = source.find(std::string("CLP") + element); at != std::string::npos;
         at = source.find(std::string("CLP") + element, at + 1)) {
      const std::size_t status = source.find(element, at + 4) + 1;
      if (source[status] == '1') ++expected;
    }
    EXPECT_EQ(passing, expected) << s.path;
    EXPECT_EQ(countSegments(copy, "CLP"), expected) << s.path;
    expectStrict(s, copy, s.path + " filtered");
    // The sample's own sets may not balance; every copy of one that does
    // must (the batch copies and the copy of each claim).
    const bool sourceBalances = balanceFault(source).empty();
    expectWellFormed(copy, source, s.path + " filtered", sourceBalances);
    const std::string whole = copyClaimAsInterchange(f.table, ClaimNumbering::File, 0);
    expectWellFormed(whole, source, s.path + " copy", sourceBalances);
    const std::string noClaim = copyChosenClaimsAsInterchange(f.table, ClaimNumbering::File, [](int) { return false; });
    EXPECT_EQ(countSegments(noClaim, "CLP"), 0) << s.path;
    expectWellFormed(noClaim, source, s.path + " no claim kept", true);
    expectStrict(s, noClaim, s.path + " no claim kept");
    for (int k = 1; k <= static_cast<int>(f.starts.count()); ++k)
      expectWellFormed(copyClaimAsInterchange(f.table, ClaimNumbering::File, k), source,
                       s.path + " claim " + std::to_string(k), sourceBalances);
    const std::string written = writers::filteredRemittance({f.table, f.starts, ClaimNumbering::File,
                                                             static_cast<int>(f.starts.count()), 0},
                                                            filter, SettingsFile{});
    EXPECT_EQ(countSegments(written, "CLP"), expected) << s.path;
    expectStrict(s, written, s.path + " filtered 835");
    expectWellFormed(written, source, s.path + " filtered 835", true);
  }
  EXPECT_GE(files, 8);
}

}  // namespace
