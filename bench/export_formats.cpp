// One batch export request end to end, as a project or the command line
// asks for it: the request of type CSV, XML, DBF or ODBC goes to the
// request runner, which hands it to the viewer hub; the hub loads the X12,
// cuts its interchanges and the export writes every claim with the type's
// default map. Prints the seconds the request took.
//
// Run by hand through bench/export_formats.sh, which times the floor
// (`tr '~' '\n' < FILE | wc -l`) in the same run and the peak memory of
// each format under /usr/bin/time -v:
//   bench_export_formats FILE TYPE DESTINATION [OPTIONS]
// TYPE is CSV, XML, DBF or ODBC; DESTINATION a base name (ODBC: DSN:TABLE);
// OPTIONS the request's option tokens (default "HO,OW"; add FL for the flat
// layouts).
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/screens/register_screens.h"
#include "base/state.h"
#include "parse/run/runner.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_export_formats FILE TYPE DESTINATION [OPTIONS]\n");
    return 2;
  }
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  qv::registerScreens();
  const fs::path work = fs::current_path();
  const auto start = std::chrono::steady_clock::now();
  const char* options = argc > 4 ? argv[4] : "HO,OW";
  qv::runRequest({qv::RunKind::Tables, qv::requestTexts(argv[2], fs::absolute(argv[1]).string(), argv[3], options),
                  work, work, qv::RunnerMode::WithoutDialog, "", "QV"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s %.2f s (exit status %d)\n", argv[2], seconds, qv::state().exitStatus);
  return qv::state().exitStatus;
}
