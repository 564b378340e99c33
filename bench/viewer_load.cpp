// Opening a large X12 file in the viewer: a generated 837P (one set, some
// 100 MB; QV_BENCH_MB sets the size) is written to /tmp, then three child
// runs each report their time and their own peak memory (getrusage):
//
//   wc      `wc -l` over the file: the floor, reading every byte once;
//   table   the load into the segment table (read, count, cut, number the
//           claims), the library part of the path;
//   screen  the path the user runs after picking the file: the viewer hub
//           with the program's screens registered, the Qt meter, up to the
//           first screen painted.
//
// Run by hand: bench_viewer_load [file]. bench_viewer_load merge FILE (a
// file of several sets in one interchange, e.g. from gen_837p.py) answers
// "No" to the several-sets question and prints, from the answer on: the
// seconds to the meter's first paint, the longest time the windows went
// unpainted, the seconds to the claim list painted, the peak memory, and
// the memory still held after every window was closed. bench_viewer_load
// select FILE [ACK] opens the claim list and times "Select" on its last
// claim, from the click to the claim's window painted; with ACK, then
// "Load 997/999" of that file, from the click to the list redrawn. Two single runs print "seconds
// peak-KB": bench_viewer_load noisa FILE (a file that is not X12: refused
// from its start) and bench_viewer_load export FILE (every interchange in
// turn, as the batch export takes them). With a file, that file is used and
// kept; without one the generated file is removed at the end, unless
// QV_BENCH_FILE names where to write and keep it. The screen run
// uses the offscreen platform when no display is set.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/screens/register_screens.h"
#include "child_runs.h"
#include "platform/kit/qt/application.h"
#include "platform/kit/qt/qt_ui.h"
#include "viewer/viewer_hub.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::secondsSince;
using bench::peakKilobytes;

std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// One 837P set: a billing provider (HL*20) per 500 subscribers (HL*22), each
// with one claim of four service lines and a note of 80 characters.
void writeClaims(const fs::path& file, std::uintmax_t targetBytes) {
  std::ofstream out(file, std::ios::binary);
  std::string buf;
  long long segments = 0;
  auto seg = [&](const std::string& s) {
    buf += s;
    buf += "~\n";
    ++segments;
  };
  seg("ISA*00*" + pad("", 10) + "*00*" + pad("", 10) + "*ZZ*" + pad("SUBMITTER01", 15) + "*ZZ*" +
      pad("RECEIVER01", 15) + "*240115*1200*^*00501*000000001*0*P*:");
  seg("GS*HC*SUBMITTER01*RECEIVER01*20240115*1200*1*X*005010X222A1");
  seg("ST*837*0001*005010X222A1");
  seg("BHT*0019*00*B1*20240115*1200*CH");
  seg("NM1*41*2*SUBMITTER CLINIC*****46*S001");
  seg("PER*IC*JANE CLERK*TE*5555551234");
  seg("NM1*40*2*RECEIVER PLAN*****46*R001");
  const long long setStart = segments - 1;
  std::uintmax_t written = 0;
  long long hl = 0, claim = 0;
  while (written < targetBytes) {
    const long long billing = ++hl;
    seg("HL*" + std::to_string(billing) + "**20*1");
    seg("NM1*85*2*GENERAL CLINIC*****XX*1234567893");
    seg("N3*100 MAIN STREET");
    seg("N4*SPRINGFIELD*IL*62701");
    seg("REF*EI*123456789");
    for (int s = 0; s < 500; ++s) {
      const std::string id = std::to_string(++claim);
      seg("HL*" + std::to_string(++hl) + "*" + std::to_string(billing) + "*22*0");
      seg("SBR*P*18*GRP" + id + "******CI");
      seg("NM1*IL*1*DOE" + id + "*JOHN*Q***MI*SUB" + id);
      seg("N3*" + id + " OAK AVENUE");
      seg("N4*SPRINGFIELD*IL*62704");
      seg("DMG*D8*19700101*M");
      seg("NM1*PR*2*ACME HEALTH*****PI*PAYER01");
      seg("CLM*PCN" + id + "*400***11:B:1*Y*A*Y*Y");
      seg("DTP*431*D8*20240101");
      seg("REF*D9*CLAIMREF" + id);
      seg("NTE*ADD*PATIENT REPORTS INTERMITTENT PAIN IN LOWER BACK SINCE MARCH REFERRED FOR THERAPY");
      seg("HI*ABK:J449*ABF:I10");
      seg("NM1*82*1*SMITH*ANNA****XX*1987654321");
      seg("PRV*PE*PXC*207Q00000X");
      for (int l = 1; l <= 4; ++l) {
        seg("LX*" + std::to_string(l));
        seg("SV1*HC:9921" + std::to_string(l) + ":25*100*UN*1***1:2");
        seg("DTP*472*D8*20240101");
        seg("REF*6R*LINE" + id + "-" + std::to_string(l));
      }
    }
    written += buf.size();
    out << buf;
    buf.clear();
  }
  seg("SE*" + std::to_string(segments - setStart + 1) + "*0001");
  seg("GE*1*1");
  seg("IEA*1*000000001");
  out << buf;
}

