// The joined output of a batch export (mode 109 with a request of type CSV,
// XML or DBF): every interchange, or set of an interchange, is exported by
// its screen to a part file named after the pass ("out_ISA2", "out_ST1");
// the parts are then joined into the file of the request's base name, and
// each part joined is erased.
//
//   BatchOutput batch(request, mode, setsKeptApart);
//   if (!batch.mayWrite()) return;        // "File Exists": nothing is written
//   call.request->destination = batch.partName(PartKind::Interchange, 2);
//   ...the screen writes out_ISA2.csv...
//   batch.partWritten(PartKind::Interchange);
//   batch.join();                         // out.csv, the parts erased
//
// CSV parts are appended trimmed, each part's header line dropped after
// the first; XML parts are put inside one <EXPORTDATA> envelope; DBF parts'
// records are appended to the joined table. Parts of sets stay apart when
// MERGEST=OFF is set (DBF parts are joined whatever it says). The joined file lies beside the
// parts, in the destination folder of the request.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/parse_request.h"
#include "viewer/output_mode.h"

namespace qv {

// The output types a batch export joins.
enum class BatchOutputType { None, Csv, Xml, Dbf, Odbc, Remit835 };
BatchOutputType batchOutputTypeOf(std::string_view requestType);

class BatchOutput {
 public:
  enum class PartKind { Interchange, Set };

  BatchOutput(const ParseRequest* request, ViewerOutputMode mode, bool setsKeptApart);

  // True when this run exports to CSV, XML, DBF or ODBC (mode 109).
  bool exports() const { return type_ != BatchOutputType::None && type_ != BatchOutputType::Remit835; }
  // True when this run joins parts (mode 109, a request of a joined type).
  bool joins() const { return type_ != BatchOutputType::None && type_ != BatchOutputType::Odbc; }
  // False when the joined file exists and option OW is not given: the user
  // was told "File Exists" and the run writes nothing.
  bool mayWrite();
  // The base name followed by "_ISA" or "_ST" and the number.
  std::string partName(PartKind kind, std::size_t n) const;
  // Records the part the screen was asked to write under that name.
  void partWritten(const std::string& partName, PartKind kind);
  // Joins the parts written so far; false (the user told) when the joined
  // file could not be written. The part files then stay.
  bool join();

  std::filesystem::path joinedFile() const;

  // The option text a part of a set is exported with. A CSV run over sets
  // rebuilds it: OW, HO, FL, PO, SO and MF in that order, upper-case and
  // comma-separated (a part's HO only gives it the header line the join
  // keeps once), then the other export tokens (SL, MO, MN, DEBUG=ON, MAP=,
  // FILTER= with its field and value) as they were written, and IC last as
  // it was written. Other types and interchange parts keep the text.
  std::string partOptions(PartKind kind) const;

 private:
  struct Part {
    std::filesystem::path file;
    PartKind kind;
  };
  std::filesystem::path partFile(const std::string& partName) const;
  std::filesystem::path folder() const;
  std::string extension() const;
  bool joinCsv(const std::vector<Part>& parts);
  bool joinXml(const std::vector<Part>& parts);
  bool joinDbf(const std::vector<Part>& parts);
  bool joinRemit835(const std::vector<Part>& parts);

  ParseRequest request_;
  BatchOutputType type_ = BatchOutputType::None;
  bool setsKeptApart_ = false;
  bool overwrite_ = false;  // OW
  bool header_ = false;     // HO
  std::vector<Part> parts_;
};

}  // namespace qv
