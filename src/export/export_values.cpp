/*
 * Answers the value of each export field for one unit of a segment table: an 837 claim, an 835
 * claim, a 277 status item or a 271 eligibility item, with getters chosen by the set type fixed at
 * construction. The constructor numbers claim starts over the whole file and counts the units.
 * value, serviceLineValue and valueOfName all lead into lookup, which asks the type's getters in a
 * fixed order and tags the first usable answer with its origin. A per-object Cache keeps answers
 * that repeat across units: header values for one group at a time, run values, 271 receiver
 * values, and which getters know a name. Lookups write into that cache.
 */
#include "export/export_values.h"

#include <algorithm>

#include "base/name_answers.h"
#include "claims/claim_fields.h"
#include "claims/claim_scan.h"
#include "listings/eligibility/eligibility_fields.h"
#include "listings/remits/remit_detail.h"
#include "listings/statuses/status_fields.h"
#include "platform/files/files.h"
#include "x12/segment_access.h"

namespace qv::exporting {
namespace {

// A value made only of blanks counts as absent, so lookup moves on to the next getter.
bool isBlank(std::string_view s) { return trimBlanks(s).empty(); }

// 837 units are subscriber HL rows, capped by the claim starts found so that a unit never indexes
// past starts (5 subscriber HLs and 4 starts give 4 units). 835 counts CLP rows, 277 and 271 count
// their items, and Other gives 0, so nothing is written.
std::size_t unitCountOf(ExportSetType type, const SegmentTable& table, const ClaimStartIndex& starts) {
  switch (type) {
    case ExportSetType::Claims837:
      return std::min(countHlRows(table, HlLevel::Subscriber), starts.count());
    case ExportSetType::Remittances835: return listings::countRowsWithId(table, 1, "CLP");
    case ExportSetType::Statuses277: return listings::claimStatusItemCount(table);
    case ExportSetType::Eligibility271: return listings::eligibilityItemCount(table);
    case ExportSetType::Other: break;
  }
  return 0;
}

}  // namespace

// Values that are the same for many claims, read once. The 837 header and
// billing-provider values are those of the claim's billing-provider group
// (column 12 of its first row); the 835 header values those of its set.
// Claims are walked in file order, so one group is held at a time.
// The 835 getters a name can be answered by (claim, set header, service
// line): a getter that does not know the name always answers blank, so it
// is not asked.
struct RemitSources {
  bool claim = false;
  bool header = false;
  bool service = false;
};

struct ExportValues::Cache {
  std::unordered_map<std::string, bool> answeredByClaim;  // 837: the name's group is a claim group
  // -2 equals neither the 837 key (-1 or a row's hl20Count) nor an 835 set's first row index, so
  // the first lookup always clears the cache and records its group.
  long headerGroup = -2;
  std::unordered_map<std::string, std::string> headerValues;
  std::unordered_map<std::string, std::string> runValues;
  claims::ClaimMemoCache claimMemos;  // 837: the rows of the claim being read
  std::unordered_map<std::string, std::string> receiverValues;  // 271
  std::unique_ptr<remits::RemitSets> remitSets;
  NameAnswers<RemitSources> remitSources;  // 835: the getters that know a name
  remits::RemitRowsCache remitRows;         // 835: the rows of the claim being read
};

ExportValues::ExportValues(const ExportRequest& request)
    : request_(request), type_(exportSetTypeOf(request.setType)), cache_(std::make_unique<Cache>()) {
  // Units are walked over the whole table, numbered in the file, whatever
  // numbering the screen lists them by: with several sets, a numbering
  // within the set would reach the first set's claims only.
  starts_ = findClaimStarts(*request.table, ClaimNumbering::File);
  unitCount_ = unitCountOf(type_, *request.table, starts_);
  // The user-defined fields are read only for an 837; lookup passes them to the field grouping and
  // to the getters.
  if (type_ == ExportSetType::Claims837) userFields_ = claims::readUserExportFields(request.folder);
  // Built once for an 835 and left null for every other type, so remitSet and the 835 branch of
  // lookup need an 835 request.
  if (type_ == ExportSetType::Remittances835) cache_->remitSets = std::make_unique<remits::RemitSets>(*request.table);
}

ExportValues::~ExportValues() = default;

std::size_t ExportValues::recordCount(std::size_t unit) const {
  if (type_ != ExportSetType::Claims837) return 1;
  // An 837 unit writes one record per CLM; a negative count from clmCount is clamped to 0, and the
  // unit then writes nothing. Every other type has one record per unit.
  return static_cast<std::size_t>(std::max(0, claims::clmCount(table(), starts_, static_cast<int>(unit))));
}

std::size_t ExportValues::serviceLineCount(std::size_t unit) const {
  if (type_ != ExportSetType::Remittances835) return 0;
  return static_cast<std::size_t>(std::max(0, remits::serviceLineCount(remitClaim(unit))));
}

remits::RemitClaim ExportValues::remitClaim(std::size_t unit) const {
  // Uses File numbering, to match the starts_ built in the constructor.
  return {table(), starts_, ClaimNumbering::File, static_cast<int>(unit)};
}

remits::RemitSetRows ExportValues::remitSet(std::size_t unit) const { return cache_->remitSets->of(remitClaim(unit)); }

// Computed once per name as given, with the upper-cased name, so "abc" and "ABC" are separate
// entries with the same value. The returned reference stays valid because unordered_map inserts do
// not move existing elements.
const std::string& ExportValues::runValueOf(const std::string& name) {
  auto it = cache_->runValues.find(name);
  if (it == cache_->runValues.end())
    it = cache_->runValues.emplace(name, runValue(toUpper(name), request_.request, request_.setType)).first;
  return it->second;
}

FieldValue ExportValues::value(std::size_t unit, std::size_t record, std::size_t field, ValueUse use) {
  // A field index past the map, or an empty map entry, answers an empty value.
  if (field >= request_.fields.size() || request_.fields[field].empty()) return {};
  return lookup(unit, record, request_.fields[field], 0, use);
}

FieldValue ExportValues::serviceLineValue(std::size_t unit, int line, std::size_t field) {
  if (field >= request_.fields.size() || request_.fields[field].empty()) return {};
  // Service-line values always read record 1 and never fall back to a run value.
  return lookup(unit, 1, request_.fields[field], line, ValueUse::WithoutRunValue);
}

FieldValue ExportValues::valueOfName(std::size_t unit, std::size_t record, const std::string& name, ValueUse use) {
  if (name.empty()) return {};
  return lookup(unit, record, name, 0, use);
}

FieldValue ExportValues::lookup(std::size_t unit, std::size_t record, const std::string& name, int serviceLine,
                                ValueUse use) {
  const SegmentTable& t = table();
  const bool withRun = use == ValueUse::WithRunValue;
  switch (type_) {
    case ExportSetType::Claims837: {
      const claims::ClaimRef ref{t, starts_, static_cast<int>(unit), static_cast<int>(record)};
      const auto claimRowsRead = cache_->claimMemos.use(t, starts_, static_cast<int>(unit));
      // Whether a name belongs to a claim group is decided once per name: a group number above 200
      // (for example 201) is claim level, and 150 is header level.
      auto group = cache_->answeredByClaim.find(name);
      if (group == cache_->answeredByClaim.end())
        group = cache_->answeredByClaim
                    .emplace(name, static_cast<int>(claims::fieldGroupOf(toUpper(name), userFields_)) > 200)
                    .first;
      // Claim-level values differ per record, so they are returned uncached.
      if (group->second) return {claims::claimFieldValue(ref, name, userFields_), ValueOrigin::Claim};
      const std::size_t first = starts_.at(unit);
      // The group key is the hl20Count of the unit's first row. A start of 0, or one past the
      // table, gives -1.
      const long headerGroup = first >= 1 && first <= t.rowCount() ? t.row(first).hl20Count : -1;
      if (headerGroup != cache_->headerGroup) {
        cache_->headerValues.clear();
        cache_->headerGroup = headerGroup;
      }
      auto header = cache_->headerValues.find(name);
      if (header == cache_->headerValues.end())
        header = cache_->headerValues.emplace(name, claims::headerFieldValue(ref, name, userFields_)).first;
      // A header value is cached even when blank. It is returned blank unless a run value is
      // wanted, and only then does the run value fill it in.
      if (!isBlank(header->second) || !withRun) return {header->second, ValueOrigin::Header};
      return {runValueOf(name), ValueOrigin::Run};
    }
    case ExportSetType::Remittances835: {
      const remits::RemitClaim claim = remitClaim(unit);
      const auto claimRowsRead = cache_->remitRows.use(claim);
      auto sourcesOf = [this](std::string_view n) {
        return cache_->remitSources.answer(n, [](std::string_view asked) {
          return RemitSources{remits::knowsClaimFieldName(asked), remits::knowsHeaderFieldName(asked),
                              remits::knowsServiceFieldName(asked)};
        });
      };
      // The order is claim, set header, service line, then run value; the first non-blank answer
      // wins, and only getters that know the name are asked.
      const RemitSources sources = sourcesOf(name);
      if (sources.claim) {
        std::string v = remits::claimFieldValue(claim, name);
        if (!isBlank(v)) return {std::move(v), ValueOrigin::Claim};
      }
      if (sources.header) {
        const remits::RemitSetRows set = cache_->remitSets->of(claim);
        // The set's first row index is the group key, so header values are read again only when a
        // claim falls in a new set.
        const long headerGroup = static_cast<long>(set.rows.first);
        if (headerGroup != cache_->headerGroup) {
          cache_->headerValues.clear();
          cache_->headerGroup = headerGroup;
        }
        auto header = cache_->headerValues.find(name);
        if (header == cache_->headerValues.end())
          header = cache_->headerValues.emplace(name, remits::headerFieldValue(t, set, name)).first;
        if (!isBlank(header->second)) return {header->second, ValueOrigin::Header};
      }
      const std::string numbered = serviceLine > 0 ? name + std::to_string(serviceLine) : std::string();
      const std::string_view lineName = serviceLine > 0 ? std::string_view(numbered) : std::string_view(name);
      if (sourcesOf(lineName).service) {
        std::string v = remits::serviceFieldValue(claim, lineName, serviceLine > 0 ? serviceLine : 0);
        if (!isBlank(v)) return {std::move(v), ValueOrigin::Service};
      }
      // The run value fills in only at claim level, never on a service line.
      if (withRun && serviceLine == 0) return {runValueOf(name), ValueOrigin::Run};
      return {};
    }
    case ExportSetType::Statuses277: {
      std::string v = listings::claimStatusField(t, unit, name);
      if (isBlank(v)) v = listings::claimStatusServiceField(t, starts_, unit, name);
      // 277: the claim status field, else the service field; the answer is tagged Claim even when
      // both are blank.
      return {std::move(v), ValueOrigin::Claim};
    }
    case ExportSetType::Eligibility271: {
      std::string v = listings::eligibilityField(t, starts_, unit, name, ClaimNumbering::File);
      if (!isBlank(v)) return {std::move(v), ValueOrigin::Claim};
      // Receiver values do not depend on the unit, so they are cached by name alone for the whole
      // table.
      auto receiver = cache_->receiverValues.find(name);
      if (receiver == cache_->receiverValues.end())
        receiver = cache_->receiverValues.emplace(name, listings::eligibilityReceiverField(t, name)).first;
      if (!isBlank(receiver->second)) return {receiver->second, ValueOrigin::Header};
      // Numbered benefit fields are asked last, after the item and receiver getters.
      v = listings::eligibilityNumberedBenefitField(t, starts_, unit, name, ClaimNumbering::File);
      if (!isBlank(v)) return {std::move(v), ValueOrigin::Benefit};
      return {};
    }
    case ExportSetType::Other: break;
  }
  return {};
}

}  // namespace qv::exporting
