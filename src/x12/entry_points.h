// The index from the names used in issues to the code of this folder: each
// name is a one-line forward to the function that does the work. Code
// outside this file calls the readable names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse_request.h"
#include "x12/ack_notes.h"
#include "x12/block_read.h"
#include "x12/claim_copy.h"
#include "x12/delimiters.h"
#include "x12/segment_access.h"
#include "x12/segment_table.h"
#include "x12/segment_view.h"
#include "x12/table_cuts.h"

namespace qv {

// ---- Delimiters and the ISA of a file ---------------------------------------

// The file begins with "ISA" (any case).
bool CTL70200AK(const std::filesystem::path& file, std::vector<std::string>* alerts = nullptr);
// Offset of the first ISA of the file minus 1 (0 when none).
long CTL70200AJ(const std::filesystem::path& file, std::vector<std::string>* alerts = nullptr);
// One delimiter or leading byte of the file.
char CTL70200J(const std::filesystem::path& file, IsaByte which, long isaOffset,
               std::vector<std::string>* alerts = nullptr);

// ---- Parts of a segment text ------------------------------------------------

// Element n, the id being element 0, with the blank-tail rule.
std::string CTL70200G(std::string_view segment, int n, char separator);
// The same as CTL70200G.
std::string CTL70200AU(std::string_view segment, int n, char separator);
// Field n, the id being field 1 (element n - 1).
std::string CTL70206G(std::string_view text, int n, char separator);
// Piece n (from 1) of a text cut at the separator.
std::string CTL70200AG(std::string_view text, char separator, int n);
// Piece n (from 1) of a text cut at the separator.
std::string CTL70200AX(std::string_view text, int n, char separator);
// 1 plus the separators among the text's characters other than its last.
int CTL70200F(std::string_view text, char separator);
// Piece n (from 1) of a text cut at commas.
std::string CTL70200AE(std::string_view text, int n);

// ---- Loading a file into a SegmentTable ------------------------------------

// The whole file as bytes.
std::string CTL70200AY(const std::filesystem::path& file, std::vector<std::string>* alerts = nullptr);
// Number of segment terminators in the file.
std::size_t CTL70200I(const std::filesystem::path& file, char terminator);
// Sizes the table to empty rows.
void CTL70200D(SegmentTable& table, std::size_t rowCount);
// The 837 loop list.
LoopList CTL70200AC();
// Loads a file into the table.
void CTL70200B(const std::filesystem::path& file, SegmentTable& table, std::size_t rowCount,
               const Delimiters& delimiters, const LoopList& loopList, std::size_t startOffset, std::size_t endOffset,
               std::vector<std::string>* alerts = nullptr, const LoadProgress& progress = {});
// Number of HL rows of a level.
std::size_t CTL70200AN(const SegmentTable& table, HlLevel level);
// The first row of every claim.
ClaimStartIndex CTL70200C(const SegmentTable& table, ClaimNumbering numbering);
// Reserved; does nothing.
void CTL70200E();
// Reserved; does nothing.
void CTL70200H();

// ---- Rows and values of a loaded table --------------------------------------

// Number of rows of a kind.
std::size_t CTL70200AA(RowKind kind, const SegmentTable& table);
// A value from the k-th group of rows that starts with an id.
std::string CTL70200AB(const SegmentTable& table, std::size_t k, GroupValue what, std::string_view id);
// Row number of the n-th row of a kind.
std::size_t CTL70200AZ(RowKind kind, const SegmentTable& table, std::size_t n);
// Byte position of an HL or CLP row.
std::uint64_t CTL70200AD(const SegmentTable& table, std::size_t n, PositionOf which);
// The next row holding a text.
std::size_t CTL70200R(const SegmentTable& table, std::size_t startRow, std::string_view searchText);
// An envelope value by name.
std::string CTL70200AM(const SegmentTable& table, std::string_view name);
// A value of the current run by name.
std::string CTL70200AV(std::string_view name, const ParseRequest& request, std::string_view transactionType);

// ---- Segment list and small formatters -------------------------------------

// The segment list line of a row.
std::string CTL70200A(const SegmentTable& table, std::size_t k, SegmentListView view);
// The next segment list view.
SegmentListView CTL70200M(SegmentListView view);
// The column title of a segment list view.
std::string CTL70200N(SegmentListView view);
// A numbered list item.
std::string CTL70200V(const std::vector<std::string>& list, std::size_t n);
// An amount or a date as shown.
std::string CTL70200AF(std::string_view value, ValueFormat format);
// The text holds a point.
bool CTL70200AS(std::string_view text);
// The text before its first point.
std::string CTL70200AT(std::string_view text);
// Part n (0, 1, 2) of a dotted text.
std::string CTL70200AW(std::string_view text, int n);

// ---- Cutting a table --------------------------------------------------------

// Interchange n as a table of its own.
SegmentTable CTL70205A(std::size_t n, const SegmentTable& table);
// Transaction set n with its envelope, claims numbered again.
SegmentTable CTL70224A(std::size_t n, const SegmentTable& table);
// The sets of one interchange merged into one.
SegmentTable CTL70200AH(const SegmentTable& table, std::size_t numberOfSets);
// List line k of the interchange selector.
std::string CTL70205V(const std::vector<std::string>& list, std::size_t k);
// List line k of the set selector.
std::string CTL70224V(const std::vector<std::string>& list, std::size_t k);

// ---- Acknowledgements -------------------------------------------------------

// Asks for the acknowledgement file when ask is true; "" otherwise.
std::string CTL70200Q(bool ask, const std::string& mask);
// Writes the notes of an acknowledgement file into the claim table.
void CTL70200O(const std::filesystem::path& ackFile, SegmentTable& claimTable,
               std::vector<std::string>* alerts = nullptr);
// The response text of the acknowledged set.
std::string CTL70200P(const std::filesystem::path& ackFile, const SegmentTable& claimTable, SetResponseElement element,
                      std::vector<std::string>* alerts = nullptr);
// Writes a small upload page.
bool CTL70200AL(const std::filesystem::path& file, UploadPage page, std::string_view accountId = "");

// ---- Block reads ------------------------------------------------------------

// Size of a file.
std::uintmax_t CTL70200AP(const std::filesystem::path& file);
// One block of a file.
FileBlock CTL70200AQ(const std::filesystem::path& file, std::uint64_t position, std::size_t size, BlockKind kind,
                     const Delimiters& delimiters, std::vector<std::string>* alerts = nullptr);
// One byte near the end of an ISA.
char CTL70200AR(const std::filesystem::path& file, IsaTailByte which, std::uint64_t offset,
                std::vector<std::string>* alerts = nullptr);

// Row copy of one claim (0: all) as an interchange of its own.
std::string CTL702CONVF(const SegmentTable& table, ClaimNumbering numbering, int claim);

}  // namespace qv
