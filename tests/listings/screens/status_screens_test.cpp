// The acknowledgement, message, claim-status, eligibility and standalone 837
// windows: reached from "View X12 File", non-modal and resizable, and on
// every real sample of their sets listing as many items as the set holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "listings/acks/ack_listing.h"
#include "listings/screens/listing_screens.h"
#include "listings/screens/status_screens.h"
#include "platform/kit/scripted_ui.h"
#include "screen_windows.h"
#include "test_support.h"
#include "viewer/screen_registry.h"
#include "viewer/viewer_hub.h"
#include "x12/delimiters.h"

namespace {

using namespace qv;
using namespace qv::listings;

using qvtest::topLevel;
using qvtest::closeAllWindows;

// Saves a picture only when QV_SCREENSHOT_DIR is set and non-empty; events are processed first so
// pending updates reach the window before the grab.
void saveShot(QWidget* w, const std::string& name) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  if (!out || !*out) return;
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(QString::fromStdString(std::string(out) + "/" + name + ".png")));
}

// Counted from the file's bytes, without the loader: the segments split at
// the ISA's terminator, each segment's elements at its element separator.
struct RawCounts {
  // Number of ISA segments, of HL segments whose level code is 22, and of AK3 or IK3 segments.
  std::size_t interchanges = 0, subscriberHls = 0, segmentErrors = 0;
  // HL levels that are a patient level or hold an STC (a 277CA's items).
  std::size_t statusLevels = 0;
};
// The ISA is fixed-width, so the element separator is the byte after "ISA" (offset 3) and the
// terminator is at offset 105; with no ISA or fewer than 106 bytes from it, all counts stay zero.
RawCounts countRaw(const std::string& bytes) {
  RawCounts c;
  const std::size_t isa = bytes.find("ISA");
  if (isa == std::string::npos || bytes.size() < isa + 106) return c;
  const char element = bytes[isa + 3], terminator = bytes[isa + 105];
  std::stringstream in(bytes.substr(isa));
  std::string segment;
  // Starts true so an STC before any HL adds no level.
  bool levelCounted = true;
  while (std::getline(in, segment, terminator)) {
    // Whitespace and line breaks between segments are skipped before the segment is split.
    const std::size_t a = segment.find_first_not_of(" \r\n\t");
    if (a == std::string::npos) continue;
    segment = segment.substr(a);
    std::vector<std::string> e;
    std::stringstream parts(segment);
    std::string part;
    while (std::getline(parts, part, element)) e.push_back(part);
    if (e.empty()) continue;
    if (e[0] == "ISA") ++c.interchanges;
    if (e[0] == "HL" && e.size() > 3 && e[3] == "22") ++c.subscriberHls;
    if (e[0] == "HL") {
      // Each HL resets the flag: a PT level counts at once; otherwise the first STC under it
      // counts the level and later STCs there do not, so HL, STC, STC adds one.
      levelCounted = e.size() > 3 && e[3] == "PT";
      if (levelCounted) ++c.statusLevels;
    }
    if (e[0] == "STC" && !levelCounted) {
      levelCounted = true;
      ++c.statusLevels;
    }
    // AK3 segments come from 997s, IK3 from 999s; both count segment errors.
    if (e[0] == "AK3" || e[0] == "IK3") ++c.segmentErrors;
  }
  return c;
}

struct Sample {
  // Filled from index columns 0, 3 and 4: the file's path, its kind and its set identifier.
  std::string path, kind, st01;
};
// Rows with fewer than five columns are skipped; a row is kept when its kind equals one of kinds.
std::vector<Sample> samplesOf(std::initializer_list<const char*> kinds) {
  std::vector<Sample> out;
  for (const std::vector<std::string>& cols : qvtest::sampleIndexRows()) {
    if (cols.size() < 5) continue;
    for (const char* k : kinds)
      if (cols[3] == k) out.push_back({cols[0], cols[3], cols[4]});
  }
  return out;
}

