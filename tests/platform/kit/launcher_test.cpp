/*
 * Tests how documents and programs are started. launch hands the target as one argument to
 * xdg-open or the configured opener, with no shell; a LaunchRecorder captures argument vectors
 * instead of starting anything; launchProgram starts real programs; launchAndConfirm waits for the
 * opener's exit status; and a failure after starting is reported later through a callback.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/kit/launcher.h"

TEST(Launcher, OpensWithXdgOpenOrTheConfiguredProgramAsAnArgumentVector) {
  qv::LaunchRecorder rec;
  const std::string nasty = "/tmp/a b; rm -rf $HOME.htm";
  // Spaces, a semicolon and $HOME reach the opener unchanged as a single argument, as the recorded
  // vector shows.
  EXPECT_TRUE(qv::launch(nasty));
  qv::setOpenerProgram("/usr/bin/firefox");
  EXPECT_TRUE(qv::launch("https://example.org/v7k2p612.htm"));
  // The opener setting is program-wide; an empty name restores xdg-open for later tests.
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
  // An empty argument vector has no program to start, so it fails.
  EXPECT_FALSE(qv::launchProgram({}, &error));
}

TEST(Launcher, ConfirmedLaunchReportsAnOpenerThatFails) {
  // Real programs in place of xdg-open: one that fails, one that succeeds.
  qv::setOpenerProgram("false");
  std::string error;
  EXPECT_FALSE(qv::launchAndConfirm("https://example.org/doc.htm", &error));
  // The opener's exit status 1 is turned into this message naming the program.
  EXPECT_EQ(error, "the program that opens it reported a failure (false ended with status 1)");
  qv::setOpenerProgram("true");
  EXPECT_TRUE(qv::launchAndConfirm("https://example.org/doc.htm", &error));
  qv::setOpenerProgram("no-such-opener-program");
  EXPECT_FALSE(qv::launchAndConfirm("https://example.org/doc.htm", &error));
  // A program that cannot be found fails at start, with the system's reason.
  EXPECT_EQ(error, "no-such-opener-program: No such file or directory");
  qv::setOpenerProgram("");
  // Under a recorder nothing is started and the launch is recorded.
  qv::LaunchRecorder recorder;
  EXPECT_TRUE(qv::launchAndConfirm("https://example.org/doc.htm"));
  ASSERT_EQ(recorder.launches().size(), 1u);
  EXPECT_EQ(recorder.launches()[0][0], "xdg-open");
}

// An opener that starts and then fails (xdg-open with no program for the
// file) is heard of later, with the file and the reason, while the caller
// has long gone on; one that succeeds is not reported.
TEST(Launcher, AnOpenerThatFailsAfterStartingIsReported) {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<std::string, std::string>> reports;
  // The callback runs on another thread, so reports are guarded by a mutex and signalled through
  // the condition variable.
  qv::setLaunchFailureReport([&](const std::string& target, const std::string& reason) {
    std::lock_guard<std::mutex> lock(m);
    reports.emplace_back(target, reason);
    cv.notify_all();
  });
  struct Case {
    const char* opener;
    bool reported;
  } cases[] = {{"true", false}, {"false", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opener);
    qv::setOpenerProgram(c.opener);
    std::string error;
    // launch answers true once the opener starts, even for false, whose failure comes only later.
    EXPECT_TRUE(qv::launch("/tmp/parse.log", &error)) << error;  // it started
  }
  {
    std::unique_lock<std::mutex> lock(m);
    // Waits up to 30 seconds for the report from false; true never reports.
    cv.wait_for(lock, std::chrono::seconds(30), [&] { return !reports.empty(); });
  }
  qv::setOpenerProgram("");
  // The callback captures locals of this test by reference, so it is cleared before they go out of
  // scope.
  qv::setLaunchFailureReport({});
  std::lock_guard<std::mutex> lock(m);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "/tmp/parse.log");
  EXPECT_EQ(reports[0].second, "the program that opens it reported a failure (false ended with status 1)");
}
