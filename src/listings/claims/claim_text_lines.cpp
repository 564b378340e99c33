/*
 * Supplies the writing and reading layer under the claim views. LineWriter sends each line either
 * into a vector of lines or onto one report text, through an optional escape function and followed
 * by a separator; in text mode it remembers where the last line began so that finish can cut it
 * off. AnswerStore caches field values by getter ('H' for header, 'C' for claim), occurrence and
 * name. Names are resolved once per set of user fields, and a value normally counts for one reader
 * id, but values shared by the file or by a billing group are kept across readers. ClaimFields
 * forwards every lookup to its store with its reader id, and the free helpers built on it decide,
 * format and lay out rows, boxes, names, addresses and secondary IDs.
 */
#include "listings/claims/claim_text_lines.h"

#include <algorithm>

#include "claims/claim_fields.h"

namespace qv::listings::claimtext {

LineWriter::LineWriter(std::vector<std::string>& lines) : lines_(&lines) {}

LineWriter::LineWriter(std::string& text, std::string_view after, AppendEscaped appendEscaped)
    : text_(&text), after_(after), appendEscaped_(appendEscaped) {}

// Vector mode treats only the first line specially. It overwrites the vector's last element when
// the vector is not empty, so a vector holding one line gets that line replaced by the view's
// first line. Every later line, and a first line into an empty vector, is pushed. In text mode the
// start is recorded before escaping, so that finish removes the line together with its separator.
void LineWriter::line(std::string text) {
  if (text_) {
    lastLineStart_ = text_->size();
    if (appendEscaped_) appendEscaped_(*text_, text);
    else text_->append(text);
    text_->append(after_);
    return;
  }
  if (!replacedFirst_ && !lines_->empty()) {
    lines_->back() = std::move(text);
  } else {
    lines_->push_back(std::move(text));
  }
  replacedFirst_ = true;
}

void LineWriter::linePieces(std::initializer_list<std::string_view> pieces) {
  if (text_) {
    // Both escapes work character by character: escaping the pieces one by
    // one escapes the line.
    lastLineStart_ = text_->size();
    for (std::string_view piece : pieces) {
      if (appendEscaped_) appendEscaped_(*text_, piece);
      else text_->append(piece);
    }
    text_->append(after_);
    return;
  }
  // The pieces are joined and sent through line, so the first-line replacement still applies.
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  line(std::move(text));
}

void LineWriter::emptyLine() {
  if (text_) {
    lastLineStart_ = text_->size();
    text_->append(after_);
    return;
  }
  line({});
}

void LineWriter::finish() {
  // Cuts the text back to where the last line began, removing that line and its separator. A
  // second call does nothing, and in vector mode only the mark is reset.
  if (text_ && lastLineStart_ != std::string::npos) text_->resize(lastLineStart_);
  lastLineStart_ = std::string::npos;
}

// Decides which answers outlive one reader. A name must both fall in a group range and start with
// one of the listed prefixes. The ranges compare the enum's underlying values, so they depend on
// the order of ClaimFieldGroup's members. File answers are read once until forgotten, BillingGroup
// answers once per billing group, and all others once per reader.
AnswerStore::Shared AnswerStore::sharedBy(char getter, const claims::ResolvedFieldName& name) {
  using G = claims::ClaimFieldGroup;
  const int group = static_cast<int>(name.group);
  const auto within = [group](G first, G last) {
    return group >= static_cast<int>(first) && group <= static_cast<int>(last);
  };
  const std::string_view upper = name.upper;
  // The header getter reads the submitter, receiver, billing and pay-to
  // providers of the header's groups from the file's first block alone.
  if (getter == 'H' && within(G::SetHeaderAndSubmitter, G::PayToProviderReferences) &&
      (upper.starts_with("SUBMITTER") || upper.starts_with("RECEIVER") || upper.starts_with("BILLINGPROVIDER") ||
       upper.starts_with("PAYTOPROVIDER")))
    return Shared::File;
  // The claim's own and its group's billing and pay-to providers are those
  // of the billing-provider group the claim belongs to.
  if ((within(G::UnitBillingProvider, G::UnitPayToProviderReferences) &&
       (upper.starts_with("CLAIMBILLINGPROVIDER") || upper.starts_with("CLAIMPAYTOPROVIDER"))) ||
      (within(G::GroupBillingProvider, G::GroupPayToProviderReferences) &&
       (upper.starts_with("HIERARCHIALCLAIMBILLINGPROVIDER") || upper.starts_with("HIERARCHIALCLAIMPAYTOPROVIDER"))))
    return Shared::BillingGroup;
  return Shared::No;
}

claims::RowRange AnswerStore::billingGroupOf(std::uint64_t reader, const claims::ClaimRef& at) {
  // The billing group's row range is computed once per reader and reused for every BillingGroup
  // answer that reader asks for.
  if (groupReader_ != reader) {
    group_ = claims::billingGroupRows(at.table, at.starts, at.claim);
    groupReader_ = reader;
  }
  return group_;
}

// An open-addressing table with linear probing. slots_ holds each hash with an entry number, the
// answer's index plus one, where 0 means a free slot. The size stays a power of two so that the
// mask can stand in for a modulo. Equal hashes are confirmed against getter, occurrence and name.
// The returned reference points into answers_, so it is valid only until the next new entry.
AnswerStore::Answer& AnswerStore::answerFor(char getter, int occurrence, std::string_view name,
                                            const claims::UserExportFields& userFields) {
  // The key's parts mixed so that the occurrences of one name (a claim of
  // many CLMs asks each name at each) fall apart in the slots instead of in
  // one run that every probe of them walks.
  std::uint64_t mixed = std::hash<std::string_view>{}(name) ^
                        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(occurrence)) << 1 | (getter == 'H'));
  mixed *= 0x9E3779B97F4A7C15ULL;
  const auto hash = static_cast<std::size_t>(mixed ^ (mixed >> 29));
  if (slots_.empty()) {
    // The room for a view's names is made at the first name asked: a store
    // made for a block of a report that asks none costs nothing.
    slots_.resize(kFirstSlots);
    answers_.reserve(kFirstSlots / 2);
  }
  std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  for (; slots_[at].entry != 0; at = (at + 1) & mask) {
    if (slots_[at].hash != hash) continue;
    Answer& answer = answers_[slots_[at].entry - 1];
    if (answer.getter == getter && answer.occurrence == occurrence && names_[answer.name].name == name) return answer;
  }
  // Not asked yet: a new entry, the slots doubled when half full.
  const std::uint32_t index = nameIndex(name, userFields);
  const Shared shared = sharedBy(getter, names_[index].resolved);
  answers_.push_back(Answer{getter, occurrence, index, 0, {}, shared, {}});
  // Growing before the new slot is taken keeps at least half the slots free, so every probe
  // reaches an empty slot. The old slots are re-placed by their stored hashes, and the new entry's
  // slot is searched for again under the new mask.
  if (answers_.size() * 2 > slots_.size()) {
    std::vector<Slot> grown(slots_.size() * 2);
    mask = grown.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.entry == 0) continue;
      std::size_t to = slot.hash & mask;
      while (grown[to].entry != 0) to = (to + 1) & mask;
      grown[to] = slot;
    }
    slots_ = std::move(grown);
    at = hash & mask;
    while (slots_[at].entry != 0) at = (at + 1) & mask;
  }
  slots_[at] = Slot{hash, static_cast<std::uint32_t>(answers_.size())};
  return answers_.back();
}

