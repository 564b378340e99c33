// The X12 writers with a fixed clock, over fuzzed input cut at "\n#--\n".
//
//   QV_FUZZ_WRITERS        an 837, then the [X12] settings text: the 276
//                          and 837 of "Create 276" and "Create 837", the
//                          MSH/PID message and the request's name fragment.
//   QV_FUZZ_REMIT_WRITERS  an 835, then the request's options (FILTER=),
//                          then the [X12] settings text: the filtered 835
//                          and the copy of each of the first claims.
//   QV_FUZZ_REMIT_FILES    the same input: the 835 listing's mode 113 (all
//                          claims to one file, and each claim to its own).
// The two 835 targets split one reading of the input so that each runs
// half the writers per input and reaches its own deeper.
//
// Properties: every output is "" or whole interchanges (ISA of 106 bytes,
// SE01 counts, SE02/GE02/IEA02 match ST02/GS06/ISA13); a settings value the
// writer refuses gives "" and an alert saying no file was written, and one
// it takes stands in its element (ISA06/ISA08 padded, ISA13 with zeros);
// the row copy of the file or of one claim equals the library's and is
// whole whenever the file is whole as the program reads it; the claims
// written by the filtered 835 and by mode 113 are exactly those the filter
// passes; the message holds one PID per claim.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "claims/user_fields.h"
#include "fuzz_support.h"
#if defined(QV_FUZZ_REMIT_WRITERS) || defined(QV_FUZZ_REMIT_FILES)
#include "listings/remits/remit_batch.h"
#include "listings/remits/remit_listing.h"
#include "remits/claim_filter.h"
#include "remits/remit_fields.h"
#include "writers/remittance_writer.h"
#include "x12/claim_copy.h"
#include "x12/segment_view.h"
#endif
#include "platform/kit/batch_ui.h"
#include "platform/kit/ui.h"
#include "writers/claim_writers.h"
#include "writers/x12_settings.h"
#include "x12/envelope.h"

namespace {

std::ostringstream& alerts() {
  static std::ostringstream text;
  return text;
}

std::tm fixedClock() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 4;
  t.tm_mday = 7;
  t.tm_hour = 8;
  t.tm_min = 9;
  return t;
}

[[noreturn]] void fail(const char* what, const std::string& output) {
  std::fprintf(stderr, "%s\n%.*s\n", what, static_cast<int>(std::min<std::size_t>(output.size(), 600)), output.data());
  std::abort();
}

// What the writers must refuse: a value too long for its element (ISA15
// excepted: a long one is not used) or holding a delimiter of the output.
bool settingsRefused(const qv::SegmentTable& table, const qv::SettingsFile& settings) {
  const qv::Delimiters& d = table.delimiters();
  const std::string delimiters{d.terminator, d.element, d.subElement,
                               qv::distinctRepetitionSeparator(d.terminator, d.element, d.subElement)};
  static constexpr std::size_t kWidth[] = {15, 15, 9, 1, 15, 15, 9, 9};
  for (int key = 1; key <= 8; ++key) {
    const std::string value = qv::writers::x12Setting(key, settings);
    if ((key != 4 && value.size() > kWidth[key - 1]) || value.find_first_of(delimiters) != std::string::npos)
      return true;
  }
  return false;
}

std::string element(const std::string& output, std::string_view id, std::size_t n, char separator, char terminator) {
  // The segment starts the output or follows a terminator (a value such as
  // "CMST" may hold "ST" and the separator).
  const std::string head = std::string(id) + separator;
  std::size_t at = output.starts_with(head) ? 0 : output.find(terminator + head);
  if (at == std::string::npos) return {};
  if (at != 0 || !output.starts_with(head)) ++at;
  const std::string segment = output.substr(at, output.find(terminator, at) - at);
  std::size_t from = 0;
  for (std::size_t i = 0; i < n; ++i) {
    from = segment.find(separator, from);
    if (from == std::string::npos) return {};
    ++from;
  }
  return segment.substr(from, segment.find(separator, from) - from);
}

