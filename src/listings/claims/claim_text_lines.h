// Building blocks shared by the three claim text views: the line writer,
// the field reader and the label tables the views are written as.
//
// A view is mostly a list of rows "label + value of a field, shown when ..."
// so most of it is data (LabelRow tables); what is not (names, addresses,
// numbered loops, the provider levels) is a small helper here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/name_answers.h"
#include "claims/claim_fields.h"
#include "claims/claim_scan.h"
#include "claims/user_fields.h"

namespace qv::listings::claimtext {

// Appends display lines to the caller's array. The first line written
// replaces the text of the array's last element (the dialog hands an array
// of one placeholder line); every later line is a new element.
//
// Or, for a report, appends the lines straight onto the report's text, each
// (escaped when an escape is given) followed by `after`; finish() takes the
// last line back off (the views end on a closing line no report shows).
class LineWriter {
 public:
  using AppendEscaped = void (*)(std::string& out, std::string_view text);
  explicit LineWriter(std::vector<std::string>& lines);
  LineWriter(std::string& text, std::string_view after, AppendEscaped appendEscaped);
  void line(std::string text);
  // A line written as the pieces that make it up, one after another.
  void linePieces(std::initializer_list<std::string_view> pieces);
  void emptyLine();
  // Report text only: drops the last line written.
  void finish();

 private:
  std::vector<std::string>* lines_ = nullptr;
  bool replacedFirst_ = false;
  std::string* text_ = nullptr;
  std::string_view after_;
  AppendEscaped appendEscaped_ = nullptr;
  std::size_t lastLineStart_ = std::string::npos;
};

// The answers readers keep: by getter ('C' claim, 'H' header), occurrence
// and name, each with its name resolved once and the value of the reader
// that last asked it. A store may serve one claim's reader or, kept by a
// report, the readers of claim after claim on one thread: a reader's own
// answers are told apart by its number, so a name is resolved once per
// store and its entry reused for every claim. The values of the file's
// first block (its submitter, receiver, billing and pay-to providers) are
// the same for every claim of the table: they are read once per store; the
// providers of a billing-provider group once per group.
class AnswerStore {
 public:
  // A number for a new reader reading with `userFields`: answers kept for
  // earlier readers no longer count (the names stay resolved while the user
  // fields read the same).
  std::uint64_t newReader(const claims::UserExportFields& userFields);
  // Forgets every value read, keeping the names and how they resolved: the
  // next reader may read another table, even one made where this one was.
  void forgetValues();
  // Forgets every value read and gives back the memory the values took,
  // keeping the names and how they resolved.
  void forgetAnswers();
  // How many names (at their occurrences) the store holds.
  std::size_t size() const { return answers_.size(); }
  // How many names the store has resolved.
  std::size_t nameCount() const { return names_.size(); }
  // The value of the name for the reader, read when the reader has not asked it yet.
  std::string value(std::uint64_t reader, char getter, const claims::ClaimRef& at, std::string_view name,
                    const claims::UserExportFields& userFields);

 private:
  // Which claims an answer holds for.
  enum class Shared : char {
    No,            // the reader's claim
    File,          // every claim of the table
    BillingGroup,  // every claim of one billing-provider group
  };
  static Shared sharedBy(char getter, const claims::ResolvedFieldName& name);
  // A name as asked and as it resolved: one for all the occurrences and
  // both getters that ask it (a claim of hundreds of CLMs asks each name
  // at each of them).
  struct Name {
    std::string name;
    claims::ResolvedFieldName resolved;
  };
  struct Answer {
    // The key: getter, occurrence, name (an index into names_).
    char getter = 'C';
    int occurrence = 0;
    std::uint32_t name = 0;
    std::uint64_t reader = 0;  // whose value `value` is; 0: none yet
    std::string value;
    Shared shared = Shared::No;
    claims::RowRange group;  // the billing-provider group `value` was read in
  };
  // The index of a name in names_, resolved when first asked.
  std::uint32_t nameIndex(std::string_view name, const claims::UserExportFields& userFields);
  // The billing-provider group of the reader's claim.
  claims::RowRange billingGroupOf(std::uint64_t reader, const claims::ClaimRef& at);

