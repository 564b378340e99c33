// The built-in parser-map bodies and the one emitter that expands them.
//
// Every body is kept as data: a text resource written in a small template
// language, so that a body can be read line by line against the map it
// produces. The emitter walks the resource with the answers of one
// generation run and returns the map's lines.
//
// The template language, one resource line at a time (leading blanks are
// ignored, so blocks may be indented; a blank resource line is ignored):
//
//   text                 written as a map line, placeholders filled
//   @blank               writes an empty map line
//   @includetext         writes the service-line include text, when there
//                        is one, as one line with every "&" replaced by the
//                        number of the enclosing @for k
//   @# text              a note for the reader; writes nothing
//   @option 1 3          the block applies when the version option is one of
//   @else                the listed numbers (0 = none chosen); @else holds
//   @end                 the lines for every other option, 0 included
//   @if Answer           the block applies when the yes/no answer is Yes
//   @if Answer = 1       ... or when the count answer equals the number
//   @else / @end         (as for @option)
//   @q 1=BF 2=ABF:BF     sets {q} for the listed options; any other option
//                        (0 included) keeps the value set before
//   @for n 1 12          writes the block once for each number in turn;
//   @for k 1 Answer      the upper bound is a number or a count answer
//   @end                 (none when it is below the lower bound)
//
// Placeholders in text lines:
//   {q}       the qualifier set last by @q (empty at the start of a body)
//   {n} {k}   the number of the enclosing @for of that letter, no leading zero
//   {nn} {kk} the same in at least two digits ("01" to "09", then "10", "100")
//
// Repeated groups follow one naming rule in the bodies: a count of 1 writes
// the plain names, any other count writes each name once per repeat with
// "_{k}" appended. The rule is spelt out in each body (@if Count = 1, @else,
// @for k 1 Count) rather than applied by the emitter, because the plain and
// the repeated forms of a group differ in more than the suffix (an
// occurrence column, a one- or two-digit family number).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The transactions of the generator's chooser.
enum class TransactionIndex {
  Exit = 0,
  Institutional837 = 1,
  Remittance835 = 2,
  ClaimStatusInquiry276 = 3,
  ClaimStatusResponse277 = 4,
  EligibilityInquiry270 = 5,
  EligibilityResponse271 = 6,
  ReviewRequest278 = 7,
  ReviewResponse278 = 8,
  Enrollment834 = 9,
  Professional837 = 10,
  Dental837 = 11,
  PaymentOrder820 = 12,
};

// Which X12 version a map is written for; None when the chooser was closed.
enum class VersionOption {
  None = 0,
  Version4010 = 1,
  Version5010 = 2,
  TransactionBased = 3,
};

// The answers of one generation run, read by the bodies. Defaults are the
// values a body sees when its question is not asked.
struct MapGenerationAnswers {
  TransactionIndex transaction = TransactionIndex::Exit;
  VersionOption version = VersionOption::None;
  int serviceLineCount = 10;
  std::string includeText;  // service-line include file text
  bool includeBillingProvider = false;
  bool billingProviderAtBatchLevel = false;
  bool includeSubscriber = false;
  bool includePatient = false;
  bool includeCoverage = false;
  bool includeServiceProvider = false;
  bool includeProviderAdjustments = false;
  int providerAdjustmentCount = 0;
  int otherDiagnosisCount = 1;
  int otherProcedureCount = 1;
  int occurrenceSpanCount = 1;
  int occurrenceCodeCount = 1;
  int valueCodeCount = 1;
  int conditionCodeCount = 1;
  int treatmentCodeCount = 1;
  int admittingDiagnosisCount = 1;
  int visitReasonCount = 1;
  int messageCount = 1;
};

// The result of expanding a body: its lines (without line ends), or an
// error naming the resource line that could not be read.
struct MapTemplateExpansion {
  std::vector<std::string> lines;
  std::string error;  // empty when the body expanded

  bool ok() const { return error.empty(); }
};

// The same expansion written straight as a map's text: every line followed
// by CR LF, byte for byte what mapTemplateText makes of the expansion's
// lines, without a text of its own per line. Empty text on an error.
struct MapTemplateText {
  std::string text;
  std::string error;  // empty when the body expanded

  bool ok() const { return error.empty(); }
};

// Expands a body written in the template language with the given answers.
MapTemplateExpansion expandMapTemplate(std::string_view body, const MapGenerationAnswers& answers);
// The same, as a map's text.
MapTemplateText expandMapTemplateText(std::string_view body, const MapGenerationAnswers& answers);

// Every "&" of the text replaced by the line number (decimal, no leading
// zeros): the include text of one service line.
std::string substituteLineNumber(long lineNumber, const std::string& text);

// The lines joined as a map's text: every line followed by CR LF.
std::string mapTemplateText(const std::vector<std::string>& lines);

// The built-in bodies, one per transaction.
class MapTemplateCatalogue {
 public:
  // The body resource of a transaction; empty for Exit and for a
  // transaction without a body.
  static std::string_view body(TransactionIndex transaction);
  // The 832 catalogue body of the supply-chain industry, which has no
  // transaction in the chooser.
  static std::string_view supplyChainBody();
  // The body of answers.transaction expanded with the answers.
  static MapTemplateExpansion expand(const MapGenerationAnswers& answers);
  // The same, as a map's text.
  static MapTemplateText expandText(const MapGenerationAnswers& answers);
};

}  // namespace qv
