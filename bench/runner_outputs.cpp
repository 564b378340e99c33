// The runs a user starts from the Conversion dialog and from the Database
// Parser dialog, timed end to end through the same runner functions the
// dialogs call once completed (the command line takes neither a conversion
// nor options): X12 -> CSV with the conversion runner, and a per-line (SL)
// run into a DBF table with the Database Parser runner. Prints MB/s and the
// peak resident memory of the process.
//
//   build/bench/bench_runner_outputs FOLDER X12_FILE [csv]   (csv: only the X12 -> CSV run)
//
// FOLDER must hold the map "837p.cfg" and, for the per-line run, the schema
// "bench.dbs" with its tables built (bench/main_job.sh leaves both in its
// run folder). Run by hand; never a test.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "parse/run/conversion_runner.h"
#include "parse/run/runner.h"

namespace fs = std::filesystem;

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER X12_FILE\n", argv[0]);
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  const fs::path source = fs::absolute(argv[2]);
  if (chdir(folder.c_str()) != 0) return 2;
  const double megabytes = static_cast<double>(fs::file_size(source)) / 1e6;
  const std::string here = folder.string();

  fs::remove(folder / "out.csv");
  auto start = std::chrono::steady_clock::now();
  qv::runRequest({qv::RunKind::Conversion,
                  qv::requestTexts("X12,CSV", source.string(), here,
                                   "OW,OUTFILE=" + (folder / "out.csv").string() + ",MAP=837p.cfg"),
                  here, here, qv::RunnerMode::WithoutDialog, "", "V7K2P612"});
  double s = seconds(start);
  std::printf("%-26s %6.1f MB  %7.2f s  %7.1f MB/s  out %6.1f MB  peak %ld MB\n", "X12 -> CSV (conversion)",
              megabytes, s, megabytes / s, static_cast<double>(fs::file_size(folder / "out.csv")) / 1e6,
              peakMegabytes());

  const bool csvOnly = argc > 3 && std::string(argv[3]) == "csv";
  if (!csvOnly && fs::exists(folder / "bench.dbs")) {
    start = std::chrono::steady_clock::now();
    qv::runRequest({qv::RunKind::Tables, qv::requestTexts("X12,ODBC", source.string(), "", "SCHEMA=bench.dbs,SL"),
                    here, here, qv::RunnerMode::WithoutDialog, "bench.dbs", "V7K2P612"});
    s = seconds(start);
    std::printf("%-26s %6.1f MB  %7.2f s  %7.1f MB/s  peak %ld MB\n", "Per-line (SL) into DBF", megabytes, s,
                megabytes / s, peakMegabytes());
  }
  return 0;
}