  // The entry of a key, made (with its name resolved) when first asked.
  Answer& answerFor(char getter, int occurrence, std::string_view name, const claims::UserExportFields& userFields);

  // PERF: an open-addressed table of (hash, entry + 1) slots over the
  // entries, so that each of the hundreds of names a claim view asks is
  // found without a node to follow; room for 256 names from the first name
  // asked (the entries reserved alike, so that the first view read does not
  // move them again and again as it grows).
  struct Slot {
    std::size_t hash = 0;
    std::uint32_t entry = 0;  // 0: empty
  };
  static constexpr std::size_t kFirstSlots = 512;
  std::vector<Slot> slots_;
  std::vector<Answer> answers_;
  // The entries holding a value (reader not 0), in the order they were
  // read: forgetting walks these, not every entry of every earlier reader.
  std::vector<std::uint32_t> valued_;
  std::vector<Name> names_;
  NameMap<std::uint32_t> nameIndex_;
  // Every value forgotten and its memory given back.
  void forget();
  // Keeps the names only when `userFields` reads as those they were
  // resolved with; else empties the store.
  void resolveWith(const claims::UserExportFields& userFields);
  // The user fields the names were resolved with (and a copy of their rows,
  // so that other fields alike keep the names), the table read.
  const claims::UserExportFields* userFields_ = nullptr;
  std::vector<claims::UserField> resolvedWith_;
  const SegmentTable* table_ = nullptr;
  const ClaimStartIndex* starts_ = nullptr;
  std::uint64_t groupReader_ = 0;  // whose billing-provider group `group_` is
  claims::RowRange group_;
  std::uint64_t lastReader_ = 0;
};

// Reads the values of one claim: claim-level names at an occurrence,
// header-level names without one. A view asks many names more than once
// (a row's value, its test, its label): each answer is read once and kept
// while this object (and the copies made of it) lives, in its own store or
// in the one it is handed.
class ClaimFields {
 public:
  ClaimFields(const claims::ClaimRef& claim, const claims::UserExportFields& userFields,
              std::shared_ptr<AnswerStore> store = nullptr)
      : claim_(claim),
        userFields_(userFields),
        answers_(store ? std::move(store) : std::make_shared<AnswerStore>()),
        reader_(answers_->newReader(userFields)) {}

  // Claim-level value at the claim's own occurrence.
  std::string claimValue(std::string_view name) const;
  // Claim-level value at occurrence k.
  std::string claimValueAt(int occurrence, std::string_view name) const;
  // Header-level value.
  std::string headerValue(std::string_view name) const;

  int occurrence() const { return claim_.occurrence; }
  const claims::ClaimRef& claim() const { return claim_; }
  const claims::UserExportFields& userFields() const { return userFields_; }
  // The same claim read at another occurrence.
  ClaimFields atOccurrence(int occurrence) const;

 private:
  std::string remembered(char getter, int occurrence, std::string_view name) const;
  // A reader of the same claim sharing another's answers.
  ClaimFields(const claims::ClaimRef& claim, const claims::UserExportFields& userFields,
              std::shared_ptr<AnswerStore> answers, std::uint64_t reader)
      : claim_(claim), userFields_(userFields), answers_(std::move(answers)), reader_(reader) {}