std::uint32_t AnswerStore::nameIndex(std::string_view name, const claims::UserExportFields& userFields) {
  // Each distinct name is resolved through resolveFieldName once, and its index in names_ is
  // reused by every answer for it, whatever the getter or occurrence.
  if (const auto it = nameIndex_.find(name); it != nameIndex_.end()) return it->second;
  const auto index = static_cast<std::uint32_t>(names_.size());
  names_.push_back(Name{std::string(name), claims::resolveFieldName(name, userFields)});
  nameIndex_.emplace(std::string(name), index);
  return index;
}

std::uint64_t AnswerStore::newReader(const claims::UserExportFields& userFields) {
  resolveWith(userFields);
  return ++lastReader_;
}

void AnswerStore::resolveWith(const claims::UserExportFields& userFields) {
  userFields_ = &userFields;
  // With the same user-field rows as the last resolution, everything stays and only the pointer
  // changes. Otherwise all names, answers and values are dropped, and slots_ is emptied but keeps
  // its size.
  if (resolvedWith_ == userFields.rows) return;
  // Names resolved with other user fields may belong to other groups.
  answers_.clear();
  valued_.clear();
  names_.clear();
  nameIndex_.clear();
  std::fill(slots_.begin(), slots_.end(), Slot{});
  resolvedWith_ = userFields.rows;
  table_ = nullptr;
  starts_ = nullptr;
  groupReader_ = 0;
}

