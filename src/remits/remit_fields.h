// The 835 remittance field dictionaries: the value of a field name for one
// claim, for the set's header, or for one service line of a claim.
//
// The names are the vocabulary of the export maps and field catalogues and
// are spelled as those files spell them, misspellings included
// (CLAIMMSTATEMENTPERIODSTART, PRIORAUTHORIZATIONMUMBER,
// RENPROVBULESHIELDDID, TRANSPAYMETHOD, TRACEREFRENCEID).
//
// A name matches an entry when it begins with the entry's name; entries are
// tried in a fixed order, longer names before shorter names that begin
// them, and the first match answers even when its value is empty. Where an
// entry takes a number behind its name, the digits after the entry's name
// are that number (reading stops at the first other character); 0 or no
// number counts as absent. No lookup fails: an unknown name, a claim
// without rows or a missing segment gives "".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "remits/remit_scan.h"

namespace qv::remits {

// A claim-level value of the claim (CLP, claim CAS, names, references,
// amounts, MOA and MIA).
std::string claimFieldValue(const RemitClaim& claim, std::string_view name);
// A value of the claim's own segments (CLP, names, references, dates,
// amounts, MOA, MIA: the names that need neither the claim-level CAS run
// nor the claim's status) read from the rows given, a CLP and the rows
// after it, for a walk over the CLPs of a table.
std::string claimRowsFieldValue(const SegmentTable& table, Rows rows, std::string_view name);

// A set-level value: payment (BPR, TRN), receiver, payer, payee and the
// provider adjustments (PLB), searched over the table from startRow.
std::string headerFieldValue(const SegmentTable& table, std::size_t startRow, std::string_view name);

// The set-level part that a claim's own values come from: the rows of its
// transaction set and the PLB rows among them, found once so that a
// detail asking for every provider adjustment reads each PLB directly.
struct RemitSetRows {
  Rows rows;
  std::vector<std::size_t> plbRows;
  // Set when the claim's table no longer holds its set's header (a table
  // whose sets were merged keeps the first set's header only): the set's
  // header, PLB and SE segments read again from the file's bytes; rows and
  // plbRows then index this table.
  std::shared_ptr<const SegmentTable> ownRows;
  const SegmentTable& tableFor(const SegmentTable& claimTable) const { return ownRows ? *ownRows : claimTable; }
};
// The set of the claim; a claim without rows (an 835 that holds provider
// adjustments only) reads the whole table.
RemitSetRows remitSetOf(const RemitClaim& claim);
// Every set of a table, found once, for renderings that walk all claims:
// the sets the table holds, and those of the file's bytes it lacks.
class RemitSets {
 public:
  explicit RemitSets(const SegmentTable& table);
  // The set of a claim (the claim's table must be the one given).
  RemitSetRows of(const RemitClaim& claim) const;

 private:
  // A claim that no set of the table or of the bytes holds: the rows
  // remitSetOf gives it, from the ST, SE and PLB rows found once.
  RemitSetRows outsideSets(const RemitClaim& claim, Rows rows) const;

  const SegmentTable& table_;
  // The rows of these ids over the whole table, in order (filled with
  // tableSets_, so declared before it).
  std::vector<std::size_t> stRows_, setEndRows_, plbRows_;  // setEndRows_: SE and ST
  std::vector<RemitSetRows> tableSets_;
  std::vector<std::uint64_t> setStarts_;  // byte offsets of every ST of the file
  mutable std::map<std::uint64_t, RemitSetRows> fromBytes_;
};
// A set-level value of that set (the names of headerFieldValue).
std::string headerFieldValue(const SegmentTable& table, const RemitSetRows& set, std::string_view name);

// One adjustment of a CAS segment: its group (CAS01) and one of its six
// reason, amount, quantity triples.
struct Adjustment {
  std::string group;
  std::string reason;
  std::string amount;
  std::string quantity;
};
// Every adjustment of the claim's claim-level CAS rows, or of service line
// s, in file order: every pair of every CAS, whatever its group.
std::vector<Adjustment> claimLevelAdjustments(const RemitClaim& claim);
std::vector<Adjustment> lineAdjustments(const RemitClaim& claim, int s);

// A value of service line s of the claim; a number right behind the name
// (or the first part of a dotted number) names the line instead of s.
std::string serviceFieldValue(const RemitClaim& claim, std::string_view name, int s);
// The one service line that serviceFieldValue(claim, name, 0) reads, from
// the name alone; 0 when it reads none. The value is blank for a claim with
// fewer lines, so a walk over many claims and many numbered names need not
// ask.
int serviceLineReadBy(std::string_view name);

// The first value of the field over the claim's service lines that begins
// with the wanted value (both trimmed and upper-cased); "" when no line's
// value does. Lines without the field are passed over, so a match on a
// later line is still found. An empty wanted value finds the first line
// that has the field.
std::string serviceLineMatch(const RemitClaim& claim, std::string_view name, std::string_view wanted);

// One rule of the claim or service getter (internal to the getters).
struct RemitFieldEntry;

// A name of the claim or the service getter resolved once to the rule that
// answers it and the numbers written behind it, for a walk over many claims
// that asks the same names of each: value() gives what claimFieldValue
// (Getter::Claim) or serviceFieldValue (Getter::Service) gives for the name,
// without matching the name again.
class RemitNameReader {
 public:
  enum class Getter { Claim, Service };
  RemitNameReader(Getter getter, std::string_view name);
  // s: the service line read when the name carries no number (Service).
  std::string value(const RemitClaim& claim, int s = 0) const;

 private:
  enum class Rule : unsigned char {
    Nothing,         // no rule of the getter answers the name
    ByName,          // a rare rule, matched again for each claim
    ClaimEntry,      // entry_ over the claim's rows
    FirstCas,        // adjustment field number_ of the claim's first CAS
    RunCas,          // adjustment field number_ of CAS line_ of the claim-level run
    RunCasSum,       // the sum of elements number_, +3 ... of CAS line_ of that run
    LineEntry,       // entry_ over service line line_ (or s)
    Responsibility,  // the patient responsibility of reason text_ on line line_ (or s)
    Procedure,       // component number_ of SVC01 of line line_ (or s)
    LineAdjustment,  // adjustment family number_ at line_.cas_.pair_
    LineRemark,      // LQ element number_ of line line_
  };
  Getter getter_;
  Rule rule_ = Rule::Nothing;
  std::string name_;  // ByName
  const RemitFieldEntry* entry_ = nullptr;
  std::string_view text_;
  int number_ = 0, line_ = 0, cas_ = 0, pair_ = 0;
};

// Whether the claim, header or service getter above answers a name from
// its own entries (the value may still be empty for a given claim); a name
// none of them knows always gives "". The export's name audit checks the
// 835 catalogue against these.
bool knowsClaimFieldName(std::string_view name);
bool knowsHeaderFieldName(std::string_view name);
bool knowsServiceFieldName(std::string_view name);
inline bool knowsRemitFieldName(std::string_view name) {
  return knowsClaimFieldName(name) || knowsHeaderFieldName(name) || knowsServiceFieldName(name);
}

// True for the service-line names the export engine writes one row per
// service line for (whole names only).
bool isServiceLineExportName(std::string_view name);

}  // namespace qv::remits
