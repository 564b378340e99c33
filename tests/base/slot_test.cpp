// A slot that nobody filled answers the notice and marks the run failed;
// a filled one is called with its arguments.
#include <gtest/gtest.h>

#include "base/not_available.h"
#include "base/slot.h"
#include "base/state.h"
#include "platform/kit/scripted_ui.h"

namespace qv {
namespace {

TEST(Slot, EmptyAnswersTheNoticeAndFilledIsCalled) {
  ScriptedUi ui;
  UiScope scope(ui);
  state().exitStatus = 0;
  Slot<std::string(int, const std::string&)> slot;
  EXPECT_FALSE(slot);
  EXPECT_EQ(slot(3, "x"), "");
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].text, kNotAvailableText);
  EXPECT_EQ(state().exitStatus, kNotAvailableStatus);

  state().exitStatus = 0;
  slot = [](int n, const std::string& s) { return s + std::to_string(n); };
  EXPECT_TRUE(slot);
  EXPECT_EQ(slot(3, "x"), "x3");
  EXPECT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(state().exitStatus, 0);

  slot = nullptr;  // emptied again
  EXPECT_FALSE(slot);
  Slot<void()> action;
  action();
  EXPECT_EQ(ui.promptsOf("alert").size(), 2u);
  state().exitStatus = 0;
}

// A work runner left empty is no missing part: the work runs in place, with
// no notice; a filled one is handed the work and decides where it runs.
TEST(Slot, AnEmptyWorkRunnerDoesTheWorkInPlace) {
  ScriptedUi ui;
  UiScope scope(ui);
  state().exitStatus = 0;
  int done = 0;
  WorkRunner runner;
  doWork(runner, [&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  EXPECT_EQ(state().exitStatus, 0);

  int handedOver = 0;
  runner = [&](const std::function<void()>& work) {
    ++handedOver;
    work();
    work();
  };
  doWork(runner, [&] { ++done; });
  EXPECT_EQ(handedOver, 1);
  EXPECT_EQ(done, 3);
}

}  // namespace
}  // namespace qv
