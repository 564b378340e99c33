// CSV and XML back into X12 through the conversion runner, as a user runs
// "CSV,X12" or "XML,X12": the input is the source file, converted with the
// hand-made map of the tests (templates for an 837P interchange), as it is
// or with service lines (ML) as the input's last byte picks. Two targets
// from this file:
// QV_FUZZ_CSV_TO_X12 and QV_FUZZ_XML_TO_X12.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "base/state.h"
#include "parse/run/conversion_runner.h"
#include "parse/run/runner.h"
#include "x12/envelope.h"

namespace {

#if defined(QV_FUZZ_CSV_TO_X12)
constexpr const char* kType = "CSV,X12";
constexpr const char* kSource = "in.csv";
#else
constexpr const char* kType = "XML,X12";
constexpr const char* kSource = "in.xml";
#endif

std::tm fixedClock() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mday = 1;
  return t;
}

// Whatever the source held, a file that was written is whole interchanges:
// a well-formed ISA (its values cut or padded, separators cleaned), SE01
// counting its set, and SE02/GE02/IEA02 matching ST02/GS06/ISA13. A source
// the conversion refuses leaves no file.
// The destination may name a folder; the output is then the source's name
// with the X12 extension inside it.
void checkWrittenInterchange(const std::filesystem::path& destination) {
  std::error_code ec;
  if (std::filesystem::is_directory(destination, ec)) {
    for (const auto& entry : std::filesystem::directory_iterator(destination, ec))
      if (entry.is_regular_file()) checkWrittenInterchange(entry.path());
    return;
  }
  std::ifstream in(destination, std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return;
  qvfuzz::requireInterchange(bytes, destination.filename().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::quietUi();
  qv::setEnvelopeClock(fixedClock);
  std::error_code ec;
  std::filesystem::copy_file(qvfuzz::fixtureFolder("parse/reverse") / "claims.cfg",
                             qvfuzz::templateFolder() / "claims.cfg", ec);
  qvfuzz::resetWorkFolder(true);
  return 0;
}

namespace {

// Everything a run left is removed; the map, which no run writes, stays
// (copied once, not for every input).
void removeRunOutputs() {
  const std::filesystem::path& folder = qvfuzz::workFolder();
  std::filesystem::current_path(folder);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().filename() != "claims.cfg") std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  removeRunOutputs();
  qv::state() = qv::ProgramState{};
  qvfuzz::writeBytes(kSource, qvfuzz::asText(data, size));
  // The input's last byte picks the run: as it is (with the map log, which
  // reads every line of the map), or with service lines.
  const bool serviceLines = size > 0 && (data[size - 1] & 1) != 0;
  const char* options = serviceLines ? "map=claims.cfg,ml,ow,cr" : "map=claims.cfg,ow,maplog";
  (void)qv::runRequest({qv::RunKind::Conversion, qv::requestTexts(kType, kSource, "out.x12", options), ".", ".",
                        qv::RunnerMode::WithoutDialog, std::string(), "V7K2P612"});
  checkWrittenInterchange("out.x12");
  return 0;
}
