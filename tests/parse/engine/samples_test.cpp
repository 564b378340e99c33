// The engine over the real sample files: one record per claim segment, and
// a logged error (never a crash or a hang) for every malformed file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine_helpers.h"
#include "x12/delimiters.h"

namespace {

namespace fs = std::filesystem;

// Runs the engine over the shared sample index. For each 837 or 835 sample, the record count must
// equal the CLM or CLP segments counted straight from the bytes. Each sample whose notes say
// MALFORMED must end with ok false and at least one error. samples() turns the index rows into
// Sample values (path, kind, notes), and countSegments reads the interchange's own delimiters to
// get the expected count. A second test checks that files whose group header names another guide
// get the map chosen by their transaction set, and that the log says so.
struct Sample {
  std::string path, kind, notes;
};

std::vector<Sample> samples() {
  std::vector<Sample> out;
  for (std::vector<std::string> cols : qvtest::sampleIndexRows()) {
    // Short rows are padded to 13 columns so cols[12] exists; a row without notes gets empty notes
    // and counts as well formed.
    if (cols.size() < 13) cols.resize(13);
    // Index columns 0, 3 and 12 are taken as path, set kind and notes.
    out.push_back({cols[0], cols[3], cols[12]});
  }
  return out;
}

// Segments with the given id, counted straight from the bytes.
long countSegments(const std::string& text, const std::string& id) {
  qv::InterchangeStart start = qv::locateInterchange(text);
  // -1 marks a file with no readable interchange start, so the record comparison then fails
  // instead of matching zero.
  if (!start.ok()) return -1;
  long count = 0;
  // Counting starts at the ISA, so bytes before the interchange are never read as segments.
  std::size_t pos = *start.isaOffset;
  while (pos < text.size()) {
    std::size_t end = text.find(start.delimiters.terminator, pos);
    // A final segment without a terminator runs to the end of the text and is still counted.
    if (end == std::string::npos) end = text.size();
    std::string_view segment(text.data() + pos, end - pos);
    while (!segment.empty() && std::isspace(static_cast<unsigned char>(segment.front()))) segment.remove_prefix(1);
    // The id is the text before the first element separator, or the whole segment if there is
    // none: "CLM*PCN1*150" gives "CLM". Only exact matches count, so "CLMX" does not.
    if (segment.substr(0, segment.find(start.delimiters.element)) == id) ++count;
    pos = end + 1;
  }
  return count;
}

TEST(Samples, RecordsPerClaimAndErrorsForMalformedFiles) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "shared samples absent";
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  // Two small maps: claim records keyed on CLM with one SV1 line field, and remittance records
  // keyed on CLP with SVC as the line key.
  qvtest::writeFile(dir / "clm.cfg", "KEYFIELD=CLM\r\nFIELD=CLAIMID,20,CLM,,,1\r\nFIELD=PROC1,10,SV1,,,1,2,CLAIMID,,,1\r\n");
  qvtest::writeFile(dir / "clp.cfg", "KEYFIELD=CLP\r\nKEYLINEFIELD=SVC\r\nFIELD=CLAIMID,20,CLP,,,1\r\n");
  int checked = 0, malformed = 0;
  for (const Sample& s : samples()) {
    const bool isMalformed = s.notes.find("MALFORMED") != std::string::npos;
    const bool is837 = s.kind.starts_with("837");
    const bool is835 = s.kind == "835";
    // Well-formed samples of other sets are skipped, while malformed samples of any set are
    // checked.
    if (!isMalformed && !is837 && !is835) continue;
    const fs::path file = qvtest::sharedDir() / "samples/x12" / s.path;
    // A malformed sample of a set other than 835 is run with clm.cfg; only the error outcome is
    // checked for it.
    const std::string map = is835 ? "clp.cfg" : "clm.cfg";
    auto result = qv::runParseEngine(qvtest::engineArgs(file.string(), map, "X12,CSV", "", "out.csv"));
    if (isMalformed) {
      ++malformed;
      EXPECT_FALSE(result.ok) << s.path;
      EXPECT_FALSE(result.errors.empty()) << s.path;
      continue;
    }
    ++checked;
    const std::string text = qvtest::readFile(file);
    const long claims = countSegments(text, is835 ? "CLP" : "CLM");
    EXPECT_EQ(static_cast<long>(result.records), claims) << s.path << "\n" << result.log;
    EXPECT_TRUE(result.ok) << s.path << "\n" << result.log;
  }
  // These lower bounds fail the test if the index shrinks so far that the loop above checks almost
  // nothing.
  EXPECT_GT(checked, 20);
  EXPECT_GT(malformed, 5);
}

}  // namespace

namespace {

// Samples whose group names another guide than their set: the set's map is
// chosen, and the log says so.
TEST(Samples, SetHeaderChoosesTheMapOverGs08) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "shared samples absent";
  const std::string inteligenz = "Inteligenz_X12Parser/tests/OopFactory.X12.";
  const std::string parsing = inteligenz + "Tests.Unit/Parsing/_SampleEdiFiles/INS/";
  const std::pair<std::string, std::string> cases[] = {
      {inteligenz + "Hipaa.Tests.Unit/Claims/TestData/InstitutionalClaim5010.txt", "837I.cfg"},
      {parsing + "_837I/_5010/Spec_3.1.2_TwoClaimsForTheSameProvider.txt", "837I.cfg"},
      {parsing + "_276/_5010/Example1_IG.txt", "276.cfg"},
      {parsing + "_278/_5010/Example_3_1_1_Request.txt", "278a.cfg"},
      {parsing + "_278/_5010/Example_3_1_2_Response.txt", "278b.cfg"},
      {parsing + "_837D/_4010/Spec_4.1.1_PatientIsNotSubscriber.txt", "837d.cfg"},
  };
  for (const auto& [file, map] : cases) {
    SCOPED_TRACE(file);
    const fs::path source = qvtest::sharedDir() / "samples/x12" / file;
    if (!fs::exists(source)) continue;
    qvtest::TempDir dir;
    qvtest::CurrentDir cwd(dir.path());
    // An empty map name makes the engine pick the map itself. The log must show it chose from the
    // ST set, not from GS08.
    auto result = qv::runParseEngine(qvtest::engineArgs(source.string(), "", "X12,CSV", "", "out.csv"));
    EXPECT_NE(result.log.find(" - Map File Set C to " + map + "\r\n"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Map File chosen by the transaction set's "), std::string::npos) << result.log;
  }
}

}  // namespace
