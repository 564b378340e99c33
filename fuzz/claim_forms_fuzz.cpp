// The claim forms' data from a fuzzed 837: the pages of the first claims
// (each claim's pages the same whether asked alone or with the others), the
// 72 text lines of every CMS-1500 and ADA page, the CMS-1450 page drawn on
// a recorder, and the form amounts of fuzzed values (always the field's 11
// characters or more, with two decimals). The input's last byte picks the
// form: CMS-1500, ADA or CMS-1450.
// The input is cut at "\n#--\n": the 837, an amount, a number of units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "claims/claim_scan.h"
#include "claims/user_fields.h"
#include "forms/claim_form_text.h"
#include "forms/cms1450_form.h"
#include "forms/form_printer.h"
#include "fuzz_support.h"
#include "print/page_recorder.h"

namespace {

constexpr int kMostClaims = 3;
// A claim of many CLM occurrences has a page each: the pages looked at are
// capped so that an input of nothing but CLM segments stays linear.
constexpr std::size_t kMostPages = 24;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void checkAmounts(std::string_view amount) {
  const std::string field = qv::forms::formAmount(amount);
  if (field.size() < 11 || field[field.size() - 3] != '.' || !isDigit(field[field.size() - 2]) ||
      !isDigit(field.back()))
    std::abort();
  const std::string total = qv::forms::revenueLineCharge(amount);
  if (total.size() < 11 || total[total.size() - 3] != ' ' || !isDigit(total.back())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
  const std::vector<std::string_view> parts = qvfuzz::splitParts(qvfuzz::asText(data, size), 3);
  checkAmounts(parts[1]);

  qv::SegmentTable table;
  if (!qvfuzz::loadX12(parts[0], table)) return 0;
  const qv::ClaimStartIndex starts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
  const int claims = static_cast<int>(std::min<std::size_t>(starts.count(), kMostClaims));
  static const qv::claims::UserExportFields userFields;
  const qv::forms::FormClaims formClaims{table, starts, userFields};

  // One memo cache for the counting and the pages, as a form run keeps:
  // each claim's pages are laid out right after its own count.
  qv::claims::ClaimMemoCache memos;
  const int form = size == 0 ? 0 : data[size - 1] % 3;
  if (form < 2) {
    const auto kind = form == 0 ? qv::forms::ClaimFormKind::Cms1500 : qv::forms::ClaimFormKind::Ada;
    const std::string_view counted = qv::forms::countedServiceField(kind);
    const std::vector<qv::forms::FormPage> pages =
        qv::forms::formPages(formClaims, 1, claims, counted, qv::forms::kServiceSlotsPerPage, &memos);
    std::size_t i = 0;
    for (int claim = 1; claim <= claims; ++claim) {
      for (const qv::forms::FormPage& page :
           qv::forms::formPages(formClaims, claim, claim, counted, qv::forms::kServiceSlotsPerPage, &memos)) {
        if (i >= pages.size() || pages[i].claim != page.claim || pages[i].occurrence != page.occurrence ||
            pages[i].page != page.page || page.claim != claim || page.page < 1)
          std::abort();
        if (i++ >= kMostPages) continue;
        const auto rows = memos.use(table, starts, page.claim);
        if (qv::forms::claimFormText(formClaims, page, kind).size() !=
            static_cast<std::size_t>(qv::forms::kFormTextLines))
          std::abort();
      }
    }
    if (i != pages.size()) std::abort();
    return 0;
  }

  // The CMS-1450 pages on a recorder: every text drawn is a value.
  const std::vector<qv::forms::FormPage> pages =
      qv::forms::formPages(formClaims, 1, claims, "IREVCODE", qv::forms::kRevenueLinesPerPage, &memos);
  qv::print::PageRecorder recorder(300, 300);
  static const qv::forms::FormGrid grid =
      qv::forms::formGrid(300, 300, qv::forms::FormConfig{}, {"Courier New", 10});
  recorder.beginDocument("CMS-1450");
  for (std::size_t i = 0; i < pages.size() && i < kMostPages; ++i) {
    const auto rows = memos.use(table, starts, pages[i].claim);
    recorder.beginPage(grid.grid);
    qv::forms::drawCms1450Page(recorder, grid, formClaims, pages[i]);
    recorder.endPage();
  }
  for (const qv::print::RecordedPage& page : recorder.pages())
    for (const qv::print::RecordedItem& item : page.items)
      if (item.text.empty()) std::abort();
  return 0;
}
