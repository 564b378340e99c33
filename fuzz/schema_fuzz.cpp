// Database schema files (".dbs"): read from bytes and from a file, with the
// lookups the engine, Build Tables and the schema screens make on them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "parse/schema/build_tables.h"
#include "parse/schema/schema.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
  const std::string_view bytes = qvfuzz::asText(data, size);
  (void)qv::parseDatabaseSchema(bytes);

  qvfuzz::resetWorkFolder();
  qvfuzz::writeBytes("fuzz.dbs", bytes);
  const std::optional<std::vector<qv::SchemaTable>> tables = qv::readSchemaTables("fuzz.dbs");
  for (int code = 101; code <= 112; ++code) (void)qv::schemaMapForCode("fuzz.dbs", code);
  (void)qv::schemaTableNames("fuzz.dbs");
  (void)qv::schemaMapFiles("fuzz.dbs");
  if (tables) {
    const int count = static_cast<int>(tables->size());
    for (int n = 0; n <= count + 1 && n <= 20; ++n) {
      (void)qv::tableColumnNames(*tables, n);
      (void)qv::schemaTableColumns("fuzz.dbs", n);
      for (auto key : {qv::SchemaTableKey::Table, qv::SchemaTableKey::TransactionType, qv::SchemaTableKey::Driver,
                       qv::SchemaTableKey::DataSetName, qv::SchemaTableKey::Server, qv::SchemaTableKey::User,
                       qv::SchemaTableKey::Password, qv::SchemaTableKey::Options, qv::SchemaTableKey::KeyField})
        (void)qv::schemaTableValue("fuzz.dbs", n, key);
    }
  }
  return 0;
}
