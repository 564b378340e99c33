// The file tools over fuzzed files. Four targets from this file (the macro
// picks one):
//   QV_FUZZ_HL7          the HL7 viewer's reader: the segments of the bytes
//                        cut whole and in blocks alike (a block boundary
//                        changes nothing), no line end or control byte in a
//                        segment, a field list that rebuilds the segment,
//                        and the file load equal to the bytes' cut;
//   QV_FUZZ_DEIDENTIFY   the de-identifier's copy: the source byte for byte,
//                        each kept or masked (digit to 0, upper to X, lower
//                        to x), only blanks and line breaks after the last
//                        segment left off;
//   QV_FUZZ_COMPARE      the file compare: a file against itself finds
//                        nothing; against another, the report is a line for
//                        each finding and there is a state for each
//                        position;
//   QV_FUZZ_FILE_INFO    file information: the control characters found are
//                        the file's bytes below 32 at their positions, the
//                        report one line each, and the amounts read back.
// The input is cut at "\n#--\n": the file, and for the compare the second
// file (for the HL7 cut the first byte also sets the block size).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/files/files.h"
#include "tools/deidentifier.h"
#include "tools/file_compare.h"
#include "tools/file_info.h"
#include "tools/hl7_viewer.h"

namespace {

namespace fs = std::filesystem;

// The bytes of a file as they are on disk (a final 0x1A included: a copy
// ending in one keeps it).
[[maybe_unused]] std::string readBack(const fs::path& file) {
  std::string bytes;
  std::error_code ec;
  qv::readWholeFile(file, bytes, ec, false);
  return bytes;
}

[[maybe_unused]] std::size_t countLines(std::string_view text) {
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string_view::npos; at += 2) ++lines;
  return lines;
}

#if defined(QV_FUZZ_HL7)

bool sameSegments(const qv::Hl7Message& a, const qv::Hl7Message& b) {
  if (a.segmentCount() != b.segmentCount()) return false;
  for (std::size_t i = 0; i < a.segmentCount(); ++i)
    if (a.segment(i) != b.segment(i)) return false;
  return true;
}

void fuzzInput(std::string_view input) {
  const std::size_t block = input.empty() ? 1 : 1 + static_cast<unsigned char>(input[0]) % 17;
  const qv::Hl7Message whole = qv::hl7MessageFromBytes(input);
  qv::Hl7SegmentCutter cutter;
  for (std::size_t at = 0; at < input.size(); at += block) cutter.add(input.substr(at, block));
  if (!sameSegments(whole, cutter.finish())) std::abort();

  const std::size_t segments = whole.segmentCount();
  const qv::Hl7Delimiters delimiters = segments ? qv::readHl7Delimiters(whole.segment(0)) : qv::Hl7Delimiters{};
  (void)qv::hl7DelimiterLines(delimiters);
  for (int n = 0; n <= 6 && segments; ++n) (void)qv::hl7DelimiterText(whole.segment(0), n);
  for (std::size_t i = 0; i < segments && i < 64; ++i) {
    const std::string_view segment = whole.segment(i);
    // Blank lines are dropped and line ends and control bytes never kept.
    if (segment.empty()) std::abort();
    for (char c : segment)
      if (static_cast<unsigned char>(c) < 32) std::abort();
    (void)qv::hl7MessageLine(i + 1, segment);
    (void)qv::hl7SegmentTypeText(segment, delimiters.field);
    (void)qv::hl7SegmentName(qv::hl7SegmentId(segment, delimiters.field));
    const std::vector<qv::Hl7Field> fields = qv::hl7SegmentFields(segment, delimiters.field);
    for (const qv::Hl7Field& field : fields) (void)qv::hl7FieldLine(field);
    // Outside MSH (whose field 1 is the separator itself) the fields joined
    // by the separator are the segment again.
    const std::string_view id = qv::hl7SegmentId(segment, delimiters.field);
    const bool msh = id.size() >= 3 && (id[0] | 0x20) == 'm' && (id[1] | 0x20) == 's' && (id[2] | 0x20) == 'h';
    if (!msh) {
      std::string joined;
      for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f) joined += delimiters.field;
        joined += fields[f].value;
      }
      if (joined != segment) std::abort();
      if (fields.size() != static_cast<std::size_t>(qv::hl7SeparatorCount(segment, delimiters.field)) + 1)
        std::abort();
    }
  }

  qvfuzz::resetWorkFolder();
  qvfuzz::writeBytes("in.hl7", input);
  (void)qv::checkHl7File("in.hl7");
  const std::shared_ptr<const qv::Hl7Message> loaded = qv::loadHl7Message("in.hl7");
  if (!loaded || !sameSegments(*loaded, whole)) std::abort();
}

