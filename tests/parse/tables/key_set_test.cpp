// The LOOKUP key set: membership through growth, removal and keys of every
// length, checked against std::set on the same operations.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "parse/tables/key_set.h"

namespace {

using qv::table_session_detail::KeySet;

TEST(KeySet, AgreesWithAStandardSetThroughGrowthAndRemoval) {
  KeySet keys;
  std::set<std::string> expected;
  auto key = [](int n) { return "BCLM" + std::to_string(1000000000 + n); };
  // Grows from nothing past several doublings; every third key removed,
  // every ninth put back (a deleted slot taken again).
  for (int n = 0; n < 20000; ++n) {
    EXPECT_TRUE(keys.insert(key(n)));
    expected.insert(key(n));
    if (n % 3 == 0) {
      EXPECT_TRUE(keys.erase(key(n / 2)) == (expected.erase(key(n / 2)) == 1)) << n;
    }
    if (n % 9 == 0) {
      EXPECT_EQ(keys.insert(key(n / 4)), expected.insert(key(n / 4)).second) << n;
    }
  }
  EXPECT_EQ(keys.size(), expected.size());
  for (int n = 0; n < 20500; ++n) EXPECT_EQ(keys.contains(key(n)), expected.count(key(n)) == 1) << n;
  EXPECT_FALSE(keys.insert(key(19999)));
}

TEST(KeySet, EmptyLongAndNearKeysAreTheirOwn) {
  KeySet keys;
  EXPECT_FALSE(keys.contains(""));
  EXPECT_FALSE(keys.erase("A"));
  const std::string longKey(3 * 1024 * 1024, 'K');  // longer than a block
  for (const std::string& k : {std::string(), std::string("A"), std::string("A "), longKey, std::string("B")})
    EXPECT_TRUE(keys.insert(k)) << k.size();
  EXPECT_TRUE(keys.contains(""));
  EXPECT_TRUE(keys.contains(longKey));
  EXPECT_FALSE(keys.contains(longKey.substr(1)));
  EXPECT_FALSE(keys.contains("a"));
  EXPECT_TRUE(keys.contains("B"));  // stored after the long key's own block
  keys.reserve(100000);  // rehashing keeps every key
  for (const char* k : {"", "A", "A ", "B"}) EXPECT_TRUE(keys.contains(k)) << k;
  EXPECT_TRUE(keys.erase("A"));
  EXPECT_FALSE(keys.contains("A"));
  EXPECT_TRUE(keys.contains("A "));
  EXPECT_EQ(keys.size(), 4u);
}

}  // namespace
