#include "listings/remits/remit_listing.h"

#include "listings/remits/remit_batch.h"
#include "listings/common/report_formatter.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <thread>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "base/blocks_in_order.h"
#include "base/not_available.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "remits/remit_fields.h"
#include "x12/claim_copy.h"
#include "x12/segment_access.h"

namespace qv::listings {

namespace {

std::string money(std::string_view value) { return formatValue(value, ValueFormat::Amount); }

void padTo(std::string& text, std::size_t n) {
  if (text.size() < n) text.append(n - text.size(), ' ');
}

long long centsOf(std::string_view value) {
  remits::DecimalSum sum;
  sum.add(value);
  return sum.cents();
}

// "FIRST  M. LAST" for the patient, "FIRST  M.LAST" for the insured: the
// names of the claim's NM1*QC or NM1*IL as the 835 dictionary reads them.
std::string listingName(const SegmentTable& table, remits::Rows claim, bool patient) {
  const std::string_view person = patient ? "PAT" : "SUB";
  auto value = [&](std::string_view ending) {
    return remits::claimRowsFieldValue(table, claim, std::string(person) + std::string(ending));
  };
  const std::string last = value("LNAME"), first = value("FNAME"), middle = value("MI");
  std::string name = first + " ";
  if (!trimBlanks(middle).empty()) name += " " + middle + (patient ? ". " : ".");
  return name + last;
}

// The row of one claim: its name (the insured when the claim names one,
// else the patient, else blanks) and its charge, payment and patient
// responsibility.
std::string listingRow(const SegmentTable& table, remits::Rows claim, RemittanceTotals& listing) {
  const std::string charge = remits::claimRowsFieldValue(table, claim, "CLAIMTOTALCHARGE"),
                    paid = remits::claimRowsFieldValue(table, claim, "CLAIMTOTALPAID"),
                    responsibility = remits::claimRowsFieldValue(table, claim, "PATRESPONSIBLE");
  std::string amounts = money(charge);
  padTo(amounts, 11);
  amounts += money(paid);
  padTo(amounts, 22);
  amounts += money(responsibility);
  listing.billedCents += centsOf(charge);
  listing.paidCents += centsOf(paid);
  listing.responsibilityCents += centsOf(responsibility);
  std::string name(32, ' ');
  if (remits::findRow(table, claim, {"NM1", "IL"}) != 0) name = listingName(table, claim, false);
  else if (remits::findRow(table, claim, {"NM1", "QC"}) != 0) name = listingName(table, claim, true);
  padTo(name, 32);
  return name + amounts;
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The CLP rows that head the listing's rows, in file order. Ids are read by
// the program's rule (blanks around one are no part of it), as the batch
// writers and claim numbers read them. A CLP outside any 835 set has no
// claim number: it is no row, so that row n stays claim n for Select and
// the writers.
std::vector<std::size_t> listingClaimRows(const SegmentTable& table) {
  std::vector<std::size_t> rows;
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (table.id(k) == "CLP" && table.packedRow(k).fileClaim > 0) rows.push_back(k);
  return rows;
}

// A claim's rows run from its CLP to the next CLP (a claim that names
// nobody still gets its row).
remits::Rows listingClaimRowsOf(const SegmentTable& table, const std::vector<std::size_t>& clps, std::size_t i) {
  return {clps[i], i + 1 < clps.size() ? clps[i + 1] : table.rowCount()};
}

// The claims' rows made in blocks on several threads (they only read the
// table); keep(row) turns each into what the caller holds of it, and
// take(kept) is handed those in file order. The totals are sums of cents,
// added up in the same order.
template <class Kept, class Keep, class Take>
void makeClaimRows(const SegmentTable& table, const std::vector<std::size_t>& clps, RemittanceTotals& totals,
                   const Keep& keep, const Take& take) {
  struct Block {
    std::vector<Kept> rows;
    RemittanceTotals totals;
  };
  buildBlocksInOrder<Block>(
      static_cast<int>(clps.size()), 8192, 8,
      [&](int first, int last) {
        Block block;
        block.rows.reserve(static_cast<std::size_t>(last - first + 1));
        for (int n = first; n <= last; ++n)
          block.rows.push_back(
              keep(listingRow(table, listingClaimRowsOf(table, clps, static_cast<std::size_t>(n) - 1), block.totals)));
        return block;
      },
      [&](Block block) {
        for (Kept& row : block.rows) take(std::move(row));
        totals.billedCents += block.totals.billedCents;
        totals.paidCents += block.totals.paidCents;
        totals.responsibilityCents += block.totals.responsibilityCents;
      });
  totals.claims = clps.size();
}

// An 835 without claims (a payment of provider adjustments only) lists
// each PLB: provider, period and its adjustment amounts added up.
std::vector<std::string> adjustmentRows(const SegmentTable& table) {
  std::vector<std::string> rows;
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    if (table.id(k) != "PLB") continue;
    std::string row = "Provider Adjustment " + remits::elementOf(table, k, 1) + " " + remits::elementOf(table, k, 2);
    padTo(row, 32);
    remits::DecimalSum sum;
    for (int e = 4; e <= 14; e += 2) sum.add(remits::elementOf(table, k, e));
    rows.push_back(row + remits::centsText(sum.cents()));
  }
  return rows;
}

std::string lowerCaseTrimmed(std::string_view text) {
  std::string wanted(text);
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  return lowerCase(wanted);
}

}  // namespace

std::size_t remittanceClaimCount(const SegmentTable& table) { return listingClaimRows(table).size(); }

RemittanceListing buildRemittanceListing(const SegmentTable& table) {
  RemittanceListing listing;
  const std::vector<std::size_t> clps = listingClaimRows(table);
  listing.rows.reserve(clps.size());
  makeClaimRows<std::string>(
      table, clps, listing, [](std::string&& row) { return std::move(row); },
      [&](std::string&& row) { listing.rows.push_back(std::move(row)); });
  if (listing.claims == 0) listing.rows = adjustmentRows(table);
  return listing;
}

RemittanceListingRows::RemittanceListingRows(SharedSegmentTable table)
    : table_(std::move(table)), claimRows_(listingClaimRows(*table_)) {
  claimRows_.shrink_to_fit();
  lengths_.reserve(claimRows_.size());
  // Only each row's length is kept: the text is dropped as soon as it is
  // made, so no thread holds a block of texts.
  makeClaimRows<std::uint16_t>(
      *table_, claimRows_, *this,
      [](const std::string& row) { return static_cast<std::uint16_t>(std::min<std::size_t>(row.size(), UINT16_MAX)); },
      [&](std::uint16_t length) { lengths_.push_back(length); });
  if (claims == 0) adjustmentRows_ = adjustmentRows(*table_);
}

std::string RemittanceListingRows::row(std::size_t n) const {
  if (claims == 0) return adjustmentRows_[n - 1];
  RemittanceTotals notShown;
  return listingRow(*table_, listingClaimRowsOf(*table_, claimRows_, n - 1), notShown);
}

std::size_t RemittanceListingRows::rowLength(std::size_t n) const {
  return claims == 0 ? adjustmentRows_[n - 1].size() : lengths_[n - 1];
}

std::string listingSummaryLine(const RemittanceTotals& listing) {
  const std::size_t n = listing.claimCount();
  const bool any = n > 0;
  return std::to_string(n) + (n == 1 ? " claim" : " claims") + "  Billed = $" +
         (any ? remits::centsText(listing.billedCents) : "0") + "   Paid = $" +
         (any ? remits::centsText(listing.paidCents) : "0");
}

std::string listingResponsibilityLine(const RemittanceTotals& listing) {
  return "Patient Responsibility = $" +
         (listing.claimCount() > 0 ? remits::centsText(listing.responsibilityCents) : std::string("0"));
}

std::string listingBrowseLine(const RemittanceListing& listing, std::size_t n) {
  if (n < 1 || n > listing.rows.size()) return {};
  return std::to_string(n) + " " + listing.rows[n - 1];
}

std::string listingBrowseLine(const RemittanceListingRows& listing, std::size_t n) {
  if (n < 1 || n > listing.rowCount()) return {};
  return std::to_string(n) + " " + listing.row(n);
}

std::string listingCaption(const SegmentTable& table) {
  std::string st01, isa12;
  // Both stand in the first rows: once each has a value, the rest of a
  // large file has nothing more to give.
  for (std::size_t k = 1; k <= table.rowCount() && (st01.empty() || isa12.empty()); ++k) {
    const std::string_view id = table.id(k);
    if (id == "ISA" && isa12.empty()) isa12 = remits::elementOf(table, k, 12);
    if (id == "ST" && st01.empty()) st01 = remits::elementOf(table, k, 1);
  }
  return "View X12 " + st01 + " Version " + isa12;
}

std::optional<std::size_t> findListingRow(const std::vector<std::string>& rows, std::size_t current,
                                          std::string_view text) {
  const std::string wanted = lowerCaseTrimmed(text);
  if (wanted.empty()) return std::nullopt;
  for (std::size_t n = current + 1; n <= rows.size(); ++n)
    if (lowerCase(rows[n - 1]).find(wanted) != std::string::npos) return n;
  return std::nullopt;
}

std::optional<std::size_t> findListingRow(const RemittanceListingRows& rows, std::size_t current,
                                          std::string_view text) {
  const std::string wanted = lowerCaseTrimmed(text);
  if (wanted.empty() || current >= rows.rowCount()) return std::nullopt;
  // PERF: making a row reads its claim's values again, so the rows after
  // the current one are searched in blocks on several threads. A block
  // stops at a match, and blocks beyond the nearest match found so far are
  // not searched; every row before it is, so the nearest wins.
  constexpr std::size_t kNone = SIZE_MAX;
  std::atomic<std::size_t> nearest{kNone};
  const std::size_t threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8);
  runBlocksInOrder(
      current + 1, rows.rowCount(), 4096, threads,
      [&](std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t n = from; n <= to && n < nearest.load(); ++n) {
          if (lowerCase(rows.row(n)).find(wanted) == std::string::npos) continue;
          std::size_t seen = nearest.load();
          while (n < seen && !nearest.compare_exchange_weak(seen, n)) {
          }
          return;
        }
      },
      [](std::size_t, std::size_t, std::size_t) {});
  if (nearest.load() == kNone) return std::nullopt;
  return nearest.load();
}

