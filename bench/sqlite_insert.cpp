// Bulk insert into SQLite through the SQL driver: 1,000,000 rows of 40
// character fields, one transaction, one prepared INSERT. Reports rows per
// second and the peak resident memory of the process (ru_maxrss).
//
//   build/bench/bench_sqlite_insert            (QV_BENCH_ROWS=n for fewer rows)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/odbc/connection_string.h"
#include "platform/odbc/sql_driver.h"

namespace {

constexpr int kFields = 40;

// QV_BENCH_ROWS counts only when positive; unset, zero, negative or non-numeric text (atoll gives
// 0) falls back to 1,000,000 rows.
int64_t rowCount() {
  const char* s = std::getenv("QV_BENCH_ROWS");
  return s && std::atoll(s) > 0 ? std::atoll(s) : 1000000;
}

void BM_SqliteInsert(benchmark::State& state) {
  namespace fs = std::filesystem;
  const int64_t rows = rowCount();
  // mkdtemp rewrites the XXXXXX in place, so the string's own buffer is passed and afterwards
  // holds the created folder's path.
  std::string tmpl = (fs::temp_directory_path() / "qv-bench.XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  fs::path dir = tmpl;
  int64_t inserted = 0;
  for (auto _ : state) {
    // Deleting the old file and creating the connection and table are left out of the timing, so
    // each iteration starts from an empty database.
    state.PauseTiming();
    fs::remove(dir / "bench.db");
    qv::SqlError error;
    auto conn = qv::SqlConnection::open(qv::sqliteConnectionString((dir / "bench.db").string()), error);
    if (!conn) {
      state.SkipWithError(error.text.c_str());
      break;
    }
    std::vector<qv::SqlColumn> columns;
    for (int f = 1; f <= kFields; ++f) columns.push_back({"F" + std::to_string(f), "char", 12});
    conn->createTable("claims", columns);
    std::vector<std::string> values(kFields);
    for (std::size_t f = 0; f < values.size(); ++f) values[f] = "VALUE" + std::to_string(f) + "ABCDEF";
    state.ResumeTiming();

    conn->begin();
    auto insert = conn->prepareInsert("claims", kFields);
    // A null prepared INSERT skips the loop, leaving inserted at 0.
    for (int64_t r = 0; insert && r < rows; ++r) {
      // Only the first field changes per row (CLM0, CLM1, ...); the other 39 keep their values.
      values[0] = "CLM" + std::to_string(r);
      if (!insert->run(values)) {
        state.SkipWithError(insert->lastError().text.c_str());
        break;
      }
      ++inserted;
    }
    insert.reset();
    if (!conn->commit()) state.SkipWithError(conn->lastError().text.c_str());
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  // kIsRate divides by the measured wall time, e.g. 1,000,000 rows in 4 s gives 250,000.
  state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(inserted), benchmark::Counter::kIsRate);
  // ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["rows"] = static_cast<double>(inserted);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A single iteration, so every counter describes exactly one run of the full row count.
BENCHMARK(BM_SqliteInsert)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
