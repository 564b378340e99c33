// What every screen over a loaded file is handed besides its own settings:
// the table shown and its claim starts, the file it came from, the folders,
// the hub's mode, the batch request and the pass values of the run. The
// hub fills it once per part; each call a screen makes to the next screen
// (a set's entry, a selector, the claim list, the claim data dialog, the
// field selection) carries it on whole:
//
//   ClaimDataCall data(listCall);   // the claim list's context, then
//   data.claim = k;                 // only what the claim data adds
//
// A field every screen over the file needs goes here, once; a field only
// one kind of screen reads goes into that screen's own call.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/parse_request.h"
#include "viewer/output_mode.h"
#include "x12/claim_pieces.h"
#include "x12/segment_table.h"

namespace qv {

struct ScreenContext {
  // The table shown; table is sharedTable.get() when the caller shares it.
  // A window keeps sharedTable (not table) for as long as it is open and
  // hands it on: one table, read only, never copied. Both are null in a
  // selector's context, which is handed the table it cuts.
  const SegmentTable* table = nullptr;
  SharedSegmentTable sharedTable;
  ClaimStartIndex claimStarts;  // the first row of each claim of the table
  std::filesystem::path file;
  std::filesystem::path startFolder;
  std::filesystem::path workingFolder;  // where batch outputs go; empty: the current folder
  ViewerOutputMode mode = ViewerOutputMode::Interactive;
  std::optional<ParseRequest> request;  // the batch request whose slots the screens read; none interactively
  std::string productCode;
  double passValue = 0;
  std::string passFlag;
  // A batch export's file read in pieces (see x12/claim_pieces.h): the
  // table is its first piece and the export reads the rest. Null for a
  // file loaded whole.
  std::shared_ptr<ClaimPieces> pieces;

  // The batch request, or an empty one when there is none.
  const ParseRequest& batchRequest() const;
  // The context alone, to hand on or take over whole from a call that
  // carries it (call.screen() = std::move(set.screen())).
  ScreenContext& screen() { return *this; }
  const ScreenContext& screen() const { return *this; }
};

// The table a screen keeps while its window is open: the shared one, or a
// copy of the rows when the caller handed only a table of its own.
SharedSegmentTable sharedTableOf(const ScreenContext& context);

}  // namespace qv
