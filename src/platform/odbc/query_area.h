// The rows of an SQL query as a read-only work area.
//
// The rows are held in memory once the query has run, so the record count,
// go-to and skip behave as on a table: records are numbered from 1, the
// position after the last record is "at end". A temporary index on one
// column (createIndex) gives seek() by key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/work_area.h"

namespace qv {

class SqlQueryArea : public WorkArea {
 public:
  SqlQueryArea(std::string alias, std::vector<FieldInfo> fields);

  // Filling (done by the driver while fetching).
  void addRow(std::vector<std::string> values);

  const std::string& alias() const override { return alias_; }
  int fieldCount() const override { return static_cast<int>(fields_.size()); }
  const FieldInfo& field(int number) const override;
  int fieldNumber(std::string_view name) const override;

  int64_t recordCount() const override { return static_cast<int64_t>(rows_.size()); }
  int64_t recNo() const override { return pos_; }
  bool eof() const override { return pos_ > recordCount(); }
  bool bof() const override { return bof_; }

  bool goTo(int64_t record) override;
  void goTop() override;
  void goBottom() override;
  void skip(int64_t count = 1) override;

  std::string get(int number) const override;
  using WorkArea::get;
  bool deleted() const override { return false; }

  bool appendBlank() override;
  bool put(int number, std::string_view value) override;
  using WorkArea::put;

  // Builds the temporary index `name` on a field (by number or name); the
  // keys are the values without trailing blanks. False for a bad field.
  bool createIndex(std::string_view name, int fieldNumber);
  bool createIndex(std::string_view name, std::string_view fieldName) {
    return createIndex(name, fieldNumber(fieldName));
  }
  const std::string& indexName() const { return indexName_; }
  bool hasIndex() const override { return !indexName_.empty(); }
  bool seek(std::string_view key, bool exact = true) override;

  std::string lastError() const override { return error_; }
  void close() override;

 private:
  std::string alias_;
  std::vector<FieldInfo> fields_;
  std::vector<std::vector<std::string>> rows_;
  int64_t pos_ = 1;
  bool bof_ = true;
  std::string indexName_;
  size_t indexSlot_ = 0;  // the indexed field's place in a row
  std::vector<int64_t> order_;  // record numbers sorted by key
  std::string error_;
};

}  // namespace qv
