// The one set of table calls that the record writer, Build Tables and the
// viewers use, whether the rows come from a DBF table or from an SQL query.
//
// Records are numbered from 1. After the last record the position is "at
// end" (eof() true, recNo() == recordCount() + 1); before the first after a
// skip backwards, bof() is true. Field numbers count from 1 as well. Values
// are bytes: character fields come back with their trailing blanks, other
// DBF field types (N, D, L, M) come back as their stored text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct FieldInfo {
  std::string name;   // as stored (DBF: at most 10 bytes, upper case as written)
  char type = 'C';    // DBF type letter; SQL columns report 'C'
  int width = 0;      // bytes (DBF) or the column's display size (SQL)
  int decimals = 0;
};

class WorkArea {
 public:
  virtual ~WorkArea() = default;

  // Alias under which the area was opened (table name or query alias).
  virtual const std::string& alias() const = 0;

  virtual int fieldCount() const = 0;
  virtual const FieldInfo& field(int number) const = 0;  // 1-based
  // 1-based number of the first field with that name (ignoring ASCII case),
  // 0 when there is none.
  virtual int fieldNumber(std::string_view name) const = 0;

  virtual int64_t recordCount() const = 0;
  virtual int64_t recNo() const = 0;
  virtual bool eof() const = 0;
  virtual bool bof() const = 0;

  virtual bool goTo(int64_t record) = 0;  // false when out of range (then at end)
  virtual void goTop() = 0;
  virtual void goBottom() = 0;
  virtual void skip(int64_t count = 1) = 0;

  // Value of a field of the current record; empty at end or for a bad number.
  virtual std::string get(int number) const = 0;
  std::string get(std::string_view name) const {
    int n = fieldNumber(name);
    return n > 0 ? get(n) : std::string();
  }
  virtual bool deleted() const = 0;

  // Writing. Query results are read-only: these return false there.
  virtual bool appendBlank() = 0;
  virtual bool put(int number, std::string_view value) = 0;
  bool put(std::string_view name, std::string_view value) {
    int n = fieldNumber(name);
    return n > 0 && put(n, value);
  }

  // Keyed access through the area's open index (a DBF index file, or the
  // temporary index of a query). seek() positions on the first record whose
  // key begins with key (partial) or equals it after padding (exact);
  // returns false and goes to end when there is none.
  virtual bool hasIndex() const = 0;
  virtual bool seek(std::string_view key, bool exact = true) = 0;

  // Text of the last error of this area ("" when none).
  virtual std::string lastError() const = 0;

  virtual void close() = 0;
};

}  // namespace qv
