#include "forms/claim_form_text.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <mutex>

#include "base/name_answers.h"
#include "claims/claim_fields.h"
#include "claims/claim_scan.h"
#include "platform/files/files.h"

namespace qv::forms {

namespace {

bool blank(std::string_view text) { return trimBlanks(text).empty(); }

std::string upperTrimmed(std::string_view text) { return toUpper(trimBlanks(text)); }

std::string cut(std::string_view text, std::size_t length) { return std::string(text.substr(0, length)); }

// "Last, First M." (the initial and its point only when there is one).
std::string formName(std::string_view last, std::string_view first, std::string_view initial) {
  std::string name = std::string(last) + ", " + std::string(first);
  if (!initial.empty()) name += " " + std::string(initial) + ".";
  return name;
}

// CCYYMMDD (a date of birth, a dental date of service) as "MM DD YY".
std::string formDate(std::string_view date) {
  auto part = [&](std::size_t at) { return at < date.size() ? date.substr(at, 2) : std::string_view(); };
  return std::string(part(4)) + " " + std::string(part(6)) + " " + std::string(part(2));
}

// Places the values of a page. For text pages each value goes at its column
// as it stands; for a printed form (FormTextUse::PrintedForm) each is cut
// to the cells of its box on the form, and a value that ran into the next
// one's column is cut a cell before it, so every value keeps its place.
class Placer {
 public:
  explicit Placer(FormTextUse use) : fit_(use == FormTextUse::PrintedForm) {}
  bool fits() const { return fit_; }
  void put(std::string& line, std::size_t column, std::string_view text, std::size_t cells) const {
    if (fit_) {
      text = text.substr(0, cells);
      if (line.size() > column) {
        line.resize(column == 0 ? 0 : column - 1);
        while (!line.empty() && line.back() == ' ') line.pop_back();
      }
    }
    placeAt(line, column, text);
  }

