// The records of an export run and the values of their fields, one source
// per transaction type.
//
//   ExportValues values(request);            // finds the claim units once
//   for (unit 1..values.unitCount())
//     for (record 1..values.recordCount(unit))
//       FieldValue v = values.value(unit, record, fieldIndex);
//
// A field's value is the first non-blank of the type's getters, tried in a
// fixed order; the value says which getter gave it, because the writers
// clean values by where they come from. Values that do not depend on the
// claim (the set header, the billing provider's group, the run values) are
// read once per group and field and reused, so a run costs one lookup per
// claim-level field of each claim.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "claims/user_fields.h"
#include "export/plan/export_request.h"
#include "remits/remit_fields.h"

namespace qv::claims {
struct ClaimRef;
struct ResolvedFieldName;
}  // namespace qv::claims

namespace qv::exporting {

// Which getter answered a field.
enum class ValueOrigin {
  None,     // no getter had a value (or the entry of the field list is absent)
  Claim,    // the claim (835 claim, 837 claim, 277 status, 271 item)
  Header,   // the set header (837 header and billing provider, 835 payment, 271 receiver)
  Service,  // an 835 service line
  Benefit,  // a 271 benefit
  Run,      // the run value of the request
};

struct FieldValue {
  std::string text;
  ValueOrigin origin = ValueOrigin::None;
};

// What the writers ask for by the requested form.
enum class ValueUse {
  WithRunValue,     // CSV and standard XML: the run value comes last
  WithoutRunValue,  // compact XML, DBF and ODBC
};

// The numbering under which the claims of a table run 1, 2, 3, ... over
// the whole table: the file's for a loaded file, the interchange's for an
// interchange cut from it, the set's for a set cut from it.
ClaimNumbering exportNumbering(const SegmentTable& table);

class ExportValues {
 public:
  explicit ExportValues(const ExportRequest& request);
  ~ExportValues();
  // Values of the same request for another thread: the claim units found
  // here, caches of its own.
  std::unique_ptr<ExportValues> worker() const;

  ExportSetType type() const { return type_; }
  // Claim units: 837 subscriber HLs, 835 CLPs, 277 and 271 items.
  std::size_t unitCount() const { return unitCount_; }
  // Records of a unit: the 837 unit's CLMs, else one.
  std::size_t recordCount(std::size_t unit) const;
  // Service lines of an 835 claim.
  std::size_t serviceLineCount(std::size_t unit) const;

  // The value of the field list's entry i for record `record` of the unit.
  FieldValue value(std::size_t unit, std::size_t record, std::size_t field, ValueUse use = ValueUse::WithRunValue);
  // The text of value(unit, record, field, use) appended to out: a value
  // read once per group is not copied for every record.
  void appendValue(std::size_t unit, std::size_t record, std::size_t field, ValueUse use, std::string& out);
  // An 835 service-line row: the service value is read for the name
  // followed by the line's number.
  FieldValue serviceLineValue(std::size_t unit, int line, std::size_t field);
  // A value by name (the DBF and ODBC outputs of 277 and 271 take every
  // catalogue name, not the field list).
  FieldValue valueOfName(std::size_t unit, std::size_t record, const std::string& name, ValueUse use);

  // PERF: a full 835 map asks thousands of fields a claim, and most of them
  // (service-line names past the claim's last line, names no getter knows)
  // are answered by no getter: the entries of the field list that a
  // getter may answer for the unit's claim, in order (the same list for
  // every claim of as many service lines). Every other entry's value is
  // unansweredValue's, so a writer lays those out once per run.
  const std::vector<std::size_t>& remitAnsweredFields(std::size_t unit);
  // What value() gives for entry i of the field list when no getter is
  // asked: the run value (when used) or none.
  FieldValue unansweredValue(std::size_t field, ValueUse use);

  // The 835 claim of a unit (for the filter).
  remits::RemitClaim remitClaim(std::size_t unit) const;
  remits::RemitSetRows remitSet(std::size_t unit) const;

  const ExportRequest& request() const { return request_; }
  const SegmentTable& table() const { return *request_.table; }

 private:
  struct Cache;
  // `slot` is the name's place in the cache (the field's index for an entry
  // of the field list).
  FieldValue lookup(std::size_t unit, std::size_t record, const std::string& name, std::size_t slot, int serviceLine,
                    ValueUse use);
  const std::string& runValueOf(const std::string& name, std::size_t slot);
  struct ClaimAnswer;
  ClaimAnswer claimAnswer(std::size_t unit, std::size_t record, const std::string& name, std::size_t slot,
                          bool withRun);
  const std::string& headerValueOf(const claims::ClaimRef& ref, std::size_t unit,
                                   const claims::ResolvedFieldName& resolved, std::size_t slot);
  int serviceLinesOf(std::size_t unit, const remits::RemitClaim& claim);
  const remits::RemitSetRows& remitSetOf(std::size_t unit, const remits::RemitClaim& claim);
  FieldValue remitValue(std::size_t unit, const std::string& name, std::size_t slot, int serviceLine, bool withRun);
  struct WorkerOf {};
  ExportValues(const ExportValues& found, WorkerOf);
  void prepareCache(const Cache* found = nullptr);  // the field list's slots; the 835 sets

  const ExportRequest& request_;
  ExportSetType type_;
  ClaimNumbering numbering_ = ClaimNumbering::File;
  std::shared_ptr<const ClaimStartIndex> startsHeld_;  // one index for the run and its workers
  const ClaimStartIndex& starts_;
  std::size_t unitCount_ = 0;
  claims::UserExportFields userFields_;
  std::unique_ptr<Cache> cache_;
};

}  // namespace qv::exporting
