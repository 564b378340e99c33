// A test fixture for the main actions and screens: a fresh current folder, a
// scripted Ui and the start-up context of a run without command-line words.
#pragma once

#include <gtest/gtest.h>

#include "platform/kit/scripted_ui.h"
#include "app/main_actions.h"
#include "base/state.h"
#include "test_support.h"

struct AppFixture : ::testing::Test {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  qv::ShellContext ctx = qv::makeShellContext(qv::classifyCommandLine({}, dir.path().string()));

  std::filesystem::path mru() const { return dir / "V7K2P612.mru"; }
  void SetUp() override { qv::state().exitStatus = 0; }
  void TearDown() override { qv::state().exitStatus = 0; }
};
