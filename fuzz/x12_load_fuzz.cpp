// X12 bytes into the segment table, as the viewers load a file. Two
// targets from this file (the macro picks one), each loading the input:
//   QV_FUZZ_X12_LOAD  the viewer hub's report of the file (its checks, load
//                     and segment listing), then the rows, every column, the
//                     claim numbering under each numbering, the selector
//                     lists and the segment list views over every row;
//   QV_FUZZ_X12_CUTS  the interchange and set cuts and the merge of sets,
//                     each read as the loaded table is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "viewer/output_mode.h"
#include "viewer/viewer_hub.h"
#include "x12/delimiters.h"
#include "x12/segment_access.h"
#include "x12/segment_table.h"
#include "x12/table_cuts.h"

namespace {

// Cuts are made for at most this many interchanges and sets: each cut
// copies rows, and an input made of nothing but ST segments would
// otherwise make the run quadratic in the fuzzer's size limit.
constexpr std::size_t kMostCuts = 8;

// The first rows of the loaded table are read in each column and list
// view, the others in one column and one view each, turn about: a view
// reads a row alike wherever it lies, and every view of every row cost
// more than the load itself. A table cut from it (an interchange, a set)
// reads one column and one view per row, since its rows are the loaded
// table's again.
constexpr std::size_t kEveryViewRows = 16;

[[maybe_unused]] void checkRows(const qv::SegmentTable& table, bool everyView = true) {
  constexpr qv::SegmentListView kViews[] = {qv::SegmentListView::LoopAndSegment, qv::SegmentListView::Segment,
                                            qv::SegmentListView::SegmentNote, qv::SegmentListView::ElementNote,
                                            qv::SegmentListView::NumberedSegment};
  const std::size_t rows = table.rowCount();
  for (std::size_t k = 1; k <= rows; ++k) {
    const qv::SegmentRow row = table.row(k);
    // The id is the start of the row's text (line breaks before it aside).
    if (row.id.size() > row.text.size()) std::abort();
    if (everyView && k <= kEveryViewRows) {
      for (int column = 1; column <= 13; ++column) (void)table.column(k, column);
      for (auto view : kViews) (void)qv::segmentListLine(table, k, view);
    } else {
      (void)table.column(k, static_cast<int>(k % 13) + 1);
      (void)qv::segmentListLine(table, k, kViews[k % std::size(kViews)]);
    }
  }
  for (auto numbering : {qv::ClaimNumbering::File, qv::ClaimNumbering::Set, qv::ClaimNumbering::Interchange}) {
    const qv::ClaimStartIndex starts = qv::findClaimStarts(table, numbering);
    for (std::size_t start : starts.starts)
      if (start < 1 || start > rows) std::abort();
  }
  for (auto kind : {qv::RowKind::SubscriberHl, qv::RowKind::Interchange, qv::RowKind::TransactionSet,
                    qv::RowKind::BillingProvider}) {
    const std::size_t count = qv::countRows(table, kind);
    for (std::size_t n = 1; n <= count && n <= kMostCuts; ++n) (void)qv::nthRowOfKind(table, kind, n);
  }
  for (auto what : {qv::PositionOf::NthSubscriberHl, qv::PositionOf::NthClaim, qv::PositionOf::LastHl})
    (void)qv::bytePositionOf(table, 1, what);
  for (auto what : {qv::GroupValue::SetType, qv::GroupValue::InterchangeControlNumber, qv::GroupValue::SetControlNumber,
                    qv::GroupValue::InterchangeVersion, qv::GroupValue::InsuredName, qv::GroupValue::SubmitterName})
    (void)qv::groupValue(table, "ST", 1, what);
  for (const char* name : {"ISA06", "ISA08", "ISA13", "GS02", "GS08", "ST01", "ST03", "BHT03"})
    (void)qv::envelopeValue(table, name);
  (void)qv::findRowContaining(table, 1, "CLM");
  (void)qv::countHlRows(table, qv::HlLevel::InformationSource);
  (void)qv::countHlRows(table, qv::HlLevel::Subscriber);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
  const std::string_view bytes = qvfuzz::asText(data, size);
#if defined(QV_FUZZ_X12_LOAD)
  // The file forms and the hub, as "View X12" reads a file in a report mode,
  // for one input in four (the input's last byte says which): the hub's
  // whole report costs many times the load itself.
  if (size > 0 && (data[size - 1] & 3) == 0) {
    qvfuzz::resetWorkFolder();
    qvfuzz::writeBytes("in.x12", bytes);
    (void)qv::readInterchangeStart("in.x12");
    (void)qv::checkX12File("in.x12", bytes, qv::fileStartsWithIsa("in.x12"));
    (void)qv::viewX12File("V7K2P612", 0, "", "in.x12", ".", qv::ViewerOutputMode::Text, ".", true);
  }
#endif

  qv::SegmentTable table;
  if (!qvfuzz::loadX12(bytes, table)) return 0;
#if defined(QV_FUZZ_X12_LOAD)
  checkRows(table);
  (void)qv::interchangeSelectorItems(table);
  (void)qv::setSelectorItems(table);
#else
  const std::size_t interchanges = qv::countRows(table, qv::RowKind::Interchange);
  for (std::size_t n = 1; n <= interchanges && n <= kMostCuts; ++n) {
    const qv::SegmentTable part = qv::interchangeTable(table, n);
    if (part.rowCount() == 0) continue;
    checkRows(part, false);
    const std::size_t sets = qv::countRows(part, qv::RowKind::TransactionSet);
    for (std::size_t s = 1; s <= sets && s <= kMostCuts; ++s) checkRows(qv::transactionSetTable(part, s), false);
  }
  const std::size_t sets = qv::countRows(table, qv::RowKind::TransactionSet);
  if (interchanges <= 1 && sets > 1) checkRows(qv::mergeSets(table, sets), false);
#endif
  return 0;
}