#elif defined(QV_FUZZ_DEIDENTIFY)

char masked(char c) {
  if (c >= '0' && c <= '9') return '0';
  if (c >= 'A' && c <= 'Z') return 'X';
  if (c >= 'a' && c <= 'z') return 'x';
  return c;
}

void fuzzInput(std::string_view input) {
  const std::string text = qv::maskText(input);
  if (text.size() != input.size()) std::abort();
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != masked(input[i])) std::abort();

  qvfuzz::resetWorkFolder();
  qvfuzz::writeBytes("in.x12", input);
  const qv::DeidentifyResult result = qv::deidentifyFile("in.x12");
  if (!result.written) {
    if (fs::exists(qv::deidentifiedCopyName("in.x12"))) std::abort();  // no half copy
    return;
  }
  // The copy is the source byte for byte, kept or masked (a date keeps its
  // year and becomes the first of January, so a digit may become any digit);
  // only line breaks and blanks after the last segment may be left off.
  const std::string copy = readBack(result.copy);
  if (copy.size() > input.size()) std::abort();
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i < copy.size(); ++i)
    if (copy[i] != input[i] && copy[i] != masked(input[i]) && !(isDigit(input[i]) && isDigit(copy[i])))
      std::abort();
  for (std::size_t i = copy.size(); i < input.size(); ++i)
    if (input[i] != '\r' && input[i] != '\n' && input[i] != ' ' && input[i] != '\t') std::abort();
}

#elif defined(QV_FUZZ_COMPARE)

void fuzzInput(std::string_view input) {
  const std::vector<std::string_view> parts = qvfuzz::splitParts(input, 2);
  qvfuzz::resetWorkFolder();
  qvfuzz::writeBytes("a.x12", parts[0]);
  qvfuzz::writeBytes("b.x12", parts[1]);

  const qv::CompareResult self = qv::compareFiles("a.x12", "a.x12");
  if (!self.findings.empty()) std::abort();
  for (qv::PositionState state : self.states)
    if (state != qv::PositionState::Match) std::abort();

  const qv::CompareResult other = qv::compareFiles("a.x12", "b.x12");
  if (!other.base || !other.compared) return;
  if (other.states.size() != std::min(other.base->size(), other.compared->size())) std::abort();
  // The report is the findings' lines in order (a value in a line may
  // itself hold a line break).
  std::string lines;
  for (const qv::CompareFinding& finding : other.findings) lines += other.findingLine(finding) + "\r\n";
  if (qv::compareReport(other) != lines) std::abort();
  for (std::size_t p = 0; p < other.states.size() && p < 16; ++p) (void)qv::comparisonLines(other, p);
}

#elif defined(QV_FUZZ_FILE_INFO)

void fuzzInput(std::string_view input) {
  qvfuzz::resetWorkFolder();
  qvfuzz::writeBytes("in.x12", input);
  const qv::FileInformation info = qv::readFileInformation("in.x12");
  std::size_t expected = 0;
  for (char c : input)
    if (static_cast<unsigned char>(c) < 32) ++expected;
  if (info.controlChars.size() != expected) std::abort();
  for (std::size_t i = 0; i < info.controlChars.size(); ++i) {
    const std::uint64_t at = info.controlPosition(i);
    if (at >= input.size() || (i > 0 && at <= info.controlPosition(i - 1))) std::abort();
    if (static_cast<unsigned char>(input[at]) != info.controlCode(i)) std::abort();
  }
  if (countLines(qv::controlCharReport(info)) != info.controlChars.size()) std::abort();
  if (info.claims < 0 || info.remittances < 0 || info.serviceLines < 0) std::abort();

  // An amount written and read back is the same amount.
  const std::int64_t cents = qv::leadingAmountCents(input.substr(0, 24));
  if (qv::leadingAmountCents(qv::formatCents(cents)) != cents) std::abort();
}

#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
  fuzzInput(qvfuzz::asText(data, size));
  return 0;
}
