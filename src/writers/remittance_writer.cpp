/*
 * Builds the filtered 835 text. readRemittanceWriterFilter turns a request's option text into a
 * field and a value. filteredRemittance runs the selected claims through that filter and writes
 * LX, CLP, CAS, DTM and NM1 rows for each claim that passes. The BPR and TRN come from the set of
 * the first claim and are placed ahead of the claim rows; the BPR amount is the sum paid on the
 * claims written. claimValueOf answers each claim name and reuses one reader per name across all
 * calls, while RunMeter shows progress only for a whole-file run and closes its meter when it goes
 * out of scope.
 */
#include "writers/remittance_writer.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/progress_meter.h"
#include "platform/files/files.h"
#include "remits/remit_fields.h"
#include "writers/x12_settings.h"
#include "x12/exact_decimal.h"

namespace qv::writers {

namespace {

// The meter of a whole-file run; none for one claim.
class RunMeter {
 public:
  // A meter is opened only when shown; for one claim meter_ stays 0 and the destructor does
  // nothing.
  explicit RunMeter(bool shown) : shown_(shown) {
    if (shown_) meter_ = openProgressMeter(0, "Creating 835 files ", "Please Stand By..");
  }
  ~RunMeter() {
    if (!shown_) return;
    setProgressStatus("");
    closeProgressMeter(meter_);
  }
  // The meter is set to k out of n as a percentage: claim 5 of 20 sets 25. An n of 0 is skipped,
  // so the division never sees zero.
  void at(int k, int n) {
    if (shown_ && n > 0) setProgressMeter(100.0 * k / n);
  }

