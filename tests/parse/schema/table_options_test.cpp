// Which tables of a schema take the records of a transaction set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse/schema/schema.h"
#include "parse/schema/table_options.h"

namespace {

TEST(TableOptions, ATableTakesTheSetsItsTypeListNames) {
  struct Case {
    std::string types, st01, guide;
    bool takes;
  };
  const std::vector<Case> cases = {
      {"", "837", "837P", true},              // no list: every set
      {"  ", "835", "", true},
      {"837I,837P", "837", "837P", true},     // the guide type
      {"837I,837P", "837", "837D", false},
      {" 837i , 837p ", "837", "837P", true}, // trimmed, any case
      {"837P", " 837 ", " 837p ", true},
      {"835", "835", "", true},               // ST01 itself
      {"278A", "278", "", true},              // begins with ST01 when there is no guide type
      {"278A", "278", "278X", false},
      {"27", "278", "", false},               // shorter than ST01
      {"837P,,", "837", "837I", false},       // empty entries name nothing
      {"ANY", "", "", true},                  // a set without identity
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.types + "] " + c.st01 + "/" + c.guide);
    qv::SchemaTable table;
    table.transactionType = c.types;
    EXPECT_EQ(qv::tableTakesTransaction(table, {c.st01, c.guide}), c.takes);
  }
}

}  // namespace
