/*
 * Builds the lines of the claim list screen and its totals. It also builds the error view from
 * segment and element notes, filters by order code, and numbers and searches the displayed lines.
 * Each claim's line is either the default (order code, subscriber name, amount, and claim ID or
 * unit total) or the configured columns of field lists 100 and 101. Large lists are built in
 * blocks of 4096 claims. Each block's lines are appended in claim order while the CLM counts and
 * amount cents are summed for the summary. Acknowledgement loading reads fresh notes and builds
 * the error lines from them with a cancellable meter. Only afterwards does takeAcknowledgementLoad
 * add the notes to the table's store and replace the list.
 */
#include "listings/claims/claim_list.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_map>
#include <set>
#include <system_error>

#include "base/blocks_in_order.h"
#include "base/progress_meter.h"
#include "base/textfile.h"
#include "claims/claim_fields.h"
#include "claims/order_code_filter.h"
#include "listings/claims/claim_data.h"
#include "listings/common/claim_list_services.h"
#include "listings/common/report_formatter.h"
#include "listings/common/report_pdf.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "x12/ack_notes.h"
#include "x12/segment_access.h"

namespace qv::listings {

namespace {

// Only spaces are trimmed, and only from the right.
std::string_view trimmedRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string value(const SegmentTable& table, const ClaimStartIndex& starts, int claim, int occurrence,
                  std::string_view name, const claims::UserExportFields& userFields) {
  return claims::claimFieldValue(claims::ClaimRef{table, starts, claim, occurrence}, name, userFields);
}

// Only pads and never truncates, so a longer line keeps its length.
void padTo(std::string& line, std::size_t position) {
  if (line.size() < position) line.append(position - line.size(), ' ');
}

// The subscriber's order code and name, the middle initial with a point.
std::string namePart(const SegmentTable& table, const ClaimStartIndex& starts, int k, int occurrence,
                     const claims::UserExportFields& userFields) {
  // The order code is always read at occurrence 1, and the names at the occurrence given. For
  // example, "A Smith John Q". A blank initial adds no point and leaves the trailing blank.
  std::string line = value(table, starts, k, 1, "SUBORDERCODE", userFields);
  line += ' ';
  line += value(table, starts, k, occurrence, "SUBLNAME", userFields);
  line += ' ';
  line += value(table, starts, k, occurrence, "SUBFNAME", userFields);
  line += ' ';
  const std::string initial = value(table, starts, k, occurrence, "SUBMI", userFields);
  line += initial;
  if (!trimBlanks(initial).empty()) line += '.';
  return line;
}

// The claim's amount as the list shows it: the claim unit's total when it
// holds several CLM segments.
std::string claimAmountText(const SegmentTable& table, const ClaimStartIndex& starts, int k, int clms,
                            const claims::UserExportFields& userFields) {
  // For example, with clms = 2 the list shows MULTICLAIMTOTAL read at occurrence 2. A single CLM
  // shows CLAIMAMT.
  return listAmountText(value(table, starts, k, clms, clms > 1 ? "MULTICLAIMTOTAL" : "CLAIMAMT", userFields));
}

// Compares byte by byte through toupper. An empty part matches any text.
bool containsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

}  // namespace

// Tokens are split on commas. "IC" and "OW" are case-sensitive prefixes, while "CLAIM=" is matched
// case-insensitively. The number reads digits up to the first non-digit and is capped at
// 1,000,000. For example, "IC,claim=12a" gives filePerClaim and claim 12. A bare "CLAIM=" is
// ignored, and a later CLAIM token overrides an earlier one.
ClaimListOptions readClaimListOptions(std::string_view options) {
  ClaimListOptions result;
  std::size_t from = 0;
  // Using "<=" lets a token after the last comma, even an empty one, be read. Setting from = size
  // + 1 then ends the loop.
  while (from <= options.size()) {
    std::size_t comma = options.find(',', from);
    if (comma == std::string_view::npos) comma = options.size();
    const std::string_view token = options.substr(from, comma - from);
    if (token.starts_with("IC")) result.filePerClaim = true;
    if (token.starts_with("OW")) result.overwrite = true;
    if (token.size() > 6 && toUpper(token.substr(0, 6)) == "CLAIM=") {
      int number = 0;
      for (std::size_t i = 6; i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])); ++i)
        number = std::min(number * 10 + (token[i] - '0'), 1'000'000);
      result.selectedClaim = number;
    }
    from = comma + 1;
  }
  return result;
}

