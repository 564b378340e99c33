#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "platform/files/folder_lookup.h"
#include "test_support.h"

namespace fs = std::filesystem;

TEST(SplitLines, AcceptsEveryLineEnd) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\rc", {"a", "b", "c"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    auto got = qv::splitLines(c.text);
    std::vector<std::string> s(got.begin(), got.end());
    EXPECT_EQ(s, c.lines) << "text: " << c.text;
  }
}

TEST(WholeFiles, WriteReplacesAndReadDropsEofByte) {
  qvtest::TempDir t;
  std::error_code ec;
  auto p = t / "x.cfg";
  ASSERT_TRUE(qv::replaceFile(p, "old", ec));
  ASSERT_TRUE(qv::replaceFile(p, qv::wholeFileText({"A=1", "B=2"}), ec));
  EXPECT_EQ(qvtest::readFile(p), "A=1\r\nB=2\r\n\x1A");
  std::string text;
  ASSERT_TRUE(qv::readWholeFile(p, text, ec));
  EXPECT_EQ(text, "A=1\r\nB=2\r\n");
  // Only the replaced file is left: no temporary names.
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 1);
}

TEST(WholeFiles, MissingFileAndFolderAreErrors) {
  qvtest::TempDir t;
  std::string text;
  std::error_code ec;
  EXPECT_FALSE(qv::readWholeFile(t / "none.txt", text, ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(qv::readWholeFile(t.path(), text, ec));
  EXPECT_FALSE(qv::replaceFile(t / "no" / "dir.txt", "x", ec));
}

TEST(FindIgnoringCase, PrefersExactThenCaseFoldedThenGivenName) {
  qvtest::TempDir t;
  qvtest::writeFile(t / "V7.INI", "x");
  EXPECT_EQ(qv::findIgnoringCase(t.path(), "v7.ini"), t / "V7.INI");
  qvtest::writeFile(t / "v7.ini", "y");
  EXPECT_EQ(qv::findIgnoringCase(t.path(), "v7.ini"), t / "v7.ini");
  EXPECT_EQ(qv::findIgnoringCase(t.path(), "new.mru"), t / "new.mru");
}

// Several spellings of one name: the first in name order answers, whatever
// order the folder lists them in; one folder listing answers every name as
// a look-up of each name alone does.
TEST(FindIgnoringCase, OneListingAnswersEveryNameAsEachLookUpAlone) {
  qvtest::TempDir t;
  for (const char* name : {"v7.Ini", "V7.INI", "v7.iNI", "b.csv", "Maps/x.cfg"}) qvtest::writeFile(t / name, "x");
  const struct {
    const char* name;
    const char* found;
  } cases[] = {
      {"v7.ini", "V7.INI"}, {"v7.iNI", "v7.iNI"}, {"B.CSV", "b.csv"},
      {"MAPS", "Maps"},     {"none.x", "none.x"}, {"", ""},
  };
  qv::FolderLookup lookup(t.path());
  for (const auto& c : cases) {
    EXPECT_EQ(qv::findIgnoringCase(t.path(), c.name), t / c.found) << c.name;
    EXPECT_EQ(lookup.find(c.name), t / c.found) << c.name;
  }
}

// A folder whose listing takes several reads: a name spelled otherwise is
// found wherever it comes in the listing.
TEST(FindIgnoringCase, FindsNamesInAFolderListedInSeveralReads) {
  qvtest::TempDir t;
  const std::string stem(60, 'n');
  for (int i = 0; i < 600; ++i) qvtest::writeFile(t / (stem + std::to_string(i) + ".x12"), "x");
  for (int i : {0, 299, 599})
    EXPECT_EQ(qv::findIgnoringCase(t.path(), qv::toUpper(stem + std::to_string(i) + ".x12")),
              t / (stem + std::to_string(i) + ".x12"))
        << i;
}

TEST(ResolveUserPath, BackslashesAndCase) {
  qvtest::TempDir t;
  qvtest::writeFile(t / "Maps" / "X837P.CFG", "x");
  auto typed = t.path().string() + "\\maps\\x837p.cfg";
  EXPECT_EQ(qv::resolveUserPath(typed), t / "Maps" / "X837P.CFG");
}

// Each component is found in its folder's spelling whichever component is
// spelled otherwise; a name found nowhere keeps the spelling typed. The
// look-up that tells what it found says whether a file, a folder or nothing
// is there.
TEST(ResolveUserPath, EveryComponentFoundOrKeptAsTyped) {
  qvtest::TempDir t;
  qvtest::writeFile(t / "Maps" / "X837P.CFG", "x");
  qvtest::writeFile(t / "Maps" / "Old" / "a.cfg", "x");
  const struct {
    const char* typed;
    const char* found;
    char kind;  // 'f' file, 'd' folder, '-' nothing there
  } cases[] = {
      {"Maps/X837P.CFG", "Maps/X837P.CFG", 'f'},  {"Maps/x837p.cfg", "Maps/X837P.CFG", 'f'},
      {"MAPS/X837P.CFG", "Maps/X837P.CFG", 'f'},  {"Maps/new.cfg", "Maps/new.cfg", '-'},
      {"maps/new.cfg", "Maps/new.cfg", '-'},      {"none/x837p.cfg", "none/x837p.cfg", '-'},
      {"Maps/OLD/A.CFG", "Maps/Old/a.cfg", 'f'},  {"Maps/Old/none/a.cfg", "Maps/Old/none/a.cfg", '-'},
      {"Maps/../maps/x837p.cfg", "Maps/../Maps/X837P.CFG", 'f'},
      {"maps/old", "Maps/Old", 'd'},              {"Maps", "Maps", 'd'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(qv::resolveUserPath((t / c.typed).string()), t / c.found);
    const qv::ResolvedUserPath found = qv::resolveUserPathWithInfo((t / c.typed).string());
    EXPECT_EQ(found.path, t / c.found);
    EXPECT_EQ(found.exists, c.kind != '-');
    EXPECT_EQ(found.isRegularFile(), c.kind == 'f');
    EXPECT_EQ(found.isDirectory(), c.kind == 'd');
  }
}

TEST(KeyMatching, PrefixRuleAndCase) {
  EXPECT_TRUE(qv::matchesKey("MAPPATH=/x", "MAPPATH="));
  EXPECT_TRUE(qv::matchesKey("anything", ""));
  EXPECT_FALSE(qv::matchesKey("MAP", "MAPPATH"));
  EXPECT_EQ(qv::toUpper("aBc1é"), "ABC1é");
  EXPECT_TRUE(qv::equalsIgnoreCase("v7.Ini", "V7.INI"));
  EXPECT_EQ(qv::trimBlanks(" \ta b\t "), "a b");
}

// A name someone made a symbolic link (to a file of the user's, say) is
// never written through: a whole-file write replaces the link, an append
// is refused, and the file it pointed at keeps its bytes.
TEST(WholeFiles, NeverWriteThroughASymbolicLink) {
  qvtest::TempDir t;
  const auto victim = t / "victim.x12";
  struct Case {
    const char* name;
    bool replaced;  // the link becomes a file holding the bytes
  };
  for (const Case& c : {Case{"replace", true}, Case{"append", false}}) {
    SCOPED_TRACE(c.name);
    qvtest::writeFile(victim, "KEEP");
    const auto link = t / (std::string(c.name) + ".csv");
    fs::create_symlink(victim, link);
    std::error_code ec;
    const bool written = c.replaced ? qv::replaceFile(link, "NEW", ec) : qv::appendToFile(link, "NEW", ec);
    EXPECT_EQ(written, c.replaced) << ec.message();
    EXPECT_EQ(qvtest::readFile(victim), "KEEP");
    if (c.replaced) {
      EXPECT_FALSE(fs::is_symlink(link));
      EXPECT_EQ(qvtest::readFile(link), "NEW");
    } else {
      EXPECT_EQ(ec, std::errc::too_many_symbolic_link_levels);
    }
  }
}

// Renaming over a file needs only the folder's permission, and the superuser
// may write any file: a file whose mode gives no one write permission is
// kept by its mode bits alone, whoever runs the test. A link to a read-only
// file is replaced by a file of its own, as any link is.
TEST(WholeFiles, AReadOnlyFileIsNeverReplaced) {
  qvtest::TempDir t;
  struct Case {
    const char* name;
    fs::perms mode;
    bool replaced;
  };
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  for (const Case& c : {Case{"0444", readOnly, false}, Case{"0400", fs::perms::owner_read, false},
                        Case{"0644", readOnly | fs::perms::owner_write, true}}) {
    SCOPED_TRACE(c.name);
    const auto file = t / (std::string(c.name) + ".ini");
    qvtest::writeFile(file, "OLD");
    fs::permissions(file, c.mode);
    std::error_code ec;
    EXPECT_EQ(qv::replaceFile(file, "NEW", ec), c.replaced);
    EXPECT_EQ(qvtest::readFile(file), c.replaced ? "NEW" : "OLD");
    EXPECT_EQ(fs::status(file).permissions(), c.mode);
    if (!c.replaced) {
      EXPECT_EQ(ec, std::errc::permission_denied);
    }
  }
  const auto link = t / "link.ini";
  fs::create_symlink(t / "0444.ini", link);
  std::error_code ec;
  EXPECT_TRUE(qv::replaceFile(link, "NEW", ec)) << ec.message();
  EXPECT_EQ(qvtest::readFile(t / "0444.ini"), "OLD");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(t.path())) ++files;
  EXPECT_EQ(files, 4u) << "no temporary file left";
}
