// The screens over a loaded X12 file, fed fuzzed files. Several targets from
// this file (the macro picks one):
//   QV_FUZZ_CLAIMS_837   names of the 837 claim field dictionary for one of
//                        the first claims (a window of the names placed by
//                        the input's last byte) and one of the claim text
//                        views;
//   QV_FUZZ_CLAIMS_REPORT one of the claim list, error, order-code and list
//                        renderings (the claims report among them) of the
//                        whole file;
//   QV_FUZZ_REMITS_835   the 835 remittance fields (claim, header, service
//                        line) and the listing rows;
//   QV_FUZZ_REMIT_DETAILS  the 835 detail renderings of a claim;
//   QV_FUZZ_REMIT_REPORT the 835 listing's text and HTML renderings (every
//                        claim's details);
//   QV_FUZZ_STATUSES     the 277 claim status readers;
//   QV_FUZZ_RESPONSES    the 270/271 eligibility readers;
//   QV_FUZZ_ACKS         the 999/997 and TA1 readers, and the input as a
//                        999 applied to a claim file.
// Each reader of a kind has a target of its own, so that an input runs
// one reader's code and each reaches deeper in the same time.
// Claims are visited up to a small number each, so that an input made of
// nothing but claim starts stays linear. Each input asks for a window of
// the field names that its last byte places (kNamesPerInput of them), so
// that an input stays cheap while the runs together ask for every name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "claims/claim_field_dictionary.h"
#include "claims/claim_fields.h"
#include "listings/acks/ack_view.h"
#include "listings/claims/claim_list.h"
#include "listings/claims/claim_text.h"
#include "listings/eligibility/eligibility_fields.h"
#include "listings/remits/remit_detail.h"
#include "listings/remits/remit_listing.h"
#include "listings/statuses/status_fields.h"
#include "remits/remit_fields.h"
#include "x12/ack_notes.h"
#include "viewer/viewer_settings.h"