RemittanceSource makeRemittanceSource(const SegmentTable& table, const ClaimStartIndex& starts,
                                      const std::filesystem::path& file, const std::filesystem::path& startFolder) {
  return makeRemittanceSource(std::make_shared<const SegmentTable>(table), starts, file, startFolder);
}

RemittanceSource makeRemittanceSource(SharedSegmentTable table, const ClaimStartIndex& starts,
                                      const std::filesystem::path& file, const std::filesystem::path& startFolder) {
  RemittanceSource source;
  source.numbering = remits::numberingOfIndex(*table, starts);
  source.table = std::move(table);
  source.starts = starts;
  source.file = file;
  source.startFolder = startFolder;
  return source;
}

ListingCall listingCallOf(const RemittanceSource& source, ViewerOutputMode mode) {
  ListingCall call;
  call.kind = ListingKind::Remittance835;
  call.set.table = source.table.get();
  call.set.sharedTable = source.table;
  call.set.claimStarts = source.starts;
  call.set.file = source.file;
  call.set.startFolder = source.startFolder;
  call.set.mode = mode;
  call.set.request = source.request;
  return call;
}

namespace {

void appendDetailLines(std::string& out, const DetailLines& lines, ReportFormat format) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    out += lines[i];
    if (format == ReportFormat::Rtf) {
      if (!last) out += "\\par\r\n";
    } else if (format == ReportFormat::Html) {
      out += "<BR>";
    } else if (!last) {
      out += "\r\n";
    }
  }
}

