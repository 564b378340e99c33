// The 837P of the form tests (tests/fixtures/forms/837p_forms.x12), loaded
// as the viewer loads it, and the claims the forms read from it:
//   claim 1: "MB" filing code, two CLMs (seven and one service lines);
//   claim 2: the subscriber is the patient, a long name, payer address 2, a
//            service facility location;
//   claim 3: a child patient of its own.
#pragma once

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

}  // namespace qvtest
