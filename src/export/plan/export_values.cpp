#include "export/plan/export_values.h"

#include <algorithm>
#include <mutex>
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
  int serviceLine = 0;  // the line the service getter reads for a claim row
  // The claim's and the service line's getters, the name resolved once.
  std::optional<remits::RemitNameReader> claimReader, serviceReader;
};

RemitSources remitSourcesOf(std::string_view name) {
  RemitSources sources;
  sources.claim = remits::knowsClaimFieldName(name);
  sources.header = remits::knowsHeaderFieldName(name);
  sources.service = remits::knowsServiceFieldName(name);
  sources.serviceLine = remits::serviceLineReadBy(name);
  using Getter = remits::RemitNameReader::Getter;
  if (sources.claim) sources.claimReader.emplace(Getter::Claim, name);
  if (sources.service) sources.serviceReader.emplace(Getter::Service, name);
  return sources;
}

// The getters of every name of a field list. The pieces of a file each
// plan their values afresh with the run's field list, so the last list
// resolved is kept while a run holds it.
std::shared_ptr<const std::vector<RemitSources>> sourcesOfFields(const ExportMap& fields) {
  static std::mutex lock;
  static std::vector<std::string> lastFields;
  static std::weak_ptr<const std::vector<RemitSources>> last;
  {
    std::lock_guard guard(lock);
    if (auto kept = last.lock(); kept && lastFields == fields) return kept;
  }
  auto found = std::make_shared<std::vector<RemitSources>>();
  found->reserve(fields.size());
  for (const std::string& name : fields) found->push_back(remitSourcesOf(name));
  std::lock_guard guard(lock);
  lastFields = fields;
  last = found;
  return found;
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
  // A group is a row of the table its header is read from: the claims'
  // table, or the rows an 835 set was read again into from the file's
  // bytes (each such set numbers its rows from 1, so the row alone does not
  // tell two of them apart).
  struct Group {
    const SegmentTable* table = nullptr;
    long row = -2;
    bool operator==(const Group&) const = default;
  };
  Group headerGroup;
  std::vector<std::optional<std::string>> headerValues;  // by slot, those of headerGroup
  std::vector<std::optional<std::string>> runValues;  // by slot
  claims::ClaimMemoCache claimMemos;  // 837: the rows of the claim being read
  std::unordered_map<std::string, std::string> receiverValues;  // 271
  std::unique_ptr<remits::RemitSets> remitSets;
  // 835: the getters of the field list's slots, found once for the run and
  // shared by its workers and pieces; then those of the names asked by
  // themselves.
  std::shared_ptr<const std::vector<RemitSources>> fieldSources;
  std::vector<RemitSources> otherSources;
  const RemitSources& remitSources(std::size_t slot) const {
    return slot < fieldSources->size() ? (*fieldSources)[slot] : otherSources[slot - fieldSources->size()];
  }
  // 835: the field list's entries a getter may answer, by the claim's
  // count of service lines.
  std::unordered_map<int, std::vector<std::size_t>> answeredByLines;
  NameAnswers<bool> serviceKnowsNumberedName;  // 835: a service line's name with its number
  remits::RemitRowsCache remitRows;            // 835: the rows of the claim being read
  std::size_t linesUnit = 0;                   // 835: the unit serviceLines counts (0 none)
  int serviceLines = 0;
  std::size_t setUnit = 0;                     // 835: the unit `set` belongs to (0 none)
  remits::RemitSetRows set;

  // A name past the field list's has its 835 getters found here.
  void addSlot(ExportSetType type, const std::string& name, const claims::UserExportFields& userFields) {
    if (type == ExportSetType::Claims837) names.push_back(claims::resolveFieldName(name, userFields));
    if (type == ExportSetType::Remittances835 && headerValues.size() >= fieldSources->size())
      otherSources.push_back(remitSourcesOf(name));
    headerValues.emplace_back();
    runValues.emplace_back();
  }
  // The header value of a slot in a group, read with `read` the first time.
  template <typename Read>
  const std::string& headerValue(Group group, std::size_t slot, Read read) {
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

void ExportValues::prepareCache(const Cache* found) {
  // A worker copies the sets found (a scan of the whole file) rather than
  // finding them again; the copy's sets read again from the bytes are its
  // own, so no thread changes another's.
  if (type_ == ExportSetType::Remittances835)
    cache_->remitSets = found ? std::make_unique<remits::RemitSets>(*found->remitSets)
                              : std::make_unique<remits::RemitSets>(*request_.table);
  const std::size_t slots = request_.fields.size();
  cache_->headerValues.reserve(slots);
  cache_->runValues.reserve(slots);
  if (type_ == ExportSetType::Remittances835)
    cache_->fieldSources = found ? found->fieldSources : sourcesOfFields(request_.fields);
  if (type_ == ExportSetType::Claims837) {
    for (const std::string& name : request_.fields) cache_->addSlot(type_, name, userFields_);
    return;
  }
  // Nothing to find per name: each of the field list's slots starts empty.
  cache_->headerValues.resize(slots);
  cache_->runValues.resize(slots);
}

ExportValues::ExportValues(const ExportValues& found, WorkerOf)
    : request_(found.request_), type_(found.type_), numbering_(found.numbering_), startsHeld_(found.startsHeld_),
      starts_(*startsHeld_),
      unitCount_(found.unitCount_),
      userFields_(found.userFields_), cache_(std::make_unique<Cache>()) {
  prepareCache(found.cache_.get());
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

const std::vector<std::size_t>& ExportValues::remitAnsweredFields(std::size_t unit) {
  const int lines = serviceLinesOf(unit, remitClaim(unit));
  auto known = cache_->answeredByLines.find(lines);
  if (known != cache_->answeredByLines.end()) return known->second;
  // As remitValue asks: the claim's or the header's names always, a
  // numbered service-line name when the claim has that line.
  std::vector<std::size_t> answered;
  for (std::size_t i = 0; i < request_.fields.size(); ++i) {
    const RemitSources& sources = cache_->remitSources(i);
    if (request_.fields[i].empty()) continue;
    if (sources.claim || sources.header ||
        (sources.service && sources.serviceLine > 0 && sources.serviceLine <= lines))
      answered.push_back(i);
  }
  return cache_->answeredByLines.emplace(lines, std::move(answered)).first->second;
}

FieldValue ExportValues::unansweredValue(std::size_t field, ValueUse use) {
  if (field >= request_.fields.size() || request_.fields[field].empty() || use != ValueUse::WithRunValue) return {};
  return {runValueOf(request_.fields[field], field), ValueOrigin::Run};
}

int ExportValues::serviceLinesOf(std::size_t unit, const remits::RemitClaim& claim) {
  if (cache_->linesUnit != unit) {
    cache_->serviceLines = remits::serviceLineCount(claim);
    cache_->linesUnit = unit;
  }
  return cache_->serviceLines;
}

const std::string& ExportValues::runValueOf(const std::string& name, std::size_t slot) {
  std::optional<std::string>& value = cache_->runValues[slot];
  if (!value) value = runValue(toUpper(name), request_.request, request_.setType);
  return *value;
}

FieldValue ExportValues::value(std::size_t unit, std::size_t record, std::size_t field, ValueUse use) {
  if (field >= request_.fields.size() || request_.fields[field].empty()) return {};
  // A full 835 map asks thousands of fields a claim: straight to its getters.
  if (type_ == ExportSetType::Remittances835)
    return remitValue(unit, request_.fields[field], field, 0, use == ValueUse::WithRunValue);
  return lookup(unit, record, request_.fields[field], field, 0, use);
}

// An 837 field's value: the claim's own (made for the asking) or a header
// or run value kept in the cache, which is not copied to be appended.
struct ExportValues::ClaimAnswer {
  std::string own;
  const std::string* kept = nullptr;
  ValueOrigin origin = ValueOrigin::None;
};

ExportValues::ClaimAnswer ExportValues::claimAnswer(std::size_t unit, std::size_t record, const std::string& name,
                                                    std::size_t slot, bool withRun) {
  const SegmentTable& t = table();
  const claims::ClaimRef ref{t, starts_, static_cast<int>(unit), static_cast<int>(record)};
  const auto claimRowsRead = cache_->claimMemos.use(t, starts_, static_cast<int>(unit));
  const claims::ResolvedFieldName& resolved = cache_->names[slot];
  if (static_cast<int>(resolved.group) > 200)
    return {claims::claimFieldValue(ref, resolved, userFields_), nullptr, ValueOrigin::Claim};
  const std::string& header = headerValueOf(ref, unit, resolved, slot);
  if (!isBlank(header) || !withRun) return {{}, &header, ValueOrigin::Header};
  return {{}, &runValueOf(name, slot), ValueOrigin::Run};
}

void ExportValues::appendValue(std::size_t unit, std::size_t record, std::size_t field, ValueUse use,
                               std::string& out) {
  if (type_ != ExportSetType::Claims837 || field >= request_.fields.size() || request_.fields[field].empty()) {
    out += value(unit, record, field, use).text;
    return;
  }
  const ClaimAnswer answer = claimAnswer(unit, record, request_.fields[field], field, use == ValueUse::WithRunValue);
  out += answer.kept ? *answer.kept : answer.own;
}

const std::string& ExportValues::headerValueOf(const claims::ClaimRef& ref, std::size_t unit,
                                               const claims::ResolvedFieldName& resolved, std::size_t slot) {
  // The header values are those of the claim's billing-provider group.
  const SegmentTable& t = table();
  const std::size_t first = starts_.at(unit);
  const long headerGroup = first >= 1 && first <= t.rowCount() ? t.claimNumbers(first).hl20Count : -1;
  return cache_->headerValue({&t, headerGroup}, slot,
                             [&] { return claims::headerFieldValue(ref, resolved, userFields_); });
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
      ClaimAnswer answer = claimAnswer(unit, record, name, slot, withRun);
      return {answer.kept ? *answer.kept : std::move(answer.own), answer.origin};
    }
    case ExportSetType::Remittances835: return remitValue(unit, name, slot, serviceLine, withRun);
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

namespace qv::exporting {

const remits::RemitSetRows& ExportValues::remitSetOf(std::size_t unit, const remits::RemitClaim& claim) {
  if (cache_->setUnit != unit) {
    cache_->set = cache_->remitSets->of(claim);
    cache_->setUnit = unit;
  }
  return cache_->set;
}

FieldValue ExportValues::remitValue(std::size_t unit, const std::string& name, std::size_t slot, int serviceLine,
                                    bool withRun) {
  const RemitSources& sources = cache_->remitSources(slot);
  const remits::RemitClaim claim = remitClaim(unit);
  // Most names of a full map are numbered service-line names past the
  // claim's last line: no getter can answer them, so no claim row is read.
  const bool lineAsked =
      sources.service && sources.serviceLine > 0 && sources.serviceLine <= serviceLinesOf(unit, claim);
  if (serviceLine == 0 && !sources.claim && !sources.header && !lineAsked) {
    if (withRun) return {runValueOf(name, slot), ValueOrigin::Run};
    return {};
  }
  const auto claimRowsRead = cache_->remitRows.use(claim);
  if (sources.claim) {
    std::string v = sources.claimReader->value(claim);
    if (!isBlank(v)) return {std::move(v), ValueOrigin::Claim};
  }
  if (sources.header) {
    const remits::RemitSetRows& set = remitSetOf(unit, claim);
    const SegmentTable& t = table();
    const std::string& header = cache_->headerValue({&set.tableFor(t), static_cast<long>(set.rows.first)}, slot,
                                                    [&] { return remits::headerFieldValue(t, set, name); });
    if (!isBlank(header)) return {header, ValueOrigin::Header};
  }
  if (serviceLine > 0) {
    const std::string numbered = name + std::to_string(serviceLine);
    if (cache_->serviceKnowsNumberedName.answer(numbered, remits::knowsServiceFieldName)) {
      std::string v = remits::serviceFieldValue(claim, numbered, serviceLine);
      if (!isBlank(v)) return {std::move(v), ValueOrigin::Service};
    }
  } else if (lineAsked) {
    std::string v = sources.serviceReader->value(claim);
    if (!isBlank(v)) return {std::move(v), ValueOrigin::Service};
  }
  if (withRun && serviceLine == 0) return {runValueOf(name, slot), ValueOrigin::Run};
  return {};
}

}  // namespace qv::exporting