 private:
  bool fit_;
};

enum class Relationship { Self, Spouse, Child, Other };

Relationship relationshipOf(const FormValues& v) {
  std::string text = v.claimValue("PATREL");
  if (blank(text)) {
    const std::string subscriber = v.claimValue("SUBREL");
    if (!blank(subscriber)) text = subscriber;
  }
  const std::string upper = upperTrimmed(text);
  if (upper.starts_with("SELF")) return Relationship::Self;
  if (upper.starts_with("SPOUSE")) return Relationship::Spouse;
  if (upper.starts_with("CHILD")) return Relationship::Child;
  return Relationship::Other;
}

std::size_t relationshipColumn(Relationship r) {
  switch (r) {
    case Relationship::Self: return 32;
    case Relationship::Spouse: return 35;
    case Relationship::Child: return 38;
    case Relationship::Other: break;
  }
  return 41;
}

std::size_t filingCodeColumn(std::string_view code) {
  const std::string c = upperTrimmed(code);
  if (c == "MB") return 0;
  if (c == "MC") return 7;
  if (c == "CH") return 14;
  if (c == "VA") return 23;
  return 30;
}

// The "X" of a sex code at the male or female column; nothing for others.
void placeSexMark(const Placer& p, std::string& line, std::string_view sex, std::size_t male, std::size_t female) {
  const std::string s = upperTrimmed(sex);
  if (s == "M") p.put(line, male, "X", 1);
  else if (s == "F") p.put(line, female, "X", 1);
}

// The person lines 12 to 18 (element index = line - 1).
void placePersonLines(std::vector<std::string>& text, const FormValues& v, ClaimFormKind kind, const Placer& p) {
  std::string& l12 = text[11];
  std::string& l14 = text[13];
  std::string& l16 = text[15];
  std::string& l18 = text[17];
  const bool ada = kind == ClaimFormKind::Ada;
  if (upperTrimmed(v.claimValue("SUBCLMTYPECODE")) == "MB") {
    p.put(l12, 0, formName(v.claimValue("SUBLNAME"), v.claimValue("SUBFNAME"), v.claimValue("SUBMI")), 29);
    p.put(l12, 30, formDate(v.claimValue("SUBDOB")), 8);
    placeSexMark(p, l12, v.claimValue("PATSEX"), ada ? 43 : 41, 46);
    p.put(l12, 50, "SAME", 4);
    p.put(l14, 0, v.claimValue("SUBADDR1"), 29);
    p.put(l14, 30, "X", 1);
    p.put(l16, 0, v.claimValue("SUBCITY"), 24);
    p.put(l16, 25, v.claimValue("SUBST"), 4);
    p.put(l18, 0, v.claimValue("SUBZIP"), 19);
    return;
  }
  const Relationship relationship = relationshipOf(v);
  // The patient's own values, or the subscriber's when the patient is the
  // subscriber and has no name of its own.
  const bool subscriberIsPatient = relationship == Relationship::Self && blank(v.claimValue("PATLNAME"));
  const std::string_view who = subscriberIsPatient ? "SUB" : "PAT";
  auto person = [&](std::string_view field) { return v.claimValue(std::string(who) + std::string(field)); };
  const std::string state = subscriberIsPatient ? "SUBST" : "PATST";
  p.put(l12, 0, formName(person("LNAME"), person("FNAME"), person("MI")), 29);
  p.put(l12, 30, formDate(person("DOB")), 8);
  const bool sexOfSubscriber = relationship == Relationship::Self || ada;
  placeSexMark(p, l12, v.claimValue(sexOfSubscriber ? "SUBSEX" : "PATSEX"), ada ? 38 : 41, ada ? 41 : 46);
  p.put(l12, 50, formName(v.claimValue("SUBLNAME"), v.claimValue("SUBFNAME"), v.claimValue("SUBMI")), 30);
  p.put(l14, 0, person("ADDR1"), 29);
  p.put(l14, relationshipColumn(relationship), "X", 1);
  p.put(l14, 50, v.claimValue("SUBADDR1"), 30);
  p.put(l16, 0, person("CITY"), 24);
  p.put(l16, 25, v.claimValue(state), 4);
  p.put(l16, 50, v.claimValue("SUBCITY"), 24);
  p.put(l16, 75, v.claimValue("SUBST"), 5);
  p.put(l18, 0, person("ZIP"), 19);
  p.put(l18, 20, person("PHONE"), 11);
  p.put(l18, 50, v.claimValue("SUBZIP"), 17);
  // A telephone number at cell 75 would run off the sheet: the printed form
  // has its box further left.
  p.put(l18, p.fits() ? kPrintedSubscriberPhoneColumn : 75, v.claimValue("SUBPHONE"), 12);
}

// The fields of a service slot and their columns.
struct SlotField {
  std::size_t column;
  std::size_t cells;  // of its box on the printed form
  std::string_view professional;
  std::string_view dental;
};
constexpr SlotField kSlotFields[] = {
    {0, 9, "MM_DD_YY_DOSF", "DDOS"}, {10, 8, "MM_DD_YY_DOST", ""}, {19, 2, "POSCODE", "POSCODE"},
    {22, 2, "TOSCODE", "TOSCODE"},   {25, 6, "PROC", "DPROC"},     {32, 2, "MODA", "DMODA"},
    {35, 2, "MODB", "DMODB"},        {38, 2, "MODC", "DMODC"},     {45, 3, "DXLINK", "DXLINK"},
    {49, 9, "AMT", "DAMT"},          {59, 3, "UNITS", ""},
};

void placeServiceSlots(std::vector<std::string>& text, const FormValues& v, int page, ClaimFormKind kind,
                       const Placer& p) {
  const bool ada = kind == ClaimFormKind::Ada;
  for (int slot = 0; slot < kServiceSlotsPerPage; ++slot) {
    const int n = (page - 1) * kServiceSlotsPerPage + slot + 1;
    if (blank(v.lineValue(ada ? "DPROC" : "PROC", n))) continue;
    std::string& line = text[static_cast<std::size_t>(45 + 2 * slot)];
    for (const SlotField& f : kSlotFields) {
      const std::string_view field = ada ? f.dental : f.professional;
      if (field.empty()) continue;
      std::string value = v.lineValue(field, n);
      if (field == "DXLINK") value = diagnosisPointerLetter(value);
      // The dental date of service is stored CCYYMMDD; the form shows it as
      // the professional lines do (MM DD YY).
      if (field == "DDOS" && value.size() == 8) value = formDate(value);
      p.put(line, f.column, value, f.cells);
    }
  }
}

void placeTaxIdLine(std::string& line, const FormValues& v, ClaimFormKind kind, const Placer& p) {
  if (kind == ClaimFormKind::Ada) {
    const std::string idCode = upperTrimmed(v.claimValue("HIERARCHIALCLAIMBILLINGPROVIDERIDCODE"));
    const std::string secondaryCode = upperTrimmed(v.claimValue("HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDCODE"));
    if (idCode.starts_with("24") || idCode.starts_with("34")) {
      p.put(line, 1, v.claimValue("HIERARCHIALCLAIMBILLINGPROVIDERID"), 14);
      p.put(line, idCode.starts_with("24") ? 16 : 18, "X", 1);
    } else if (secondaryCode.starts_with("EI") || secondaryCode.starts_with("SY")) {
      p.put(line, 1, v.claimValue("HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYID"), 14);
      p.put(line, secondaryCode.starts_with("EI") ? 16 : 18, "X", 1);
    }
    p.put(line, 24, v.claimValue("CLAIMID"), 13);
    p.put(line, 53, v.claimValue("CLAIMAMT"), 11);
    return;
  }
  const std::string employerId = v.claimValue("EMPLOYERIDNUM");
  if (!blank(employerId)) {
    p.put(line, 1, employerId, 16);
    p.put(line, 18, "X", 1);
  } else if (upperTrimmed(v.headerValue("HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDCODE1")).starts_with("EI")) {
    p.put(line, 1, v.headerValue("HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYID1"), 16);
    p.put(line, 18, "X", 1);
  }
  p.put(line, 24, v.claimValue("CLAIMID"), 13);
  const std::string assignment = std::string(trimBlanks(v.claimValue("PROVACCEPTASSIGNMENTCODE")));
  if (assignment.starts_with("Assigned")) p.put(line, 38, "X", 1);
  else if (assignment.starts_with("Not Assigned")) p.put(line, 45, "X", 1);
  p.put(line, 53, v.claimValue("CLAIMAMT"), 11);
}

// Lines 60 to 63: the service facility, the rendering provider and the
// billing provider.
void placeProviderLines(std::vector<std::string>& text, const FormValues& v, ClaimFormKind kind, const Placer& p) {
  std::string& l60 = text[59];
  std::string& l61 = text[60];
  std::string& l62 = text[61];
  std::string& l63 = text[62];
  if (kind == ClaimFormKind::Cms1500 && !blank(v.claimValue("RENLNAME")))
    p.put(l62, 1, cut(v.claimValue("RENFNAME"), 26) + " " + v.claimValue("RENLNAME"), 21);
  for (std::string_view entity : {"FACILITY", "SERVICELOCATION"}) {
    const std::string e(entity);
    const std::string name = v.claimValue(e + "NAME");
    if (name.empty()) continue;
    p.put(l60, 23, cut(name, 26), 26);
    p.put(l61, 23, v.claimValue(e + "ADDR1"), 26);
    p.put(l62, 23, v.claimValue(e + "CITY") + v.claimValue(e + "STATE") + v.claimValue(e + "ZIP"), 26);
    break;
  }
  const std::string billing = "HIERARCHIALCLAIMBILLINGPROVIDER";
  const std::string billingName = v.claimValue(billing + "NAME");
  if (billingName.empty()) return;
  auto trimmedCut = [](std::string_view value, std::size_t n) { return cut(trimBlanks(value), n); };
  p.put(l60, 50, trimmedCut(billingName, 29), 30);
  p.put(l61, 50, trimmedCut(v.claimValue(billing + "ADDR1"), 29), 30);
  // On the printed form the city gives way so that the state and a ZIP+4
  // stay in the box.
  p.put(l62, 50, trimmedCut(v.claimValue(billing + "CITY"), p.fits() ? 16 : 21) + " " + v.claimValue(billing + "ST") +
                     " " + v.claimValue(billing + "ZIP"), 30);
  const std::string id = v.claimValue(billing + "ID");
  if (!id.empty() && v.claimValue(billing + "IDTYPE").starts_with("National Provider ID")) p.put(l63, 50, id, 12);
  const std::string secondaryCode = v.claimValue(billing + "SECONDARYIDCODE1");
  if (!blank(secondaryCode)) p.put(l63, 63, secondaryCode + v.claimValue(billing + "SECONDARYID1"), 17);
}

// PERF: the names the forms read (a form page asks some hundred, the
// service-line names with their numbers), each resolved once for the user
// fields (its upper case, its dictionary group, what it asks for) instead
// of at every value of every page; each has a number, the place of its
// values in a run's store. Kept on the thread for the next run with the
// same user fields, so the names are the forms' own and few. The runs that
// hold it may read on other threads: finding a name locks.
class FormNames {
 public:
  explicit FormNames(const claims::UserExportFields& userFields) : userFields_(userFields) {}
  const claims::UserExportFields& userFields() const { return userFields_; }