int claimCountOf(const SegmentTable& table) {
  // One claim per subscriber HL row.
  return static_cast<int>(countRows(table, RowKind::SubscriberHl));
}

std::string claimTypeOf(const SegmentTable& table, const ClaimStartIndex& starts,
                        const claims::UserExportFields& userFields) {
  // The type is read from the last claim, at occurrence 1.
  return claimTypeOf(table, starts, claimCountOf(table), userFields);
}

std::string claimTypeOf(const SegmentTable& table, const ClaimStartIndex& starts, int claimCount,
                        const claims::UserExportFields& userFields) {
  return toUpper(value(table, starts, claimCount, 1, "CLAIMTYPE", userFields));
}

// ".00" is added unless a point appears before the last character. For example, "125" becomes
// "125.00", and "12.5" is left as it is.
std::string listAmountText(std::string_view amount) {
  std::string text(amount);
  const bool pointBeforeLast = text.size() > 1 && text.substr(0, text.size() - 1).find('.') != std::string::npos;
  if (!pointBeforeLast) text += ".00";
  return text;
}

// Leading and trailing blanks and one sign are dropped. The whole part stops at the first
// non-digit and is capped at 10^14. Only two decimals are kept, and the third rounds the second up
// when it is 5 or more. For example, "-12.345" gives 12 whole and 34 + 1 = 35 cents, so -1235.
// "7.5" gives 750, and "abc" gives 0.
long long amountCents(std::string_view amount) {
  amount = trimBlanks(amount);
  bool negative = false;
  if (!amount.empty() && (amount.front() == '-' || amount.front() == '+')) {
    negative = amount.front() == '-';
    amount.remove_prefix(1);
  }
  long long whole = 0;
  std::size_t i = 0;
  for (; i < amount.size() && std::isdigit(static_cast<unsigned char>(amount[i])); ++i)
    whole = std::min(whole * 10 + (amount[i] - '0'), 100'000'000'000'000LL);
  long long cents = 0;
  if (i < amount.size() && amount[i] == '.') {
    int digits = 0;
    for (++i; i < amount.size() && std::isdigit(static_cast<unsigned char>(amount[i])); ++i) {
      if (digits < 2) cents = cents * 10 + (amount[i] - '0');
      else if (digits == 2 && amount[i] >= '5') ++cents;  // the third decimal rounds
      ++digits;
    }
    if (digits == 1) cents *= 10;
  }
  const long long total = whole * 100 + cents;
  return negative ? -total : total;
}

