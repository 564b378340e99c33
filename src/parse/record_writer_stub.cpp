// Table output is not part of this build yet: every call reports it.
#include "parse/record_writer.h"

namespace qv {

RecordWriterResult CTL61200A(ParserFieldTable&, const std::vector<SchemaTable>&, const std::string&, bool, int,
                             int) {
  return {"<ERROR> Table output (X12,ODBC) is not available in this build", false};
}

}  // namespace qv
