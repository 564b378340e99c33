// The 835 batch output (mode 113) of a large generated 835 through the
// viewer hub, as a batch request of type "835" reaches it: the whole file
// copied to one .835 (OW), then the same with FILTER=CLAIMTOTALCHARGE,1,
// choosing the claims whose charge begins with 1 (the generated claims all
// have status 1); last, a request of type "CSV" exporting every claim with
// the default map (mode 109). Each step runs as a child process and reports its
// seconds and peak memory beside the `wc -l` floor over the same file.
//
// Run by hand: bench_remit_batch [file] (QV_BENCH_KEEP=folder keeps the
// outputs there). Without a file, gen_835.py writes
// one of QV_BENCH_MB megabytes (default 50) to /tmp and it is removed at
// the end. The hub uses the offscreen platform when no display is set.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "app/screens/register_screens.h"
#include "child_runs.h"
#include "platform/kit/qt/qt_ui.h"
#include "viewer/viewer_hub.h"

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::peakKilobytes;
using bench::secondsSince;

class QuietUi : public qv::kit::QtUi {
 public:
  bool askYesNo(const std::string&, const std::string&, bool defaultAnswer) override { return defaultAnswer; }
  void alert(const std::string&, const std::string&) override {}
};

int runBatch(const fs::path& file, const std::string& type, const std::string& options, int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QuietUi ui;
  qv::UiScope scope(ui);
  qv::registerScreens();
  const fs::path out = fs::temp_directory_path() / "qv_bench_remit_batch";
  fs::create_directories(out);
  qv::ParseRequest request;
  request.type = type;
  request.source = file.string();
  request.slot3 = out.string();
  request.options = options;
  request.destination = "all";
  const auto start = Clock::now();
  const bool csv = type == "CSV";
  qv::viewX12File("P", 0, "", file, {}, csv ? qv::ViewerOutputMode::Export : qv::ViewerOutputMode::Write835Files, out,
                  true, &request);
  const double seconds = secondsSince(start);
  std::error_code ec;
  const auto bytes = fs::file_size(out / (csv ? "all.csv" : "all.835"), ec);
  std::printf("%.3f %ld %llu\n", seconds, peakKilobytes(), static_cast<unsigned long long>(ec ? 0 : bytes));
  // QV_BENCH_KEEP names a folder to move the outputs to (to compare runs).
  if (const char* keep = std::getenv("QV_BENCH_KEEP")) {
    fs::create_directories(keep);
    for (const auto& entry : fs::directory_iterator(out, ec))
      fs::rename(entry.path(), fs::path(keep) / entry.path().filename(), ec);
  }
  fs::remove_all(out, ec);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "wc") return bench::runWc(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "all") return runBatch(argv[2], "835", "OW", argc, argv);
  if (argc == 3 && std::string(argv[1]) == "filter")
    return runBatch(argv[2], "835", "OW,FILTER=CLAIMTOTALCHARGE,1,", argc, argv);
  if (argc == 3 && std::string(argv[1]) == "csv") return runBatch(argv[2], "CSV", "OW", argc, argv);
  fs::path file = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "qv_bench_remit_batch.835";
  const bool generated = argc <= 1;
  if (generated) {
    const char* mb = std::getenv("QV_BENCH_MB");
    const std::string command = "python3 '" + (fs::path(QV_BENCH_SOURCE_DIR) / "gen_835.py").string() + "' '" +
                                file.string() + "' " + (mb ? mb : "50");
    if (std::system(command.c_str()) != 0) return 1;
  }
  const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
  double floor = 0;
  long kb = 0;
  std::sscanf(bench::childLine(argv[0], "wc", file).c_str(), "%lf %ld", &floor, &kb);
  std::printf("file %s, %.1f MB\n", file.c_str(), mb);
  bench::reportLine("wc -l (floor)", floor, kb, mb, floor);
  const std::pair<const char*, const char*> steps[] = {{"all", "mode 113, all claims to all.835"},
                                                       {"filter", "mode 113, FILTER charge 1..."},
                                                       {"csv", "mode 109, CSV, default map"}};
  for (const auto& [mode, caption] : steps) {
    double seconds = 0;
    unsigned long long written = 0;
    std::sscanf(bench::childLine(argv[0], mode, file).c_str(), "%lf %ld %llu", &seconds, &kb, &written);
    bench::reportLine(caption, seconds, kb, mb, floor);
    std::printf("%36s written %.1f MB\n", "", static_cast<double>(written) / 1e6);
  }
  if (generated) fs::remove(file);
  return 0;
}
