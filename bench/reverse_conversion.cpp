// CSV and XML back into X12, timed end to end through the conversion
// runner the Conversion dialog calls, with the program's own default 837P
// map. Each run is its own process so that its peak memory is its own.
//
//   build/bench/bench_reverse_conversion csv|xml FOLDER X12_FILE   writes FOLDER/data.csv or FOLDER/data.xml
//   build/bench/bench_reverse_conversion run FOLDER SOURCE          converts SOURCE (.csv or .xml) to X12
//
// bench/reverse_conversion.sh SIZE_MB runs both with the wc -l floor.
// Run by hand; never a test.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "maps/default_map.h"
#include "parse/run/conversion_runner.h"
#include "parse/run/runner.h"

namespace fs = std::filesystem;

namespace {

long peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

std::string convert(const std::string& type, const fs::path& source, const fs::path& output, const std::string& map) {
  const std::string here = fs::current_path().string();
  return qv::runRequest({qv::RunKind::Conversion,
                         qv::requestTexts(type, source.string(), here,
                                          "OW,OUTFILE=" + output.string() + ",MAP=" + map),
                         here, here, qv::RunnerMode::WithoutDialog, "", "V7K2P612"});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s csv|xml FOLDER X12_FILE | run FOLDER SOURCE\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const fs::path folder = fs::absolute(argv[2]);
  const fs::path file = fs::absolute(argv[3]);
  if (chdir(folder.c_str()) != 0) return 2;
  const std::string map = "005010X222A2.cfg";
  if (mode == "csv" || mode == "xml") {
    if (!fs::exists(map)) {
      // The default map with the sender and receiver a user adds to it,
      // before the end-of-file byte of a file written whole.
      qv::createDefaultMap(map);
      std::ifstream in(map, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!text.empty() && text.back() == '\x1a') text.pop_back();
      std::ofstream(map, std::ios::binary | std::ios::trunc) << text << "ISA06=BENCHSENDER\r\nISA08=BENCHPAYER\r\n\x1a";
    }
    const fs::path data = folder / ("data." + mode);
    convert(mode == "csv" ? "X12,CSV" : "X12,XML", file, data, map);
    return fs::exists(data) ? 0 : 1;
  }
  const bool xml = file.extension() == ".xml";
  const double megabytes = static_cast<double>(fs::file_size(file)) / 1e6;
  const auto start = std::chrono::steady_clock::now();
  const std::string log = convert(xml ? "XML,X12" : "CSV,X12", file, folder / "back.x12", map);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!fs::exists(folder / "back.x12")) {
    std::fprintf(stderr, "%s\n", log.c_str());
    return 1;
  }
  std::printf("%-10s %7.1f MB  %7.2f s  %7.1f MB/s  out %7.1f MB  peak %ld MB\n", xml ? "XML -> X12" : "CSV -> X12",
              megabytes, s, megabytes / s, static_cast<double>(fs::file_size(folder / "back.x12")) / 1e6,
              peakMegabytes());
  return 0;
}
