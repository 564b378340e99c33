/*
 * Tests the tag and text-file helpers. It covers pulling the contents out of <TAG>…</TAG> pairs
 * (joined, by occurrence and counted), wrapping text in a tag, finding an element declaration, and
 * decoding percent and entity forms. It also covers writing text files in create, append or
 * read-only mode, and splitting raw bytes into lines with control bytes removed.
 */
#include <gtest/gtest.h>

#include "base/entry_points.h"
#include "base/tags.h"
#include "base/textfile.h"
#include "test_support.h"

namespace fs = std::filesystem;

TEST(TagPairs, JoinedContents) {
  struct Case {
    std::string text, tag, expected;
  } cases[] = {
      {"<NAME>AB</NAME>x<NAME>CD</NAME>", "NAME", "ABCD"},
      {"<NAME>AB</NAME>x<NAME>CD</NAME>", "name", "ABCD"},
      {"<name>Ab</Name>", "NAME", "Ab"},           // tags in any case, contents keep theirs
      {"out<A>in", "A", "in"},                      // left open: collects to the end
      {"<A>1<A>2</A>", "A", "1<A>2"},              // a second opening tag is text
      {"<AB>x</AB><A>y</A>", "A", "y"},
      {"no tags", "A", ""},
      {"<A ID=1>x</A>", "A", ""},                  // attributes are not recognised
      {"<A></A>", "A", ""},
  };
  // Tags must match exactly apart from case: <AB> does not open A, and a tag with attributes is
  // not recognised; contents are joined with nothing between them.
  for (const auto& c : cases) EXPECT_EQ(qv::JXL_0001A(c.text, c.tag), c.expected) << c.text;
}

TEST(TagPairs, NthOccurrenceAndCounts) {
  const std::string two = "<N>a</N><n>b</n>";
  struct Case {
    std::string text;
    long n;
    std::string expected;
  } cases[] = {
      {two, 1, "a"}, {two, 2, "b"}, {two, 3, ""}, {"<N>a</N>", 2, ""},
      {"<N>a</N><N>open", 2, "open"}, {"<N>a</N><N>open", 3, "open"},
  };
  // Occurrences count from 1; past the last pair the result is empty, except that a final tag left
  // open is returned for any n beyond the closed pairs.
  for (const auto& c : cases) EXPECT_EQ(qv::JXL_0001H(c.text, "N", c.n), c.expected) << c.text << " " << c.n;

  EXPECT_EQ(qv::JXL_0001G(two, "n"), 2u);
  EXPECT_EQ(qv::JXL_0001G("<N>open <N>x</N>", "N"), 1u);  // only closing tags count
  // Wrapping upper-cases the tag name and leaves the text as it is, & included.
  EXPECT_EQ(qv::JXL_0001B("Smith & Co", "name"), "<NAME>Smith & Co</NAME>");
}

TEST(TagPairs, ElementDeclaration) {
  // The declaration matches in any case, but the result is 1 only when it starts after the second
  // character; at the first or second it is 0, and CLAIMS does not count as CLAIM.
  EXPECT_EQ(qv::JXL_0001C("<!DOCTYPE x [<!element claim (#pcdata)>]", "CLAIM"), 1);
  EXPECT_EQ(qv::JXL_0001C("<!ELEMENT CLAIM (#PCDATA)>", "CLAIM"), 0);    // at the first character
  EXPECT_EQ(qv::JXL_0001C(" <!ELEMENT CLAIM (#PCDATA)>", "CLAIM"), 0);   // at the second
  EXPECT_EQ(qv::JXL_0001C("  <!ELEMENT CLAIM (#PCDATA)>", "CLAIM"), 1);
  EXPECT_EQ(qv::JXL_0001C("  <!ELEMENT CLAIMS (#PCDATA)>", "CLAIM"), 0);
}