int runTable(const fs::path& file) {
  const auto start = Clock::now();
  std::string bytes = qv::readX12Bytes(file);
  const qv::InterchangeStart isa = qv::locateInterchange(bytes);
  if (!isa.ok()) return 1;
  const std::size_t count = qv::countTerminators(bytes, isa.delimiters.terminator);
  qv::SegmentTable table;
  qv::loadSegmentTable(table, std::move(bytes), count, isa.delimiters, qv::standardLoopList(),
                       isa.isaOffset.value_or(0));
  const qv::ClaimStartIndex claims = qv::findClaimStarts(table, qv::ClaimNumbering::File);
  std::printf("%.3f %ld %zu %zu %zu\n", secondsSince(start), peakKilobytes(), table.rowCount(), claims.count(),
              table.rowBytes());
  return 0;
}

// The desktop Ui, answering its default to a question (none is asked for a
// file of one set).
class BenchUi : public qv::kit::QtUi {
 public:
  bool askYesNo(const std::string&, const std::string&, bool defaultAnswer) override { return defaultAnswer; }
};

// The desktop Ui that picks the given acknowledgement file when asked for
// one.
class AckBenchUi : public BenchUi {
 public:
  std::string ack;
  std::string pickOpenFile(const std::string& title, const std::string& startFolder,
                           const std::string& mask) override {
    return ack.empty() ? BenchUi::pickOpenFile(title, startFolder, mask) : ack;
  }
};

// The desktop Ui that also takes its alerts silently, for the runs on files
// that draw one (a file that is not X12).
class QuietBenchUi : public BenchUi {
 public:
  void alert(const std::string&, const std::string&) override {}
};

// The hub in a mode that needs no window: "noisa" asks its questions of a
// file that is not X12 (both answered no); "export" takes every
// interchange of the file in turn, as the batch export does.
int runHubOnly(const fs::path& file, bool exportEveryPart, int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QuietBenchUi desktop;
  qv::UiScope scope(desktop);
  qv::registerScreens();
  const auto start = Clock::now();
  qv::ParseRequest request;
  if (exportEveryPart)
    qv::viewX12File("P", 0, "", file, {}, qv::ViewerOutputMode::Export, {}, true, &request);
  else
    qv::viewX12File("P", 0, "", file, {}, qv::ViewerOutputMode::Interactive);
  std::printf("%.3f %ld\n", secondsSince(start), peakKilobytes());
  return 0;
}

int runScreen(const fs::path& file, int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  BenchUi desktop;
  qv::UiScope scope(desktop);
  qv::registerScreens();
  const auto start = Clock::now();
  qv::viewX12File("P", 0, "", file, {}, qv::ViewerOutputMode::Interactive);
  QApplication::processEvents();  // the first screen painted
  const double seconds = secondsSince(start);
  int windows = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) windows += w->isVisible() ? 1 : 0;
  std::printf("%.3f %ld %d\n", seconds, peakKilobytes(), windows);
  return 0;
}

// The claim list opened as the user opens it, then the last claim selected
// and "Select" clicked: prints the seconds from the click to the claim's
// window painted, and that window's title.
int runSelectLast(const fs::path& file, const fs::path& ack, int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  AckBenchUi desktop;
  desktop.ack = ack.string();
  qv::UiScope scope(desktop);
  qv::registerScreens();
  qv::viewX12File("P", 0, "", file, {}, qv::ViewerOutputMode::Interactive);
  QApplication::processEvents();
  QWidget* list = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "CTLD70206" && w->isVisible()) list = w;
  auto* lines = list ? list->findChild<QTreeView*>("Claim") : nullptr;
  auto* select = list ? list->findChild<QPushButton*>("Select") : nullptr;
  if (!lines || !select) return 1;
  lines->setCurrentIndex(lines->model()->index(lines->model()->rowCount() - 1, 0));
  QApplication::processEvents();
  const auto start = Clock::now();
  select->click();
  QApplication::processEvents();  // the claim's window painted
  const double seconds = secondsSince(start);
  std::string title;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "CTLD70203" && w->isVisible()) title = w->windowTitle().toStdString();
  std::printf("select the last claim: %.3f s, \"%s\"\n", seconds, title.c_str());
  if (title.empty()) return 1;
  if (ack.empty()) return 0;
  auto* load = list->findChild<QPushButton*>("Load 997/999");
  if (!load) return 1;
  const long before = peakKilobytes();
  const auto loadStart = Clock::now();
  load->click();
  QApplication::processEvents();  // the list redrawn in the error view
  const double loadSeconds = secondsSince(loadStart);
  const std::string summary = list->findChild<QLabel*>("osummary")->text().toStdString();
  std::printf("Load 997/999: %.3f s, peak %.1f MB before, %.1f MB after; \"%s\", line 1 \"%s\"\n", loadSeconds,
              static_cast<double>(before) / 1024, static_cast<double>(peakKilobytes()) / 1024, summary.c_str(),
              lines->model()->index(0, 0).data().toString().toStdString().c_str());
  return 0;
}

