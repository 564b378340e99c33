// Appending 1,000,000 records (QV_BENCH_ROWS=n for another count) of 40 character fields: plain buffered writes
// of the same bytes, the DBF table alone, and the table with an NTX or CDX
// index on one field. Reports rows per second, the rate relative to the
// plain writes, and the peak resident memory of the process so far (run one
// case per process with --benchmark_filter for a per-case figure).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/dbf_table.h"

namespace {

// A missing QV_BENCH_ROWS, zero, a negative count or text that atoi reads as 0 falls back to
// 1,000,000 rows; "500" gives 500.
int rowCount() {
  const char* given = std::getenv("QV_BENCH_ROWS");
  int rows = given ? std::atoi(given) : 0;
  return rows > 0 ? rows : 1000000;
}
// Read once during static initialisation, so the variable must be set before the process starts;
// every case and every rate uses this count.
const int kRows = rowCount();
constexpr int kFields = 40;
// Each field is 10 characters wide. The key from fill is exactly 10 digits, and a pool text is at
// most "VAL" plus 5 digits, so it never overflows a field.
constexpr int kWidth = 10;

std::filesystem::path scratchFile(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("qv_bench_") + name);
}

std::vector<qv::FieldInfo> fieldList() {
  std::vector<qv::FieldInfo> fields;
  for (int f = 1; f <= kFields; ++f) fields.push_back({"F_" + std::to_string(f), 'C', kWidth, 0});
  return fields;
}

// The values of one row: a scattered key in field 1, then short texts.
struct RowValues {
  // Holds 97 texts. value picks pool[(row + field) % 97]; for example, row 3 field 2 takes
  // pool[5].
  std::vector<std::string> pool;
  // Holds the 10 digits plus snprintf's terminator.
  char key[16];
  RowValues() {
    for (int i = 0; i < 97; ++i) pool.push_back("VAL" + std::to_string(i * 7919 % 100000));
  }
  // The unsigned product wraps modulo 2^32, so consecutive rows get scattered keys. %010u pads
  // each key to 10 digits, so row 0 gives "0000000000".
  void fill(int row) { std::snprintf(key, sizeof key, "%010u", unsigned(row) * 2654435761u); }
  // The returned views point into key or pool. A key view holds only until the next fill.
  std::string_view value(int row, int field) const {
    return field == 0 ? std::string_view(key, kWidth) : std::string_view(pool[static_cast<std::size_t>(row + field) % pool.size()]);
  }
};

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// Set by PlainBufferedWrites. vs_plain appears only for cases that run after it in the same
// process.
double plainRowsPerSecond = 0;

// The peak covers the whole process so far, so a later case also carries the peaks of earlier
// cases.
void report(benchmark::State& state, double seconds) {
  double rate = kRows / seconds;
  state.counters["rows_per_s"] = rate;
  state.counters["peak_rss_MB"] = peakMegabytes();
  if (plainRowsPerSecond > 0) state.counters["vs_plain"] = rate / plainRowsPerSecond;
}

// Writes a zero header of 32 + 32 × 40 + 2 = 1314 bytes, then records of 1 + 40 × 10 = 401 bytes
// whose first byte stays a space, then a 0x1A byte.
void writePlain(const std::filesystem::path& file, RowValues& values) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  // setvbuf uses this buffer until fclose, so the buffer must outlive the stream.
  std::vector<char> buffer(1 << 20);
  std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
  std::string header(32 + 32 * kFields + 2, '\0');
  std::fwrite(header.data(), 1, header.size(), out);
  std::string record(1 + kFields * kWidth, ' ');
  for (int row = 0; row < kRows; ++row) {
    values.fill(row);
    for (int f = 0; f < kFields; ++f) {
      std::string_view v = values.value(row, f);
      char* target = &record[static_cast<std::size_t>(1 + f * kWidth)];
      std::memcpy(target, v.data(), v.size());
      std::memset(target + v.size(), ' ', kWidth - v.size());
    }
    std::fwrite(record.data(), 1, record.size(), out);
  }
  std::fputc(0x1A, out);
  std::fclose(out);
}

void PlainBufferedWrites(benchmark::State& state) {
  const auto file = scratchFile("plain.bin");
  RowValues values;
  writePlain(file, values);  // warm-up: the first large file of a run is slower
  std::filesystem::remove(file);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    writePlain(file, values);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // With UseManualTime, this time is the reported figure instead of the loop's own clock.
    state.SetIterationTime(seconds);
    // Set before report, so this case's vs_plain is 1.
    plainRowsPerSecond = kRows / seconds;
    report(state, seconds);
    std::filesystem::remove(file);
  }
}

// The timing spans creating the table, creating the index, every append and the close, so the
// final writes count too.
void appendRows(benchmark::State& state, const char* name, bool withIndex, qv::IndexKind kind) {
  const auto file = scratchFile(name);
  const auto index = scratchFile(kind == qv::IndexKind::Ntx ? "table.ntx" : "table.cdx");
  RowValues values;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    qv::DbfStatus status;
    auto table = qv::DbfTable::create(file, fieldList(), status);
    if (!table || (withIndex && !table->createIndex(kind, index, "F_1"))) {
      state.SkipWithError("cannot create the table");
      return;
    }
    for (int row = 0; row < kRows; ++row) {
      values.fill(row);
      // appendBlank adds the record first; put then fills it by 1-based field number.
      table->appendBlank();
      for (int f = 0; f < kFields; ++f) table->put(f + 1, values.value(row, f));
    }
    table->close();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    report(state, seconds);
  }
  // The scratch files are removed once, after all iterations.
  std::filesystem::remove(file);
  std::filesystem::remove(index);
}

// Here the index kind only names an index file, which is never created.
void DbfTableAlone(benchmark::State& state) { appendRows(state, "table.dbf", false, qv::IndexKind::Ntx); }
void DbfTableWithNtx(benchmark::State& state) { appendRows(state, "table.dbf", true, qv::IndexKind::Ntx); }
void DbfTableWithCdx(benchmark::State& state) { appendRows(state, "table.dbf", true, qv::IndexKind::Cdx); }

}  // namespace

// Each case makes one timed pass of kRows rows.
BENCHMARK(PlainBufferedWrites)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DbfTableAlone)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DbfTableWithNtx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DbfTableWithCdx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