class StatusScreens : public ::testing::Test {
 protected:
  // Screens are registered before each test and every window is closed after it.
  void SetUp() override { registerListingScreens(); }
  void TearDown() override { closeAllWindows(); }

  // Opens the file the way "View X12 File" does.
  void view(const std::filesystem::path& file) {
    // The temporary folder is passed both as the start folder and as the further folder argument.
    viewX12File("", 0, "", file, dir.path(), ViewerOutputMode::Interactive, dir.path(), true);
  }
  ScriptedUi ui;
  // Members are built in declaration order: the scope takes ui once it exists, and the current
  // folder changes only after dir is created.
  UiScope scope{ui};
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
};

void expectWindowRules(QWidget* w, QSize size) {
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowModality(), Qt::NonModal);
  // The window opens at exactly this size; a maximum width beyond it is read as resizable.
  EXPECT_EQ(w->size(), size);
  EXPECT_GT(w->maximumSize().width(), size.width());  // resizable
}

TEST_F(StatusScreens, EverySampleListsItsItems) {
  // Skipped where the shared samples are not present.
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared samples";
  const auto samples = samplesOf({"277", "276", "270", "271", "999", "997", "TA1", "TA1+999"});
  ASSERT_FALSE(samples.empty());
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.path);
    const std::filesystem::path file = qvtest::sharedDir() / "samples/x12" / s.path;
    const RawCounts raw = countRaw(qvtest::readFile(file));
    // Files with several interchanges go straight to the screen for their set, loaded whole from
    // the first ISA, offset 0 when none is reported.
    if (raw.interchanges > 1) {
      // The hub asks which interchange to show; the whole file goes to the
      // screen directly here.
      const InterchangeStart start = readInterchangeStart(file);
      const SegmentTable table = loadX12File(file, start.delimiters, start.isaOffset.value_or(0));
      const SetScreen* screen = setScreenFor(s.st01.substr(0, 3));  // "997x3": three sets of 997
      ASSERT_NE(screen, nullptr);
      SetScreenCall call;
      call.table = &table;
      // Claim starts are numbered over the whole file.
      call.claimStarts = findClaimStarts(table, ClaimNumbering::File);
      call.file = file;
      call.startFolder = dir.path();
      (*screen)(call);
    } else {
      view(file);
    }
    if (s.kind == "999" || s.kind == "997" || s.kind.starts_with("TA1")) {
      QWidget* w = topLevel("oKVT70208");
      expectWindowRules(w, QSize(600, 400));
      if (!w) continue;
      EXPECT_EQ(w->findChild<QLabel*>("oErrorCount")->text().toStdString(),
                "Acknowledgement Error Count :  " + std::to_string(raw.segmentErrors));
      if (s.kind == "TA1") {
        // A TA1 file must fill the interchange label, not leave it ending in the empty ":  ".
        EXPECT_FALSE(w->findChild<QLabel*>("oInterchange")->text().endsWith(":  "));
      }
    } else if (s.st01 == "277" || s.st01 == "276") {
      QWidget* w = topLevel("oKVT70210");
      expectWindowRules(w, QSize(600, 400));
      if (!w) continue;
      // The Part's caption first, then the file's name.
      EXPECT_EQ(w->windowTitle().toStdString().rfind("View X12 " + s.st01 + " \u2014 " + file.filename().string(), 0), 0u);
      auto* rows = w->findChild<QTreeWidget*>("Response");
      // Subscribers; without them (277CA) every status level.
      const std::size_t items = raw.subscriberHls > 0 ? raw.subscriberHls : raw.statusLevels;
      EXPECT_EQ(static_cast<std::size_t>(rows->topLevelItemCount()), std::max<std::size_t>(items, 1));
      // The last row is selected so Select opens its detail.
      rows->setCurrentItem(rows->topLevelItem(rows->topLevelItemCount() - 1));
      w->findChild<QPushButton*>("Select")->click();
      QWidget* detail = topLevel("oKVT70225");
      expectWindowRules(detail, QSize(600, 360));
      if (detail) {
        EXPECT_GT(detail->findChild<QTreeWidget*>("Claim Data")->topLevelItemCount(), 1);
      }
    } else {
      QWidget* w = topLevel("oKVT70212");
      expectWindowRules(w, QSize(600, 400));
      if (!w) continue;
      auto* rows = w->findChild<QTreeWidget*>(s.st01 == "270" ? "Eligibility Request" : "Eligibility Response");
      ASSERT_NE(rows, nullptr);
      // Without subscriber levels a 270 still lists one row and a 271 two.
      const std::size_t none = s.st01 == "270" ? 1 : 2;
      EXPECT_EQ(static_cast<std::size_t>(rows->topLevelItemCount()),
                raw.subscriberHls > 0 ? raw.subscriberHls : none);
      w->findChild<QPushButton*>("Select")->click();
      QWidget* detail = topLevel("oKVT70223");
      expectWindowRules(detail, QSize(600, 360));
    }
    closeAllWindows();
  }
}

