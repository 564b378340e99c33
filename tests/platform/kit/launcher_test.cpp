#include <gtest/gtest.h>

#include "platform/kit/launcher.h"

TEST(Launcher, OpensWithXdgOpenOrTheConfiguredProgramAsAnArgumentVector) {
  qv::LaunchRecorder rec;
  const std::string nasty = "/tmp/a b; rm -rf $HOME.htm";
  EXPECT_TRUE(qv::launch(nasty));
  qv::setOpenerProgram("/usr/bin/firefox");
  EXPECT_TRUE(qv::launch("https://example.org/v7k2p612.htm"));
  qv::setOpenerProgram("");
  ASSERT_EQ(rec.launches().size(), 2u);
  EXPECT_EQ(rec.launches()[0], (std::vector<std::string>{"xdg-open", nasty}));
  EXPECT_EQ(rec.launches()[1], (std::vector<std::string>{"/usr/bin/firefox", "https://example.org/v7k2p612.htm"}));
}

TEST(Launcher, RecorderCanReportFailure) {
  qv::LaunchRecorder rec;
  rec.failWith("not found");
  std::string error;
  EXPECT_FALSE(qv::launchProgram({"notepad", "x.txt"}, &error));
  EXPECT_EQ(error, "not found");
}

TEST(Launcher, RealSpawnStartsProgramsAndReportsMissingOnes) {
  std::string error;
  EXPECT_TRUE(qv::launchProgram({"true"}, &error)) << error;
  EXPECT_FALSE(qv::launchProgram({"/nonexistent/quorvane-no-such-program"}, &error));
  EXPECT_NE(error.find("quorvane-no-such-program"), std::string::npos);
  EXPECT_FALSE(qv::launchProgram({}, &error));
}
