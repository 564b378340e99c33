// Saves pictures of the viewer's windows as the display shows them when
// QV_SCREENSHOT_DIR names a folder (run under a display, e.g. xvfb-run), so
// that cascading, long lines and the live meter can be looked at.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>
#include <fstream>

#include "base/state.h"
#include "modal_script.h"
#include "platform/kit/qt/qt_ui.h"
#include "test_support.h"
#include "viewer/raw_browser.h"
#include "viewer/viewer_hub.h"
#include "x12/delimiters.h"

namespace qv {
namespace {

// The desktop Ui with the questions answered ahead and a picture of the
// screen taken when the meter first passes half-way.
class ShotUi : public kit::QtUi {
 public:
  bool yes = false;
  std::string halfwayPicture;
  bool askYesNo(const std::string&, const std::string&, bool) override { return yes; }
  void setMeterValue(MeterId id, double percent) override {
    QtUi::setMeterValue(id, percent);
    if (percent >= 50 && !halfwayPicture.empty()) {
      QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(halfwayPicture));
      halfwayPicture.clear();
    }
  }
};

void closeViewerWindows() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName().startsWith("CTLD702")) w->close();
  QApplication::processEvents();
}

// An 837P of about mb megabytes, one set.
void writeLargeClaimFile(const std::filesystem::path& file, int mb) {
  std::ofstream out(file, std::ios::binary);
  out << "ISA*00*          *00*          *ZZ*SUBMITTER01    *ZZ*RECEIVER01     *240115*1200*^*00501*000000001*0*P*:~\n"
         "GS*HC*SUBMITTER01*RECEIVER01*20240115*1200*1*X*005010X222A1~\nST*837*0001*005010X222A1~\n"
         "HL*1**20*1~\n";
  std::string claim;
  long long written = 0;
  for (int n = 2; written < static_cast<long long>(mb) * 1000 * 1000; ++n) {
    claim = "HL*" + std::to_string(n) + "*1*22*0~\nSBR*P*18*GRP******CI~\nNM1*IL*1*DOE*JOHN****MI*SUB" +
            std::to_string(n) + "~\nCLM*PCN" + std::to_string(n) +
            "*400***11:B:1*Y*A*Y*Y~\nLX*1~\nSV1*HC:99213:25*100*UN*1***1:2~\nDTP*472*D8*20240101~\n";
    written += static_cast<long long>(claim.size());
    out << claim;
  }
  out << "SE*1*0001~\nGE*1*1~\nIEA*1*000000001~\n";
}

TEST(Screenshots, ViewerWindows) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  if (!out || !*out) GTEST_SKIP() << "QV_SCREENSHOT_DIR is not set";
  const std::string folder(out);
  qvtest::TempDir dir;
  ShotUi ui;
  UiScope scope(ui);
  auto grabScreen = [&](const std::string& name) {
    QApplication::processEvents();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(folder + "/" + name)));
  };

  // The meter half-way through loading a large file, then its browser
  // widened to show a whole long CLM line.
  const auto large = dir / "large.837";
  writeLargeClaimFile(large, 40);
  ui.halfwayPicture = folder + "/meter_halfway.png";
  viewX12File("P", 0, "", large, {}, ViewerOutputMode::Interactive);
  EXPECT_TRUE(ui.halfwayPicture.empty()) << "the meter never passed half-way";
  closeViewerWindows();

  const auto longClm = dir / "long_clm.x12";
  qvtest::writeFile(longClm,
                    "ISA*00*          *00*          *ZZ*SUBMITTER01    *ZZ*RECEIVER01     *240115*1200*^*00501*"
                    "000000001*0*P*:~GS*HC*SUBMITTER01*RECEIVER01*20240115*1200*1*X*005010X222A1~"
                    "ST*837*0001*005010X222A1~HL*1**20*1~HL*2*1*22*0~"
                    "CLM*PATIENTACCOUNT1234567890ABCDEFGHIJ*12345.67***11:B:1*Y*A*Y*Y*P*AA:BB:CC:NY*AA*"
                    "1234567890*IDE*ORIGINALREFERENCE1234567890*SPECIALPROGRAM*END-OF-LINE~"
                    "SE*4*0001~GE*1*1~IEA*1*000000001~");
  viewX12File("P", 0, "", longClm, {}, ViewerOutputMode::Interactive);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == "CTLD70220") {
      w->move(20, 20);
      w->resize(1500, 420);
      qvtest::setCurrentLine(w->findChild<QAbstractItemView*>("Line Data"), 5);
    }
  grabScreen("browser_wide_clm.png");
  closeViewerWindows();

  // Two browsers opened from the set selector, cascaded, and the selector
  // itself, all on the screen while it waits.
  ui.yes = true;
  qvtest::ModalScript script;
  script.then("CTLD70224", [&](QWidget* selector) {
    selector->move(80, 60);
    selector->findChild<QPushButton*>("View Data")->click();
    selector->findChild<QPushButton*>("View Data")->click();
    grabScreen("selector_and_two_browsers.png");
    selector->findChild<QPushButton*>("Exit")->click();
  });
  viewX12File("P", 0, "", qvtest::fixture("x12/two_sets_834.x12"), {}, ViewerOutputMode::Interactive);
  EXPECT_TRUE(script.done());
  closeViewerWindows();
  state().RunMode = qv::RunMode::Interactive;
}

}  // namespace
}  // namespace qv