TEST_F(StatusScreens, WindowsOfSmallSets) {
  const std::string isa =
      "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *210101*1200*^*00501*000000001*0*P*:~";
  struct Case {
    const char* name;
    const char* set;
    const char* window;
    QSize size;
  };
  // Each set is wrapped in the same ISA, a GS and closing GE and IEA before being written and
  // viewed.
  const Case cases[] = {
      {"ack.997", "ST*997*0001~AK1*HC*17~AK2*837*0001~AK3*NM1*5*2010BA*8~AK4*3*66*10~AK5*R*5~AK9*R*1*1*0~SE*8*0001~",
       "oKVT70208", {600, 400}},
      {"msg.864", "ST*864*0001~BMG*00*TEXT~MIT*R1*BATCH REJECTED~MSG*FIRST LINE~MSG*SECOND LINE~SE*6*0001~",
       "oKVT70209", {600, 180}},
      {"status.277",
       "ST*277*0001~BHT*0010*08~HL*1**20*1~HL*2*1*22*0~NM1*IL*1*DOE*JOHN*Q***MI*M1~TRN*2*T1~"
       "STC*F3F:12:QC*20210105**250*100~SE*8*0001~",
       "oKVT70210", {600, 400}},
      {"elig.271",
       "ST*271*0001~BHT*0022*11~HL*1**20*1~HL*2*1*21*1~NM1*1P*1*SMITH*JOHN~HL*3*2*22*0~"
       "NM1*IL*1*DOE*JOHN****MI*M1~EB*1*IND*30~SE*9*0001~",
       "oKVT70212", {600, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = dir / c.name;
    qvtest::writeFile(file, isa + "GS*XX*S*R*20210101*1200*17*X*005010~" + c.set + "GE*1*17~IEA*1*000000001~");
    view(file);
    QWidget* w = topLevel(c.window);
    expectWindowRules(w, c.size);
    if (!w) continue;
    saveShot(w, c.name);
    // Select is clicked only where the window has one; whichever detail window opens must sit
    // apart from its opener.
    if (auto* rows = w->findChild<QPushButton*>("Select")) {
      rows->click();
      QApplication::processEvents();
      for (const char* detail : {"oKVT70225", "oKVT70223"})
        if (QWidget* d = topLevel(detail)) {
          EXPECT_NE(d->pos(), w->pos());  // cascaded
          saveShot(d, std::string(c.name) + "_detail");
        }
    }
    closeAllWindows();
  }
  // A typed null pointer lets EXPECT_EQ compare it with the QWidget* from topLevel.
  QWidget* none = nullptr;
  SetScreenCall missing;
  missing.file = dir / "missing";
  missing.startFolder = dir.path();
  // A file that does not exist yields an empty result and no message window.
  EXPECT_EQ(showMessageForSet(missing), "");
  EXPECT_EQ(topLevel("oKVT70209"), none);
}

TEST_F(StatusScreens, StandaloneViewerSelectsTheClaimUnderTheCursor) {
  const std::filesystem::path file = dir / "claims.837";
  qvtest::writeFile(file,
                    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *210101*1200*^*00501*000000001*0*P*:~"
                    "GS*HC*S*R*20210101*1200*1*X*005010X222A1~ST*837*0001*005010X222A1~BHT*0019*00*1*20210101~"
                    "HL*1**20*1~NM1*85*2*CLINIC~HL*2*1*22*0~SBR*P*18~NM1*IL*1*DOE*JOHN~CLM*PAT1*125~"
                    "HL*3*1*22*0~SBR*P*18~NM1*IL*1*ROE*ANN~CLM*PAT2*80~SE*14*0001~GE*1*1~IEA*1*000000001~");
  QWidget* w = openStandalone837Viewer(file, dir.path());
  expectWindowRules(w, QSize(600, 400));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), "View X12 837");
  auto* claims = w->findChild<QTreeWidget*>("Claim");
  // Two claims, one per subscriber HL in the set.
  ASSERT_EQ(claims->topLevelItemCount(), 2);
  // The item text joins the claim's CLM01, the subscriber's last name and the claim amount.
  EXPECT_EQ(claims->topLevelItem(1)->text(0).toStdString(), "PAT2 ROE 80");
  EXPECT_GT(w->findChild<QTreeWidget*>("Line Data")->topLevelItemCount(), 10);
  saveShot(w, "viewer837");
  // The second claim is made current so Select Claim opens its data.
  claims->setCurrentItem(claims->topLevelItem(1));
  w->findChild<QPushButton*>("Select Claim")->click();
  QWidget* data = topLevel("CTLD70203");
  ASSERT_NE(data, nullptr);
  // The claim data window names the claim it shows.
  bool showsSecond = false;
  // The ROE name is searched in every tree of the claim data window.
  for (QTreeWidget* t : data->findChildren<QTreeWidget*>())
    for (int i = 0; i < t->topLevelItemCount(); ++i)
      if (t->topLevelItem(i)->text(0).contains("ROE")) showsSecond = true;
  EXPECT_TRUE(showsSecond);
  // The buttons kept from the earlier viewer that only close it.
  w->findChild<QPushButton*>("Analyze")->click();
  QApplication::processEvents();
  // After Analyze no window oKVT70211 is open.
  EXPECT_EQ(topLevel("oKVT70211"), nullptr);
  EXPECT_EQ(openStandalone837Viewer(dir / "missing.837", dir.path()), nullptr);  // the picker is cancelled
}

}  // namespace