  claims::ClaimRef claim_;
  const claims::UserExportFields& userFields_;
  std::shared_ptr<AnswerStore> answers_;
  std::uint64_t reader_;
};

// Whether a row is shown, tested on the row's value (or on its test field).
enum class When {
  Always,
  NotEmpty,      // length above 0
  NotBlank,      // something besides blanks
  NpiQualifier,  // the test value is "XX", the qualifier of a National Provider ID
};

// How a value is written.
enum class ValueFormat {
  AsIs,
  Amount,  // ".00" appended when no character but the last is "."
};

// Which getter answers a field.
enum class Level {
  Claim,
  Header,
  // A patient name (PAT...) on a paper form: the claim's patient, or, when
  // the patient is the subscriber (no patient loop), the subscriber's value
  // (SUB...) and the relationship "Self".
  FormPatient,
};

// One line "indent blanks + label + value". The label may name values in
// braces, {NAME} at the row's level or {H:NAME} from the header, for lines
// that join several values ("{PATLNAME}, {PATFNAME} {PATMI} ").
struct LabelRow {
  std::string_view label = {};
  std::string_view field = {};  // "" for a label alone
  When when = When::Always;
  int indent = 0;
  ValueFormat format = ValueFormat::AsIs;
  Level level = Level::Claim;
  std::string_view test = {};  // tested in place of the field when given
};

// The label with its {NAME} and {H:NAME} parts replaced by their values.
std::string expandLabel(const ClaimFields& fields, std::string_view label, Level level);

bool isBlank(std::string_view text);
bool shows(When when, std::string_view value);
std::string withAmountRule(std::string value);
std::string blanks(int count);
// The same as a view of a constant text, for up to 64 blanks.
std::string_view blanksView(int count);
// A numbered name: the base followed by n in plain digits (PROC1, PROC12).
std::string numbered(std::string_view base, int n);
// A two-digit numbered name (OTHERDX01 .. OTHERDX13).
std::string numbered2(std::string_view base, int n);

std::string valueOf(const ClaimFields& fields, std::string_view name, Level level);

// Writes the rows of a table in order, each on its own line when shown.
void writeRows(LineWriter& out, const ClaimFields& fields, std::initializer_list<LabelRow> rows);
// The same for a service line or repeat: field and test names get the number n.
void writeNumberedRows(LineWriter& out, const ClaimFields& fields, int n, std::initializer_list<LabelRow> rows);
void writeRow(LineWriter& out, const ClaimFields& fields, const LabelRow& row, std::string_view fieldName);

// "first " + (mi + ". " when mi is not blank) + last, read from three names.
std::string personName(const ClaimFields& fields, std::string_view first, std::string_view middle,
                       std::string_view last, Level level = Level::Claim);

// The names of an address: first line, second line, city, state, ZIP.
struct AddressNames {
  std::string_view addr1, addr2, city, state, zip;
};
// "city, state zip"
std::string cityLine(const ClaimFields& fields, const AddressNames& names, Level level);
// The address lines of a block, each indented, each when its value passes
// `when` (the city line tested on the city).
void writeAddress(LineWriter& out, const ClaimFields& fields, const AddressNames& names, int indent, When when,
                  Level level = Level::Claim);

// The numbered secondary identifiers of an entity: for n = 1 to 98 while
// the test name n is not blank, "indent + type n + "  :  " + id n".
struct SecondaryIdNames {
  std::string test;   // tested for each n
  std::string type;   // type shown
  std::string value;  // identifier shown
};
SecondaryIdNames secondaryIdsOf(std::string_view prefix);
void writeSecondaryIds(LineWriter& out, const ClaimFields& fields, const SecondaryIdNames& names, int indent,
                       Level level);

// A box of a paper form: its label (which may name values in braces), its
// value rows, then whatever `more` adds, then one empty line.
using BoxWriter = void (*)(LineWriter& out, const ClaimFields& fields);
struct FormBox {
  std::string_view label = {};
  std::initializer_list<LabelRow> values = {};
  BoxWriter more = nullptr;
};
void writeBoxes(LineWriter& out, const ClaimFields& fields, std::initializer_list<FormBox> boxes);

// The gender texts the narrative and loop views share.
std::string genderLine(std::string_view sex);

constexpr int kLastNumberedItem = 98;

}  // namespace qv::listings::claimtext