// Delimiters that the data the writers put out may hold: letters, digits,
// blanks and the punctuation of names, dates and amounts. The loader takes
// them, but no interchange written in them can be read back by cutting at
// its delimiters (an "E" terminator cuts "SE", a blank one every ISA filler,
// a "-" one the date range of a DTP, a "0" one the GS06 "1001"), so neither
// its structure nor its values are checked then.
bool alphanumericDelimiters(const qv::SegmentTable& table) {
  const qv::Delimiters& d = table.delimiters();
  for (char c : {d.terminator, d.element, d.subElement})
    if (std::isalnum(static_cast<unsigned char>(c)) || std::isspace(static_cast<unsigned char>(c)) ||
        std::string_view("-./&'(),#@%+").find(c) != std::string_view::npos)
      return true;
  return false;
}

void checkRequestForm(const std::string& output, const qv::SegmentTable& table, const qv::SettingsFile& settings,
                      bool refused, const char* what) {
  if (refused) {
    if (!output.empty()) fail("a refused [X12] value reached an output", output);
    if (alerts().str().find("No file was written.") == std::string::npos) fail("refused without an alert", output);
    return;
  }
  if (output.empty() || alphanumericDelimiters(table)) return;
  qvfuzz::requireInterchange(output, what);
  const char sep = table.delimiters().element, term = table.delimiters().terminator;
  auto expect = [&](qv::writers::X12Key key, std::string_view id, std::size_t n, std::size_t width, char fill) {
    std::string value = qv::writers::x12Setting(key, settings);
    if (value.empty()) return;
    // A segment whose id holds a delimiter ("GS" with a G terminator) cannot
    // be found by its id in the output.
    if (id.find(term) != std::string_view::npos || id.find(sep) != std::string_view::npos) return;
    if (value.size() < width) value.insert(fill == '0' ? 0 : value.size(), width - value.size(), fill);
    if (element(output, id, n, sep, term) != value) fail("a [X12] value is not in its element", output);
  };
  using qv::writers::X12Key;
  expect(X12Key::Isa06, "ISA", 6, 15, ' ');
  expect(X12Key::Isa08, "ISA", 8, 15, ' ');
  expect(X12Key::Isa13, "ISA", 13, 9, '0');
  expect(X12Key::Gs2, "GS", 2, 0, ' ');
  expect(X12Key::Gs3, "GS", 3, 0, ' ');
  expect(X12Key::Gs6, "GS", 6, 0, ' ');
  expect(X12Key::St2, "ST", 2, 0, ' ');
}

// The segments of an output (one or more interchanges in the delimiters
// of the loaded file) whose id is `id`. Only the 835 target counts them.
[[maybe_unused]] int segmentsWithId(std::string_view output, std::string_view id, const qv::Delimiters& d) {
  int n = 0;
  std::size_t begin = 0;
  while (begin < output.size()) {
    std::size_t end = output.find(d.terminator, begin);
    if (end == std::string_view::npos) end = output.size();
    const std::string_view segment = output.substr(begin, end - begin);
    // The program's id rule: blanks around the id are no part of it. A
    // segment the filtered 835 writes from values that are all empty is its
    // bare id (no element, so no separator): it counts too.
    if (qv::segmentIdOfText(segment, d.element) == id || segment == id) ++n;
    begin = end + 1;
  }
  return n;
}

// Whole as the program reads it: the row copies write each segment from
// the id the program read on, so a strict reader of a copy meets the sets,
// groups and interchanges the program met.
bool wholeAsLoaded(const qv::SegmentTable& table) {
  const std::string_view loaded = *table.buffer();
  return qvfuzz::interchangeProblem(loaded.substr(table.packedRow(1).textBegin()), true).empty();
}

// One input's X12 file and [X12] settings, as the writers meet them.
struct WriterInput {
  qv::SegmentTable table;
  qv::SettingsFile settings;
  bool refused = false;      // a settings value the writers must refuse
  bool sourceWhole = false;  // the file is whole as the program reads it
};