namespace {

// TechnicalAcknowledgment_Sample1.txt holds two TA1s, 0659 and 0660: the
// window names both, in the order of the file.
TEST_F(StatusScreens, EveryTa1OfATa1FileIsShown) {
  // The shared sample file; without it the test is skipped.
  const std::filesystem::path file = qvtest::sharedDir() / "samples/x12" /
      "Inteligenz_X12Parser/tests/OopFactory.X12.Tests.Unit/Parsing/_SampleEdiFiles/Acknowledgments/TechnicalAcknowledgment_Sample1.txt";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no shared samples";
  view(file);
  QWidget* w = topLevel("oKVT70208");
  ASSERT_NE(w, nullptr);
  // The second TA1 gets labels with the suffix 2, here checked before its text is read.
  ASSERT_NE(w->findChild<QLabel*>("oInterchange2"), nullptr);
  EXPECT_EQ(w->findChild<QLabel*>("oInterchange")->text().toStdString(),
            "Interchange Acknowledgment Control Number :  0659");
  EXPECT_EQ(w->findChild<QLabel*>("oInterchange2")->text().toStdString(),
            "Interchange Acknowledgment Control Number :  0660");
  EXPECT_EQ(w->findChild<QLabel*>("oCode2")->text().toStdString(), "Interchange Acknowledgement Code : Accepted");
}

}  // namespace
