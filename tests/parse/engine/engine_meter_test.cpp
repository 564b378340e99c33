// The engine's progress meter: its own dialog in mode 0, the caller's meter
// in mode 2, and nothing while meters are switched off.
#include <gtest/gtest.h>

#include "base/entry_points.h"
#include "base/progress_meter.h"
#include "base/state.h"
#include "engine_helpers.h"
#include "platform/kit/scripted_ui.h"

namespace {

// Counts the meter events the scripted UI recorded under one op name; each match adds the bool as
// 1.
int countOps(const qv::ScriptedUi& ui, const std::string& op) {
  int n = 0;
  for (const auto& e : ui.meterEvents()) n += e.op == op;
  return n;
}

TEST(EngineMeter, OwnMeterOpensMovesAndCloses) {
  qvtest::EngineFolder folder;
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  // The shared progress meter state is reset, so the value check at the end sees only this run.
  qv::resetProgressMeterState();
  auto args = qvtest::engineArgs("claims.837", "837p.cfg", "X12,CSV", "", "out.csv");
  args.meterMode = qv::MeterMode::Own;
  qv::runParseEngine(args);
  EXPECT_EQ(countOps(ui, "open"), 1);
  EXPECT_EQ(countOps(ui, "close"), 1);
  EXPECT_GT(countOps(ui, "value"), 0);
  // Reaching 99 or more shows that the meter was moved up to the end of the source.
  EXPECT_GE(qv::progressMeterState().value, 99);
}

TEST(EngineMeter, CallersMeterMovesEvenWithMetersOff) {
  qvtest::EngineFolder folder;
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  qv::resetProgressMeterState();
  // The caller's meter is opened before the run, which is the single "open" counted below. The
  // test closes it itself at the end.
  qv::ProgressMeter mine = qv::CTL702MTRA(0, "Parsing", "Please Wait..");
  // MetersOff is saved, set for the run and put back straight after it, so later tests see the old
  // value.
  const int savedOff = qv::state().MetersOff;
  qv::state().MetersOff = 1;
  auto args = qvtest::engineArgs("claims.837", "837p.cfg", "X12,CSV", "", "out.csv");
  args.meterMode = qv::MeterMode::Caller;
  qv::runParseEngine(args);
  qv::state().MetersOff = savedOff;
  EXPECT_EQ(countOps(ui, "open"), 1);   // only the caller's
  // In caller mode the engine moves the meter even with meters switched off, but never closes it.
  EXPECT_EQ(countOps(ui, "close"), 0);  // the caller closes it
  EXPECT_GE(qv::progressMeterState().value, 99);
  qv::CTL702MTRB(mine);
}

}  // namespace
