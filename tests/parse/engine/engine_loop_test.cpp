// Rules of the segment walk that only show with a map written for them:
// which value a map row keeps, how a CSV line starts, and which values an SE
// clears before the next set.
#include <gtest/gtest.h>

#include <string>

#include "engine_helpers.h"

namespace {

using qvtest::EngineFolder;
using qvtest::engineArgs;

struct LoopCase {
  const char* name;
  const char* source;   // a fixture of tests/fixtures/parse
  const char* map;      // written as loop.cfg
  const char* options;  // of the "X12,CSV" run
  const char* csv;      // the whole output file
};

const LoopCase kLoopCases[] = {
    // remit.835's first claim has two DTM and two SVC segments. A row holds
    // the value of the first segment that matches it: a plain row (DTM01),
    // a row with a qualifier (SVC01 begins with HC) and a row with a
    // condition field. The second segment is applied too and must leave
    // them as they are.
    {"FirstMatchingSegmentKeepsItsValue", "remit.835",
     "KEYFIELD=CLP\r\n"
     "KEYLINEFIELD=SVC\r\n"
     "FIELD=CLAIMID,20,CLP,,,1\r\n"
     "FIELD=DATEQUAL,3,DTM,,,1\r\n"
     "FIELD=FIRSTPAID,10,SVC,HC,2,3\r\n"
     "FIELD=FIRSTCHARGE,10,SVC,,,2,,CLAIMID\r\n",
     "",
     "PCN001,232,80,100\r\n"
     "PCN002,,60,75\r\n"},
    // The map's first row has no name: it takes a value (CLP02) but is no
    // column. Header and record lines both start with the first named
    // field, so every value stays under its caption.
    {"FirstRowWithoutName", "remit.835",
     "KEYFIELD=CLP\r\n"
     "FIELD=,20,CLP,,,2\r\n"
     "FIELD=CLAIMID,20,CLP,,,1\r\n"
     "FIELD=PAID,10,CLP,,,4\r\n",
     "HO",
     "CLAIMID,PAID\r\n"
     "PCN001,120\r\n"
     "PCN002,60\r\n"},
    // The same in the per-line mode, which builds its lines apart.
    {"FirstRowWithoutNamePerLine", "remit.835",
     "KEYFIELD=CLP\r\n"
     "FIELD=,20,CLP,,,2\r\n"
     "FIELD=CLAIMID,20,CLP,,,1\r\n"
     "FIELD=PAID,10,CLP,,,4\r\n",
     "HO,SL",
     "CLAIMID,PAID\r\n"
     "PCN001,120\r\n"
     "PCN002,60\r\n"},
    // twosets.835: only the first set has an N1*PE. Its payee, in fields of
    // levels 1, 2, 3, 4 and 7, is cleared by that set's SE, so the second
    // set's record has none. The file names (level 5 the source, level 6 the
    // destination) are filled once per run and stay in every set's records.
    {"SetEndClearsAllButTheFileNames", "twosets.835",
     "KEYFIELD=CLP\r\n"
     "FIELD=CLAIMID,20,CLP,,,1\r\n"
     "FIELD=PAYEE1,20,N1,PE,2,2,,,,1\r\n"
     "FIELD=PAYEE2,20,N1,PE,2,2,,,,2\r\n"
     "FIELD=PAYEE3,20,N1,PE,2,2,,,,3\r\n"
     "FIELD=PAYEE4,20,N1,PE,2,2,,,,4\r\n"
     "FIELD=PAYEE7,20,N1,PE,2,2,,,,7\r\n"
     "FIELD=SOURCEFILE,20,,,,,,,,5\r\n"
     "FIELD=DESTINATIONFILE,20,,,,,,,,6\r\n",
     "",
     "PCN001,SMITH CLINIC,SMITH CLINIC,SMITH CLINIC,SMITH CLINIC,SMITH CLINIC,twosets.835,out.csv\r\n"
     "PCN002,,,,,,twosets.835,out.csv\r\n"},
    // A field of level 8 holds the number of its set in the file, so that
    // rows of two sets stay apart even when the sets are alike.
    {"SetNumberOfEachRecord", "twosets.835",
     "KEYFIELD=CLP\r\n"
     "FIELD=CLAIMID,20,CLP,,,1\r\n"
     "FIELD=SETSEQUENCE,6,,,,,,,,8\r\n",
     "",
     "PCN001,1\r\n"
     "PCN002,2\r\n"},
};

TEST(EngineLoop, MapRowsAcrossSegmentsAndSets) {
  for (const LoopCase& c : kLoopCases) {
    SCOPED_TRACE(c.name);
    EngineFolder folder;
    qvtest::writeFile(folder.path() / "loop.cfg", c.map);
    qv::ParseEngineResult result =
        qv::runParseEngine(engineArgs(c.source, "loop.cfg", "X12,CSV", c.options, "out.csv"));
    EXPECT_TRUE(result.ok) << result.log;
    EXPECT_EQ(folder.read("out.csv"), c.csv);
  }
}

}  // namespace