// False when the file holds no usable interchange (the viewers refuse it).
bool readWriterInput(std::string_view x12, std::string_view settingsText, WriterInput& in) {
  if (!qvfuzz::loadX12(x12, in.table)) return false;
  in.settings = qv::SettingsFile::fromBytes(settingsText);
  in.refused = settingsRefused(in.table, in.settings);
  in.sourceWhole = wholeAsLoaded(in.table);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static qv::BatchUi ui(&alerts());
  qv::setUi(&ui);
  qv::setEnvelopeClock(fixedClock);
  return 0;
}

#if defined(QV_FUZZ_WRITERS)

namespace {
constexpr int kMostClaims = 3;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts = qvfuzz::splitParts(qvfuzz::asText(data, size), 2);
  WriterInput in;
  if (!readWriterInput(parts[0], parts[1], in)) return 0;
  const auto& [table, settings, refused, sourceWhole] = in;
  const qv::ClaimStartIndex starts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
  const int claimCount = static_cast<int>(starts.count());
  const qv::claims::UserExportFields userFields;

  // The input's last byte picks the selection: all claims (0) or one of
  // the first.
  {
    const int claim = size == 0 ? 0 : data[size - 1] % (std::min(claimCount, kMostClaims) + 1);
    const qv::writers::ClaimSelection selection{table, starts, claimCount, claim, userFields};
    alerts().str({});
    checkRequestForm(qv::writers::claimStatusRequest(selection, settings), table, settings, refused, "276");
    alerts().str({});
    const std::string file837 = qv::writers::claimFile837(selection, settings);
    if (qv::writers::conversionTypeOf(settings) == qv::writers::ConversionType::RequestForm) {
      checkRequestForm(file837, table, settings, refused, "837 request form");
    } else {
      // The copy of the claims' rows: the source's envelope, recounted.
      if (file837 != qv::writers::copyClaimAs837Interchange(table, starts, claim)) fail("837 copy differs", file837);
      if (sourceWhole && !alphanumericDelimiters(table) && !file837.empty()) qvfuzz::requireInterchange(file837, "837 copy");
    }
    // The message: its header, then one PID line per claim written.
    const qv::Delimiters& d = table.delimiters();
    const std::string message = qv::writers::claimMessage(selection);
    const std::string header = std::string("MSH") + d.terminator + d.element + d.subElement + "\r\n";
    const int expected = claim == 0 ? claimCount : claim <= claimCount ? 1 : 0;
    int pids = 0;  // "PID" and the separator opening a line
    const std::string pid = std::string("PID") + d.element;
    for (std::size_t at = message.find(pid); at != std::string::npos; at = message.find(pid, at + 1))
      if (at > 0 && (message[at - 1] == '\n' || message[at - 1] == d.terminator)) ++pids;
    if (!message.starts_with(header) || (d.terminator != 'P' && pids != expected)) fail("message lines", message);
  }
  const std::string fragment = qv::writers::requestNameFragment(table, starts, userFields);
  if (!fragment.starts_with(std::string("NM1") + table.delimiters().element + "PR")) fail("name fragment", fragment);
  return 0;
}

#elif defined(QV_FUZZ_REMIT_WRITERS) || defined(QV_FUZZ_REMIT_FILES)

