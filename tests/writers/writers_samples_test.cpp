// The writers on every 837 and 835 of the shared samples (skipped when the
// folder is absent): each 837's 276 of all claims and the copies of its
// claims, each 835's filtered copy, read back by the strict reader.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/kit/scripted_ui.h"
#include "remits/claim_filter.h"
#include "remits/remit_fields.h"
#include "test_support.h"
#include "writers/entry_points.h"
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
    // Every claim's copy holds its claim; the first and last are read back.
    for (int k = 1; k <= claims; ++k) {
      const std::string copy = writers::copyClaimAs837Interchange(f.table, f.starts, k);
      ASSERT_FALSE(copy.empty()) << s.path << " claim " << k;
      EXPECT_NE(copy.find(std::string("CLM") + copy[3]), std::string::npos) << s.path << " claim " << k;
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
    const std::string written = writers::filteredRemittance({f.table, f.starts, ClaimNumbering::File,
                                                             static_cast<int>(f.starts.count()), 0},
                                                            filter, SettingsFile{});
    EXPECT_EQ(countSegments(written, "CLP"), expected) << s.path;
    expectStrict(s, written, s.path + " filtered 835");
  }
  EXPECT_GE(files, 8);
}

}  // namespace
