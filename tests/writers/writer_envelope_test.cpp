// The envelope the writers build when the loaded file's own ISA values do
// not fit their elements.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "claims/user_fields.h"
#include "test_support.h"
#include "writers/claim_writers.h"
#include "x12/delimiters.h"
#include "x12/envelope.h"
#include "x12/segment_table.h"

namespace {

using namespace qv;
using namespace qv::writers;

// A loaded ISA keeps its 106 bytes with a short ISA05 ("Z") and an ISA06 of
// 16 characters; ISA08 is 15 as usual. The 276 and the 837 request form
// written from it cut ISA06 to 15, so that their ISA keeps its layout.
TEST(WriterEnvelope, AnOverlongSenderOfTheLoadedFileIsCutToItsElement) {
  setEnvelopeClock([] { return std::tm{}; });
  std::string bytes = qvtest::readFile(qvtest::fixture("writers/two_providers.837"));
  const std::string isa =
      "ISA*00*          *00*          *Z*SENDER0123456789*ZZ*RECEIVER01     *240115*1230*^*00501*000000777*0*T*:~";
  ASSERT_EQ(isa.size(), kIsaLength);
  bytes.replace(0, bytes.find('~') + 1, isa);
  const InterchangeStart start = locateInterchange(bytes);
  ASSERT_TRUE(start.ok()) << start.error;
  SegmentTable table;
  const std::size_t count = countTerminators(bytes, start.delimiters.terminator);
  loadSegmentTable(table, std::move(bytes), count, start.delimiters, standardLoopList(), 0);
  const ClaimStartIndex starts = findClaimStarts(table, ClaimNumbering::File);
  const claims::UserExportFields noUserFields;
  const ClaimSelection all{table, starts, static_cast<int>(starts.count()), 0, noUserFields};

  const std::string status = claimStatusRequest(all, SettingsFile{});
  const std::string request = claimFile837(all, SettingsFile::fromBytes("[X12]\r\nCONVERSIONTYPE=1\r\n"));
  for (const std::string& out : {status, request}) {
    ASSERT_GE(out.size(), kIsaLength);
    EXPECT_EQ(validateIsa(out, 0), "");
    EXPECT_EQ(out.substr(0, 54), "ISA*00*          *00*          *ZZ*SENDER012345678*ZZ*");
    EXPECT_EQ(out[kIsaTerminatorOffset], '~');
  }
  setEnvelopeClock({});
}

}  // namespace