std::string joinDetailLines(const DetailLines& lines, ReportFormat format) {
  std::string out;
  appendDetailLines(out, lines, format);
  return out;
}

// The details of every claim for the renderings: the sets are found once,
// so that a file of thousands of claims renders in one pass. A set's
// provider adjustments (PLB) belong to the set, not to any one claim: they
// are written once, after the set's last claim. append may run on several
// threads at once.
class ClaimDetails {
 public:
  explicit ClaimDetails(const RemittanceSource& source, int claims)
      : source_(source), sets_(*source.table), claims_(claims) {}
  // Appends claim n's text, then its set's PLB lines when n is the set's
  // last claim.
  void append(std::string& out, int claim, ReportFormat format) const {
    const remits::RemitClaim c = source_.claim(claim);
    const remits::RemitSetRows set = setOf(c);
    appendDetailLines(out, remittanceDetailLines(c, RemitDetailView::ClaimWithoutSetAdjustments, set, keptHere()),
                      format);
    if (claim < claims_ && sameSet(set, setOf(source_.claim(claim + 1)))) return;
    const DetailLines adjustments = setAdjustmentLines(c, set);
    if (adjustments.empty()) return;
    out += format == ReportFormat::Rtf ? "\\par\r\n" : format == ReportFormat::Html ? "" : "\r\n";
    appendDetailLines(out, adjustments, format);
  }

