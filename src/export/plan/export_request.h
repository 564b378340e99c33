// What one export run is asked to do: the format, the loaded set, the field
// list and the request of a batch run.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/parse_request.h"
#include "export/fields/export_map.h"
#include "viewer/output_mode.h"
#include "x12/claim_pieces.h"
#include "x12/segment_table.h"

namespace qv::exporting {

// The export's output, chosen in the format chooser or taken from the
// request's type. Each has its letter, tested as a prefix.
enum class ExportFormat {
  None,        // print layout, or a request type that names none
  Csv,         // "A"
  Xml,         // "B"
  CompactXml,  // "ZZB": XML without line ends (837 only)
  Dbf,         // "C"
  Odbc,        // "D"
  X835,        // "E": no writer
  Nothing,     // "F": accepted, writes nothing
};
// "A" to "F" and "ZZB", "" for None.
std::string exportFormatLetter(ExportFormat format);
// The format of a letter; None for one that names none.
ExportFormat exportFormatOfLetter(std::string_view letter);
// The format a request's type names ("CSV...", "XML...", "DBF...", "ODBC...", "835...").
ExportFormat exportFormatOfRequestType(std::string_view type);

// The transaction types the engine exports.
enum class ExportSetType { Claims837, Statuses277, Eligibility271, Remittances835, Other };
// By prefix, in the order 837, 277, 271, 835.
ExportSetType exportSetTypeOf(std::string_view setType);

struct ExportRequest {
  ExportFormat format = ExportFormat::None;
  std::filesystem::path x12File;      // written to the run text
  std::filesystem::path startFolder;  // start folder of the output file dialog
  SharedSegmentTable table;
  ViewerOutputMode functionCode = ViewerOutputMode::Interactive;  // Export (109): batch, no dialogs
  std::string setType;                // "837", "835", "277", "271"
  ExportMap fields;
  ClaimNumbering numbering = ClaimNumbering::File;
  ParseRequest request;               // slots 3, 4 and 5 of a batch run
  std::string headerFlag;             // "HO..." writes the header line
  std::filesystem::path folder;       // the run's folder: v7.ini, separate.dat, maps and the logs
  std::string claimType;              // 837: CLAIMTYPE of the first claim
  // A batch run over a file read in pieces: `table` is the first piece and
  // the writers read the others from here, one after another.
  std::shared_ptr<ClaimPieces> pieces;
  // A piece's: the claim units of the pieces before it (its units are
  // numbered from 1), so a unit's number in the whole file is unitsBefore
  // + unit.
  std::size_t unitsBefore = 0;
  bool batch() const { return functionCode == ViewerOutputMode::Export; }
};

}  // namespace qv::exporting
