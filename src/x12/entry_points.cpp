/*
 * Gives each name of the index a body that hands its arguments to one function of the delimiter,
 * segment, table, acknowledgement, block-read or claim-copy code, so results, alerts and defaults
 * come from those functions. No state is kept and no call order is imposed here. Several names
 * share one target, some reorder arguments before the call, and only CTL70200F, CTL70200AE,
 * CTL70200Q, CTL70200E and CTL70200H change or drop anything themselves.
 */
#include "x12/entry_points.h"

namespace qv {

// ---- Delimiters and the ISA of a file ---------------------------------------

bool CTL70200AK(const std::filesystem::path& file, std::vector<std::string>* alerts) {
  return fileStartsWithIsa(file, alerts);
}
// A file that begins with ISA gives -1, while a missing file, a file with no ISA and an ISA at
// offset 1 all give 0; callers that must tell these apart need findIsaOffsetInFile.
long CTL70200AJ(const std::filesystem::path& file, std::vector<std::string>* alerts) {
  return isaOffsetMinusOne(file, alerts);
}
// isaOffset shifts only the three delimiter reads; FirstByte to ThirdByte ignore it, and any
// failure yields one blank, which cannot be told from a blank delimiter.
char CTL70200J(const std::filesystem::path& file, IsaByte which, long isaOffset, std::vector<std::string>* alerts) {
  return readIsaByte(file, which, isaOffset, alerts);
}

// ---- Parts of a segment text ------------------------------------------------

std::string CTL70200G(std::string_view segment, int n, char separator) {
  // Element 0 is the segment id, and elementOrBlankTail applies the blank-tail rule that the plain
  // piece forms below do not.
  return std::string(SegmentView::elementOrBlankTail(segment, separator, n));
}
// A second name for CTL70200G, so both always return the same text for the same arguments.
std::string CTL70200AU(std::string_view segment, int n, char separator) { return CTL70200G(segment, n, separator); }
// CTL70206G, CTL70200AG and CTL70200AX make the same piece call; they differ only in parameter
// order, CTL70200AG taking the separator before n.
std::string CTL70206G(std::string_view text, int n, char separator) {
  return std::string(SegmentView::piece(text, separator, n));
}
std::string CTL70200AG(std::string_view text, char separator, int n) {
  return std::string(SegmentView::piece(text, separator, n));
}
std::string CTL70200AX(std::string_view text, int n, char separator) {
  return std::string(SegmentView::piece(text, separator, n));
}
int CTL70200F(std::string_view text, char separator) {
  // The last character is dropped before counting, so a trailing terminator or separator adds
  // nothing: for "NM1*85*2*" with '*' the count is taken over "NM1*85*2", which the declared rule
  // gives as 3. Empty text stays empty instead of underflowing size() - 1.
  return static_cast<int>(SegmentView::pieceCount(text.substr(0, text.empty() ? 0 : text.size() - 1), separator));
}
// The separator is fixed to a comma.
std::string CTL70200AE(std::string_view text, int n) { return std::string(SegmentView::piece(text, ',', n)); }

// ---- Loading a file into a SegmentTable ------------------------------------

std::string CTL70200AY(const std::filesystem::path& file, std::vector<std::string>* alerts) {
  return readX12Bytes(file, alerts);
}
std::size_t CTL70200I(const std::filesystem::path& file, char terminator) {
  return countTerminatorsInFile(file, terminator);
}
void CTL70200D(SegmentTable& table, std::size_t rowCount) { resetRows(table, rowCount); }
LoopList CTL70200AC() { return standardLoopList(); }
void CTL70200B(const std::filesystem::path& file, SegmentTable& table, std::size_t rowCount,
               const Delimiters& delimiters, const LoopList& loopList, std::size_t startOffset, std::size_t endOffset,
               std::vector<std::string>* alerts, const LoadProgress& progress) {
  loadSegmentTableFromFile(file, table, rowCount, delimiters, loopList, startOffset, endOffset, alerts, progress);
}
std::size_t CTL70200AN(const SegmentTable& table, HlLevel level) { return countHlRows(table, level); }
ClaimStartIndex CTL70200C(const SegmentTable& table, ClaimNumbering numbering) {
  return findClaimStarts(table, numbering);
}
void CTL70200E() {}
void CTL70200H() {}

// ---- Rows and values of a loaded table --------------------------------------

std::size_t CTL70200AA(RowKind kind, const SegmentTable& table) { return countRows(table, kind); }
std::string CTL70200AB(const SegmentTable& table, std::size_t k, GroupValue what, std::string_view id) {
  // The id is passed before k, the reverse of this function's own parameter order.
  return groupValue(table, id, k, what);
}
std::size_t CTL70200AZ(RowKind kind, const SegmentTable& table, std::size_t n) { return nthRowOfKind(table, kind, n); }
std::uint64_t CTL70200AD(const SegmentTable& table, std::size_t n, PositionOf which) {
  return bytePositionOf(table, n, which);
}
std::size_t CTL70200R(const SegmentTable& table, std::size_t startRow, std::string_view searchText) {
  return findRowContaining(table, startRow, searchText);
}
std::string CTL70200AM(const SegmentTable& table, std::string_view name) { return envelopeValue(table, name); }
std::string CTL70200AV(std::string_view name, const ParseRequest& request, std::string_view transactionType) {
  return runValue(name, request, transactionType);
}

// ---- Segment list and small formatters -------------------------------------

std::string CTL70200A(const SegmentTable& table, std::size_t k, SegmentListView view) {
  return segmentListLine(table, k, view);
}
SegmentListView CTL70200M(SegmentListView view) { return nextSegmentListView(view); }
std::string CTL70200N(SegmentListView view) { return segmentListTitle(view); }
std::string CTL70200V(const std::vector<std::string>& list, std::size_t n) { return numberedItem(list, n); }
std::string CTL70200AF(std::string_view value, ValueFormat format) { return formatValue(value, format); }
bool CTL70200AS(std::string_view text) { return hasPoint(text); }
std::string CTL70200AT(std::string_view text) { return beforeFirstPoint(text); }
std::string CTL70200AW(std::string_view text, int n) { return dottedPart(text, n); }

// ---- Cutting a table --------------------------------------------------------

SegmentTable CTL70205A(std::size_t n, const SegmentTable& table) { return interchangeTable(table, n); }
SegmentTable CTL70224A(std::size_t n, const SegmentTable& table) { return transactionSetTable(table, n); }
SegmentTable CTL70200AH(const SegmentTable& table, std::size_t numberOfSets) { return mergeSets(table, numberOfSets); }
// These two and CTL70200V all use numberedItem, so they give equal text for equal arguments.
std::string CTL70205V(const std::vector<std::string>& list, std::size_t k) { return numberedItem(list, k); }
std::string CTL70224V(const std::vector<std::string>& list, std::size_t k) { return numberedItem(list, k); }

// ---- Acknowledgements -------------------------------------------------------

std::string CTL70200Q(bool ask, const std::string& mask) { return ask ? pickAcknowledgementFile(mask) : std::string(); }
void CTL70200O(const std::filesystem::path& ackFile, SegmentTable& claimTable, std::vector<std::string>* alerts) {
  writeAcknowledgementNotes(ackFile, claimTable, alerts);
}
std::string CTL70200P(const std::filesystem::path& ackFile, const SegmentTable& claimTable, SetResponseElement element,
                      std::vector<std::string>* alerts) {
  return acknowledgedSetResponse(ackFile, claimTable, element, alerts);
}
bool CTL70200AL(const std::filesystem::path& file, UploadPage page, std::string_view accountId) {
  return writeUploadPage(file, page, accountId);
}

// ---- Block reads ------------------------------------------------------------

std::uintmax_t CTL70200AP(const std::filesystem::path& file) { return fileSizeOf(file); }
FileBlock CTL70200AQ(const std::filesystem::path& file, std::uint64_t position, std::size_t size, BlockKind kind,
                     const Delimiters& delimiters, std::vector<std::string>* alerts) {
  return readFileBlock(file, position, size, kind, delimiters, alerts);
}
char CTL70200AR(const std::filesystem::path& file, IsaTailByte which, std::uint64_t offset,
                std::vector<std::string>* alerts) {
  return readIsaTailByte(file, which, offset, alerts);
}

// ---- Viewer settings --------------------------------------------------------


std::string CTL702CONVF(const SegmentTable& table, ClaimNumbering numbering, int claim) { return copyClaimAsInterchange(table, numbering, claim); }

}  // namespace qv