void AnswerStore::forgetAnswers() {
  // The entries stay for the next reader (their names found without being
  // resolved again), their values' memory given back; a store of more
  // answers than a claim of a few CLMs asks gives back the entries too.
  constexpr std::size_t kMostAnswersKept = 4096;
  // valued_ is emptied together with the entries so that forget, which runs next, does not index
  // answers that are gone. names_ is kept either way.
  if (answers_.size() > kMostAnswersKept) {
    answers_ = {};
    slots_ = {};
    valued_ = {};
  }
  forget();
}

void AnswerStore::forgetValues() { forget(); }

void AnswerStore::forget() {
  // Only the answers listed in valued_ carry a value. Each is marked unread with reader 0, and the
  // swap releases its string's memory. Clearing the table and group marks makes the next value
  // call rebind to its table and recompute the billing group.
  for (const std::uint32_t entry : valued_) {
    Answer& answer = answers_[entry];
    answer.reader = 0;
    std::string().swap(answer.value);
  }
  valued_.clear();
  table_ = nullptr;
  starts_ = nullptr;
  groupReader_ = 0;
}

std::string AnswerStore::value(std::uint64_t reader, char getter, const claims::ClaimRef& at, std::string_view name,
                               const claims::UserExportFields& userFields) {
  // A different user-fields object rebinds the store, but resolveWith clears it only when the rows
  // differ from those the names were resolved with.
  if (userFields_ != &userFields) resolveWith(userFields);
  // Values read from another table no longer count; the names stay resolved.
  if (table_ != &at.table || starts_ != &at.starts) {
    forgetValues();
    table_ = &at.table;
    starts_ = &at.starts;
  }
  Answer& answer = answerFor(getter, at.occurrence, name, userFields);
  if (answer.reader != reader) {
    // An answer valued for the first time since the last forget is listed in valued_; one already
    // read by another reader is not listed twice.
    if (answer.reader == 0) valued_.push_back(static_cast<std::uint32_t>(&answer - answers_.data()));
    bool kept = false;
    // A File answer is kept once any reader has valued it. A BillingGroup answer is kept only when
    // it was valued before and the current group range is non-empty and equal to the stored one;
    // the new range is stored either way. Every other answer is read again for each new reader,
    // through headerFieldValue for 'H' and claimFieldValue otherwise.
    if (answer.shared == Shared::File) {
      kept = answer.reader != 0;
    } else if (answer.shared == Shared::BillingGroup) {
      const claims::RowRange group = billingGroupOf(reader, at);
      kept = answer.reader != 0 && !group.empty() && group.first == answer.group.first && group.end == answer.group.end;
      answer.group = group;
    }
    if (!kept) {
      const claims::ResolvedFieldName& resolved = names_[answer.name].resolved;
      answer.value = getter == 'H' ? claims::headerFieldValue(at, resolved, userFields)
                                   : claims::claimFieldValue(at, resolved, userFields);
    }
    answer.reader = reader;
  }
  return answer.value;
}

std::string ClaimFields::remembered(char getter, int occurrence, std::string_view name) const {
  // Builds a reference from the claim's table, starts and claim with the requested occurrence.
  // This lets claimValueAt read another CLM of the same unit through cache entries keyed by
  // occurrence.
  return answers_->value(reader_, getter, {claim_.table, claim_.starts, claim_.claim, occurrence}, name, userFields_);
}

