// The map generator's template expander with fuzzed answers: every built-in
// body expanded with any transaction, version, yes/no answers, counts (up
// to 119 of the 999 the questions allow) and any service-line include text.
// The generated map must read back as a map.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "fuzz_support.h"
#include "maps/map_templates.h"
#include "maps/parser_field_table.h"
#include "maps/parser_map.h"

namespace {

// Reads the answers from the front of the input, one or two bytes each.
class AnswerReader {
 public:
  explicit AnswerReader(std::string_view bytes) : bytes_(bytes) {}
  std::uint8_t byte() {
    if (bytes_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return b;
  }
  bool yes() { return byte() & 1; }
  // Mostly 0 to 3 (the bodies test a count against 0 and 1 and repeat its
  // block from 1), one count in 256 anything from 0 to 119. The questions
  // allow up to 999, but a count only repeats the same lines: past 100
  // (three-digit line numbers) a larger one reaches nothing new, and every
  // repeated block makes the map to read longer.
  int count() {
    const std::uint8_t b = byte();
    if (b != 0xFF) return b % 4;
    return byte() % 120;
  }
  std::string_view rest() const { return bytes_; }

 private:
  std::string_view bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
  AnswerReader read(qvfuzz::asText(data, size));
  qv::MapGenerationAnswers a;
  a.transaction = static_cast<qv::TransactionIndex>(1 + read.byte() % 12);
  a.version = static_cast<qv::VersionOption>(read.byte() % 4);
  a.serviceLineCount = read.count();
  a.includeBillingProvider = read.yes();
  a.billingProviderAtBatchLevel = read.yes();
  a.includeSubscriber = read.yes();
  a.includePatient = read.yes();
  a.includeCoverage = read.yes();
  a.includeServiceProvider = read.yes();
  a.includeProviderAdjustments = read.yes();
  a.providerAdjustmentCount = read.count();
  a.otherDiagnosisCount = read.count();
  a.otherProcedureCount = read.count();
  a.occurrenceSpanCount = read.count();
  a.occurrenceCodeCount = read.count();
  a.valueCodeCount = read.count();
  a.conditionCodeCount = read.count();
  a.treatmentCodeCount = read.count();
  a.admittingDiagnosisCount = read.count();
  a.visitReasonCount = read.count();
  a.messageCount = read.count();
  a.includeText = std::string(read.rest());

  // As the generator writes a map: the body expanded straight into text.
  qv::MapTemplateText expansion = qv::MapTemplateCatalogue::expandText(a);
  if (!expansion.ok()) std::abort();  // the built-in bodies always expand
  const qv::ParserMapResult map = qv::parseOwnedMap(std::move(expansion.text), "generated.cfg");
  if (!map.ok()) std::abort();
  (void)qv::mapRunErrors(map.map, "generated.cfg");
  (void)qv::placeMapFields(map.map);
  return 0;
}
