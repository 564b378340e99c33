#include "export/plan/export_values.h"

#include <algorithm>
#include <optional>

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

bool isBlank(std::string_view s) { return trimBlanks(s).empty(); }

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

ClaimNumbering exportNumbering(const SegmentTable& table) {
  // Units are walked over the whole table in the order its claims stand,
  // whatever numbering the screen lists them by. The whole file numbers
  // them in the file; an interchange cut from it keeps the file's numbers
  // (its claims begin at 7, say) but numbers them from 1 in the
  // interchange; a set cut or merged numbers them from 1 in the set. The
  // numbering that reaches the most claims from 1 on is the table's own.
  ClaimNumbering best = ClaimNumbering::File;
  std::size_t reached = findClaimStarts(table, best).count();
  for (const ClaimNumbering other : {ClaimNumbering::Interchange, ClaimNumbering::Set}) {
    const std::size_t n = findClaimStarts(table, other).count();
    if (n > reached) {
      best = other;
      reached = n;
    }
  }
  return best;
}

// The 835 getters a name can be answered by (claim, set header, service
// line): a getter that does not know the name always answers blank, so it
// is not asked.
struct RemitSources {
  bool claim = false;
  bool header = false;
  bool service = false;
};

RemitSources remitSourcesOf(std::string_view name) {
  return {remits::knowsClaimFieldName(name), remits::knowsHeaderFieldName(name), remits::knowsServiceFieldName(name)};
}

// Values that are the same for many claims, read once. The 837 header and
// billing-provider values are those of the claim's billing-provider group
// (column 12 of its first row); the 835 header values those of its set.
// Claims are walked in file order, so one group is held at a time.
//
// Every name asked has a slot: the field list's entries are slots 0 to
// n - 1, found by index; a name asked by itself gets the next free slot.
// What is known of a name (its group, its header value) is kept by slot.
struct ExportValues::Cache {
  std::unordered_map<std::string, std::size_t> slotOfName;  // names outside the field list
  std::vector<claims::ResolvedFieldName> names;             // 837: each slot's name and group
  long headerGroup = -2;
  std::vector<std::optional<std::string>> headerValues;  // by slot, those of headerGroup
  std::unordered_map<std::string, std::string> runValues;
  claims::ClaimMemoCache claimMemos;  // 837: the rows of the claim being read
  std::unordered_map<std::string, std::string> receiverValues;  // 271
  std::unique_ptr<remits::RemitSets> remitSets;
  std::vector<RemitSources> remitSources;       // 835: by slot
  NameAnswers<bool> serviceKnowsNumberedName;  // 835: a service line's name with its number
  remits::RemitRowsCache remitRows;            // 835: the rows of the claim being read

  void addSlot(ExportSetType type, const std::string& name, const claims::UserExportFields& userFields) {
    if (type == ExportSetType::Claims837) names.push_back(claims::resolveFieldName(name, userFields));
    if (type == ExportSetType::Remittances835) remitSources.push_back(remitSourcesOf(name));
    headerValues.emplace_back();
  }
  // The header value of a slot in a group, read with `read` the first time.
  template <typename Read>
  const std::string& headerValue(long group, std::size_t slot, Read read) {
    if (group != headerGroup) {
      for (auto& value : headerValues) value.reset();
      headerGroup = group;
    }
    std::optional<std::string>& value = headerValues[slot];
    if (!value) value = read();
    return *value;
  }
};

ExportValues::ExportValues(const ExportRequest& request)
    : request_(request),
      type_(exportSetTypeOf(request.setType)),
      numbering_(exportNumbering(*request.table)),
      startsHeld_(std::make_shared<const ClaimStartIndex>(findClaimStarts(*request.table, numbering_))),
      starts_(*startsHeld_),
      cache_(std::make_unique<Cache>()) {
  unitCount_ = unitCountOf(type_, *request.table, starts_);
  if (type_ == ExportSetType::Claims837) userFields_ = claims::readUserExportFields(request.folder);
  prepareCache();
}

void ExportValues::prepareCache() {
  if (type_ == ExportSetType::Remittances835) cache_->remitSets = std::make_unique<remits::RemitSets>(*request_.table);
  for (const std::string& name : request_.fields) cache_->addSlot(type_, name, userFields_);
}

ExportValues::ExportValues(const ExportValues& found, WorkerOf)
    : request_(found.request_), type_(found.type_), numbering_(found.numbering_), startsHeld_(found.startsHeld_),
      starts_(*startsHeld_),
      unitCount_(found.unitCount_),
      userFields_(found.userFields_), cache_(std::make_unique<Cache>()) {
  prepareCache();
}

std::unique_ptr<ExportValues> ExportValues::worker() const {
  return std::unique_ptr<ExportValues>(new ExportValues(*this, WorkerOf{}));
}

ExportValues::~ExportValues() = default;

std::size_t ExportValues::recordCount(std::size_t unit) const {
  if (type_ != ExportSetType::Claims837) return 1;
  return static_cast<std::size_t>(std::max(0, claims::clmCount(table(), starts_, static_cast<int>(unit))));
}

std::size_t ExportValues::serviceLineCount(std::size_t unit) const {
  if (type_ != ExportSetType::Remittances835) return 0;
  return static_cast<std::size_t>(std::max(0, remits::serviceLineCount(remitClaim(unit))));
}