  struct Name {
    std::size_t number;
    claims::ResolvedFieldName resolved;
  };
  // The name, resolved at its first ask; it stays in place while the names
  // live.
  const Name& find(std::string_view name) {
    const std::lock_guard lock(mutex_);
    return findLocked(name);
  }
  std::size_t size() {
    const std::lock_guard lock(mutex_);
    return names_.size();
  }
  // The names of the service lines base1 to base50, as find gives them.
  const std::vector<const Name*>& lineNames(std::string_view base) {
    const std::lock_guard lock(mutex_);
    auto found = lineNames_.find(base);
    if (found == lineNames_.end()) {
      std::vector<const Name*> names;
      for (int n = 1; n <= kMostServiceLines; ++n) names.push_back(&findLocked(std::string(base) + std::to_string(n)));
      found = lineNames_.emplace(std::string(base), std::move(names)).first;
    }
    return found->second;
  }

 private:
  const Name& findLocked(std::string_view name) {
    auto found = names_.find(name);
    if (found == names_.end())
      found = names_.emplace(std::string(name), Name{names_.size(), claims::resolveFieldName(name, userFields_)}).first;
    return found->second;
  }

  const claims::UserExportFields userFields_;
  std::mutex mutex_;
  NameMap<Name> names_;  // its nodes stay in place
  NameMap<std::vector<const Name*>> lineNames_;
};

}  // namespace

// What a run keeps: the names, and the values of the claim occurrence it
// read last, found by the slot at twice the name's number (plus one for the
// header getter's). A slot counts only when it was filled for the present
// occurrence (its round); reading another occurrence starts a new round, so
// the slots are never cleared, and they are plain numbers, so a run that
// reads one page sets up next to nothing.
class FormReads {
 public:
  // Room for every name known so far and the values of a page, taken once
  // per thread: a run hands its store back to the thread when it ends, and
  // the next run there takes it over (a run of one page sets up nothing).
  // Every round has a number of its own across the threads, so a slot left
  // by an earlier run never counts.
  explicit FormReads(std::shared_ptr<FormNames> names) : names_(std::move(names)) {
    Store& spare = spareStore();
    slots_ = std::move(spare.slots);
    texts_ = std::move(spare.texts);
    round_ = nextRound();
    if (slots_.size() < 2 * names_->size()) slots_.resize(2 * names_->size());
    texts_.reserve(kFormTextLines * 4);
  }
  ~FormReads() {
    // The values go with the run; only the room stays.
    texts_.clear();
    Store& spare = spareStore();
    if (slots_.capacity() > spare.slots.capacity()) spare.slots = std::move(slots_);
    if (texts_.capacity() > spare.texts.capacity()) spare.texts = std::move(texts_);
  }
  FormReads(const FormReads&) = delete;
  FormReads& operator=(const FormReads&) = delete;
  FormNames& names() { return *names_; }

