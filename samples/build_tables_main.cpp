// quorvane-build-tables SCHEMA: builds, empty, every table of a database
// schema (as the Database Parser's "Build Tables" button does), writes
// "build.log" in the current folder and prints the result. Exits 0 when
// every table was created.
#include <cstdio>
#include <string>

#include "parse/schema/build_tables.h"
#include "parse/schema/schema.h"
#include "base/identity.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorvane-build-tables SCHEMA\n");
    return 2;
  }
  const std::string schema = argv[1];
  auto tables = qv::readSchemaTables(schema);
  if (!tables) {
    std::fprintf(stderr, "Database schema not found : %s\n", schema.c_str());
    return 1;
  }
  const std::string result = qv::buildSchemaTables(schema);
  std::printf("%s\n", result.c_str());
  const std::string expected = std::to_string(tables->size()) + "  Tables Created.";
  return result.ends_with(expected) ? 0 : 1;
}