remits::RemitClaim ExportValues::remitClaim(std::size_t unit) const {
  return {table(), starts_, numbering_, static_cast<int>(unit)};
}

remits::RemitSetRows ExportValues::remitSet(std::size_t unit) const { return cache_->remitSets->of(remitClaim(unit)); }

const std::string& ExportValues::runValueOf(const std::string& name) {
  auto it = cache_->runValues.find(name);
  if (it == cache_->runValues.end())
    it = cache_->runValues.emplace(name, runValue(toUpper(name), request_.request, request_.setType)).first;
  return it->second;
}

FieldValue ExportValues::value(std::size_t unit, std::size_t record, std::size_t field, ValueUse use) {
  if (field >= request_.fields.size() || request_.fields[field].empty()) return {};
  return lookup(unit, record, request_.fields[field], field, 0, use);
}

FieldValue ExportValues::serviceLineValue(std::size_t unit, int line, std::size_t field) {
  if (field >= request_.fields.size() || request_.fields[field].empty()) return {};
  return lookup(unit, 1, request_.fields[field], field, line, ValueUse::WithoutRunValue);
}

FieldValue ExportValues::valueOfName(std::size_t unit, std::size_t record, const std::string& name, ValueUse use) {
  if (name.empty()) return {};
  auto slot = cache_->slotOfName.find(name);
  if (slot == cache_->slotOfName.end()) {
    slot = cache_->slotOfName.emplace(name, cache_->headerValues.size()).first;
    cache_->addSlot(type_, name, userFields_);
  }
  return lookup(unit, record, name, slot->second, 0, use);
}

FieldValue ExportValues::lookup(std::size_t unit, std::size_t record, const std::string& name, std::size_t slot,
                                int serviceLine, ValueUse use) {
  const SegmentTable& t = table();
  const bool withRun = use == ValueUse::WithRunValue;
  switch (type_) {
    case ExportSetType::Claims837: {
      const claims::ClaimRef ref{t, starts_, static_cast<int>(unit), static_cast<int>(record)};
      const auto claimRowsRead = cache_->claimMemos.use(t, starts_, static_cast<int>(unit));
      const claims::ResolvedFieldName& resolved = cache_->names[slot];
      if (static_cast<int>(resolved.group) > 200)
        return {claims::claimFieldValue(ref, resolved, userFields_), ValueOrigin::Claim};
      const std::size_t first = starts_.at(unit);
      const long headerGroup = first >= 1 && first <= t.rowCount() ? t.packedRow(first).hl20Count : -1;
      const std::string& header = cache_->headerValue(
          headerGroup, slot, [&] { return claims::headerFieldValue(ref, resolved, userFields_); });
      if (!isBlank(header) || !withRun) return {header, ValueOrigin::Header};
      return {runValueOf(name), ValueOrigin::Run};
    }
    case ExportSetType::Remittances835: {
      const remits::RemitClaim claim = remitClaim(unit);
      const auto claimRowsRead = cache_->remitRows.use(claim);
      const RemitSources& sources = cache_->remitSources[slot];
      if (sources.claim) {
        std::string v = remits::claimFieldValue(claim, name);
        if (!isBlank(v)) return {std::move(v), ValueOrigin::Claim};
      }
      if (sources.header) {
        const remits::RemitSetRows set = cache_->remitSets->of(claim);
        const std::string& header = cache_->headerValue(static_cast<long>(set.rows.first), slot,
                                                        [&] { return remits::headerFieldValue(t, set, name); });
        if (!isBlank(header)) return {header, ValueOrigin::Header};
      }
      if (serviceLine > 0) {
        const std::string numbered = name + std::to_string(serviceLine);
        if (cache_->serviceKnowsNumberedName.answer(numbered, remits::knowsServiceFieldName)) {
          std::string v = remits::serviceFieldValue(claim, numbered, serviceLine);
          if (!isBlank(v)) return {std::move(v), ValueOrigin::Service};
        }
      } else if (sources.service) {
        std::string v = remits::serviceFieldValue(claim, name, 0);
        if (!isBlank(v)) return {std::move(v), ValueOrigin::Service};
      }
      if (withRun && serviceLine == 0) return {runValueOf(name), ValueOrigin::Run};
      return {};
    }
    case ExportSetType::Statuses277: {
      std::string v = listings::claimStatusField(t, unit, name);
      if (isBlank(v)) v = listings::claimStatusServiceField(t, starts_, unit, name);
      return {std::move(v), ValueOrigin::Claim};
    }
    case ExportSetType::Eligibility271: {
      std::string v = listings::eligibilityField(t, starts_, unit, name, numbering_);
      if (!isBlank(v)) return {std::move(v), ValueOrigin::Claim};
      auto receiver = cache_->receiverValues.find(name);
      if (receiver == cache_->receiverValues.end())
        receiver = cache_->receiverValues.emplace(name, listings::eligibilityReceiverField(t, name)).first;
      if (!isBlank(receiver->second)) return {receiver->second, ValueOrigin::Header};
      v = listings::eligibilityNumberedBenefitField(t, starts_, unit, name, numbering_);
      if (!isBlank(v)) return {std::move(v), ValueOrigin::Benefit};
      return {};
    }
    case ExportSetType::Other: break;
  }
  return {};
}

}  // namespace qv::exporting