 private:
  static bool sameSet(const remits::RemitSetRows& a, const remits::RemitSetRows& b) {
    return a.ownRows == b.ownRows && a.rows.first == b.rows.first && a.rows.end == b.rows.end;
  }
  // The sets read again from the file's bytes (a merged table) are kept as
  // they are first asked for: one thread at a time.
  remits::RemitSetRows setOf(const remits::RemitClaim& claim) const {
    const std::lock_guard lock(setsMutex_);
    return sets_.of(claim);
  }
  // The header values of the set at hand, kept for the claims that follow
  // on this thread (each thread has its own, freed with the details).
  SetHeaderValues& keptHere() const {
    const std::lock_guard lock(setsMutex_);
    std::unique_ptr<SetHeaderValues>& kept = kept_[std::this_thread::get_id()];
    if (!kept) kept = std::make_unique<SetHeaderValues>();
    return *kept;
  }
  const RemittanceSource& source_;
  remits::RemitSets sets_;
  mutable std::mutex setsMutex_;
  int claims_;
  mutable std::map<std::thread::id, std::unique_ptr<SetHeaderValues>> kept_;
};

// The claims' parts of a rendering written to `out` in file order, the
// meter told after each block: part(n, text) appends claim n's.
//
// PERF: a claim's text only reads the table, so blocks of claims are
// rendered on several threads while this one writes the oldest block.
template <class Part>
void writeClaimParts(ReportStream& out, int claims, int blockClaims, double from, double to, const Part& part) {
  constexpr unsigned kThreads = 8;
  buildBlocksInOrder<std::pair<int, std::string>>(
      claims, std::max(blockClaims, 1), kThreads,
      [&part](int first, int last) {
        std::string text;
        for (int n = first; n <= last; ++n) part(n, text);
        return std::pair{last, std::move(text)};
      },
      [&](const std::pair<int, std::string>& block) {
        out.write(block.second);
        out.reached(from + (to - from) * static_cast<double>(block.first) / static_cast<double>(claims));
      });
}

