// Code-list CSV files (published code texts): parsed from bytes, and read
// from the code-list folder by the lookups the listings make.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "codelists/adjustment_codes.h"
#include "codelists/code_text_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
  const std::string_view bytes = qvfuzz::asText(data, size);
  // The file reader drops a final 0x1A (end-of-file mark) before parsing.
  std::string_view content = bytes;
  if (!content.empty() && content.back() == '\x1A') content.remove_suffix(1);
  const qv::ParsedCodeTexts parsed = qv::parseCodeTextCsv(content);

  qvfuzz::resetWorkFolder();
  qvfuzz::writeBytes("carc.csv", bytes);
  qvfuzz::writeBytes("RARC.CSV", bytes);  // found ignoring case
  qv::setCodeListFolder(qvfuzz::workFolder());
  const qv::CodeTextFileStatus status = qv::codeTextFileStatus(qv::kReasonCodeFile);
  if (!status.loaded || status.entries != parsed.texts.size()) std::abort();
  std::size_t looked = 0;
  for (const auto& [code, text] : parsed.texts) {
    if (qv::publishedCodeText(qv::kReasonCodeFile, code) != text) std::abort();
    (void)qv::claimAdjustmentReasonText(code);
    (void)qv::remittanceRemarkText(code);
    if (++looked == 16) break;
  }
  (void)qv::claimAdjustmentReasonText("45");
  return 0;
}