std::string centsText(long long cents) {
  const bool negative = cents < 0;
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
  // For example, 1235 becomes "12.35" and -5 becomes "-0.05".
  std::string fraction = std::to_string(magnitude % 100);
  if (fraction.size() < 2) fraction.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

namespace {

// The notes a line is read from: the table's store, or notes just read from
// an acknowledgement over it (the new notes win), so that the lines with
// them are built before they join the store the screens read.
class RowNotes {
 public:
  // Both notes sources are held by reference, so they must outlive the RowNotes.
  explicit RowNotes(const SegmentTable& table, const SegmentNotes* fresh = nullptr)
      : table_(table), store_(*table.notes()), fresh_(fresh) {}
  std::string_view segment(std::size_t row) const { return find(&SegmentNotes::segment, row); }
  std::string_view element(std::size_t row) const { return find(&SegmentNotes::element, row); }
  // True when the row has a segment or element note other than blanks.
  bool any(std::size_t row) const {
    return !trimmedRight(segment(row)).empty() || !trimmedRight(element(row)).empty();
  }

 private:
  using Column = std::unordered_map<std::uint64_t, std::string> SegmentNotes::*;
  // The key is the row's text offset. Fresh notes are checked first, so they override the store. A
  // row noted in neither gives an empty view.
  std::string_view find(Column column, std::size_t row) const {
    const std::uint64_t key = table_.textOffset(row);
    for (const SegmentNotes* notes : {fresh_, &store_}) {
      if (!notes) continue;
      const auto& map = notes->*column;
      if (const auto it = map.find(key); it != map.end()) return it->second;
    }
    return {};
  }
  const SegmentTable& table_;
  const SegmentNotes& store_;
  const SegmentNotes* fresh_;
};

// The error view's line of claim k whose first noted row is `noted` (0 none).
std::string errorLine(const SegmentTable& table, const ClaimStartIndex& starts, int k, std::size_t noted,
                      const RowNotes& notes, const claims::UserExportFields& userFields) {
  // The names are read at the claim's CLM count. The note text follows at column 32. When both
  // notes exist, only the combined label is shown, without text. The element note is appended
  // untrimmed.
  const int clms = claims::clmCount(table, starts, k);
  std::string line = namePart(table, starts, k, clms, userFields);
  padTo(line, 32);
  if (noted == 0) return line + "No Errors Noted ";
  const std::string_view segmentNote = notes.segment(noted);
  const std::string_view elementNote = notes.element(noted);
  if (!trimmedRight(segmentNote).empty() && !trimmedRight(elementNote).empty()) return line + "Segment/Element Error ";
  if (!trimmedRight(segmentNote).empty()) return line + "Segment Error " + std::string(segmentNote);
  return line + "Element Error " + std::string(elementNote);
}

}  // namespace

namespace {

// The default line of claim k, given its CLM count and amount text.
std::string defaultLine(const SegmentTable& table, const ClaimStartIndex& starts, int k, int clms,
                        const std::string& amount, const claims::UserExportFields& userFields) {
  // The name is read at occurrence 1. For example, a 3-CLM unit shows "Total 3 Claims $150.00". A
  // single claim shows its amount padded to column 42 and then the claim ID.
  std::string line = namePart(table, starts, k, 1, userFields);
  padTo(line, 32);
  if (clms > 1) {
    line += "Total " + std::to_string(clms) + " Claims $" + amount;
  } else {
    line += amount;
    padTo(line, 42);
    line += value(table, starts, k, clms, "CLAIMID", userFields);
  }
  return line;
}

}  // namespace

std::string claimListLine(const SegmentTable& table, const ClaimStartIndex& starts, int k, ClaimLineKind kind,
                          const claims::UserExportFields& userFields) {
  // The error kind scans the whole table for the first row of claim k with a note. Lists use
  // errorViewClaimLines, which finds every claim's first noted row in one pass.
  const int clms = claims::clmCount(table, starts, k);
  if (kind == ClaimLineKind::Default)
    return defaultLine(table, starts, k, clms, claimAmountText(table, starts, k, clms, userFields), userFields);
  const RowNotes notes(table);
  std::size_t noted = 0;
  for (std::size_t row = 1; row <= table.rowCount() && noted == 0; ++row)
    if (table.packedRow(row).setClaim == k && notes.any(row)) noted = row;
  return errorLine(table, starts, k, noted, notes, userFields);
}

// Configured only when list 100 exists and its first name is longer than one character.
bool hasConfiguredColumns(const ViewerFieldLists& lists) { return !lists[100].empty() && lists[100][0].size() > 1; }

// Empty names are skipped. A width from list 101 pads the value to that width, or cuts it to that
// width and adds one blank. For example, with width 5, "AB" becomes "AB   " and "ABCDEFG" becomes
// "ABCDE ". Without a width, the value is followed by one blank.
std::string configuredClaimLine(const SegmentTable& table, const ClaimStartIndex& starts, int k,
                                const ViewerFieldLists& lists, const claims::UserExportFields& userFields) {
  const int clms = claims::clmCount(table, starts, k);
  std::string line;
  const std::vector<std::string>& names = lists[100];
  const std::vector<std::string>& widths = lists[101];
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    std::string text = value(table, starts, k, clms, names[i], userFields);
    const long width = i < widths.size() ? claims::leadingNumber(widths[i]) : 0;
    if (width > 0) {
      const auto w = static_cast<std::size_t>(width);
      if (text.size() > w) {
        text.resize(w);
        text += ' ';
      } else {
        text.append(w - text.size(), ' ');
      }
    } else {
      text += ' ';
    }
    line += text;
  }
  return line;
}

