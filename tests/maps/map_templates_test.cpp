/*
 * Checks the map template language through expandMapTemplate, expandMapTemplateText and
 * mapTemplateText. Each case feeds a template body and a MapGenerationAnswers value to both
 * expansion entry points. The expanded lines must match exactly, and the text form must equal
 * mapTemplateText of those lines, so the two entry points are held to one result. The answers
 * steer the directives: @option follows the version option, @if follows yes/no and count answers,
 * and @for bounds follow counts. Malformed bodies must give the same line-numbered error from both
 * entry points and no output at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maps/map_templates.h"

namespace {

using Lines = std::vector<std::string>;

// Builds default answers with only the version option changed, so each case tests @option and @q
// without depending on other answers.
qv::MapGenerationAnswers withOption(qv::VersionOption option) {
  qv::MapGenerationAnswers a;
  a.version = option;
  return a;
}

}  // namespace

// ---------------------------------------------------------------------------
// The template language on small bodies

TEST(MapTemplateLanguage, ExpandsEachDirective) {
  using V = qv::VersionOption;
  // Answers for the Yes branches. Patient is included, coverage stays at its default, which the
  // nested case shows takes the @else branch, and there are three other diagnoses. So
  // OtherDiagnosisCount = 1 is false and the @for k repeat runs three times.
  qv::MapGenerationAnswers yes = withOption(V::Version5010);
  yes.includePatient = true;
  yes.otherDiagnosisCount = 3;

  // One row per directive: what names the case in failure output, body is the template, answers
  // drive its choices and expected lists the output lines in order.
  struct Case {
    const char* what;
    const char* body;
    qv::MapGenerationAnswers answers;
    Lines expected;
  } cases[] = {
      {"plain text, indented, blank resource lines skipped, @blank and notes",
       "A=1\n\n   B=2\r\n@# a note\n@blank\nC\n", withOption(V::Version4010), {"A=1", "B=2", "", "C"}},
      {"option branch taken", "@option 1\nV=4010\n@end\n@option 2\nV=5010\n@end\n", withOption(V::Version5010),
       {"V=5010"}},
      {"option list", "@option 2 3\nX\n@else\nY\n@end\n", withOption(V::TransactionBased), {"X"}},
      {"option 0 takes only @else", "@option 1\nA\n@end\n@option 2 3\nB\n@else\nC\n@end\n", withOption(V::None),
       {"C"}},
      {"yes/no answer Yes", "@if IncludePatient\nPAT\n@else\nNOPAT\n@end\n", yes, {"PAT"}},
      {"yes/no answer No", "@if IncludePatient\nPAT\n@else\nNOPAT\n@end\n", withOption(V::Version5010),
       {"NOPAT"}},
      {"nested answers", "@if IncludePatient\n @if IncludeCoverage\n  C\n @else\n  P\n @end\n@end\n", yes, {"P"}},
      {"count comparison", "@if OtherDiagnosisCount = 1\nONE\n@else\nMANY\n@end\n", yes, {"MANY"}},
      {"qualifier by option", "@q 1=BF 2=ABF:BF 3=ABF:BF\nHI,{q},{q}\n", withOption(V::Version5010),
       {"HI,ABF:BF,ABF:BF"}},
      {"qualifier sticks when the option sets none", "@q 1=BR 2=BBR:BR 3=BR\n@q 1=BI\nHI,{q}\n",
       withOption(V::Version5010), {"HI,BBR:BR"}},
      {"qualifier empty at start with option 0", "@q 1=BF 2=ABF\nHI,{q},\n", withOption(V::None), {"HI,,"}},
      {"numbered family", "@for n 1 3\nDX{nn},{n}\n@end\n", withOption(V::Version4010),
       {"DX01,1", "DX02,2", "DX03,3"}},
      {"several lines per number, written in turn", "@for n 1 2\nA{n}\nB{nn}\n@end\n", withOption(V::Version4010),
       {"A1", "B01", "A2", "B02"}},
      {"repeat of a family by count", "@for k 1 OtherDiagnosisCount\n@for n 1 2\nDX{nn}_{k},{k}\n@end\n@end\n", yes,
       {"DX01_1,1", "DX02_1,1", "DX01_2,2", "DX02_2,2", "DX01_3,3", "DX02_3,3"}},
      {"count 0 writes none", "A\n@for k 1 ServiceLineCount\nL{kk}\n@end\nB\n",
       [] {
         // Only serviceLineCount is set, so a zero count shows that the @for k body is skipped
         // while the lines A and B around it remain.
         qv::MapGenerationAnswers a;
         a.serviceLineCount = 0;
         return a;
       }(),
       {"A", "B"}},
      {"negative count writes none", "@for k 1 ServiceLineCount\nL{kk}\n@end\n",
       [] {
         // A negative upper bound also writes nothing; it neither counts down nor reports an
         // error.
         qv::MapGenerationAnswers a;
         a.serviceLineCount = -4;
         return a;
       }(),
       {}},
      {"include text per repeat, & replaced by k", "@for k 1 2\nL{k}\n@includetext\n@end\n",
       [] {
         // Every & in includeText is replaced by the current k, so @includetext after L{k} yields
         // REF,1,1 and then REF,2,2.
         qv::MapGenerationAnswers a;
         a.includeText = "REF,&,&";
         return a;
       }(),
       {"L1", "REF,1,1", "L2", "REF,2,2"}},
      {"no include text writes no line", "@for k 1 2\nL{k}\n@includetext\n@end\n", withOption(V::Version4010),
       {"L1", "L2"}},
      {"text kept as written, & and $ and %", "SEGMENT=1,HL,&HL,,20,0\nSEGMENT=2,HI:$DRG,%ABK;$DX\n",
       withOption(V::Version4010), {"SEGMENT=1,HL,&HL,,20,0", "SEGMENT=2,HI:$DRG,%ABK;$DX"}},
  };
  // Each case is checked three ways: no error, the exact lines, and the text form built directly,
  // which must equal the lines joined by mapTemplateText.
  for (const Case& c : cases) {
    qv::MapTemplateExpansion e = qv::expandMapTemplate(c.body, c.answers);
    EXPECT_TRUE(e.ok()) << c.what << ": " << e.error;
    EXPECT_EQ(e.lines, c.expected) << c.what;
    EXPECT_EQ(qv::expandMapTemplateText(c.body, c.answers).text, qv::mapTemplateText(c.expected)) << c.what;
  }
}

// {kk} pads to two digits but never cuts. 1 gives 01, 9 gives 09, 10 stays 10, and the last line
// (k = 100) gives IREV100.
TEST(MapTemplateLanguage, ServiceLineNumbersGrowPastTwoDigits) {
  qv::MapGenerationAnswers a;
  a.serviceLineCount = 100;
  qv::MapTemplateExpansion e = qv::expandMapTemplate("@for k 1 ServiceLineCount\nIREV{kk},SV2,{k}\n@end\n", a);
  ASSERT_TRUE(e.ok()) << e.error;
  ASSERT_EQ(e.lines.size(), 100u);
  EXPECT_EQ(e.lines[0], "IREV01,SV2,1");
  EXPECT_EQ(e.lines[8], "IREV09,SV2,9");
  EXPECT_EQ(e.lines[9], "IREV10,SV2,10");
  EXPECT_EQ(e.lines[99], "IREV100,SV2,100");
}

TEST(MapTemplateLanguage, MistakesInABodyAreReportedWithTheirLine) {
  struct Case {
    const char* body;
    const char* error;
  } cases[] = {
      {"A\n@if IncludePatient\nB\n", "template line 2: block without @end"},
      {"A\n@end\n", "template line 2: @end without a block: @end"},
      {"@for n 1 2\n@else\n@end\n", "template line 2: @else outside an @option or @if block: @else"},
      {"@if IncludePatient\n@else\n@else\n@end\n", "template line 3: @else outside an @option or @if block: @else"},
      {"@if IncludePatiant\n@end\n", "template line 1: unknown yes/no answer: @if IncludePatiant"},
      {"@if OtherDxCount = 1\n@end\n", "template line 1: unknown count answer: @if OtherDxCount = 1"},
      {"@option 4\n@end\n", "template line 1: an option is 0, 1, 2 or 3: @option 4"},
      {"@q BF\n", "template line 1: a qualifier is set as option=value: @q BF"},
      {"@for j 1 2\n@end\n", "template line 1: a repeat counts with n or k: @for j 1 2"},
      {"@for n 1 Lines\n@end\n", "template line 1: the upper bound is a number or a count answer: @for n 1 Lines"},
      {"@include X\n", "template line 1: unknown directive: @include X"},
      {"X{m}\n", "template line 1: unknown placeholder: X{m}"},
      {"X{nn}\n", "template line 1: {nn} outside its @for: X{nn}"},
      {"A\n@includetext\n", "template line 2: @includetext outside a @for k"},
  };
  // includeText is set so the @includetext case can fail only for lying outside a @for k, not for
  // a lack of text.
  qv::MapGenerationAnswers withInclude;
  withInclude.includeText = "REF,&";
  for (const auto& c : cases) {
    // Both forms must report the same error and return no lines or text, not even the lines
    // expanded before the fault.
    qv::MapTemplateExpansion e = qv::expandMapTemplate(c.body, withInclude);
    EXPECT_EQ(e.error, c.error) << c.body;
    EXPECT_TRUE(e.lines.empty()) << c.body;
    qv::MapTemplateText t = qv::expandMapTemplateText(c.body, withInclude);
    EXPECT_EQ(t.error, c.error) << c.body;
    EXPECT_TRUE(t.text.empty()) << c.body;
  }
}

// Every line gets CR LF, including an empty first line and the last line. An empty list gives
// empty text rather than a lone line end.
TEST(MapTemplateLanguage, TextEndsEveryLineWithCrLf) {
  EXPECT_EQ(qv::mapTemplateText({"", "A", "B"}), "\r\nA\r\nB\r\n");
  EXPECT_EQ(qv::mapTemplateText({}), "");
}