  template <typename Read>
  std::string value(int claim, int occurrence, std::string_view name, bool header, Read read) {
    if (claim != claim_ || occurrence != occurrence_) {
      claim_ = claim;
      occurrence_ = occurrence;
      round_ = nextRound();
      texts_.clear();
    }
    const FormNames::Name& found = names_->find(name);
    const std::size_t slot = 2 * found.number + (header ? 1 : 0);
    if (slot >= slots_.size()) slots_.resize(std::max(slot + 1, 2 * slots_.size()));
    Slot& kept = slots_[slot];
    if (kept.round != round_) {
      texts_.push_back(read(found.resolved));
      kept = {round_, texts_.size() - 1};
    }
    return texts_[kept.text];
  }

 private:
  struct Slot {
    std::uint64_t round = 0;  // none
    std::size_t text = 0;     // in texts_
  };
  struct Store {
    std::vector<Slot> slots;
    std::vector<std::string> texts;
  };
  static Store& spareStore() {
    thread_local Store spare;
    return spare;
  }
  static std::uint64_t nextRound() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  std::shared_ptr<FormNames> names_;
  int claim_ = 0;
  int occurrence_ = 0;
  std::uint64_t round_ = 0;  // the first whatever the claim (set by the constructor)
  std::vector<Slot> slots_;
  std::vector<std::string> texts_;  // of this round
};

std::shared_ptr<FormReads> formReadsFor(const claims::UserExportFields& userFields) {
  thread_local std::shared_ptr<FormNames> kept;
  if (!kept || kept->userFields().rows != userFields.rows) kept = std::make_shared<FormNames>(userFields);
  return std::make_shared<FormReads>(kept);
}

std::string FormValues::read(std::string_view name, bool header) const {
  const claims::ClaimRef ref{claims_.table, claims_.starts, claim_, occurrence_};
  return claims_.reads->value(claim_, occurrence_, name, header, [&](const claims::ResolvedFieldName& resolved) {
    return header ? claims::headerFieldValue(ref, resolved, claims_.userFields)
                  : claims::claimFieldValue(ref, resolved, claims_.userFields);
  });
}

int FormValues::providerGroup() const {
  if (providerGroup_ < 0) {
    const claims::RowRange rows = claims::claimRows(claims_.table, claims_.starts, claim_);
    providerGroup_ = rows.empty() ? 0 : static_cast<int>(claims_.table.row(rows.first).hl20Count) + 1;
  }
  return providerGroup_;
}

namespace {

// The names whose values are those of the claim's billing-provider group.
bool isProviderGroupName(std::string_view name) {
  return name.starts_with("HIERARCHIALCLAIMBILLINGPROVIDER") || name.starts_with("HIERARCHIALCLAIMPAYTOPROVIDER");
}

}  // namespace

std::string FormValues::claimValue(std::string_view name) const {
  if (!claims_.providerValues || !isProviderGroupName(name)) return read(name, false);
  return claims_.providerValues->value(providerGroup(), false, name, [&] { return read(name, false); });
}

std::string FormValues::headerValue(std::string_view name) const {
  if (!claims_.providerValues || !isProviderGroupName(name)) return read(name, true);
  return claims_.providerValues->value(providerGroup(), true, name, [&] { return read(name, true); });
}

std::string FormValues::lineValue(std::string_view name, int n) const {
  return claimValue(std::string(name) + std::to_string(n));
}

void placeAt(std::string& line, std::size_t column, std::string_view text) {
  if (line.size() < column) line.append(column - line.size(), ' ');
  line += text;
}

std::string diagnosisPointerLetter(std::string_view pointer) {
  const std::string_view p = trimBlanks(pointer);
  if (p.starts_with("10")) return "J";
  if (p.starts_with("11")) return "K";
  if (p.starts_with("12")) return "L";
  if (!p.empty() && p[0] >= '1' && p[0] <= '9') return std::string(1, static_cast<char>('A' + (p[0] - '1')));
  return "";
}

std::vector<std::string> claimFormText(const FormClaims& claims, const FormPage& page, ClaimFormKind kind,
                                       FormTextUse use) {
  const claims::ClaimRowMemo memo(claims.table, claims.starts, page.claim);
  const FormValues v(claims, page.claim, page.occurrence);
  const Placer p(use);
  std::vector<std::string> text(kFormTextLines);
  constexpr std::size_t kPayerColumn = 35;
  constexpr std::size_t kPayerCells = 45;
  p.put(text[3], kPayerColumn, v.claimValue("PAYERNAME"), kPayerCells);
  p.put(text[4], kPayerColumn, v.claimValue("PAYERADDR1"), kPayerCells);
  const std::string city = v.claimValue("PAYERCITY");
  const std::string state = v.claimValue("PAYERSTATE");
  const std::string zip = v.claimValue("PAYERZIP");
  const std::string address2 = v.claimValue("PAYERADDR2");
  if (!blank(address2)) {
    p.put(text[5], kPayerColumn, address2, kPayerCells);
    p.put(text[6], kPayerColumn, city + state + zip, kPayerCells);
  } else {
    p.put(text[5], kPayerColumn, city + ", " + state + " " + zip, kPayerCells);
  }
  const std::string filingCode = v.claimValue("SUBCLMTYPECODE");
  p.put(text[9], filingCodeColumn(filingCode), "X", 1);
  p.put(text[9], 50, v.claimValue("SUBID"), 30);
  placePersonLines(text, v, kind, p);
  const std::string cause = upperTrimmed(v.claimValue("RELATEDCAUSECODE"));
  if (cause == "AA") p.put(text[21], 35, "X", 1);
  if (cause == "EM") p.put(text[23], 35, "X", 1);
  if (cause == "OA") p.put(text[25], 35, "X", 1);
  p.put(text[35], 0, v.claimValue("REFFNAME") + " " + v.claimValue("REFLNAME"), 31);
  p.put(text[35], 32, v.claimValue("REFID"), 17);
  p.put(text[39], 3, v.claimValue("DX1"), 11);
  p.put(text[39], 15, v.claimValue("DX2"), 13);
  p.put(text[39], 29, v.claimValue("DX3"), 12);
  p.put(text[39], 42, v.claimValue("DX4"), 7);
  placeServiceSlots(text, v, page.page, kind, p);
  placeTaxIdLine(text[57], v, kind, p);
  placeProviderLines(text, v, kind, p);
  return text;
}

namespace {

// Pages for the highest line whose value is not blank: the lines are asked
// from the last down, so a claim with lines stops at its last one.
template <class IsBlank>
int pagesForHighestLine(int lines, int linesPerPage, const IsBlank& isBlank) {
  int highest = lines;
  while (highest > 0 && isBlank(highest)) --highest;
  return std::max(1, (highest + linesPerPage - 1) / linesPerPage);
}

}  // namespace

int formPageCount(const FormValues& values, std::string_view countedField, int linesPerPage) {
  return pagesForHighestLine(kMostServiceLines, linesPerPage,
                             [&](int n) { return blank(values.lineValue(countedField, n)); });
}

namespace {

// The counted fields that are an element of the line's own segment (SV1,
// SV3, SV2): blank on a line the occurrence does not have.
bool blankPastLastLine(std::string_view countedField) {
  return countedField == "PROC" || countedField == "DPROC" || countedField == "IREVCODE";
}

// The occurrence's service lines (its LX rows, as the line values find
// them), up to `most`, found by halving: line n is there exactly when lines
// 1 to n are.
int lineCountUpTo(const claims::ClaimRef& ref, int most) {
  const claims::RowRange rows = claims::subscriberRows(ref.table, ref.starts, ref.claim);
  int there = 0;  // lines 1 to `there` are there, none past `beyond`
  int beyond = most;
  while (there < beyond) {
    const int n = (there + beyond + 1) / 2;
    if (claims::findLineRow(ref.table, rows, ref.occurrence, std::to_string(n), claims::Step{}) != 0) there = n;
    else beyond = n - 1;
  }
  return there;
}

// PERF: a field blank past the last line is asked from the occurrence's
// last line down, not from line 50 down (a claim of three lines asked 50
// values for its count).
int formPageCount(const FormClaims& claims, int claim, int occurrence, std::string_view countedField,
                  const std::vector<const FormNames::Name*>& names, int linesPerPage) {
  const claims::ClaimRef ref{claims.table, claims.starts, claim, occurrence};
  const int named = static_cast<int>(names.size());
  const int asked = blankPastLastLine(countedField) ? lineCountUpTo(ref, named) : named;
  return pagesForHighestLine(asked, linesPerPage, [&](int n) {
    return blank(claims::claimFieldValue(ref, names[static_cast<std::size_t>(n) - 1]->resolved, claims.userFields));
  });
}

}  // namespace

std::vector<FormPage> formPages(const FormClaims& claims, int first, int last, std::string_view countedField,
                                int linesPerPage, claims::ClaimMemoCache* memos) {
  std::vector<FormPage> pages;
  // PERF: the numbered names a page count asks (PROC1 to PROC50) are
  // resolved once for the run's user fields, not at every claim. A name of
  // the billing-provider group is read through its group's store instead.
  static const std::vector<const FormNames::Name*> kNoNames;
  const std::vector<const FormNames::Name*>& names =
      isProviderGroupName(countedField) ? kNoNames : claims.reads->names().lineNames(countedField);
  // Counting a claim's pages asks for every numbered line of it: the
  // claim's rows are cut once for all of them, the file's first block once
  // for all the claims.
  claims::ClaimMemoCache ownMemos;
  claims::ClaimMemoCache& cache = memos ? *memos : ownMemos;
  for (int claim = std::max(1, first); claim <= last; ++claim) {
    const auto rows = cache.use(claims.table, claims.starts, claim);
    const int occurrences = std::max(1, claims::clmCount(claims.table, claims.starts, claim));
    for (int occurrence = 1; occurrence <= occurrences; ++occurrence) {
      const int count = names.empty()
                            ? formPageCount(FormValues(claims, claim, occurrence), countedField, linesPerPage)
                            : formPageCount(claims, claim, occurrence, countedField, names, linesPerPage);
      for (int page = 1; page <= count; ++page) pages.push_back({claim, occurrence, page});
    }
  }
  return pages;
}

std::string_view countedServiceField(ClaimFormKind kind) { return kind == ClaimFormKind::Ada ? "DPROC" : "PROC"; }

}  // namespace qv::forms