// The desktop Ui that answers "No" to the several-sets question and notes
// when the meter is painted after it.
class MergeBenchUi : public qv::kit::QtUi {
 public:
  Clock::time_point answered{};
  double toFirstMeter = -1, longestUnpainted = 0;
  bool askYesNo(const std::string&, const std::string&, bool) override {
    answered = last_ = Clock::now();
    return false;
  }
  qv::MeterId openMeter(const std::string& caption, const std::string& message,
                        const std::string& statusText) override {
    const qv::MeterId id = QtUi::openMeter(caption, message, statusText);
    painted();
    return id;
  }
  void setMeterValue(qv::MeterId id, double percent) override {
    QtUi::setMeterValue(id, percent);
    painted();
  }
  void painted() {
    if (answered == Clock::time_point{}) return;
    const auto now = Clock::now();
    if (toFirstMeter < 0) toFirstMeter = std::chrono::duration<double>(now - answered).count();
    longestUnpainted = std::max(longestUnpainted, std::chrono::duration<double>(now - last_).count());
    last_ = now;
  }

 private:
  Clock::time_point last_{};
};

// Resident memory now, in kilobytes.
long residentKilobytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

int runMerge(const fs::path& file, int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  qv::kit::KitApplication app(argc, argv);
  MergeBenchUi desktop;
  qv::UiScope scope(desktop);
  qv::registerScreens();
  const long baseline = residentKilobytes();
  qv::viewX12File("P", 0, "", file, {}, qv::ViewerOutputMode::Interactive);
  QApplication::processEvents();  // the claim list painted
  desktop.painted();
  const double toList = std::chrono::duration<double>(Clock::now() - desktop.answered).count();
  const long peak = peakKilobytes();
  int windows = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) windows += w->isVisible() ? 1 : 0;
  for (QWidget* w : QApplication::topLevelWidgets()) w->close();
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // The program's own application trims the heap a moment after a window
  // is deleted.
  QTimer::singleShot(400, [] { QApplication::quit(); });
  QApplication::exec();
  const long afterClose = residentKilobytes();
  std::printf("merge: answer to first meter %.3f s, longest unpainted %.3f s, answer to list %.3f s, "
              "peak %.1f MB, after closing %d window(s) %.1f MB resident (%.1f MB before the file)\n",
              desktop.toFirstMeter, desktop.longestUnpainted, toList, static_cast<double>(peak) / 1024, windows,
              static_cast<double>(afterClose) / 1024,
              static_cast<double>(baseline) / 1024);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "select") return runSelectLast(argv[2], argv[3], argc, argv);
  if (argc == 3) {
    const std::string mode = argv[1];
    if (mode == "wc") return bench::runWc(argv[2]);
    if (mode == "table") return runTable(argv[2]);
    if (mode == "screen") return runScreen(argv[2], argc, argv);
    if (mode == "merge") return runMerge(argv[2], argc, argv);
    if (mode == "select") return runSelectLast(argv[2], {}, argc, argv);
    if (mode == "noisa" || mode == "export") return runHubOnly(argv[2], mode == "export", argc, argv);
  }
  fs::path file;
  const bool generated = argc < 2;
  if (generated) {
    const char* mb = std::getenv("QV_BENCH_MB");
    const std::uintmax_t target = static_cast<std::uintmax_t>(mb ? std::atoll(mb) : 100) * 1000 * 1000;
    const char* keep = std::getenv("QV_BENCH_FILE");
    file = keep && *keep ? fs::path(keep)
                         : fs::temp_directory_path() / ("qv_viewer_bench_" + std::to_string(::getpid()) + ".837");
    writeClaims(file, target);
  } else {
    file = argv[1];
  }
  const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
  std::printf("file %s: %.1f MB\n", file.c_str(), mb);

  double wcSeconds = 0, tableSeconds = 0, screenSeconds = 0;
  long wcKb = 0, tableKb = 0, screenKb = 0;
  std::size_t rows = 0, claims = 0, rowBytes = 0;
  int windows = 0;
  std::sscanf(bench::childLine(argv[0], "wc", file).c_str(), "%lf %ld", &wcSeconds, &wcKb);
  std::sscanf(bench::childLine(argv[0], "table", file).c_str(), "%lf %ld %zu %zu %zu", &tableSeconds, &tableKb, &rows, &claims,
              &rowBytes);
  std::sscanf(bench::childLine(argv[0], "screen", file).c_str(), "%lf %ld %d", &screenSeconds, &screenKb, &windows);

  auto report = [&](const char* what, double seconds, long kb) { bench::reportLine(what, seconds, kb, mb, wcSeconds); };
  report("floor: wc -l", wcSeconds, wcKb);
  report("load into the segment table", tableSeconds, tableKb);
  report("hub to the first screen painted", screenSeconds, screenKb);
  std::printf("%zu segments, %zu claims, rows %.1f MB; %d window(s) open at the end\n", rows, claims,
              static_cast<double>(rowBytes) / 1e6, windows);
  const char* keep = std::getenv("QV_BENCH_FILE");
  if (generated && !(keep && *keep)) fs::remove(file);
  return 0;
}
