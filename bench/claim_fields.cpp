// Claim field lookups over real files: for every 837 of the sample folder,
// load it and ask every audit name (the names the claim list, the claim
// views, the export catalogues and the claim form use) for every claim, as
// the name audit test does: claims 0 to one past the last, occurrences 1
// and 2. Every value is a fresh scan of the claim, so the time per file
// grows with claims x names x claim length; one benchmark per file shows
// which files are slow. QV_SAMPLES names another folder holding INDEX.tsv.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../tests/claims/audit_names.h"
#include "claims/claim_fields.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace fs = std::filesystem;

namespace {

fs::path samplesFolder() {
  if (const char* dir = std::getenv("QV_SAMPLES")) return dir;
  return fs::path(__FILE__).parent_path() / ".." / ".." / "shared" / "samples" / "x12";
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

qv::SegmentTable loadTable(std::string bytes) {
  const qv::InterchangeStart start = qv::locateInterchange(bytes);
  qv::SegmentTable table;
  const std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
  qv::loadSegmentTable(table, std::move(bytes), count, start.delimiters, qv::LoopList{},
                       start.isaOffset.value_or(0));
  return table;
}

// The 837 files of the folder's INDEX.tsv (fifth column "837").
std::vector<std::string> sample837Files(const fs::path& folder) {
  std::vector<std::string> files;
  std::ifstream index(folder / "INDEX.tsv");
  std::string line;
  std::getline(index, line);  // header
  while (std::getline(index, line)) {
    std::vector<std::string> cols;
    std::stringstream row(line);
    for (std::string col; std::getline(row, col, '\t');) cols.push_back(col);
    if (cols.size() >= 5 && cols[4] == "837") files.push_back(cols[0]);
  }
  return files;
}

void BM_AllNamesOfFile(benchmark::State& state, const fs::path& file) {
  const std::string bytes = readBytes(file);
  const std::vector<std::string> names = qvtest::namesWithReviewed();
  const qv::claims::UserExportFields none;
  std::size_t claims = 0;
  for (auto _ : state) {
    const qv::SegmentTable table = loadTable(bytes);
    const qv::ClaimStartIndex starts = qv::findClaimStarts(table, qv::ClaimNumbering::Set);
    claims = starts.count();
    std::size_t answered = 0;
    for (int claim = 0; claim <= static_cast<int>(starts.count()) + 1; ++claim)
      for (int occurrence = 1; occurrence <= 2; ++occurrence)
        for (const std::string& name : names) {
          const qv::claims::ClaimRef ref{table, starts, claim, occurrence};
          answered += qv::claims::fieldValue(ref, name, none).size();
        }
    benchmark::DoNotOptimize(answered);
  }
  state.counters["claims"] = static_cast<double>(claims);
  state.counters["names"] = static_cast<double>(names.size());
  state.counters["bytes"] = static_cast<double>(bytes.size());
  // Seconds per file, whatever unit the time columns use.
  state.counters["s_per_file"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = samplesFolder();
  const std::vector<std::string> files = sample837Files(folder);
  if (files.empty()) {
    std::fprintf(stderr, "no 837 listed in %s\n", (folder / "INDEX.tsv").string().c_str());
    return 1;
  }
  for (const std::string& file : files)
    benchmark::RegisterBenchmark(file.c_str(), BM_AllNamesOfFile, folder / file)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