void writeRemittanceHtml(const RemittanceSource& source, const ClaimDetails& details, int claims, int blockClaims,
                         ReportStream& out) {
  // The totals head the rendering, so they are added up first: the values
  // read on several threads, added here in file order.
  remits::DecimalSum charges, paid;
  using Amounts = std::vector<std::pair<std::string, std::string>>;
  buildBlocksInOrder<Amounts>(
      claims, 8192, 8,
      [&source](int first, int last) {
        Amounts amounts;
        for (int n = first; n <= last; ++n)
          amounts.emplace_back(remits::claimFieldValue(source.claim(n), "CLAIMTOTALCHARGE"),
                               remits::claimFieldValue(source.claim(n), "CLAIMTOTALPAID"));
        return amounts;
      },
      [&](const Amounts& amounts) {
        for (const auto& [charge, payment] : amounts) {
          charges.add(charge);
          paid.add(payment);
        }
      });
  std::string count = std::to_string(claims);
  if (count.size() < 10) count.insert(0, 10 - count.size(), ' ');
  out.write("<A NAME=\"0000\"></A><H2>835 Remittance Data.</H2><HR>");
  out.write("Remittances in file=" + count + "<BR>");
  out.write("Total charges in file=" + remits::centsText(charges.cents()) + "<BR>");
  out.write("Total paid in file=" + remits::centsText(paid.cents()) + "<BR>");
  out.write("<A HREF=\"#9999\"> [Segment Data]</A><HR>");
  writeClaimParts(out, claims, blockClaims, 0, 0.2, [&](int n, std::string& text) {
    const remits::RemitClaim c = source.claim(n);
    const std::string middle = remits::claimFieldValue(c, "PATMI");
    text += "<A HREF=\"#" + std::to_string(n) + "\"><I>Remittance " + std::to_string(n) + " -  </I></A>" +
            remits::claimFieldValue(c, "PATFNAME") + " " +
            (trimBlanks(middle).empty() ? std::string() : middle + ". ") + remits::claimFieldValue(c, "PATLNAME") +
            "<BR>- Control Number " + remits::claimFieldValue(c, "CLAIMPATCTL") + "<BR>- Charges - $" +
            remits::claimFieldValue(c, "CLAIMTOTALCHARGE") + "<BR>- Paid - $" +
            remits::claimFieldValue(c, "CLAIMTOTALPAID") + "<BR><BR>";
  });
  out.write("<HR>");
  writeClaimParts(out, claims, blockClaims, 0.2, 1, [&](int n, std::string& text) {
    const std::string number = std::to_string(n);
    text += "<A NAME=\"";
    text += number;
    text += "\"></A><A HREF=\"#0000\"> [TOP] - </A><B>Remittance # :";
    text += number;
    text += "</B><BR>";
    details.append(text, n, ReportFormat::Html);
    text += "<BR><BR>";
  });
  out.write("<A NAME=\"9999\"></A><A HREF=\"#0000\"> [TOP]</A><H3>Segment Data</H3>File=" + source.file.string() +
            "<BR><BR>");
}

}  // namespace

void writeRemittanceListing(const RemittanceSource& source, ReportFormat format, ReportStream& out,
                            int blockClaims) {
  const SegmentTable& table = *source.table;
  const std::vector<std::size_t> clps = listingClaimRows(table);
  const int claims = static_cast<int>(clps.size());
  const ClaimDetails details(source, claims);
  switch (format) {
    case ReportFormat::Text:
      writeClaimParts(out, claims, blockClaims, 0, 1, [&](int n, std::string& text) {
        RemittanceListing totals;  // not shown here
        text += "\r\n\r\n";
        text += listingRow(table, listingClaimRowsOf(table, clps, static_cast<std::size_t>(n) - 1), totals);
        text += "\r\n";
        details.append(text, n, ReportFormat::Text);
      });
      return;
    case ReportFormat::Rtf:
      writeClaimParts(out, claims, blockClaims, 0, 1, [&](int n, std::string& text) {
        text += "Remit # :";
        text += std::to_string(n);
        text += "\\par\r\n";
        details.append(text, n, ReportFormat::Rtf);
        text += "\\par \\par\r\n";
      });
      return;
    case ReportFormat::Html: writeRemittanceHtml(source, details, claims, blockClaims, out); return;
    default: return;
  }
}