std::string ClaimFields::claimValue(std::string_view name) const { return remembered('C', claim_.occurrence, name); }

std::string ClaimFields::claimValueAt(int occurrence, std::string_view name) const {
  return remembered('C', occurrence, name);
}

std::string ClaimFields::headerValue(std::string_view name) const { return remembered('H', claim_.occurrence, name); }

ClaimFields ClaimFields::atOccurrence(int occurrence) const {
  return ClaimFields({claim_.table, claim_.starts, claim_.claim, occurrence}, userFields_, answers_, reader_);
}

// Empty text and text made only of spaces count as blank; any other character, a tab included,
// does not.
bool isBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

bool shows(When when, std::string_view value) {
  switch (when) {
    case When::Always:
      return true;
    case When::NotEmpty:
      return !value.empty();
    case When::NotBlank:
      return !isBlank(value);
    case When::NpiQualifier:
      return value == "XX";
  }
  return true;
}

std::string withAmountRule(std::string value) {
  // Only a point before the last character counts as a decimal point.
  const std::string_view head = std::string_view(value).substr(0, value.empty() ? 0 : value.size() - 1);
  if (head.find('.') == std::string_view::npos) value += ".00";
  return value;
}

std::string blanks(int count) { return std::string(static_cast<std::size_t>(count > 0 ? count : 0), ' '); }

std::string_view blanksView(int count) {
  static constexpr std::string_view kBlanks = "                                                                ";
  // The count is clamped between 0 and the length of kBlanks. writeRow compares the returned size
  // with the indent to catch a larger indent and build those blanks itself.
  return kBlanks.substr(0, static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(kBlanks.size()))));
}

std::string numbered(std::string_view base, int n) { return std::string(base) + std::to_string(n); }

std::string numbered2(std::string_view base, int n) {
  std::string name(base);
  // Numbers 0 to 9 get a leading zero: VALUECODE with 7 gives VALUECODE07, and with 12 gives
  // VALUECODE12.
  if (n >= 0 && n < 10) name += '0';
  name += std::to_string(n);
  return name;
}

std::string valueOf(const ClaimFields& fields, std::string_view name, Level level) {
  if (name.empty()) return {};
  // At FormPatient level a PAT name reads the claim's own patient when PATLNAME or PATREL is not
  // blank. Otherwise PAT is swapped for SUB, so PATDOB reads SUBDOB, and PATREL gives Self. Names
  // without the PAT prefix are read at claim level here.
  if (level == Level::FormPatient && name.starts_with("PAT")) {
    const bool ownPatient = !isBlank(fields.claimValue("PATLNAME")) || !isBlank(fields.claimValue("PATREL"));
    if (ownPatient) return fields.claimValue(name);
    const std::string_view ending = name.substr(3);
    if (ending == "REL") return "Self";
    return fields.claimValue("SUB" + std::string(ending));
  }
  return level == Level::Header ? fields.headerValue(name) : fields.claimValue(name);
}

std::string expandLabel(const ClaimFields& fields, std::string_view label, Level level) {
  std::string text;
  std::size_t at = 0;
  while (at < label.size()) {
    // Each {NAME} is replaced by its value at the given level, and {H:NAME} at header level. The
    // rest of the label is copied as it is once no further opening brace has a closing one. A
    // label of {PATCITY}, {PATST} with values X and Y gives X, Y.
    const std::size_t open = label.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : label.find('}', open);
    if (close == std::string_view::npos) {
      text.append(label.substr(at));
      break;
    }
    text.append(label.substr(at, open - at));
    std::string_view name = label.substr(open + 1, close - open - 1);
    Level nameLevel = level;
    if (name.starts_with("H:")) {
      nameLevel = Level::Header;
      name.remove_prefix(2);
    }
    text += valueOf(fields, name, nameLevel);
    at = close + 1;
  }
  return text;
}

