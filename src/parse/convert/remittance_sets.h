// Back to X12 for the 835: one transaction set per payment. The rows of a
// CSV or XML source are claims; the rows of one payment (one check: the
// same trace number from the same payer, read from the same set) follow one
// another. Each payment becomes its own set: ST, the payment's BPR and TRN,
// the payer and payee loops (the map's level-1 templates), its claims, its
// provider adjustments (the level-4 templates) and SE. The header-number
// loop (LX, TS3, TS2: the map's level-2 fields) is written where its values
// change within a payment.
//
// Whose job is what: the template expander writes the segments of a record
// as the map says; this writer decides where each record stands in its
// payment, writes the SE and ST between payments, and checks that each
// payment balances (BPR02 = the claims' CLP04 less the PLB amounts).
//
//   RemittanceSets sets(table, envelope, separators, lineBreaks);
//   for each record (values in the table):
//     out += sets.record(following, expand, counters.segments);
//   out += sets.finish(counters.segments);
//   for (auto& w : sets.warnings()) log(w);
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "maps/parser_field_table.h"
#include "maps/parser_map.h"
#include "x12/envelope.h"

namespace qv {

struct SourceRecord;
struct EnvelopeValues;

// True when the map writes 835 sets (X12TRANSACTIONTYPE=835).
bool writesRemittanceSets(const ParserMap& map);

class RemittanceSets {
 public:
  // The envelope as resolved for the file: its ST02 numbers the first set.
  RemittanceSets(ParserFieldTable& table, const EnvelopeValues& envelope, const X12OutputSeparators& separators,
                 bool lineBreaks);

  // The segments of the record whose values are in the table: expand
  // writes the templates for a record index and count within the payment
  // (index 1 opens it, index == count closes it). following is the next
  // record of the source (null for the last). segments is the running
  // count of template segments. Gives the record's text, with the SE and
  // ST between two payments after it.
  using Expand = std::function<std::string(std::size_t index, std::size_t count)>;
  std::string record(const SourceRecord* following, const Expand& expand, const long long& segments);
  // SE of the last payment, GE and IEA.
  std::string finish(long long segments);

  long long setCount() const { return sets_; }
  // One line for each payment that does not balance.
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  // The payment a record belongs to: its values of the key rows.
  std::vector<std::string> keyOfTable() const;
  std::vector<std::string> keyOf(const SourceRecord& record) const;
  void noteSegments(const std::string& text);
  void closeBalance();
  std::string nextSetNumber(const std::string& given);

  ParserFieldTable& table_;
  X12OutputSeparators separators_;
  bool lineBreaks_;
  EnvelopeHeader header_;

  std::vector<std::size_t> keyRows_;      // set number, trace, payer
  std::vector<std::size_t> groupRows_;    // level 2: LX, TS3, TS2
  std::ptrdiff_t headerNumberRow_ = -1;   // LX01
  std::ptrdiff_t claimIdRow_ = -1;        // CLP01
  std::ptrdiff_t setControlRow_ = -1;     // ST02 read from the source

  std::size_t indexInSet_ = 0;
  std::vector<std::string> groupValues_;  // level-2 values of the record before
  long long sets_ = 1;
  long long segmentsAtOpen_ = 0;
  std::set<std::string> setNumbers_;      // ST02 values used in the group

  // The payment being written.
  long long paidMillionths_ = 0, adjustedMillionths_ = 0, bprMillionths_ = 0;
  bool bprSeen_ = false;
  std::string trace_;
  std::vector<std::string> warnings_;
};

}  // namespace qv