std::string renderRemittanceDetail(const RemittanceSource& source, int claim, ReportFormat format) {
  return joinDetailLines(remittanceDetailLines(source.claim(claim), RemitDetailView::Claim), format);
}

bool writeRemittanceListingFile(const RemittanceSource& source, ReportFormat format,
                                const std::filesystem::path& file, std::string& error) {
  return writeStreamedFile(file, error, [&](ReportStream& out) { writeRemittanceListing(source, format, out); });
}

namespace {

// The file a request's destination names: a relative name lies in the
// request's folder (slot 3) when that is a folder.
std::filesystem::path requestedFile(const ParseRequest& request) {
  const std::filesystem::path named = resolveUserPath(std::string(trimBlanks(request.destination)));
  const std::string folder(trimBlanks(request.slot3));
  std::error_code ec;
  if (named.is_relative() && !folder.empty() && std::filesystem::is_directory(resolveUserPath(folder), ec))
    return resolveUserPath(folder) / named;
  return named;
}

void writeRequestedRendering(const RemittanceSource& source, ReportFormat format, const ParseRequest& request) {
  const std::filesystem::path file = requestedFile(request);
  if (!readRequestOptions(request).overwrite && isRegularFile(file)) {
    ui().alert(file.string() + " already exists. Nothing was written.", "File Exists");
    return;
  }
  std::string error;
  if (!writeRemittanceListingFile(source, format, file, error) && !error.empty())
    ui().alert("The report " + file.string() + " was not written: " + error);
}

}  // namespace

std::string renderRemittanceListing(const RemittanceSource& source, ViewerOutputMode mode) {
  if (mode == ViewerOutputMode::Text || mode == ViewerOutputMode::Html || mode == ViewerOutputMode::Rtf) {
    if (source.request && !trimBlanks(source.request->destination).empty()) {
      writeRequestedRendering(source, *reportFormatOf(mode), *source.request);
      return {};
    }
    MeterReportStream out;
    writeRemittanceListing(source, *reportFormatOf(mode), out);
    return out.take();
  }
  std::string out;
  switch (mode) {
    case ViewerOutputMode::Export:
      return listingServices().exportListing(ListingExport::Batch, listingCallOf(source, mode));
    case ViewerOutputMode::Write835Files:
      return source.request ? writeBatch835Files(source, *source.request) : std::string();
    case ViewerOutputMode::ListLines:
      for (const std::string& row : buildRemittanceListing(*source.table).rows) out += row + "\r\n";
      return out;
    default:
      break;
  }
  if (mode == ViewerOutputMode::WriteClaims837 || mode == ViewerOutputMode::WriteClaims276)
    ui().alert("276 cannot be created from an 835.");
  return {};
}

bool createRemittanceFile(const RemittanceSource& source, int claim) {
  std::error_code ec;
  const std::string chosen = ui().pickSaveFile("Create a 835 Remittance File", std::filesystem::current_path(ec).string(),
                                               "*.835", "remittance.835");
  if (chosen.empty()) return false;
  const std::filesystem::path file = resolveUserPath(chosen);
  if (std::filesystem::exists(file, ec) &&
      !ui().askYesNo("Overwite File?", chosen + " already exists. Overwrite it?", false))
    return false;
  const std::string text = copyClaimAsInterchange(*source.table, source.numbering, claim);
  if (text.empty()) {
    ui().alert("Claim " + std::to_string(claim) + " has no segments to write.");
    return false;
  }
  if (!replaceFile(file, text, ec)) {
    ui().alert("Could not write " + chosen + ": " + ec.message());
    return false;
  }
  return true;
}

void openRemittanceReportFormatter(const RemittanceSource& source) {
  // The 835 report holds the segment listing only: no listing rendering.
  ReportRequest request;
  request.source = ReportSource::Remittance;
  request.table = source.table.get();
  request.startFolder = source.startFolder;
  const std::string message = formatReport(request);
  if (!message.empty()) ui().notice("", message, 2000);
}

}  // namespace qv::listings