namespace {

constexpr int kMostClaims = 3;
[[maybe_unused]] constexpr std::size_t kNamesPerInput = 24;

[[maybe_unused]] int claimsToVisit(const qv::ClaimStartIndex& starts) {
  return static_cast<int>(std::min<std::size_t>(starts.count(), kMostClaims));
}

#if defined(QV_FUZZ_CLAIMS_837)

void fuzzTable(const std::shared_ptr<const qv::SegmentTable>& table, std::uint8_t pick) {
  static const qv::claims::UserExportFields userFields;
  const qv::ClaimStartIndex starts = qv::findClaimStarts(*table, qv::ClaimNumbering::File);
  const auto& keys = qv::claims::dictionaryKeys();
  const std::size_t first = (pick * kNamesPerInput) % std::max<std::size_t>(keys.size(), 1);
  const int claims = claimsToVisit(starts);
  if (claims > 0) {
    const qv::claims::ClaimRef claim{*table, starts, 1 + pick % claims, 1};
    for (std::size_t n = 0; n < kNamesPerInput && n < keys.size(); ++n) {
      const qv::claims::DictionaryKey& key = keys[(first + n) % keys.size()];
      (void)qv::claims::fieldValue(claim, key.key, userFields);
      (void)qv::claims::fieldValue(claim, std::string(key.key) + "2", userFields);
    }
    constexpr qv::listings::ClaimTextView kViews[] = {qv::listings::ClaimTextView::Narrative,
                                                      qv::listings::ClaimTextView::Loops,
                                                      qv::listings::ClaimTextView::Form};
    std::vector<std::string> lines;
    qv::listings::renderClaimText(lines, claim, kViews[pick % 3], userFields);
  }
}

#elif defined(QV_FUZZ_CLAIMS_REPORT)

void fuzzTable(const std::shared_ptr<const qv::SegmentTable>& table, std::uint8_t pick) {
  static const qv::claims::UserExportFields userFields;
  static const qv::ViewerFieldLists lists;
  const auto starts = [&table] { return qv::findClaimStarts(*table, qv::ClaimNumbering::File); };
  switch ((pick >> 2) % 4) {
    case 0: (void)qv::listings::buildClaimList(*table, starts(), lists, userFields); break;
    case 1: (void)qv::listings::errorViewLines(*table, starts(), userFields); break;
    case 2: (void)qv::listings::orderCodeLines(*table, starts(), "ALL", userFields); break;
    default: {
      static const auto loops = qv::standardLoopList();
      qv::listings::ClaimListCall call;
      call.productCode = "V7K2P612";
      call.table = table.get();
      call.sharedTable = table;
      call.claimStarts = qv::findClaimStarts(*table, qv::ClaimNumbering::Interchange);
      call.file = "in.x12";
      call.loopList = loops;
      call.mode = pick & 0x80 ? qv::ViewerOutputMode::Text : qv::ViewerOutputMode::ListLines;
      (void)qv::listings::showClaimList(call);
    }
  }
}

#elif defined(QV_FUZZ_REMITS_835)

void fuzzTable(const std::shared_ptr<const qv::SegmentTable>& table, std::uint8_t pick) {
  static const std::vector<std::string> allNames = qvfuzz::fieldNamesInSource("src/remits/remit_fields.cpp");
  const std::vector<std::string> names = qvfuzz::nameWindow(allNames, pick, kNamesPerInput);
  const qv::ClaimStartIndex starts = qv::findClaimStarts(*table, qv::ClaimNumbering::Set);
  const qv::listings::RemittanceSource source = qv::listings::makeRemittanceSource(table, starts, "in.835", ".");
  for (const std::string& name : names) (void)qv::remits::headerFieldValue(*table, 1, name);
  // One of the first claims per input; the input's last byte picks it.
  if (const int claims = claimsToVisit(starts); claims > 0) {
    const int k = 1 + (pick >> 3) % claims;
    const qv::remits::RemitClaim claim = source.claim(k);
    for (const std::string& name : names) {
      (void)qv::remits::claimFieldValue(claim, name);
      (void)qv::remits::serviceFieldValue(claim, name, 1);
      (void)qv::remits::serviceFieldValue(claim, name + "2", 1);
      (void)qv::remits::serviceLineMatch(claim, name, "");
    }
  }
  const qv::listings::RemittanceListing listing = qv::listings::buildRemittanceListing(*table);
  (void)qv::listings::listingSummaryLine(listing);
  (void)qv::listings::listingResponsibilityLine(listing);
  for (std::size_t n = 1; n <= listing.claimCount() && n <= kMostClaims; ++n)
    (void)qv::listings::listingBrowseLine(listing, n);
  (void)qv::listings::listingCaption(*table);
  (void)qv::listings::findListingRow(listing.rows, 1, "SMITH");
  // The text and HTML renderings are read by the remit_report target.
  if ((pick >> 2) % 3 == 2) (void)qv::listings::renderRemittanceListing(source, qv::ViewerOutputMode::ListLines);
}

#elif defined(QV_FUZZ_REMIT_DETAILS)

void fuzzTable(const std::shared_ptr<const qv::SegmentTable>& table, std::uint8_t pick) {
  const qv::ClaimStartIndex starts = qv::findClaimStarts(*table, qv::ClaimNumbering::Set);
  const qv::listings::RemittanceSource source = qv::listings::makeRemittanceSource(table, starts, "in.835", ".");
  // One of the first claims and one detail rendering of it per input; the
  // input's last byte picks them.
  if (const int claims = claimsToVisit(starts); claims > 0) {
    const int k = 1 + (pick >> 3) % claims;
    const qv::remits::RemitClaim claim = source.claim(k);
    switch (pick % 4) {
      case 0: (void)qv::listings::remittanceDetailLines(claim, qv::listings::RemitDetailView::Claim); break;
      case 1: (void)qv::listings::remittanceDetailLines(claim, qv::listings::RemitDetailView::Header); break;
      case 2: (void)qv::listings::explanationOfBenefitsLines(claim); break;
      default: (void)qv::listings::renderRemittanceDetail(source, k, qv::ReportFormat::Text);
    }
  }
}

#elif defined(QV_FUZZ_REMIT_REPORT)

void fuzzTable(const std::shared_ptr<const qv::SegmentTable>& table, std::uint8_t pick) {
  const qv::ClaimStartIndex starts = qv::findClaimStarts(*table, qv::ClaimNumbering::Set);
  const qv::listings::RemittanceSource source = qv::listings::makeRemittanceSource(table, starts, "in.835", ".");
  // One of the two per input, as the input's last byte picks (the list
  // lines' rendering is read by the remits_835 target).
  (void)qv::listings::renderRemittanceListing(source,
                                              pick & 4 ? qv::ViewerOutputMode::Html : qv::ViewerOutputMode::Text);
}

#elif defined(QV_FUZZ_STATUSES)

void fuzzTable(const std::shared_ptr<const qv::SegmentTable>& table, std::uint8_t pick) {
  const qv::SegmentTable& t = *table;
  static const qv::ViewerFieldLists lists;
  const std::vector<std::string> statusNames =
      qvfuzz::nameWindow(qvfuzz::fieldNamesInSource("src/listings/statuses/status_fields.cpp"), pick, kNamesPerInput);

  // One of the first items per input: the input's last byte picks it.
  const auto itemOf = [pick](std::size_t count) {
    return 1 + (pick >> 3) % std::min<std::size_t>(count, kMostClaims);
  };

  // 277 claim status.
  const qv::ClaimStartIndex starts = qv::findClaimStarts(t, qv::ClaimNumbering::Set);
  (void)qv::listings::claimStatusRows(t, lists);
  if (const std::size_t statusItems = qv::listings::claimStatusItemCount(t); statusItems > 0) {
    const std::size_t item = itemOf(statusItems);
    for (const std::string& name : statusNames) {
      (void)qv::listings::claimStatusField(t, item, name);
      (void)qv::listings::claimStatusServiceField(t, starts, item, name + "2");
    }
    (void)qv::listings::claimStatusServiceCount(t, item);
    (void)qv::listings::claimStatusCodes(t, item);
    (void)qv::listings::claimStatusDetailLines(t, starts, item, lists);
  }
}

#elif defined(QV_FUZZ_RESPONSES)

void fuzzTable(const std::shared_ptr<const qv::SegmentTable>& table, std::uint8_t pick) {
  const qv::SegmentTable& t = *table;
  const std::vector<std::string> eligibilityNames = qvfuzz::nameWindow(
      qvfuzz::fieldNamesInSource("src/listings/eligibility/eligibility_fields.cpp"), pick, kNamesPerInput);

  // One of the first items per input, and one of the two eligibility
  // sets: the input's last byte picks them.
  const auto itemOf = [pick](std::size_t count) {
    return 1 + (pick >> 3) % std::min<std::size_t>(count, kMostClaims);
  };
  const qv::ClaimStartIndex starts = qv::findClaimStarts(t, qv::ClaimNumbering::Set);

  // 270/271 eligibility.
  const auto set = pick & 1 ? qv::listings::EligibilitySet::Response : qv::listings::EligibilitySet::Request;
  (void)qv::listings::eligibilityRows(t, set);
  if (const std::size_t items = qv::listings::eligibilityItemCount(t); items > 0) {
    const std::size_t item = itemOf(items);
    for (const std::string& name : eligibilityNames) {
      (void)qv::listings::eligibilityField(t, starts, item, name);
      (void)qv::listings::eligibilityBenefitField(t, starts, item, name, 1);
      (void)qv::listings::eligibilityNumberedBenefitField(t, starts, item, name + "2");
    }
    (void)qv::listings::eligibilityBenefitCount(t, item);
    (void)qv::listings::eligibilityDetailLines(t, starts, item, set);
  }
  for (const std::string& name : eligibilityNames) (void)qv::listings::eligibilityReceiverField(t, name);
  (void)qv::listings::eligibilityRejectLines(t);
}

#elif defined(QV_FUZZ_ACKS)

void fuzzTable(const std::shared_ptr<const qv::SegmentTable>& table, std::uint8_t) {
  const qv::SegmentTable& t = *table;
  // 999/997 and TA1.
  // Each item's values read alone are those read from the rows of every
  // item found in one pass.
  const std::vector<qv::listings::AckItemRows> itemRows = qv::listings::acknowledgementItemRows(t);
  const std::size_t ackItems = std::min<std::size_t>(qv::listings::acknowledgementItemCount(t), 8);
  if (itemRows.size() != qv::listings::acknowledgementItemCount(t)) std::abort();
  for (std::size_t item = 1; item <= ackItems; ++item)
    for (int what = 0; what <= 9; ++what) {
      const auto value = static_cast<qv::listings::AckItemValue>(what);
      if (qv::listings::acknowledgementItemValue(t, item, value) !=
          qv::listings::acknowledgementItemValue(t, itemRows[item - 1], value))
        std::abort();
    }
  for (int what = 1; what <= 10; ++what)
    (void)qv::listings::acknowledgementSetValue(t, static_cast<qv::listings::AckSetValue>(what));
  const qv::listings::AcknowledgementLines lines = qv::listings::buildAcknowledgementLines(t);
  (void)qv::listings::renderAcknowledgement(lines, "\r\n", true);
  // The message window's lines, read in one pass, are each unit's line.
  const std::vector<std::string> messages = qv::listings::messageLines(t);
  for (std::size_t n = 1; n <= messages.size() && n <= 8; ++n)
    if (qv::listings::messageLine(t, n) != messages[n - 1]) std::abort();
  (void)qv::listings::messageTitleLine(t);
}

// The input as the acknowledgement of a claim file from the fixtures: its
// notes are written into the claim table.
// The claim table is loaded once; the notes, all that the acknowledgement
// writes into it, are emptied before each input. The acknowledgement is
// the input's own table, loaded once for both readers as a file holding
// the input would load (no file is written and read back per input).
void applyToClaims(const qv::SegmentTable& ack) {
  static qv::SegmentTable claimTable = [] {
    std::ifstream in(qvfuzz::fixtureFolder("x12") / "837p_two_claims.x12", std::ios::binary);
    const std::string claims((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    qv::SegmentTable table;
    if (!qvfuzz::loadX12(claims, table)) std::abort();
    return table;
  }();
  claimTable.notes()->segment.clear();
  claimTable.notes()->element.clear();
  qv::AcknowledgementReading reading =
      qv::readAcknowledgement(ack, claimTable, qv::SetResponseElement::Acknowledgment);
  qv::addAcknowledgementNotes(claimTable, std::move(reading.notes));
  (void)reading.groupNotFoundMessage();
  for (std::size_t k = 1; k <= claimTable.rowCount(); ++k) {
    (void)claimTable.segmentNote(k);
    (void)claimTable.elementNote(k);
  }
}

#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::quietUi();
  qvfuzz::resetWorkFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = qvfuzz::asText(data, size);
  auto table = std::make_shared<qv::SegmentTable>();
  const bool loaded = qvfuzz::loadX12(bytes, *table);
#if defined(QV_FUZZ_ACKS)
  // An input that loads no table is an acknowledgement of no segments.
  applyToClaims(loaded ? *table : qv::SegmentTable());
#endif
  if (!loaded) return 0;
  fuzzTable(table, size == 0 ? 0 : data[size - 1]);
  return 0;
}