// Singular only for exactly one CLM. The total prints as dollars and cents.
std::string claimSummary(int clmTotal, long long totalCents) {
  return std::to_string(clmTotal) + (clmTotal == 1 ? " claim with a total of $" : " claims with a total of $") +
         centsText(totalCents);
}

ClaimLines::ClaimLines(std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) push_back(line);
}

// The line count and text size are reserved first, so the pushes do not reallocate.
ClaimLines::ClaimLines(const std::vector<std::string>& lines) {
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  reserve(lines.size(), bytes);
  for (const std::string& line : lines) push_back(line);
}

// Each end offset in ends_ indexes the shared text, so the appended ends are shifted by the old
// text size.
void ClaimLines::append(const ClaimLines& more) {
  const std::size_t offset = text_.size();
  text_ += more.text_;
  ends_.reserve(ends_.size() + more.ends_.size());
  for (const std::size_t end : more.ends_) ends_.push_back(offset + end);
}

std::vector<std::string> ClaimLines::toStrings() const {
  std::vector<std::string> strings;
  strings.reserve(size());
  for (const std::string_view line : *this) strings.emplace_back(line);
  return strings;
}

bool operator==(const ClaimLines& a, const std::vector<std::string>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

namespace {

// The lines of claims first..last with their CLM count and amount total.
struct ClaimLineBlock {
  // The block's lines, in claim order.
  ClaimLines lines;
  // The sum of the CLM counts, not of the lines.
  int clmTotal = 0;
  // The sum of each claim's amount, in cents.
  long long totalCents = 0;
};

// PERF: a claim's line reads only the shared table, so a large list is built
// in blocks by several threads, each block's lines appended in claim order;
// a list of 200,000 claims is ready in a fraction of the time of one thread.
// addLine(k, block) adds claim k's line to its block; reached (may be
// empty) is told the share of the claims whose lines are in, block by block,
// and may throw to stop the building.
template <class AddLine>
ClaimLineBlock linesOfClaims(int claimCount, const AddLine& addLine, const std::function<void(double)>& reached = {}) {
  // Blocks cover claims from..to inclusive. The second callback receives each finished block in
  // claim order and folds it into `all`.
  ClaimLineBlock all;
  constexpr int kBlock = 4096;
  buildBlocksInOrder<ClaimLineBlock>(
      claimCount, kBlock, 4,
      [&addLine](int from, int to) {
        ClaimLineBlock block;
        block.lines.reserve(static_cast<std::size_t>(to - from + 1), 0);
        for (int k = from; k <= to; ++k) addLine(k, block);
        return block;
      },
      [&all, claimCount, &reached](ClaimLineBlock block) {
        // The text is sized from the first block's lines, so it is rarely
        // moved while it grows.
        if (all.lines.empty() && !block.lines.empty())
          all.lines.reserve(static_cast<std::size_t>(claimCount),
                            block.lines.textBytes() / block.lines.size() * static_cast<std::size_t>(claimCount) +
                                block.lines.textBytes());
        all.lines.append(block.lines);
        all.totalCents += block.totalCents;
        all.clmTotal += block.clmTotal;
        // The fraction is the number of lines built so far divided by the claim count.
        if (reached) reached(static_cast<double>(all.lines.size()) / claimCount);
      });
  return all;
}

}  // namespace

ClaimList buildClaimList(const SegmentTable& table, const ClaimStartIndex& starts, const ViewerFieldLists& lists,
                         const claims::UserExportFields& userFields) {
  return buildClaimList(table, starts, lists, userFields, claimCountOf(table));
}

ClaimList buildClaimList(const SegmentTable& table, const ClaimStartIndex& starts, const ViewerFieldLists& lists,
                         const claims::UserExportFields& userFields, int claimCount) {
  ClaimList list;
  list.claimCount = claimCount;
  // With no claims the list is the single no-claims line. The totals stay at zero and there is no
  // summary.
  if (list.claimCount <= 0) {
    list.lines = {kNoClaimsLine};
    return list;
  }
  const bool configured = hasConfiguredColumns(lists);
  ClaimLineBlock all = linesOfClaims(claimCount, [&](int k, ClaimLineBlock& block) {
    // The CLM count and amount are read once for the line and the totals.
    const int clms = claims::clmCount(table, starts, k);
    const std::string amount = claimAmountText(table, starts, k, clms, userFields);
    block.lines.push_back(configured ? configuredClaimLine(table, starts, k, lists, userFields)
                                     : defaultLine(table, starts, k, clms, amount, userFields));
    // The total is parsed from the same amount text the default line shows. Configured lines still
    // add to it.
    block.totalCents += amountCents(amount);
    block.clmTotal += clms;
  });
  list.lines = std::move(all.lines);
  list.totalCents = all.totalCents;
  list.clmTotal = all.clmTotal;
  list.summary = claimSummary(list.clmTotal, list.totalCents);
  return list;
}

namespace {

ClaimLines errorViewClaimLines(const SegmentTable& table, const ClaimStartIndex& starts,
                               const claims::UserExportFields& userFields, const RowNotes& notes,
                               const std::function<void(double)>& reached = {}) {
  // No claims gives the single no-claims line, the same as buildClaimList.
  const int n = claimCountOf(table);
  if (n <= 0) return {kNoClaimsLine};
  // The first noted row of every claim number, found in one pass (a claim's
  // rows are those whose column 8 holds its number, in any set).
  std::vector<std::size_t> firstNoted(static_cast<std::size_t>(n) + 1, 0);
  for (std::size_t row = 1; row <= table.rowCount(); ++row) {
    const int k = table.packedRow(row).setClaim;
    // Rows outside claims 1..n are skipped, and a claim's first noted row is never replaced.
    if (k < 1 || k > n || firstNoted[static_cast<std::size_t>(k)] != 0) continue;
    if (notes.any(row)) firstNoted[static_cast<std::size_t>(k)] = row;
  }
  return linesOfClaims(
             n,
             [&](int k, ClaimLineBlock& block) {
               block.lines.push_back(
                   errorLine(table, starts, k, firstNoted[static_cast<std::size_t>(k)], notes, userFields));
             },
             reached)
      .lines;
}

}  // namespace

std::vector<std::string> errorViewLines(const SegmentTable& table, const ClaimStartIndex& starts,
                                        const claims::UserExportFields& userFields) {
  return errorViewClaimLines(table, starts, userFields, RowNotes(table)).toStrings();
}

std::vector<std::string> orderCodeLines(const SegmentTable& table, const ClaimStartIndex& starts,
                                        std::string_view orderCode, const claims::UserExportFields& userFields) {
  std::vector<std::string> lines;
  // "ALL" must match exactly, including case. Any other code lists the claims matching it, one
  // line each, in match order.
  if (orderCode == "ALL") {
    const int n = claimCountOf(table);
    for (int k = 1; k <= n; ++k) lines.push_back(claimListLine(table, starts, k, ClaimLineKind::Default, userFields));
    return lines;
  }
  const int matches = claims::countClaimsWithOrderCode(table, starts, orderCode);
  for (int j = 1; j <= matches; ++j)
    lines.push_back(claimListLine(table, starts, claims::claimWithOrderCode(table, starts, orderCode, j),
                                  ClaimLineKind::Default, userFields));
  return lines;
}

namespace {

template <class Lines>
std::string displayedLineOf(const Lines& lines, std::size_t k) {
  std::string number = std::to_string(k);
  if (number.size() < 5) number.append(5 - number.size(), ' ');
  number += ' ';
  if (k >= 1 && k <= lines.size()) number += lines[k - 1];
  return number;
}

template <class Lines>
std::size_t searchLinesOf(const Lines& lines, std::size_t current, const std::string& text) {
  // An empty search leaves the position unchanged, with no notice.
  if (text.empty()) return current;
  // Every line is searched, the last one included.
  for (std::size_t i = std::max<std::size_t>(current, 1); i <= lines.size(); ++i) {
    if (i != current && containsIgnoringCase(trimmedRight(lines[i - 1]), text)) return i;
  }
  // When nothing matches, a two-second notice is shown and the position stays where it was.
  ui().notice("", text + " Not Found", 2000);
  return current;
}

}  // namespace

std::string displayedClaimLine(const std::vector<std::string>& lines, std::size_t k) {
  return displayedLineOf(lines, k);
}
std::string displayedClaimLine(const ClaimLines& lines, std::size_t k) { return displayedLineOf(lines, k); }

std::size_t searchClaimLines(const std::vector<std::string>& lines, std::size_t current, const std::string& text) {
  return searchLinesOf(lines, current, text);
}
std::size_t searchClaimLines(const ClaimLines& lines, std::size_t current, const std::string& text) {
  return searchLinesOf(lines, current, text);
}

std::optional<AcknowledgementLoad> readAcknowledgementLoad(const std::filesystem::path& ackFile,
                                                           const SegmentTable& table, const ClaimStartIndex& starts,
                                                           const claims::UserExportFields& userFields,
                                                           const std::function<bool()>& cancelled) {
  // Cancellation surfaces as ReportCancelled, which the catch below turns into nullopt. Other
  // exceptions propagate.
  auto stopWhenCancelled = [&] {
    if (cancelled && cancelled()) throw ReportCancelled{};
  };
  try {
    AcknowledgementLoad load;
    AcknowledgementReading reading =
        readAcknowledgement(ackFile, table, SetResponseElement::SyntaxError, &load.alerts);
    // A missing group is reported among the alerts instead of failing the load.
    if (const std::string message = reading.groupNotFoundMessage(); !message.empty())
      load.alerts.push_back(message);
    load.summary = std::move(reading.response);
    load.notes = std::move(reading.notes);
    stopWhenCancelled();
    // The meter follows the lines, most of the work.
    load.lines = errorViewClaimLines(table, starts, userFields, RowNotes(table, &load.notes), [&](double fraction) {
      stopWhenCancelled();
      setProgressMeter(fraction * 100);
    });
    stopWhenCancelled();
    return load;
  } catch (const ReportCancelled&) {
    return std::nullopt;
  }
}

void takeAcknowledgementLoad(ClaimList& list, const SegmentTable& table, AcknowledgementLoad load) {
  // The notes join the table's store before the lines change, so the screens reading the store
  // match the new lines.
  addAcknowledgementNotes(table, std::move(load.notes));
  // The alerts come before the list changes, so that a window painted
  // under them shows its lines and their count as they were.
  for (const std::string& a : load.alerts) ui().alert(a);
  // Only the lines and summary change. The claim count and totals stay as they were.
  list.lines = std::move(load.lines);
  list.summary = std::move(load.summary);
}

bool applyAcknowledgement(ClaimList& list, const std::filesystem::path& ackFile, const SegmentTable& table,
                          const ClaimStartIndex& starts, const claims::UserExportFields& userFields) {
  std::optional<AcknowledgementLoad> load;
  {
    // The meter closes however the work ends.
    struct LoadMeter {
      ProgressMeter id;
      // Closing the meter in the destructor covers both return and throw.
      ~LoadMeter() { closeProgressMeter(id); }
    } meter{openProgressMeter(0, "Please Wait..", "Loading File " + ackFile.string())};
    const std::function<bool()> cancelled = ui().offerMeterCancel(meter.id);
    // The loader runs inside runReportWork. Cancelling through the meter leaves load empty.
    runReportWork([&] { load = readAcknowledgementLoad(ackFile, table, starts, userFields, cancelled); });
  }
  // A cancelled load leaves the list and the table's notes unchanged.
  if (!load) return false;
  takeAcknowledgementLoad(list, table, std::move(*load));
  return true;
}

}  // namespace qv::listings
