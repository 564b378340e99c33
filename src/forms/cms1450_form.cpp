#include "forms/cms1450_form.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "claims/claim_scan.h"
#include "claims/code_texts.h"
#include "forms/form_printer.h"
#include "platform/files/files.h"

namespace qv::forms {

namespace {

bool blank(std::string_view text) { return trimBlanks(text).empty(); }

// A decimal text as an integer count of 1/10^scale units (rounded half
// away from zero past the scale); unreadable text reads 0.
long long scaledDecimal(std::string_view text, int scale) {
  text = trimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  long long whole = 0;
  long long fraction = 0;
  int digits = 0;
  bool roundUp = false;
  bool inFraction = false;
  for (char c : text) {
    if (c == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (!inFraction) {
      if (whole < 100000000000LL) whole = whole * 10 + (c - '0');
    } else if (digits < scale) {
      fraction = fraction * 10 + (c - '0');
      ++digits;
    } else if (digits == scale) {
      roundUp = c >= '5';
      ++digits;
    }
  }
  for (int d = std::min(digits, scale); d < scale; ++d) fraction *= 10;
  long long power = 1;
  for (int d = 0; d < scale; ++d) power *= 10;
  long long value = whole * power + fraction + (roundUp ? 1 : 0);
  return negative ? -value : value;
}

// Cents as 11 characters with two decimals (right-aligned; longer values
// keep all their digits).
std::string centsField(long long cents) {
  unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude > 0);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::string text = (cents < 0 ? "-" : "") + digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
  if (text.size() < 11) text.insert(0, 11 - text.size(), ' ');
  return text;
}

// A value at its row and cell, cut to the cells of its box on the form.
void textAt(print::PageSink& sink, const FormGrid& grid, double row, double column, const std::string& value,
            std::size_t cells) {
  printFormLine(sink, grid.originColumn + column, grid.originRow + row, 1.0, std::string_view(value).substr(0, cells),
                grid.grid.font);
}

// The description of a revenue code as long as its box (cells 5 to 34).
constexpr std::size_t kDescriptionCells = 29;
// A line without a procedure shows its amount as the rate, ending where the
// procedure's box ends (cell 42).
constexpr double kRateColumn = 31;

// A CCYYMMDD date of the statement period as the form's MMDDYY: two dates
// of eight characters would overlap at cells 58 and 65.
std::string periodDate(std::string_view date) {
  return std::string(date.substr(4, 4)) + std::string(date.substr(2, 2));
}

std::string cutZip(std::string zip, bool cut) { return cut && zip.size() > 5 ? zip.substr(0, 5) : zip; }

}  // namespace

std::string formAmount(std::string_view amount) { return centsField(scaledDecimal(amount, 2)); }

std::string revenueLineCharge(std::string_view amount) {
  std::string text = formAmount(amount);
  text[text.size() - 3] = ' ';
  return text;
}

void drawCms1450Page(print::PageSink& sink, const FormGrid& grid, const FormClaims& claims, const FormPage& page) {
  // A page asks for a hundred values of one claim: its rows are cut once.
  const claims::ClaimRowMemo memo(claims.table, claims.starts, page.claim);
  const FormValues v(claims, page.claim, page.occurrence);
  auto claimValue = [&](std::string_view name) { return v.claimValue(name); };
  auto headerValue = [&](std::string_view name) { return v.headerValue(name); };
  const std::string billing = "HIERARCHIALCLAIMBILLINGPROVIDER";
  const std::string payTo = "HIERARCHIALCLAIMPAYTOPROVIDER";
  textAt(sink, grid, 0, 1, headerValue(billing + "NAME"), 23);
  textAt(sink, grid, 0, 25, headerValue(payTo + "NAME"), 23);
  textAt(sink, grid, 0, 52, claimValue("CLAIMID"), 22);
  textAt(sink, grid, 1, 1, headerValue(billing + "ADDR1"), 23);
  textAt(sink, grid, 1, 25, headerValue(payTo + "ADDR1"), 23);
  textAt(sink, grid, 1, 52, claimValue("MEDICALRECORDNUMBER"), 22);
  textAt(sink, grid, 1, 75, claimValue("FREQUENCYTYPECODE") + claimValue("FACILITYCODEVALUE"), 5);
  textAt(sink, grid, 2, 1, headerValue(billing + "CITY"), 15);
  textAt(sink, grid, 2, 17, headerValue(billing + "ST"), 2);
  textAt(sink, grid, 2, 20, cutZip(headerValue(billing + "ZIP"), true), 5);
  textAt(sink, grid, 2, 25, headerValue(payTo + "CITY"), 15);
  textAt(sink, grid, 2, 41, headerValue(payTo + "ST"), 2);
  textAt(sink, grid, 2, 44, cutZip(headerValue(payTo + "ZIP"), headerValue("PAYTOPROVIDERZIP").size() > 5), 5);
  const std::string employerId = claimValue("EMPLOYERIDNUM");
  if (!blank(employerId))
    textAt(sink, grid, 3, 49, employerId, 9);
  else if (std::string(trimBlanks(headerValue(billing + "SECONDARYIDCODE1"))).starts_with("EI"))
    textAt(sink, grid, 3, 49, headerValue(billing + "SECONDARYID1"), 9);
  const std::string period = claimValue("STATEMENTDATE");
  if (period.size() == 17) {
    textAt(sink, grid, 3, 58, periodDate(std::string_view(period).substr(0, 8)), 6);
    textAt(sink, grid, 3, 65, periodDate(std::string_view(period).substr(9, 8)), 6);
  }
  // The patient's values, or the subscriber's when the claim names no
  // patient of its own.
  const std::string person = claimValue("PATLNAME").empty() ? "SUB" : "PAT";
  auto personValue = [&](std::string_view field) { return claimValue(person + std::string(field)); };
  textAt(sink, grid, 4, 11, personValue("LNAME"), 19);
  textAt(sink, grid, 4, 40, personValue("ADDR1"), 40);
  textAt(sink, grid, 5, 2, personValue("LNAME") + " " + personValue("FNAME") + " " + personValue("MI"), 28);
  textAt(sink, grid, 5, 31, personValue("CITY"), 30);
  textAt(sink, grid, 5, 62, personValue("ST"), 3);
  textAt(sink, grid, 5, 66, personValue("ZIP"), 14);
  textAt(sink, grid, 7, 2, personValue("DOB"), 8);
  textAt(sink, grid, 7, 10, personValue("SEX"), 3);
  textAt(sink, grid, 7, 30, claimValue("PATIENTSTATUSCODE"), 3);
  for (int row = 0; row < kRevenueLinesPerPage; ++row) {
    const int n = (page.page - 1) * kRevenueLinesPerPage + row + 1;
    const std::string code = v.lineValue("IREVCODE", n);
    if (blank(code)) continue;
    const double r = 16 + row;
    textAt(sink, grid, r, 1, code, 4);
    textAt(sink, grid, r, 5, claims::revenueCodeText(code), kDescriptionCells);
    const std::string amount = v.lineValue("IAMT", n);
    const std::string units = v.lineValue("IUNITS", n);
    const std::string procedure = v.lineValue("IPROC", n);
    if (!procedure.empty()) {
      textAt(sink, grid, r, 35, procedure, 7);
      textAt(sink, grid, r, 43, v.lineValue("IDOS", n), 9);
    } else {
      textAt(sink, grid, r, kRateColumn, formAmount(amount), 11);
    }
    textAt(sink, grid, r, 53, units, 6);
    textAt(sink, grid, r, 60, revenueLineCharge(amount), 11);
  }
  for (int k = 0; k < 18; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "OTHERDX%02d", k);
    const std::string dx = claimValue(k == 0 ? std::string("PRINCIPALDX") : std::string(name));
    textAt(sink, grid, k < 9 ? 49 : 50, 2 + 8 * (k % 9), dx, 7);
  }
}

FormRun cms1450FormRun(const FormClaims& claims, int first, int last) {
  FormRun run;
  run.form = PrintedForm{"CMS-1450", "A1586.V7X", FormPictureKind::Cms1450, 12};
  // The claim's rows are cut once for its page count and all its pages.
  auto memos = std::make_shared<claims::ClaimMemoCache>();
  run.pages = formPages(claims, first, last, "IREVCODE", kRevenueLinesPerPage, memos.get());
  run.draw = [&claims, memos](print::PageSink& sink, const FormGrid& grid, const FormPage& page) {
    const auto rows = memos->use(claims.table, claims.starts, page.claim);
    drawCms1450Page(sink, grid, claims, page);
  };
  return run;
}

std::string printCms1450Forms(const FormClaims& claims, int first, int last) {
  return printFormRun(cms1450FormRun(claims, first, last));
}

}  // namespace qv::forms