namespace {
[[maybe_unused]] constexpr int kMostClaimFiles = 3;

// What both 835 targets read of an input: the table, the request's options
// and the claims the filter passes, as the export engine decides.
struct RemitInput {
  WriterInput in;
  std::string options;
  bool readable = false;
  bool countable = false;
  qv::ClaimStartIndex starts;
  int claimCount = 0;
  std::vector<bool> passes;
  int passing = 0;
};

bool readRemitInput(const std::uint8_t* data, std::size_t size, RemitInput& r,
                    std::unique_ptr<qv::listings::RemittanceSource>& source, qv::remits::ClaimFilter& filter) {
  const std::vector<std::string_view> parts = qvfuzz::splitParts(qvfuzz::asText(data, size), 3);
  if (!readWriterInput(parts[0], parts[2], r.in)) return false;
  const qv::SegmentTable& table = r.in.table;
  qvfuzz::resetWorkFolder();
  r.options = std::string(parts[1].substr(0, parts[1].find('\n')));
  const qv::Delimiters& d = table.delimiters();
  // The claims are counted only in a file of 835 sets alone, as the 835
  // listing opens (an 837 set's claims hold no CLP).
  bool only835 = true;
  for (std::size_t k = 1; k < table.rowCount() && only835; ++k)
    if (table.id(k) == "ST") only835 = qv::SegmentView::piece(table.text(k), d.element, 2) == "835";
  r.readable = !alphanumericDelimiters(table);
  r.countable = r.readable && only835;
  r.starts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
  r.claimCount = static_cast<int>(qv::listings::remittanceClaimCount(table));
  source = std::make_unique<qv::listings::RemittanceSource>(
      qv::listings::makeRemittanceSource(table, r.starts, "fuzz.835", qvfuzz::workFolder()));
  filter = qv::writers::readRemittanceWriterFilter(r.options);
  const qv::remits::RemitSets sets(table);
  r.passes.assign(static_cast<std::size_t>(r.claimCount) + 1, true);
  for (int k = 1; k <= r.claimCount; ++k) {
    const qv::remits::RemitClaim claim = source->claim(k);
    r.passes[static_cast<std::size_t>(k)] =
        !filter.active() || qv::remits::claimPassesFilter(filter, claim, sets.of(claim));
    r.passing += r.passes[static_cast<std::size_t>(k)] ? 1 : 0;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RemitInput r;
  std::unique_ptr<qv::listings::RemittanceSource> sourceKept;
  qv::remits::ClaimFilter filter;
  if (!readRemitInput(data, size, r, sourceKept, filter)) return 0;
  const auto& [table, settings, refused, sourceWhole] = r.in;
  const qv::listings::RemittanceSource& source = *sourceKept;
  const qv::Delimiters& d = table.delimiters();
#if defined(QV_FUZZ_REMIT_WRITERS)
  // The filtered 835: one LX and CLP per claim passing.
  alerts().str({});
  const std::string filtered =
      qv::writers::filteredRemittance({table, r.starts, source.numbering, r.claimCount, 0}, filter, settings);
  checkRequestForm(filtered, table, settings, refused, "filtered 835");
  if (!filtered.empty() && r.countable && segmentsWithId(filtered, "CLP", d) != r.passing)
    fail("the filtered 835 holds other claims than the filter passes", filtered);
  for (int k = 1; k <= std::min(r.claimCount, kMostClaimFiles); ++k) {
    if (!r.passes[static_cast<std::size_t>(k)]) continue;
    const std::string copy = qv::copyClaimAsInterchange(table, source.numbering, k);
    if (sourceWhole && r.readable && !copy.empty()) {
      qvfuzz::requireInterchange(copy, "claim copy");
      if (r.countable && segmentsWithId(copy, "CLP", d) != 1) fail("a claim copy holds other than one claim", copy);
    }
  }
#else
  (void)settings;
  (void)refused;
  (void)checkRequestForm;  // the filtered 835's check, in the remit_writers target
  // Mode 113: all claims passing to one file, then each to its own.
  qv::ParseRequest request;
  request.options = "OW," + r.options;
  request.destination = "all";
  qv::listings::writeBatch835Files(source, request);
  const std::string all = qvfuzz::readBytes(qvfuzz::workFolder() / "all.835");
  if (sourceWhole && r.readable && !all.empty()) {
    qvfuzz::requireInterchange(all, "mode 113 file");
    if (r.countable && segmentsWithId(all, "CLP", d) != r.passing)
      fail("mode 113 holds other claims than the filter passes", all);
  }
#endif
  return 0;
}

#endif
