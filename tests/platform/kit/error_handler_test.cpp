/*
 * Tests runGuarded, which runs a callable and returns false if an exception escapes it: the error
 * is counted, written to error.log in the current folder and shown as an alert naming the log.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/kit/error_handler.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

TEST(ErrorHandler, EscapingErrorWritesErrorLogAndShowsIt) {
  qvtest::TempDir t;
  // Moves the current folder so error.log lands in the temporary folder.
  qvtest::CurrentDir cd(t.path());
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  const int before = qv::runTimeErrorCount();
  EXPECT_FALSE(qv::runGuarded([] { throw std::runtime_error("array access out of bounds"); }));
  EXPECT_TRUE(qv::runGuarded([] {}));
  EXPECT_EQ(qv::runTimeErrorCount(), before + 1);
  const std::string log = qvtest::readFile(t / "error.log");
  EXPECT_NE(log.find("Error: array access out of bounds\r\n"), std::string::npos);
  // The log ends with an 0x1A byte.
  EXPECT_EQ(log.back(), '\x1a');
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_NE(ui.promptsOf("alert")[0].text.find("array access out of bounds"), std::string::npos);
  EXPECT_NE(ui.promptsOf("alert")[0].text.find("error.log"), std::string::npos);
}

TEST(ErrorHandler, NonStandardExceptionsAreDescribed) {
  qvtest::TempDir t;
  qvtest::CurrentDir cd(t.path());
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  // An int is not a std::exception, so it is logged as "unknown error".
  EXPECT_FALSE(qv::runGuarded([] { throw 42; }));
  EXPECT_NE(qvtest::readFile(t / "error.log").find("unknown error"), std::string::npos);
}
