/*
 * Serves query rows that are held in memory through the WorkArea interface. addRow pads or cuts
 * each row to the field count, so every row has one string per field. pos_ is the 1-based record
 * number, with recordCount()+1 meaning at end, and every move sets bof_. createIndex fills order_
 * with record numbers sorted by one field's trimmed value, and seek binary-searches that order;
 * writes always fail.
 */
#include "platform/odbc/query_area.h"

#include <algorithm>

#include "platform/files/files.h"

namespace qv {

namespace {

std::string_view withoutTrailingBlanks(std::string_view s) {
  // Only spaces are trimmed, and an all-space value becomes empty, so it sorts first.
  size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

// The 0-based places of a record number and a field number that were checked
// to be 1 or more.
size_t rowOf(int64_t record) { return static_cast<size_t>(record - 1); }
size_t slotOf(int number) { return static_cast<size_t>(number - 1); }

}  // namespace

SqlQueryArea::SqlQueryArea(std::string alias, std::vector<FieldInfo> fields)
    : alias_(std::move(alias)), fields_(std::move(fields)) {}

void SqlQueryArea::addRow(std::vector<std::string> values) {
  values.resize(fields_.size());
  rows_.push_back(std::move(values));
  // Still on the first record after filling: the area opens at the top.
  goTop();
}

const FieldInfo& SqlQueryArea::field(int number) const {
  static const FieldInfo none;
  if (number < 1 || number > fieldCount()) return none;
  return fields_[slotOf(number)];
}

int SqlQueryArea::fieldNumber(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (equalsIgnoreCase(fields_[i].name, name)) return static_cast<int>(i + 1);
  return 0;
}

bool SqlQueryArea::goTo(int64_t record) {
  // Any out-of-range number, 0 included, moves to the end position. bof_ is set there only when
  // there are no records.
  if (record < 1 || record > recordCount()) {
    pos_ = recordCount() + 1;
    bof_ = recordCount() == 0;
    return false;
  }
  pos_ = record;
  bof_ = false;
  return true;
}

void SqlQueryArea::goTop() {
  pos_ = 1;
  bof_ = recordCount() == 0;
}

void SqlQueryArea::goBottom() {
  pos_ = recordCount() == 0 ? 1 : recordCount();
  bof_ = recordCount() == 0;
}

void SqlQueryArea::skip(int64_t count) {
  int64_t n = recordCount();
  if (n == 0) {
    pos_ = 1;
    bof_ = true;
    return;
  }
  // Example: with 3 records at record 2, skip(5) gives 4 (at end), and skip(-5) gives 1 with bof
  // set.
  int64_t target = pos_ + count;
  if (target < 1) {
    pos_ = 1;
    bof_ = true;
  } else if (target > n) {
    pos_ = n + 1;
    bof_ = false;
  } else {
    pos_ = target;
    bof_ = false;
  }
}

std::string SqlQueryArea::get(int number) const {
  if (eof() || number < 1 || number > fieldCount()) return {};
  return rows_[rowOf(pos_)][slotOf(number)];
}

bool SqlQueryArea::appendBlank() {
  error_ = "Query results are read-only";
  return false;
}

bool SqlQueryArea::put(int, std::string_view) {
  error_ = "Query results are read-only";
  return false;
}

bool SqlQueryArea::createIndex(std::string_view name, int number) {
  if (number < 1 || number > fieldCount() || name.empty()) {
    error_ = "No such field for the index " + std::string(name);
    return false;
  }
  indexName_ = std::string(name);
  indexSlot_ = slotOf(number);
  // order_ is rebuilt from the rows present now, so rows added later are not part of the index.
  order_.resize(rows_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int64_t>(i + 1);
  // A stable sort keeps equal keys in record order, so seek lands on the lowest record number
  // among equal keys.
  std::stable_sort(order_.begin(), order_.end(), [this](int64_t a, int64_t b) {
    return withoutTrailingBlanks(rows_[rowOf(a)][indexSlot_]) < withoutTrailingBlanks(rows_[rowOf(b)][indexSlot_]);
  });
  error_.clear();
  return true;
}

bool SqlQueryArea::seek(std::string_view key, bool exact) {
  if (!hasIndex()) {
    error_ = "No index is open";
    goTo(0);
    return false;
  }
  std::string_view k = withoutTrailingBlanks(key);
  auto keyOf = [this](int64_t rec) { return withoutTrailingBlanks(rows_[rowOf(rec)][indexSlot_]); };
  // lower_bound gives the first record whose key is not less than k. With exact false, that record
  // matches when its key starts with k, so seek("AB", false) finds the first "AB..." key in order.
  auto it = std::lower_bound(order_.begin(), order_.end(), k,
                             [&](int64_t rec, std::string_view v) { return keyOf(rec) < v; });
  bool found = it != order_.end() && (exact ? keyOf(*it) == k : keyOf(*it).substr(0, k.size()) == k);
  if (!found) {
    goTo(0);
    return false;
  }
  return goTo(*it);
}

void SqlQueryArea::close() {
  rows_.clear();
  rows_.shrink_to_fit();
  order_.clear();
  indexName_.clear();
  indexSlot_ = 0;
  pos_ = 1;
  bof_ = true;
}

}  // namespace qv
