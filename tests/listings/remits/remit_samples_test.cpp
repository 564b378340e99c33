// Every 835 of the shared samples opens its listing with one row per CLP
// and totals equal to the sums of CLP03 and CLP04, computed here with a
// reader of our own that shares no code with the listing. Skips when the
// samples are absent.
#include <gtest/gtest.h>

#include <sstream>

#include "listings/remits/remit_listing.h"
#include "test_support.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace {

// Amount text to cents: sign, digits, up to two decimals.
long long toCents(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = text[i] == '-';
  if (negative) ++i;
  long long whole = 0, fraction = 0;
  int decimals = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) whole = whole * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9' && decimals < 2; ++i, ++decimals)
      fraction = fraction * 10 + (text[i] - '0');
  if (decimals == 1) fraction *= 10;
  const long long cents = whole * 100 + fraction;
  return negative ? -cents : cents;
}

struct ClpTotals {
  std::size_t claims = 0;
  long long billed = 0, paid = 0;
};

ClpTotals sumClaims(const std::string& bytes) {
  // The ISA fixes the separators: element at 103, terminator at 105.
  const std::size_t isa = bytes.find("ISA");
  const char element = bytes[isa + 3], terminator = bytes[isa + 105];
  ClpTotals totals;
  std::stringstream segments(bytes.substr(isa));
  std::string segment;
  while (std::getline(segments, segment, terminator)) {
    const std::size_t start = segment.find_first_not_of("\r\n \t");
    if (start == std::string::npos || segment.compare(start, 4, std::string("CLP") + element) != 0) continue;
    std::vector<std::string> fields;
    std::stringstream parts(segment.substr(start));
    std::string field;
    while (std::getline(parts, field, element)) fields.push_back(field);
    ++totals.claims;
    if (fields.size() > 3) totals.billed += toCents(fields[3]);
    if (fields.size() > 4) totals.paid += toCents(fields[4]);
  }
  return totals;
}

std::vector<std::string> sample835Files() {
  std::vector<std::string> files;
  for (const auto& [path, type] : qvtest::samplePathsOfTypes({"835"})) files.push_back(path);
  return files;
}

TEST(RemitSamples, OneRowPerClaimAndExactTotals) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "shared samples absent";
  const std::vector<std::string> files = sample835Files();
  ASSERT_FALSE(files.empty());
  for (const std::string& name : files) {
    const std::filesystem::path file = qvtest::sharedDir() / "samples/x12" / name;
    std::string bytes = qvtest::readFile(file);
    const ClpTotals expected = sumClaims(bytes);
    const qv::InterchangeStart start = qv::locateInterchange(bytes);
    ASSERT_TRUE(start.ok()) << name << ": " << start.error;
    qv::SegmentTable table;
    const std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
    qv::loadSegmentTable(table, std::move(bytes), count, start.delimiters, qv::LoopList{}, *start.isaOffset);
    const qv::listings::RemittanceListing listing = qv::listings::buildRemittanceListing(table);
    EXPECT_EQ(listing.claimCount(), expected.claims) << name;
    EXPECT_EQ(listing.billedCents, expected.billed) << name;
    EXPECT_EQ(listing.paidCents, expected.paid) << name;
  }
}

}  // namespace

#include "listings/remits/remit_detail.h"
#include "remits/remit_fields.h"

namespace {

// The CAS amounts of every service line in file order, read with the
// reader of our own above: an SVC starts a line, CAS rows add to it, a CLP,
// LX, PLB or SE ends it.
std::vector<long long> lineAdjustmentSums(const std::string& bytes) {
  const std::size_t isa = bytes.find("ISA");
  const char element = bytes[isa + 3], terminator = bytes[isa + 105];
  std::vector<long long> sums;
  bool inLine = false;
  std::stringstream segments(bytes.substr(isa));
  std::string segment;
  while (std::getline(segments, segment, terminator)) {
    const std::size_t start = segment.find_first_not_of("\r\n \t");
    if (start == std::string::npos) continue;
    std::vector<std::string> fields;
    std::stringstream parts(segment.substr(start));
    std::string field;
    while (std::getline(parts, field, element)) fields.push_back(field);
    const std::string& id = fields[0];
    if (id == "SVC") {
      sums.push_back(0);
      inLine = true;
    } else if (id == "CAS" && inLine) {
      for (std::size_t e = 3; e <= 18 && e < fields.size(); e += 3) sums.back() += toCents(fields[e]);
    } else if (id == "CLP" || id == "LX" || id == "PLB" || id == "SE") {
      inLine = false;
    }
  }
  return sums;
}

// Every claim of every 835 sample renders both views and its explanation of
// benefits, and every adjustment of every service line is read: the
// adjustments the detail works from add up to the file's own CAS amounts.
TEST(RemitSamples, EveryClaimRendersAndEveryAdjustmentIsRead) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "shared samples absent";
  std::size_t lines = 0;
  for (const std::string& name : sample835Files()) {
    std::string bytes = qvtest::readFile(qvtest::sharedDir() / "samples/x12" / name);
    const std::vector<long long> expected = lineAdjustmentSums(bytes);
    const qv::InterchangeStart start = qv::locateInterchange(bytes);
    ASSERT_TRUE(start.ok()) << name;
    qv::SegmentTable table;
    const std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
    qv::loadSegmentTable(table, std::move(bytes), count, start.delimiters, qv::LoopList{}, *start.isaOffset);
    const qv::ClaimStartIndex starts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
    std::vector<long long> read;
    for (std::size_t n = 1; n <= starts.count(); ++n) {
      const qv::remits::RemitClaim claim{table, starts, qv::ClaimNumbering::File, static_cast<int>(n)};
      EXPECT_GT(qv::listings::remittanceDetailLines(claim, qv::listings::RemitDetailView::Claim).size(), 3u);
      EXPECT_GT(qv::listings::remittanceDetailLines(claim, qv::listings::RemitDetailView::Header).size(), 3u);
      EXPECT_GT(qv::listings::explanationOfBenefitsLines(claim).size(), 3u);
      const int services = qv::remits::serviceLineCount(claim);
      for (int s = 1; s <= services; ++s) {
        long long adjusted = 0;
        for (const auto& a : qv::remits::lineAdjustments(claim, s)) adjusted += toCents(a.amount);
        read.push_back(adjusted);
      }
    }
    EXPECT_EQ(read, expected) << name;
    lines += read.size();
  }
  EXPECT_GT(lines, 400u);
}

}  // namespace
