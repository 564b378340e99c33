// Database schema files (".dbs"): read from bytes and from a file, with the
// lookups the engine, Build Tables and the schema screens make on them.
// Each lookup by file reads the whole file again, so an input makes the
// lookups of one table and one transaction code (its last byte picks them);
// the runs together make every one. What a lookup by file
// gives must be what the schema read from the same bytes holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "parse/schema/build_tables.h"
#include "parse/schema/schema.h"

namespace {

void checkLookups(const std::uint8_t* data, std::size_t size);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkLookups(data, size);
  // The reader keeps the schemas it read: emptied, so no input finds the
  // schema of another and the allocations of an input balance (libFuzzer
  // runs an input again, looking for a leak, when they do not).
  qv::forgetReadDatabaseSchemas();
  return 0;
}

namespace {

void checkLookups(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
  const std::string_view bytes = qvfuzz::asText(data, size);
  (void)qv::parseDatabaseSchema(bytes);

  qvfuzz::resetWorkFolder();
  qvfuzz::writeBytes("fuzz.dbs", bytes);
  const std::optional<std::vector<qv::SchemaTable>> tables = qv::readSchemaTables("fuzz.dbs");
  const std::uint8_t pick = size == 0 ? 0 : data[size - 1];
  (void)qv::schemaMapForCode("fuzz.dbs", 100 + pick % 14);  // 100 and 113 lie outside the codes
  (void)qv::schemaTableNames("fuzz.dbs");
  (void)qv::schemaMapFiles("fuzz.dbs");
  if (!tables) return;
  const int count = static_cast<int>(tables->size());
  // Every table's columns from the tables read once, one before the first
  // and one past the last among them.
  for (int n = 0; n <= count + 1 && n <= 20; ++n) (void)qv::tableColumnNames(*tables, n);
  // One table (or a number outside the tables) by file, every key.
  const int n = pick % (std::min(count, 20) + 2);
  const std::vector<std::string> columns = qv::schemaTableColumns("fuzz.dbs", n);
  if (columns != qv::tableColumnNames(*tables, n)) std::abort();
  for (auto key : {qv::SchemaTableKey::Table, qv::SchemaTableKey::TransactionType, qv::SchemaTableKey::Driver,
                   qv::SchemaTableKey::DataSetName, qv::SchemaTableKey::Server, qv::SchemaTableKey::User,
                   qv::SchemaTableKey::Password, qv::SchemaTableKey::Options, qv::SchemaTableKey::KeyField}) {
    const std::string value = qv::schemaTableValue("fuzz.dbs", n, key);
    if (n < 1 || n > count) {
      if (!value.empty()) std::abort();
    } else if (key == qv::SchemaTableKey::Table && value != (*tables)[static_cast<std::size_t>(n - 1)].table) {
      std::abort();
    }
  }
}

}  // namespace