 private:
  bool shown_;
  ProgressMeter meter_ = 0;
};

// PERF: the names the filtered 835 asks of every claim, each matched to
// the rule that answers it once for the program, not at every claim.
std::string claimValueOf(const remits::RemitClaim& claim, std::string_view name) {
  // Built once, on the first call, as a function-local static. It holds 17 claim names and 10
  // person names, which are SUB or PAT joined to each of five endings.
  static const std::map<std::string, remits::RemitNameReader, std::less<>> kReaders = [] {
    std::map<std::string, remits::RemitNameReader, std::less<>> readers;
    for (const std::string_view n :
         {"CLAIMTOTALPAID", "CLAIMPATCTL", "CLAIMSTATUSCODE", "CLAIMTOTALCHARGE", "PATRESPONSIBLE", "FILIND",
          "PAYERCLAIMCODE", "FACILITYTYPECODE", "CLAIMFREQ", "CLMADJGRPCODE", "CLMADJCODE", "CLMADJAMT", "CLMADJQTY",
          "CLAIMDATEEXP", "CLAIMDATEREC", "CLAIMMSTATEMENTPERIODSTART", "CLAIMMSTATEMENTPERIODEND"})
      readers.emplace(std::string(n), remits::RemitNameReader(remits::RemitNameReader::Getter::Claim, n));
    for (const std::string_view person : {"SUB", "PAT"})
      for (const std::string_view ending : {"LNAME", "ID", "FNAME", "MI", "IDQUALCODE"}) {
        // SUB and LNAME give SUBLNAME, the name that value(p + "LNAME") asks for in the writer
        // below.
        const std::string n = std::string(person) + std::string(ending);
        readers.emplace(n, remits::RemitNameReader(remits::RemitNameReader::Getter::Claim, n));
      }
    return readers;
  }();
  const auto found = kReaders.find(name);
  // std::less<> lets find take the string_view without building a string. A name outside the map
  // falls back to claimFieldValue.
  return found != kReaders.end() ? found->second.value(claim) : remits::claimFieldValue(claim, name);
}

}  // namespace

// A small state machine over the characters. Token gathers upper-cased text until it reads exactly
// FILTER=; Field and Value take characters as written. A comma moves Field to Value and any other
// state back to Token. For example, "sl,filter=clp02,1,ow" gives field CLP02 and value 1; the SL
// and OW tokens are dropped at their commas.
remits::ClaimFilter readRemittanceWriterFilter(std::string_view options) {
  remits::ClaimFilter out;
  enum class Reading { Token, Field, Value } reading = Reading::Token;
  std::string token;
  for (const char c : options) {
    if (c == ',') {
      reading = reading == Reading::Field ? Reading::Value : Reading::Token;
      token.clear();
      continue;
    }
    if (reading == Reading::Field) {
      out.field += c;
      continue;
    }
    if (reading == Reading::Value) {
      out.value += c;
      continue;
    }
    token += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // FILTER= only matches at the start of a token, because token is cleared only at commas. A
    // second FILTER= appends to the field and value already read.
    if (token == "FILTER=") {
      reading = Reading::Field;
      token.clear();
    }
  }
  // Upper-cased here because the Field and Value characters were taken as written.
  out.field = toUpper(out.field);
  out.value = toUpper(out.value);
  return out;
}

std::string filteredRemittance(const RemitSelection& claims, const remits::ClaimFilter& filter,
                               const SettingsFile& settings) {
  const std::optional<WriterEnvelope> envelope =
      writerEnvelope(claims.table, {"835", "HP", "005010X221A1"}, settings);
  // writerEnvelope has already alerted the user about the refused value, so returning "" leaves
  // nothing to write.
  if (!envelope) return {};
  const X12OutputSeparators& s = envelope->separators;
  const std::tm now = envelopeNow();
  // Claim 0 is the whole-file run and the only run with a meter.
  RunMeter meter(claims.claim == 0);

  std::string body;
  long long segments = 0;
  auto add = [&](std::vector<std::string> elements) {
    body += x12SegmentText(std::move(elements), s, false);
    ++segments;
  };
  // The payment: the codes of the set's BPR (not their texts) and its date;
  // the set of the first claim written. Its amount is what the claims
  // written were paid (their CLP04), so the file balances; the set's own
  // total holds claims the filter left out.
  const int first = claims.claim > 0 ? claims.claim : 1;
  // With claim 0 the loop runs from 1 to claimCount; with claim k it runs from k to k.
  const int last = claims.claim > 0 ? claims.claim : claims.claimCount;
  const remits::RemitSets sets(claims.table);
  const remits::RemitSetRows set = sets.of({claims.table, claims.starts, claims.numbering, first});
  const SegmentTable& setTable = set.tableFor(claims.table);
  auto header = [&](std::string_view name) { return remits::headerFieldValue(claims.table, set, name); };
  std::size_t bpr = 0, trn = 0;
  // Takes the first BPR and the first TRN within the set's rows and stops once both are found. A
  // value of 0 means the row was not found.
  for (std::size_t k = set.rows.first; k < set.rows.end && (bpr == 0 || trn == 0); ++k) {
    if (setTable.id(k) == "BPR" && bpr == 0) bpr = k;
    if (setTable.id(k) == "TRN" && trn == 0) trn = k;
  }
  long long paid = 0;
  int written = 0;
  remits::RemitRowsCache claimRows;
  for (int k = first; k <= last; ++k) {
    meter.at(k, claims.claimCount);
    const remits::RemitClaim claim{claims.table, claims.starts, claims.numbering, k};
    // Every value below reads the claim's rows: they are found once.
    const auto scope = claimRows.use(claim);
    // An inactive filter passes every claim. A failing claim is skipped before its LX, so the LX
    // numbers and the paid sum count only the claims written.
    if (filter.active() && !remits::claimPassesFilter(filter, claim, sets.of(claim))) continue;
    auto value = [&](std::string_view name) { return claimValueOf(claim, name); };
    add({"LX", std::to_string(++written)});
    // Summed as integer millionths, so no floating-point rounding builds up: 12.50 and 7.25 give
    // 19750000, which exactDecimalText writes as BPR02.
    paid = addMillionths(paid, readExactDecimal(value("CLAIMTOTALPAID")).millionths);
    add({"CLP", value("CLAIMPATCTL"), value("CLAIMSTATUSCODE"), value("CLAIMTOTALCHARGE"), value("CLAIMTOTALPAID"),
         value("PATRESPONSIBLE"), value("FILIND"), value("PAYERCLAIMCODE"), value("FACILITYTYPECODE"),
         value("CLAIMFREQ")});
    // The claim's first adjustment, when it has one.
    if (const std::string group = value("CLMADJGRPCODE"); !group.empty())
      add({"CAS", group, value("CLMADJCODE"), value("CLMADJAMT"), value("CLMADJQTY")});
    for (const auto& [qualifier, name] : {std::pair{"036", "CLAIMDATEEXP"}, std::pair{"050", "CLAIMDATEREC"},
                                          std::pair{"232", "CLAIMMSTATEMENTPERIODSTART"},
                                          std::pair{"233", "CLAIMMSTATEMENTPERIODEND"}})
      if (const std::string date = value(name); !date.empty()) add({"DTM", qualifier, date});
    // Subscriber first, then patient. A person with no last name gets no NM1.
    for (const auto& [code, prefix] : {std::pair{"IL", "SUB"}, std::pair{"QC", "PAT"}}) {
      const std::string p = prefix;
      const std::string lastName = value(p + "LNAME");
      if (lastName.empty()) continue;
      const std::string id = value(p + "ID");
      std::vector<std::string> name = {"NM1", code, "1", lastName, value(p + "FNAME"), value(p + "MI")};
      // resize(8) fills NM106 and NM107 with empty elements, so the qualifier lands in NM108 and
      // the id in NM109. Without an id the segment ends at NM105.
      if (!id.empty()) {
        name.resize(8);
        name.push_back(value(p + "IDQUALCODE"));
        name.push_back(id);
      }
      add(std::move(name));
    }
  }
  std::vector<std::string> payment = {"BPR", remits::elementOf(setTable, bpr, 1), exactDecimalText(paid),
                                      remits::elementOf(setTable, bpr, 3), remits::elementOf(setTable, bpr, 4)};
  if (const std::string date = header("TRANSDATE"); !date.empty()) {
    // resize(16) leaves BPR05 to BPR15 empty, so the date lands in BPR16.
    payment.resize(16);
    payment.push_back(date);
  }
  // When the set has no BPR row, only the segment id is kept, because the elements above were read
  // from no BPR row.
  if (bpr == 0) payment.resize(1);
  // The trace of the payment (TRN01 to TRN03) names the check or transfer
  // the claims were paid by; an empty TRN is no segment a reader takes.
  std::vector<std::string> trace = {"TRN"};
  for (int e = 1; trn != 0 && e <= 3; ++e) trace.push_back(remits::elementOf(setTable, trn, e));
  const std::string head = x12SegmentText(std::move(payment), s, false) + x12SegmentText(std::move(trace), s, false);
  // The count passed is the body's segments plus four; two of those four are the BPR and TRN
  // written here.
  return envelopeHeaderSegments(envelope->header, s, false, now) + head + body +
         envelopeTrailerSegments(segments + 4, envelope->header, s, false);
}

}  // namespace qv::writers
