// quorvane-build-tables SCHEMA: builds, empty, every table of a database
// schema (as the Database Parser's "Build Tables" button does), writes
// "build.log" in the current folder and prints the result. Exits 0 when
// every table was created.
#include <cstdio>
#include <string>

#include "parse/schema/build_tables.h"
#include "parse/schema/schema.h"
#include "base/identity.h"

namespace {

constexpr const char* kUsage =
    "Usage: quorvane-build-tables SCHEMA\n"
    "  Builds, empty, every table of the database schema SCHEMA (a .dbs file), as\n"
    "  the Database Parser's \"Build Tables\" button does, and writes build.log in\n"
    "  the current folder.\n"
    "Exit status:\n"
    "  0  every table was created\n"
    "  1  a table was not created, or the schema was not found\n"
    "  2  the command line was not understood\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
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