TEST(TagPairs, EscapedText) {
  // Only the upper-case %3C and %3E forms are decoded; the lower-case %3c is left as it is.
  EXPECT_EQ(qv::JXL_0001I("%3Cb%3E %3c"), "<b> %3c");
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"a&LT;BR&GT;b", "a<BR>b"},   {"&amp;gt;", "&GT;"}, {"&AMP;LT;", "&LT;"},
      {"x &gt; y &lt; z", "x > y < z"}, {";GT;;lt;", "&gt;&lt;"}, {"plain;", "plain;"},
      {"ends with &", "ends with &"}, {"z", "z"},
  };
  // Entity names match in any case and &amp; is decoded once, so &amp;gt; ends as &GT; and not as
  // >; a ;GT; form comes out as &gt;, and a trailing & or ; alone is kept.
  for (const auto& c : cases) EXPECT_EQ(qv::JXL_0001J(c.text), c.expected) << c.text;
}

TEST(TextFiles, CreateAndAppend) {
  qvtest::TempDir dir;
  const fs::path file = dir / "out.txt";
  qvtest::writeFile(file, "old contents");
  // Create empties the existing file and writes none of the text passed to it.
  qv::JXL_0001E("ignored", file, qv::TextFileWrite::Create);
  EXPECT_EQ(qvtest::readFile(file), "");
  qv::JXL_0001E("one\r\n", file, qv::TextFileWrite::Append);
  qv::JXL_0001F("two", file, qv::TextFileWrite::Append);
  qv::JXL_0001D("three", 0, file, qv::TextFileWrite::Append);
  // Each append adds exactly the text it is given and no line end of its own, so the three writes
  // join as one, CR LF, then twothree.
  EXPECT_EQ(qvtest::readFile(file), "one\r\ntwothree");

  qv::JXL_0001E("text", dir / "absent.txt", qv::TextFileWrite::Append);  // an absent file receives nothing
  EXPECT_FALSE(fs::exists(dir / "absent.txt"));
  qv::JXL_0001F("", dir / "absent.txt", qv::TextFileWrite::CreateReadOnly);  // only Create and Append here
  EXPECT_FALSE(fs::exists(dir / "absent.txt"));
  // CreateReadOnly creates the file and clears the owner's write permission.
  qv::JXL_0001E("", dir / "ro.txt", qv::TextFileWrite::CreateReadOnly);
  EXPECT_TRUE(fs::exists(dir / "ro.txt"));
  EXPECT_EQ(fs::status(dir / "ro.txt").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST(TextFiles, LineLoader) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n\x1a", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "b"}},
      {"a\x1a" "b", {"a", "b"}},
      {"K=\tV\x01", {"K=V"}},
  };
  // Lines break at CR LF, LF or CR alone, and LF followed by CR counts as one break. An
  // end-of-file byte ends a line, and a trailing one adds no line. TAB and other control bytes are
  // dropped from the text.
  for (const auto& c : cases) EXPECT_EQ(qv::loadTextLines(c.bytes), c.lines);

  qvtest::TempDir dir;
  std::vector<std::string> records;
  // A missing file gives an empty error text and leaves the records empty.
  EXPECT_EQ(qv::JXL_0026(dir / "missing.ini", 1, records), "");
  EXPECT_TRUE(records.empty());

  const fs::path file = dir / "v7.ini";
  // The loader keeps 80 of the 100 x's and drops the TAB. The TAB is reported at position 103, its
  // offset counted from zero after 100 x's, CR LF and A, in a message whose line breaks are LF
  // then CR.
  qvtest::writeFile(file, std::string(100, 'x') + "\r\nA\tB\r\n");
  EXPECT_EQ(qv::JXL_0026(file, 1, records),
            "Cfile <ERROR> FC-Fread Control Character #         9\n\rPosition :        103\n\rFile : " +
                file.string() + "\n\r6 Control :          1");
  EXPECT_EQ(records, (std::vector<std::string>{std::string(80, 'x'), "AB"}));
}
