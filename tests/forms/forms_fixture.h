// The 837P of the form tests (tests/fixtures/forms/837p_forms.x12), loaded
// as the viewer loads it, and the claims the forms read from it:
//   claim 1: "MB" filing code, two CLMs (seven and one service lines);
//   claim 2: the subscriber is the patient, a long name, payer address 2, a
//            service facility location;
//   claim 3: a child patient of its own.
#pragma once

#include <cstdio>
#include <string>

#include "claims/user_fields.h"
#include "forms/claim_form_text.h"
#include "listings/claims/claim_list.h"
#include "test_support.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace qvtest {

struct FormsFixture {
  explicit FormsFixture(const std::string& name = "forms/837p_forms.x12") {
    std::string bytes = readFile(fixture(name));
    const qv::InterchangeStart start = qv::locateInterchange(bytes);
    const std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
    qv::loadSegmentTable(table, std::move(bytes), count, start.delimiters, qv::LoopList{},
                         start.isaOffset.value_or(0));
    starts = qv::findClaimStarts(table, qv::ClaimNumbering::Set);
  }
  qv::forms::FormClaims claims() const { return {table, starts, userFields}; }
  qv::listings::ClaimListCall call() const {
    qv::listings::ClaimListCall c;
    c.table = &table;
    c.claimStarts = starts;
    return c;
  }
  qv::SegmentTable table;
  qv::ClaimStartIndex starts;
  qv::claims::UserExportFields userFields;
};

// What a shell command writes (pdftotext, pdfinfo, file).
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The left edge (xMin) of the first word of `pdftotext -bbox` output that
// begins with the text; -1 when there is none.
inline double wordStartX(const std::string& bbox, const std::string& start) {
  const std::size_t at = bbox.find(">" + start);
  if (at == std::string::npos) return -1.0;
  return std::stod(bbox.substr(bbox.rfind("xMin=\"", at) + 6));
}

}  // namespace qvtest
