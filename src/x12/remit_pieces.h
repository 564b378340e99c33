// An 835 of one set read as a sequence of pieces, for the batch export of a
// large file: each piece is a table of whole claims (CLP with the rows up to
// the next CLP) together with the rows their values are read from — the
// envelope, the set's header (its rows before the first LX or CLP), every
// provider adjustment (PLB) of the set and its SE, then the file's GE and
// IEA. A claim's set-level values (payment, payer, payee, the PLB columns)
// are thus read from the same rows as when the file is loaded whole.
//
// A file is read whole instead (openRemittances answers nullptr) when a
// piece could not stand for it: more than one interchange or set, a set
// without claims or SE, a PLB before a claim, a segment other than a PLB
// between the last claim and the SE, or a segment the set's header is read
// from (BPR, TRN, N1, REF*EV, DTM*405) among the claims, where the whole set
// would find it past its header.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "x12/claim_pieces.h"

namespace qv {

// The pieces of an 837 (ClaimPieces::open) or an 835
// (ClaimPieces::openRemittances) by the first set's type; nullptr for a file
// to be loaded whole.
std::shared_ptr<ClaimPieces> openExportPieces(const std::filesystem::path& file, const Delimiters& delimiters,
                                              std::size_t isaOffset);

// The pieces a table was handed out by as their first piece, while both
// live: a batch export reached through a screen that hands on the table
// alone (the 835 listing's source) finds the rest of the file here.
void noteFirstPiece(const SharedSegmentTable& first, const std::shared_ptr<ClaimPieces>& pieces);
std::shared_ptr<ClaimPieces> piecesOfFirstPiece(const SegmentTable* table);

}  // namespace qv
