/*
 * Drives the progress meter entry points against a scripted UI that records each meter event. The
 * tests check that calls made before any meter is opened are ignored, that MetersOff silences
 * every call except MTRE, and that status text carries over from one meter to the next. The
 * fixture resets the shared meter state and MetersOff both before and after each test, because
 * both live in global state that the next test would otherwise inherit.
 */
#include <gtest/gtest.h>

#include "platform/kit/scripted_ui.h"
#include "base/entry_points.h"
#include "base/progress_meter.h"
#include "base/state.h"

namespace {

struct MeterFixture : ::testing::Test {
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  void SetUp() override {
    qv::resetProgressMeterState();
    qv::state().MetersOff = 0;
  }
  void TearDown() override {
    qv::state().MetersOff = 0;
    qv::resetProgressMeterState();
  }
};

}  // namespace

TEST_F(MeterFixture, OperationsDoNothingBeforeAnyMeterIsOpened) {
  qv::CTL702MTRC(10);
  qv::CTL702MTRD("x");
  qv::CTL702MTRE(20);
  EXPECT_TRUE(ui.meterEvents().empty());
}

TEST_F(MeterFixture, OpenMoveRetitleClose) {
  qv::ProgressMeter m = qv::CTL702MTRA(0, "Please Stand By..", "Parsing");
  ASSERT_NE(m, 0);
  EXPECT_TRUE(ui.meterIsOpen(m));
  qv::CTL702MTRC(25);
  qv::CTL702MTRD("File 1 of 3");
  EXPECT_EQ(ui.meterValue(m), 25);
  EXPECT_EQ(ui.meterStatus(m), "File 1 of 3");
  qv::CTL702MTRB(m);
  EXPECT_FALSE(ui.meterIsOpen(m));
}

TEST_F(MeterFixture, SilentWhileMetersOffButMtreStillMovesAnOpenMeter) {
  qv::ProgressMeter m = qv::CTL702MTRA(0, "Please Stand By..", "Parsing");
  qv::state().MetersOff = 1;
  // With meters off, opening returns the handle it was given, here 77, instead of a new one, and
  // records no event.
  EXPECT_EQ(qv::CTL702MTRA(77, "msg", "Other"), 77);
  qv::CTL702MTRC(50);
  qv::CTL702MTRD("ignored");
  qv::CTL702MTRB(m);
  // Of the calls made so far, only the open before MetersOff was set reached the UI.
  EXPECT_EQ(ui.meterEvents().size(), 1u);  // only the first open
  qv::CTL702MTRE(60);
  EXPECT_EQ(ui.meterValue(m), 60);
  EXPECT_TRUE(ui.meterIsOpen(m));
}

TEST_F(MeterFixture, StatusTextCarriesOverToTheNextMeter) {
  qv::ProgressMeter first = qv::CTL702MTRA(0, "m", "One");
  qv::CTL702MTRD("first text");
  qv::CTL702MTRB(first);
  qv::ProgressMeter second = qv::CTL702MTRA(first, "m", "Two");
  EXPECT_NE(second, first);
  EXPECT_EQ(ui.meterStatus(second), "first text");
}
