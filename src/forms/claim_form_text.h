// forms: the claim forms (CMS-1500, CMS-1450, ADA) of a loaded 837 and
// their outputs: the printer, text pages, a PDF file and form images.
//
// The text of one CMS-1500 (or ADA) form page: 72 fixed lines with each
// claim value at its column. Every form output lays its pages out from this
// one builder and differs only in where the lines go.
//
//   FormClaims claims{table, starts, userFields};
//   for (const FormPage& page : formPages(claims, 1, n, ClaimFormKind::Cms1500))
//     std::vector<std::string> lines = claimFormText(claims, page, ClaimFormKind::Cms1500);
//
// Values come from the claim getters (claims/claim_fields.h). A run keeps
// the names it reads, each resolved once, and the values of the claim
// occurrence it read last: the next page of that occurrence (its further
// service lines) takes its other values from there instead of the table.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "claims/claim_scan.h"
#include "claims/user_fields.h"
#include "x12/segment_table.h"

namespace qv::forms {

// The forms laid out from the CMS-1500 text.
enum class ClaimFormKind {
  Cms1500,  // professional claims
  Ada,      // dental claims: sex marks, line 58 and line 62 differ
};

// The billing and pay-to provider values of a billing-provider group, kept
// for the run: every claim of a group shares them, and finding the group
// takes a walk over all its rows, so reading them afresh for each page
// would make a run over a large group quadratic.
class ProviderGroupValues {
 public:
  // The value, read with read() the first time the group and name are asked.
  template <typename Read>
  const std::string& value(int group, bool header, std::string_view name, Read read) {
    auto& byName = values_[{group, header}];
    auto found = byName.find(name);
    if (found == byName.end()) found = byName.emplace(std::string(name), read()).first;
    return found->second;
  }

 private:
  // By group and getter, then by the asked name as it stands: a look-up
  // copies no name.
  std::map<std::pair<int, bool>, std::map<std::string, std::string, std::less<>>> values_;
};

// What a run keeps between the values it reads (claim_form_text.cpp): the
// names, each resolved for the run's user fields once, and the values of
// the claim occurrence read last.
class FormReads;
std::shared_ptr<FormReads> formReadsFor(const claims::UserExportFields& userFields);

// The claims of a loaded set the forms read. The table and the index stay
// as they are while a run keeps it: it keeps values read from them. `reads`
// is always set (every value a form reads goes through it).
struct FormClaims {
  const SegmentTable& table;
  const ClaimStartIndex& starts;
  const claims::UserExportFields& userFields;
  std::shared_ptr<ProviderGroupValues> providerValues = std::make_shared<ProviderGroupValues>();
  std::shared_ptr<FormReads> reads = formReadsFor(userFields);
};

// One form page: the claim, its CLM occurrence and the page (from 1) of
// that occurrence's service lines.
struct FormPage {
  int claim = 1;
  int occurrence = 1;
  int page = 1;
};

inline constexpr int kFormTextLines = 72;
inline constexpr int kServiceSlotsPerPage = 6;
inline constexpr int kMostServiceLines = 50;

// The values of one claim occurrence through the claim getter, or the
// header getter.
class FormValues {
 public:
  FormValues(const FormClaims& claims, int claim, int occurrence)
      : claims_(claims), claim_(claim), occurrence_(occurrence) {}
  std::string claimValue(std::string_view name) const;
  std::string headerValue(std::string_view name) const;
  // The numbered name's value ("PROC" and 7: PROC7).
  std::string lineValue(std::string_view name, int n) const;

 private:
  // The value of the claim or header getter, kept for the occurrence's
  // next page.
  std::string read(std::string_view name, bool header) const;
  // The claim's billing-provider group (its HL*20 count), -1 until asked.
  int providerGroup() const;

  FormClaims claims_;  // references and a shared cache: kept by value
  int claim_;
  int occurrence_;
  mutable int providerGroup_ = -1;
};

// What the lines are for: the text pages put each value at its column as it
// stands; a printed form cuts each value to its box on the form (a value
// running into the next one's column is cut before it) and has the
// subscriber's telephone number at cell 68, clear of the sheet's edge.
enum class FormTextUse { TextPage, PrintedForm };
inline constexpr std::size_t kPrintedSubscriberPhoneColumn = 68;

// The page's 72 lines; element 0 is line 1.
std::vector<std::string> claimFormText(const FormClaims& claims, const FormPage& page, ClaimFormKind kind,
                                       FormTextUse use = FormTextUse::TextPage);

// Pages of one claim occurrence: the highest numbered line whose field
// (PROC, DPROC, IREVCODE; 1 to 50) is not blank, divided by the lines a page
// holds and rounded up; at least 1.
int formPageCount(const FormValues& values, std::string_view countedField, int linesPerPage);
// Every page of claims first..last, each claim with its own CLM count. A
// caller that lays the pages out next hands its memo cache, so the rows of
// the claim just counted are not cut again for its first page.
std::vector<FormPage> formPages(const FormClaims& claims, int first, int last, std::string_view countedField,
                                int linesPerPage, claims::ClaimMemoCache* memos = nullptr);
// The field a form kind's page count counts (PROC, DPROC).
std::string_view countedServiceField(ClaimFormKind kind);

// A diagnosis pointer as the form's letter: "1".."9" A..I, "10".."12"
// J..L (only the first pointer of "1:2" counts); anything else "".
std::string diagnosisPointerLetter(std::string_view pointer);

// Pads the line with blanks to the column, then appends the text (nothing
// is padded when the line is already longer).
void placeAt(std::string& line, std::size_t column, std::string_view text);

}  // namespace qv::forms