void writeRow(LineWriter& out, const ClaimFields& fields, const LabelRow& row, std::string_view fieldName) {
  // The value is read from fieldName, but when the row has a test field, that field decides the
  // showing instead. The amount rule runs after the test, so an empty amount that is shown becomes
  // .00. In the usual paths the pieces go to linePieces unjoined, and a label without braces is
  // never expanded.
  std::string value = valueOf(fields, fieldName, row.level);
  const bool show = row.test.empty() ? shows(row.when, value) : shows(row.when, valueOf(fields, row.test, row.level));
  if (!show) return;
  if (row.format == ValueFormat::Amount) value = withAmountRule(std::move(value));
  if (row.indent > static_cast<int>(blanksView(row.indent).size()))
    out.line(blanks(row.indent) + expandLabel(fields, row.label, row.level) + value);
  else if (row.label.find('{') == std::string_view::npos)
    out.linePieces({blanksView(row.indent), row.label, value});
  else
    out.linePieces({blanksView(row.indent), expandLabel(fields, row.label, row.level), value});
}

void writeBoxes(LineWriter& out, const ClaimFields& fields, std::initializer_list<FormBox> boxes) {
  for (const FormBox& box : boxes) {
    // Box labels are always expanded at claim level, whatever level their rows use.
    out.line(expandLabel(fields, box.label, Level::Claim));
    writeRows(out, fields, box.values);
    if (box.more) box.more(out, fields);
    out.emptyLine();
  }
}

void writeRows(LineWriter& out, const ClaimFields& fields, std::initializer_list<LabelRow> rows) {
  for (const LabelRow& row : rows) writeRow(out, fields, row, row.field);
}

void writeNumberedRows(LineWriter& out, const ClaimFields& fields, int n, std::initializer_list<LabelRow> rows) {
  for (const LabelRow& row : rows) {
    // The test and field names get n appended, and empty ones stay empty. The copy's test view
    // points at the local string, which lives through the writeRow call.
    const std::string test = row.test.empty() ? std::string() : numbered(row.test, n);
    LabelRow numberedRow = row;
    numberedRow.test = test;
    writeRow(out, fields, numberedRow, row.field.empty() ? std::string() : numbered(row.field, n));
  }
}

std::string personName(const ClaimFields& fields, std::string_view first, std::string_view middle,
                       std::string_view last, Level level) {
  const std::string mi = valueOf(fields, middle, level);
  return valueOf(fields, first, level) + " " + (isBlank(mi) ? std::string() : mi + ". ") + valueOf(fields, last, level);
}

std::string cityLine(const ClaimFields& fields, const AddressNames& names, Level level) {
  return valueOf(fields, names.city, level) + ", " + valueOf(fields, names.state, level) + " " +
         valueOf(fields, names.zip, level);
}

void writeAddress(LineWriter& out, const ClaimFields& fields, const AddressNames& names, int indent, When when,
                  Level level) {
  for (std::string_view name : {names.addr1, names.addr2}) {
    const std::string value = valueOf(fields, name, level);
    if (shows(when, value)) out.linePieces({blanksView(indent), value});
  }
  // Whether the city line shows depends on the city value alone, even though the line also carries
  // state and ZIP, and its comma and blank are written even when those are empty.
  if (shows(when, valueOf(fields, names.city, level))) out.linePieces({blanksView(indent), cityLine(fields, names, level)});
}

SecondaryIdNames secondaryIdsOf(std::string_view prefix) {
  const std::string p(prefix);
  return {p + "SECONDARYIDCODE", p + "SECONDARYIDTYPE", p + "SECONDARYID"};
}

void writeSecondaryIds(LineWriter& out, const ClaimFields& fields, const SecondaryIdNames& names, int indent,
                       Level level) {
  for (int n = 1; n <= kLastNumberedItem; ++n) {
    // The first blank ID code ends the list, so IDs after a gap are not shown, and there are at
    // most kLastNumberedItem lines.
    if (isBlank(valueOf(fields, numbered(names.test, n), level))) break;
    out.linePieces({blanksView(indent), valueOf(fields, numbered(names.type, n), level), "  :  ",
                    valueOf(fields, numbered(names.value, n), level)});
  }
}

std::string genderLine(std::string_view sex) {
  if (sex == "M") return "      Gender : Male";
  if (sex == "F") return "       Gender : Female";
  return {};
}

}  // namespace qv::listings::claimtext
